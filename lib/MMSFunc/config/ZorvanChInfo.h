#pragma once

#include "hlib_result.h"

#include <QMetaType>

#include <cstdint>
#include <string>

// Channel identity: {kind, index, element code}, the value by which every
// part of the system names one channel. Packs into the 32-bit channel code
// kind << 26 | index << 20 | element (0x40000000 for an invalid record). The
// per-model channel counts come from the current console model of the
// product information.
//
// A plain value type without locks; each thread uses its own copies.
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
    static constexpr std::int32_t kStereoFlag = 0x80000;
    // The element argument of set that accepts any element.
    static constexpr std::int32_t kAnyElement = -2;
    // The index field of the code is 6 bits wide.
    static constexpr std::int32_t kIndexLimit = 64;

    static constexpr HResult kBadArgument = 0x80000001u;
    static constexpr HResult kNoChannel = 0x80000002u;

    // Text styles of getText.
    enum Style : int {
        kStyleAddress = 0,
        kStyleRelativeAddress = 1,
        kStyleLongName = 2,
        kStyleShortName = 3,
        kStyleLabel = 4,
        kStyleNumber = 5,
        kStylePairNumber = 6,
    };

    // The none channel (kind 0, index -1, element -1).
    ZorvanChInfo() { (void)reset(); }
    // Decodes the code; a code that is no channel leaves -1/-1/-1.
    explicit ZorvanChInfo(std::uint32_t code);
    // set(kind, index, any element); a refused pair leaves -1/-1/-1.
    ZorvanChInfo(std::int32_t kind, std::int32_t index);
    virtual ~ZorvanChInfo() = default;
    ZorvanChInfo(const ZorvanChInfo&) = default;
    ZorvanChInfo& operator=(const ZorvanChInfo&) = default;

    // Kind 0, index -1, element -1; 0.
    virtual HResult reset();
    // 0x80000001 and no change unless the kind is 0..14, the index >= 0 (and
    // below 64) for kinds with index and -1 for the others, and the element
    // -2 or fitting the kind. The element stored is the kind's own code.
    virtual HResult set(std::int32_t kind, std::int32_t index, std::int32_t element);
    // Kind 0..14: index -1 and the kind's element code; else 0x80000001.
    virtual HResult setKind(std::int32_t kind);
    // Needs a valid kind; the index >= 0 (below 64) for kinds with index, -1
    // for the others. The element becomes the kind's base code without the
    // stereo flag.
    virtual HResult setIndex(std::int32_t index);
    // 1 (no change) for kinds without element code; 0 when kind, index and
    // element pass the validity test (the kind's own code is stored); else
    // the element becomes -1 and 0x80000001.
    virtual HResult setElement(std::int32_t element);
    // 0x80000002 (all fields -1) for a code that is no channel.
    virtual HResult decode(std::uint32_t code);

    [[nodiscard]] std::int32_t getKind() const { return m_kind; }
    [[nodiscard]] std::int32_t getIndex() const { return m_index; }
    [[nodiscard]] std::int32_t getElement() const { return m_element; }
    [[nodiscard]] bool isValid() const;
    // Valid and the index below the kind's count on the current model (the
    // none channel, index -1, counts as available).
    [[nodiscard]] bool isAvailable() const;
    [[nodiscard]] std::uint32_t encode() const;
    // Same kind and index; the elements equal or differing only in the
    // stereo flag.
    [[nodiscard]] bool isSameChannel(const ZorvanChInfo& other) const;
    bool operator==(const ZorvanChInfo& other) const { return isSameChannel(other); }
    bool operator!=(const ZorvanChInfo& other) const { return !isSameChannel(other); }
    bool operator<(const ZorvanChInfo& other) const
    {
        return m_kind != other.m_kind ? m_kind < other.m_kind : m_index < other.m_index;
    }
    [[nodiscard]] bool isInputSide() const { return m_kind >= kInput && m_kind <= kGroup; }
    [[nodiscard]] bool isOutputSide() const { return m_kind >= kMix && m_kind <= kMatrix; }
    [[nodiscard]] bool isStereo() const { return m_element >= 0 && (m_element & kStereoFlag) != 0; }
    // Count of the record's kind on the current model; 0 for kinds 0 to 2.
    [[nodiscard]] std::int32_t getChannelCount() const;
    // The memory collection and memory index ("InputChannel", first-block
    // count + index for the second block). 0x80000001 for an invalid record
    // or a kind without collection.
    [[nodiscard]] HResult getCollection(std::string* name, std::int32_t* memoryIndex) const;
    // One of the seven styles (Style); "??" for a kind out of range or a
    // style above 6.
    [[nodiscard]] std::string getText(int style = kStyleAddress) const;
    // Steps to the next or previous channel in the console's order; the new
    // index is answered.
    std::int32_t moveNext();
    std::int32_t movePrevious();

    // "??" for a kind above 14.
    static const char* getKindName(std::int32_t kind, bool shortForm);

    static std::int32_t getInputChannelCount();
    static std::int32_t getInputChannel2Count();
    static std::int32_t getInputChannelTotal();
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
    static std::int32_t getColumn12Count();
    static std::int32_t getSlotInputPortCount();
    // Output ports of the built-in patch.
    static std::int32_t getOutputCount() { return 16; }

    // Kept model word: the product information tells every model change, so
    // that the counts follow a model chosen after the first query.
    static void onModelChanged(std::uint32_t model);

private:
    static std::int32_t count(std::uint32_t column);
    void applyElementRule();

    std::int32_t m_kind = kNone;
    std::int32_t m_index = -1;
    std::int32_t m_element = -1;
};

}  // namespace ZORVAN

// Views pass channels in Qt variants ("_ChInfo") under this type name.
Q_DECLARE_METATYPE(ZORVAN::ZorvanChInfo)
