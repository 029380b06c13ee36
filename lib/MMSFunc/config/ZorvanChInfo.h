#pragma once

#include <cstdint>
#include <string>

// Channel identity: {kind, index, element code}, packed into a 32-bit code
// (kind bits 26-29, index bits 20-25, element bits 0-19). The counts come
// from the current console model of the product information.
namespace ZORVAN {

class ZorvanChInfo {
public:
    enum Kind : std::int32_t {
        kNone = 0,
        kUnknown = 1,
        kRollOut = 2,
        kInput = 3,
        kInput2 = 4,
        kStIn = 5,
        kFxRtn = 6,
        kDCA = 7,
        kGroup = 8,
        kMix = 9,
        kStMix = 10,
        kMonitor = 11,
        kMono = 12,
        kStereo = 13,
        kMatrix = 14,
    };
    static constexpr std::uint32_t kInvalidCode = 0x40000000u;

    ZorvanChInfo() { reset(); }
    explicit ZorvanChInfo(std::uint32_t code);
    ZorvanChInfo(std::int32_t kind, std::int32_t index);

    // Kind 0, index -1, element -1.
    void reset();
    [[nodiscard]] std::uint32_t encode() const;
    [[nodiscard]] std::int32_t getKind() const { return m_kind; }
    [[nodiscard]] std::int32_t getIndex() const { return m_index; }
    [[nodiscard]] std::int32_t getElement() const { return m_element; }
    void setIndex(std::int32_t index) { m_index = index; }
    [[nodiscard]] bool isValid() const;
    // Valid and the index below the kind's count on the current model.
    [[nodiscard]] bool isAvailable() const;
    [[nodiscard]] std::int32_t getChannelCount() const;
    // Style 0: the address path "/Mixing/InputChannel:5" ("/Setup/Monitor:0");
    // a second-block input continues the first block's numbering. Empty for
    // an invalid record.
    [[nodiscard]] std::string getText(int style = 0) const;

    static std::int32_t getInputChannelCount();
    static std::int32_t getInputChannel2Count();
    static std::int32_t getStInChannelCount(bool pairs = false);
    static std::int32_t getFxRtnChannelCount(bool pairs = false);
    static std::int32_t getDCACount();
    static std::int32_t getGroupCount(bool pairs = false);
    static std::int32_t getMixCount();
    static std::int32_t getStMixCount(bool pairs = false);
    static std::int32_t getMonitorCount(bool pairs = false);
    static std::int32_t getMonoCount();
    static std::int32_t getStereoCount(bool pairs = false);
    static std::int32_t getMatrixCount();
    static std::int32_t getSlotInputPortCount();
    static std::int32_t getOutputCount() { return 16; }

    bool operator==(const ZorvanChInfo& other) const
    {
        return m_kind == other.m_kind && m_index == other.m_index && m_element == other.m_element;
    }

private:
    static std::int32_t count(std::uint32_t column);

    std::int32_t m_kind = kNone;
    std::int32_t m_index = -1;
    std::int32_t m_element = -1;
};

}  // namespace ZORVAN
