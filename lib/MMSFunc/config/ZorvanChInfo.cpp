#include "ZorvanChInfo.h"

#include "ZorvanProductInfo.h"

namespace ZORVAN {

namespace {

struct ZvKindRow {
    const char* collection;  // element name in the address path, null: none
    std::uint32_t baseElement;
    bool stereo;
    std::int32_t countColumn;  // -1: none
};

const ZvKindRow kZvKinds[15] = {
    {nullptr, 0, false, -1},          {nullptr, 0, false, -1},          {nullptr, 0, false, -1},
    {"InputChannel:", 0x316C9, false, 0}, {"InputChannel:", 0x31609, false, 1}, {"StInChannel:", 0x77609, true, 2},
    {"FxRtnChannel:", 0x3110C, true, 3},  {"DCA:", 0x20002, false, 4},          {"Group:", 0x31E8A, false, 5},
    {"Mix:", 0x280BC, false, 6},          {"StMix:", 0x2888C, true, 7},         {"Monitor:", 0x0, true, 8},
    {"Mono:", 0x280AC, false, 9},         {"Stereo:", 0x280B8, true, 10},       {"Matrix:", 0x6800C, false, 11},
};

const std::int32_t kZvCounts[4][14] = {
    {32, 8, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
    {32, 8, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
    {32, 0, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
    {32, 0, 4, 4, 8, 12, 8, 12, 2, 1, 2, 4, 16, 64},
};

std::int32_t zvElementOf(std::int32_t kind)
{
    if (kind < ZorvanChInfo::kInput || kind > ZorvanChInfo::kMatrix) {
        return -1;
    }
    const ZvKindRow& row = kZvKinds[kind];
    return static_cast<std::int32_t>(row.baseElement | (row.stereo ? 0x80000u : 0u));
}

}  // namespace

ZorvanChInfo::ZorvanChInfo(std::uint32_t code)
{
    reset();
    if (code >= kInvalidCode) {
        return;
    }
    const auto kind = static_cast<std::int32_t>((code >> 26) & 0xF);
    if (kind > kMatrix) {
        return;
    }
    m_kind = kind;
    if (kind >= kInput) {
        m_index = static_cast<std::int32_t>((code >> 20) & 0x3F);
        m_element = static_cast<std::int32_t>(code & 0xFFFFF);
    }
}

ZorvanChInfo::ZorvanChInfo(std::int32_t kind, std::int32_t index)
{
    reset();
    if (kind >= kInput && kind <= kMatrix) {
        m_kind = kind;
        m_index = index;
        m_element = zvElementOf(kind);
    } else if (kind >= kNone && kind < kInput) {
        m_kind = kind;
    }
}

void ZorvanChInfo::reset()
{
    m_kind = kNone;
    m_index = -1;
    m_element = -1;
}

bool ZorvanChInfo::isValid() const
{
    if (m_kind < kNone || m_kind > kMatrix) {
        return false;
    }
    return m_kind < kInput || (m_index >= 0 && m_index < 64);
}

std::uint32_t ZorvanChInfo::encode() const
{
    if (!isValid()) {
        return kInvalidCode;
    }
    std::uint32_t code = static_cast<std::uint32_t>(m_kind) << 26;
    if (m_kind >= kInput) {
        code |= static_cast<std::uint32_t>(m_index) << 20;
        code |= static_cast<std::uint32_t>(m_element) & 0xFFFFFu;
    }
    return code;
}

std::int32_t ZorvanChInfo::count(std::uint32_t column)
{
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    const std::uint32_t row = model == ZorvanProductInfo::kModelQZ4     ? 1
                              : model == ZorvanProductInfo::kModelQZ2   ? 2
                              : model == ZorvanProductInfo::kModelQZRack ? 3
                                                                         : 0;
    return column < 14 ? kZvCounts[row][column] : 0;
}

std::int32_t ZorvanChInfo::getChannelCount() const
{
    if (m_kind < kInput || m_kind > kMatrix) {
        return 0;
    }
    return count(static_cast<std::uint32_t>(kZvKinds[m_kind].countColumn));
}

bool ZorvanChInfo::isAvailable() const
{
    // Only a real channel of a kind the model has can be available: the kinds
    // below kInput name no channel at all.
    return isValid() && m_kind >= kInput && m_index < getChannelCount();
}

std::string ZorvanChInfo::getText(int /*style*/) const
{
    if (!isValid() || m_kind < kInput) {
        return std::string();
    }
    const std::string base = m_kind == kMonitor ? "/Setup/" : "/Mixing/";
    const std::int32_t index = m_kind == kInput2 ? m_index + getInputChannelCount() : m_index;
    return base + kZvKinds[m_kind].collection + std::to_string(index);
}

std::int32_t ZorvanChInfo::getInputChannelCount() { return count(0); }
std::int32_t ZorvanChInfo::getInputChannel2Count() { return count(1); }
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
std::int32_t ZorvanChInfo::getSlotInputPortCount() { return count(13); }

}  // namespace ZORVAN
