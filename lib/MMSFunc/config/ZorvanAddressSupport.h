#pragma once

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <cstdint>
#include <vector>

namespace MMSFUNC {
class FieldCollection;
}

// The console's compact channel reference for the scene, library and
// user-level rules, and the channel questions they ask of the memory.
namespace MMSFUNC {
namespace ZorvanAddressSupport {

// Channel types: 1 CH, 2 STIN, 3 FXRN, 4 GRP, 5 MX, 6 MXst, 7 ST, 8 MONO,
// 9 DCA, 10 FX (return pairs), 11 InFX (stereo-mix pairs), 12 OUTP,
// 13 SLTI, 14 MTX. {0, 0} is the empty reference.
class ChannelId {
public:
    ChannelId() = default;
    // An invalid pair leaves the empty reference.
    ChannelId(std::uint32_t type, std::uint32_t index);
    // {0, 0} for an invalid identity or a negative index (result 0), and for
    // a kind without a type (result 0x80000000).
    static ChannelId fromChInfo(const ZORVAN::ZorvanChInfo& info, HResult* result = nullptr);

    // Type 0 stores {0, 0}; an invalid pair answers 0x80000000 and changes
    // nothing.
    [[nodiscard]] HResult set(std::uint32_t type, std::uint32_t index);
    void clear()
    {
        m_type = 0;
        m_index = 0;
    }
    [[nodiscard]] std::uint32_t getType() const { return m_type; }
    [[nodiscard]] std::uint32_t getIndex() const { return m_index; }
    [[nodiscard]] bool isValid() const { return isValidType(m_type, m_index); }
    [[nodiscard]] ZORVAN::ZorvanChInfo toChInfo() const;
    bool operator!=(const ChannelId& other) const { return m_type != other.m_type || m_index != other.m_index; }
    bool operator==(const ChannelId& other) const { return !(*this != other); }

    // The index is below the type's count on the current model.
    static bool isValidType(std::uint32_t type, std::uint32_t index);
    static bool isLibraryType(std::uint32_t type) { return type >= 1 && type <= 5; }
    // Null (and a debug break) for a type above 14.
    static const char* typeName(std::uint32_t type);

private:
    std::uint32_t m_type = 0;
    std::uint32_t m_index = 0;
};

// {port kind, index}: 1 built-in input, 5 slot input, 2 to 4 the console's
// other sources, 0 none.
struct InputPort {
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
};

// The stereo partner ({0, 0} when none); 0x80000000 for an invalid channel.
[[nodiscard]] HResult getPairPartner(FieldCollection* fields, ChannelId* partner, const ChannelId& channel);
// The channel, its partner, and for a group the input channels assigned to
// it. 0x80000000 for an invalid channel or an empty list.
[[nodiscard]] HResult collectChannels(FieldCollection* fields, std::vector<ChannelId>* out, const ChannelId& channel);
// The port a channel of type 1 or 2 takes by default for its patch select.
[[nodiscard]] HResult getDefaultInputPort(FieldCollection* fields, InputPort* port, const ChannelId& channel);

}  // namespace ZorvanAddressSupport
}  // namespace MMSFUNC
