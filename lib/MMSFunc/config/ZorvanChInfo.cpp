/*
 * Packs a channel identity (kind, index and element code) into a 32-bit code, unpacks it again,
 * turns it into a memory address or display text, and walks through the channels in console order.
 * The kZciKinds table drives this: the setters and decode check their input against its rows, and
 * applyElementRule then stores the row's own element code, so an element passed in by a caller is
 * checked but not kept. Channel counts come from count(), which picks a row of kZciCounts by the
 * model word in g_zciModel. That word arrives through onModelChanged or, while it is 0, is fetched
 * from ZorvanProductInfo.
 */
#include "ZorvanChInfo.h"

#include "ZorvanProductInfo.h"

#include <atomic>
#include <cstdio>

namespace ZORVAN {

namespace {

using ZciIndexText = std::string (*)(std::int32_t index);

std::string zciSideText(std::int32_t index)
{
    return index == 0 ? "L" : index == 1 ? "R" : "??";
}

// Two neighbouring indexes share one number: 0 and 1 give "1", 2 and 3 give "2".
std::string zciFxNumberText(std::int32_t index)
{
    return index == 0 || index == 1 ? "1" : index == 2 || index == 3 ? "2" : "??";
}

// One row per kind. With a null indexText, getText works out the number from the index itself. The
// labelFormat is searched for "%s" as plain text and is not passed to printf.
struct ZciKindRow {
    std::int32_t kind;
    bool hasIndex;  // kinds with index also have an element code
    const char* collection;
    const char* longName;
    const char* shortName;
    const char* labelFormat;
    ZciIndexText indexText;
    // Must fit in 20 bits, because encode masks the element with 0xFFFFF. The stereo flag is added
    // or removed by applyElementRule according to the stereo field.
    std::int32_t baseElement;
    bool stereo;
    std::int32_t countColumn;  // -1: none
};

// A row's position must equal its kind, because the kind is used directly as the subscript. Kinds
// 3 and 4 share the name "CH", and 9 and 10 share "AUX"; getText tells them apart by letting the
// numbers of the second kind continue after those of the first.
const ZciKindRow kZciKinds[15] = {
    {0, false, nullptr, "----", "----", "----", nullptr, 0, false, -1},
    {1, false, nullptr, "????", "????", "????", nullptr, 0, false, -1},
    {2, false, nullptr, "ROLL OUT", "ROLL OUT", "****", nullptr, 0, false, -1},
    {3, true, "InputChannel", "CH", "CH", "CH %s", nullptr, 0x316C9, false, 0},
    {4, true, "InputChannel", "CH", "CH", "CH %s", nullptr, 0x31609, false, 1},
    {5, true, "StInChannel", "ST IN", "STIN", "STIN %s", zciSideText, 0x77609, true, 2},
    {6, true, "FxRtnChannel", "FX RTN", "FX", "FX %s", zciFxNumberText, 0x3110C, true, 3},
    {7, true, "DCA", "DCA", "DCA", "DCA %s", nullptr, 0x20002, false, 4},
    {8, true, "Group", "GROUP", "GRP", "GRP %s", nullptr, 0x31E8A, false, 5},
    {9, true, "Mix", "AUX", "AUX", "AUX %s", nullptr, 0x280BC, false, 6},
    {10, true, "StMix", "AUX", "AUX", "AUX %s", nullptr, 0x2888C, true, 7},
    {11, true, "Monitor", "MONITOR", "MONI", "MONITOR %s", zciSideText, 0x0, true, 8},
    {12, true, "Mono", "SUB", "SUB", "SUB %s", nullptr, 0x280AC, false, 9},
    {13, true, "Stereo", "STEREO", "ST", "STEREO %s", zciSideText, 0x280B8, true, 10},
    {14, true, "Matrix", "MATRIX", "MTRX", "MATRIX %s", nullptr, 0x6800C, false, 11},
};

// Rows: QZ6 (and no model), QZ4, QZ2, QZ-RACK.
const std::int32_t kZciCounts[4][14] = {
    {32, 8, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
    {32, 8, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
    {32, 0, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
    {32, 0, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
};

// Iteration order of the channel kinds (stereo bus before mono bus).
const std::int32_t kZciOrder[12] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 14};

// The kept model word: 0 until a model is known.
std::atomic<std::uint32_t> g_zciModel{0};

bool zciKindInRange(std::int32_t kind)
{
    // The cast turns a negative kind into a very large number, so one comparison rejects both ends
    // of the range.
    return static_cast<std::uint32_t>(kind) <= 14u;
}

const ZciKindRow* zciRow(std::int32_t kind)
{
    if (!zciKindInRange(kind) || kZciKinds[kind].kind != kind) {
        return nullptr;
    }
    return &kZciKinds[kind];
}

// The validity test of a triple.
bool zciValidTriple(std::int32_t kind, std::int32_t index, std::int32_t element)
{
    const ZciKindRow* row = zciRow(kind);
    if (row == nullptr) {
        return false;
    }
    if (row->hasIndex) {
        // For a kind with an index, -1 is refused as element while kAnyElement (-2) passes: {3, 0,
        // -2} is valid and {3, 0, -1} is not. The element need not match the row's code. The upper
        // index limit is not tested here; set adds it.
        return index >= 0 && (element == ZorvanChInfo::kAnyElement || element >= 0);
    }
    return index == -1 && (element == ZorvanChInfo::kAnyElement || element == -1);
}

// Returns the neighbouring kind in kZciOrder, wrapping at both ends and passing over kGroup and
// kMonitor. A delta of +1 leads from 7 past 8 to 9, from 10 past 11 to 13, and from 14 round to 3.
std::int32_t zciStep(std::int32_t kind, int delta)
{
    int position = -1;
    for (int i = 0; i < 12; ++i) {
        if (kZciOrder[i] == kind) {
            position = i;
            break;
        }
    }
    if (position < 0) {
        // A kind outside the order, such as 0, is its own neighbour. The move methods take an
        // unchanged kind as the sign to stop searching.
        return kind;
    }
    for (;;) {
        position += delta;
        if (position < 0) {
            position = 11;
        } else if (position >= 12) {
            position = 0;
        }
        const std::int32_t next = kZciOrder[position];
        // Tested before the skip below, so the loop ends after one full round at the latest, even
        // when it started from a skipped kind.
        if (next == kind) {
            return next;
        }
        if (next != ZorvanChInfo::kGroup && next != ZorvanChInfo::kMonitor) {
            return next;
        }
    }
}

std::int32_t zciKindCount(std::int32_t kind)
{
    // The temporary channel keeps the kind only if {kind, 0} is accepted. Kinds 0 to 2 refuse
    // index 0 and leave -1 in the temporary, which gives a count of 0.
    return ZorvanChInfo(kind, 0).getKind() == kind ? ZorvanChInfo(kind, 0).getChannelCount() : 0;
}

std::string zciPadded(std::int32_t number)
{
    // The longest 32-bit number takes 11 characters and the terminator, so 16 bytes are enough. A
    // single digit gets a leading blank: 7 becomes " 7".
    char buffer[16];
    (void)std::snprintf(buffer, sizeof(buffer), "%2d", number);
    return buffer;
}

}  // namespace

void ZorvanChInfo::onModelChanged(std::uint32_t model)
{
    // ZorvanProductInfo::setModel calls this with its lock held. Storing 0 makes the next count()
    // ask the product information again.
    g_zciModel.store(model);
}

std::int32_t ZorvanChInfo::count(std::uint32_t column)
{
    // The model is fetched only while the kept word is 0. An answer of 0 is not stored, so later
    // queries ask again, and until then row 0 supplies the counts.
    std::uint32_t model = g_zciModel.load();
    if (model == 0) {
        model = ZorvanProductInfo::getInstance().getModel(0);
        if (model != 0) {
            g_zciModel.store(model);
        }
    }
    const std::uint32_t row = model == ZorvanProductInfo::kModelQZ4     ? 1
                              : model == ZorvanProductInfo::kModelQZ2   ? 2
                              : model == ZorvanProductInfo::kModelQZRack ? 3
                                                                         : 0;
    // Columns 0 to 11 belong to kinds through countColumn; 12 and 13 are reached through their own
    // getters. A column past the end gives 0 instead of reading outside the table.
    return column < 14 ? kZciCounts[row][column] : 0;
}

ZorvanChInfo::ZorvanChInfo(std::uint32_t code) : m_kind(-1), m_index(-1), m_element(-1)
{
    (void)decode(code);
}

// The fields start at -1 because set leaves them untouched when it refuses, and a refused pair
// must not look like the none channel.
ZorvanChInfo::ZorvanChInfo(std::int32_t kind, std::int32_t index) : m_kind(-1), m_index(-1), m_element(-1)
{
    (void)set(kind, index, kAnyElement);
}

void ZorvanChInfo::applyElementRule()
{
    const ZciKindRow* row = zciRow(m_kind);
    if (row == nullptr || !row->hasIndex) {
        m_element = -1;
        return;
    }
    m_element = row->baseElement;
    // -1 marks "no element" and has to leave before the flag is handled: clearing one bit of -1
    // would turn it into a different negative number.
    if (m_element == -1) {
        return;
    }
    // For kind 5 the base 0x77609 becomes 0xF7609 with the flag, while kind 3 stays at 0x316C9.
    // isStereo reads this bit back.
    if (row->stereo) {
        m_element |= kStereoFlag;
    } else {
        m_element &= ~kStereoFlag;
    }
}

HResult ZorvanChInfo::reset()
{
    m_kind = kNone;
    m_index = -1;
    m_element = -1;
    return 0;
}

HResult ZorvanChInfo::set(std::int32_t kind, std::int32_t index, std::int32_t element)
{
    // All checks come before the first assignment, so a refused call leaves the old channel whole.
    // An index of 64 would pass the triple test but not fit the 6-bit field of the code.
    if (!zciValidTriple(kind, index, element) || index >= kIndexLimit) {
        return kBadArgument;
    }
    m_kind = kind;
    m_index = index;
    applyElementRule();
    return 0;
}

HResult ZorvanChInfo::setKind(std::int32_t kind)
{
    if (zciRow(kind) == nullptr) {
        return kBadArgument;
    }
    m_kind = kind;
    // For a kind with an index the record is not valid yet; setIndex must follow before encode
    // gives a usable code.
    m_index = -1;
    applyElementRule();
    return 0;
}

HResult ZorvanChInfo::setIndex(std::int32_t index)
{
    const ZciKindRow* row = zciRow(m_kind);
    if (row == nullptr) {
        return kBadArgument;
    }
    if (row->hasIndex ? (index < 0 || index >= kIndexLimit) : index != -1) {
        return kBadArgument;
    }
    m_index = index;
    m_element = row->hasIndex ? (row->baseElement & ~kStereoFlag) : -1;
    return 0;
}

HResult ZorvanChInfo::setElement(std::int32_t element)
{
    const ZciKindRow* row = zciRow(m_kind);
    if (row == nullptr) {
        return kBadArgument;
    }
    if (!row->hasIndex) {
        return 1;
    }
    // The stored index takes part in this test. Called straight after setKind, while the index is
    // still -1, it fails for a kind with an index and clears the element.
    if (zciValidTriple(m_kind, m_index, element)) {
        applyElementRule();
        return 0;
    }
    m_element = -1;
    return kBadArgument;
}

HResult ZorvanChInfo::decode(std::uint32_t code)
{
    // Cleared first, so each early return below leaves a record that isValid refuses.
    m_kind = -1;
    m_index = -1;
    m_element = -1;
    if (code >= kInvalidCode) {
        return kNoChannel;
    }
    // Four bits can hold 15, which has no row and is refused by zciRow. Example: 0x0C5316C9 gives
    // kind 3, index 5 and element 0x316C9.
    const auto kind = static_cast<std::int32_t>((code >> 26) & 0xF);
    const ZciKindRow* row = zciRow(kind);
    if (row == nullptr) {
        return kNoChannel;
    }
    // For kinds without an index, the lower 26 bits of the code are ignored, and the record gets
    // -1 for both fields.
    const std::int32_t index = row->hasIndex ? static_cast<std::int32_t>((code >> 20) & 0x3F) : -1;
    const std::int32_t element = row->hasIndex ? static_cast<std::int32_t>(code & 0xFFFFF) : -1;
    if (!zciValidTriple(kind, index, element)) {
        return kNoChannel;
    }
    m_kind = kind;
    m_index = index;
    applyElementRule();
    return 0;
}

bool ZorvanChInfo::isValid() const
{
    const ZciKindRow* row = zciRow(m_kind);
    if (row == nullptr) {
        return false;
    }
    if (row->hasIndex) {
        return m_index >= 0 && (m_element == kAnyElement || m_element >= 0);
    }
    return m_index == -1 && (m_element == kAnyElement || m_element == -1);
}

bool ZorvanChInfo::isAvailable() const
{
    // The count depends on the model: {kInput2, 0} is valid everywhere, but with the QZ2 row its
    // count is 0 and it is not available.
    return isValid() && m_index < getChannelCount();
}

std::uint32_t ZorvanChInfo::encode() const
{
    // The index field has 6 bits: a larger index would spill into the kind.
    if (!isValid() || m_index >= kIndexLimit) {
        return kInvalidCode;
    }
    // The highest kind, 14, with all lower bits set gives 0x3BFFFFFF, so a valid channel cannot
    // collide with kInvalidCode. {3, 5} packs to 0x0C000000 | 0x00500000 | 0x316C9 = 0x0C5316C9.
    std::uint32_t code = static_cast<std::uint32_t>(m_kind) << 26;
    if (kZciKinds[m_kind].hasIndex) {
        code |= static_cast<std::uint32_t>(m_index) << 20;
        if (m_element >= 0) {
            code |= static_cast<std::uint32_t>(m_element) & 0xFFFFFu;
        }
    }
    return code;
}

bool ZorvanChInfo::isSameChannel(const ZorvanChInfo& other) const
{
    // The flag is masked out because set and setIndex store it differently: {5, 0} has element
    // 0xF7609 after set and 0x77609 after setIndex, yet both name the same channel.
    return m_kind == other.m_kind && m_index == other.m_index &&
           ((m_element ^ other.m_element) & ~kStereoFlag) == 0;
}

std::int32_t ZorvanChInfo::getChannelCount() const
{
    const ZciKindRow* row = zciRow(m_kind);
    if (row == nullptr || row->countColumn < 0) {
        return 0;
    }
    return count(static_cast<std::uint32_t>(row->countColumn));
}

HResult ZorvanChInfo::getCollection(std::string* name, std::int32_t* memoryIndex) const
{
    if (!isValid() || kZciKinds[m_kind].collection == nullptr) {
        return kBadArgument;
    }
    if (name != nullptr) {
        *name = kZciKinds[m_kind].collection;
    }
    // Both input kinds lie in one collection, the second block behind the first: with 32 inputs,
    // {kInput2, 0} is memory index 32. Either pointer may be null when the caller doesn't need
    // that part.
    if (memoryIndex != nullptr) {
        *memoryIndex = m_kind == kInput2 ? getInputChannelCount() + m_index : m_index;
    }
    return 0;
}

const char* ZorvanChInfo::getKindName(std::int32_t kind, bool shortForm)
{
    if (!zciKindInRange(kind)) {
        return "??";
    }
    return shortForm ? kZciKinds[kind].shortName : kZciKinds[kind].longName;
}

std::string ZorvanChInfo::getText(int style) const
{
    if (!zciKindInRange(m_kind) || style < 0 || style > kStylePairNumber) {
        return "??";
    }
    const ZciKindRow& row = kZciKinds[m_kind];
    switch (style) {
    case kStyleAddress:
    case kStyleRelativeAddress: {
        std::string collection;
        std::int32_t memoryIndex = 0;
        if (hlib_failed(getCollection(&collection, &memoryIndex))) {
            return std::string();
        }
        std::string text = collection + ":" + std::to_string(memoryIndex);
        if (style == kStyleAddress) {
            // {kInput, 0} gives "/Mixing/InputChannel:0"; monitor channels are the one kind placed
            // under "/Setup/".
            text = (m_kind == kMonitor ? "/Setup/" : "/Mixing/") + text;
        }
        return text;
    }
    case kStyleLongName:
        return row.longName;
    case kStyleShortName:
        return row.shortName;
    case kStyleLabel: {
        if (row.kind != m_kind) {
            return "(UnknownCategory) [Invalid]";
        }
        std::string text;
        if (!row.hasIndex) {
            text = row.labelFormat;
        } else {
            std::string indexText;
            if (row.indexText != nullptr) {
                indexText = row.indexText(m_index);
            } else if (m_index < 0) {
                indexText = "??";
            } else {
                std::int32_t number = m_index + 1;
                // Numbers continue across paired kinds: with 32 inputs, {kInput2, 0} reads "CH
                // 33", and with 8 mixes, {kStMix, 0} reads "AUX 9".
                if (m_kind == kInput2) {
                    number += getInputChannelCount();
                } else if (m_kind == kStMix) {
                    number += getMixCount();
                }
                indexText = std::to_string(number);
            }
            // The format holds one "%s"; the label fits a 50-byte buffer.
            text = row.labelFormat;
            const std::size_t at = text.find("%s");
            if (at != std::string::npos) {
                text.replace(at, 2, indexText);
            }
            if (text.size() > 49) {
                text.resize(49);
            }
        }
        // Added after the length cut, so the mark itself is not cut off.
        if (!isValid()) {
            text += " [Invalid]";
        }
        return text;
    }
    default:
        break;
    }
    // Number texts (styles 5 and 6).
    const bool pair = style == kStylePairNumber;
    std::string text = row.shortName;
    switch (m_kind) {
    case kInput:
        return text + zciPadded(m_index + 1);
    case kInput2:
        return text + std::to_string(getInputChannelCount() + m_index + 1);
    case kStIn:
    case kFxRtn:
    case kGroup:
        // Two indexes form one number, the even one being the left side: {kGroup, 5} gives 5 / 2 +
        // 1 = 3, so "GRP3R", or "GRP3" in pair style.
        text += std::to_string(m_index / 2 + 1);
        if (!pair) {
            text += (m_index % 2 == 0) ? "L" : "R";
        }
        return text;
    case kDCA:
    case kMatrix:
        return text + std::to_string(m_index + 1);
    case kMix:
        return text + zciPadded(m_index + 1);
    case kStMix: {
        if (!pair) {
            return text + zciPadded(getMixCount() + m_index + 1);
        }
        // Rounds an odd index down to the first of its pair. With 8 mixes, index 3 gives 8 + 3 - 1
        // + 1 = 11 and the text "AUX11/12".
        const std::int32_t first = getMixCount() + m_index - (m_index % 2) + 1;
        return text + zciPadded(first) + "/" + zciPadded(first + 1);
    }
    case kMonitor:
    case kStereo:
        if (pair) {
            return text;
        }
        return text + ((m_index % 2 == 0) ? " L" : " R");
    default:
        return text;
    }
}

std::int32_t ZorvanChInfo::moveNext()
{
    // While the index stays below the count, kind and element are left alone. Past the end, the
    // search goes to the next kind that has channels on this model.
    ++m_index;
    if (m_index >= getChannelCount()) {
        const std::int32_t start = m_kind;
        std::int32_t kind = zciStep(m_kind, 1);
        // Passes over kinds with no channels: with the QZ2 counts, {kInput, 31} moves past kInput2
        // to {kStIn, 0}. Reaching the starting kind, or a kind that is its own neighbour, ends the
        // search.
        while (zciKindCount(kind) <= 0) {
            const std::int32_t next = zciStep(kind, 1);
            if (next == start || next == kind) {
                kind = next;
                break;
            }
            kind = next;
        }
        m_kind = kind;
        m_index = 0;
        applyElementRule();
    }
    return m_index;
}

std::int32_t ZorvanChInfo::movePrevious()
{
    --m_index;
    if (m_index < 0) {
        const std::int32_t start = m_kind;
        std::int32_t kind = zciStep(m_kind, -1);
        // The last index of the previous kind; -1 means that the kind is empty here and the search
        // goes on. {kInput, 0} wraps to {kMatrix, 3}.
        std::int32_t index = zciKindCount(kind) - 1;
        while (index < 0) {
            const std::int32_t next = zciStep(kind, -1);
            if (next == start || next == kind) {
                kind = next;
                index = 0;
                break;
            }
            kind = next;
            index = zciKindCount(kind) - 1;
        }
        m_kind = kind;
        m_index = index;
        applyElementRule();
    }
    return m_index;
}

std::int32_t ZorvanChInfo::getInputChannelCount() { return count(0); }
std::int32_t ZorvanChInfo::getInputChannel2Count() { return count(1); }
std::int32_t ZorvanChInfo::getInputChannelTotal() { return count(0) + count(1); }
// The table counts single sides, so a pair count is half of it: 4 stereo inputs make 2 pairs.
std::int32_t ZorvanChInfo::getStInChannelCount(bool pairs) { return pairs ? count(2) >> 1 : count(2); }
std::int32_t ZorvanChInfo::getFxRtnChannelCount(bool pairs) { return pairs ? count(3) >> 1 : count(3); }
std::int32_t ZorvanChInfo::getDCACount() { return count(4); }
std::int32_t ZorvanChInfo::getGroupCount(bool pairs) { return pairs ? count(5) >> 1 : count(5); }
std::int32_t ZorvanChInfo::getMixCount() { return count(6); }
std::int32_t ZorvanChInfo::getStMixCount(bool pairs) { return pairs ? count(7) >> 1 : count(7); }
std::int32_t ZorvanChInfo::getMonitorCount(bool pairs) { return pairs ? count(8) >> 1 : count(8); }
std::int32_t ZorvanChInfo::getMonoCount() { return count(9); }
std::int32_t ZorvanChInfo::getStereoCount(bool pairs) { return pairs ? count(10) >> 1 : count(10); }
std::int32_t ZorvanChInfo::getMatrixCount() { return count(11); }
std::int32_t ZorvanChInfo::getColumn12Count() { return count(12); }
std::int32_t ZorvanChInfo::getSlotInputPortCount() { return count(13); }

}  // namespace ZORVAN
