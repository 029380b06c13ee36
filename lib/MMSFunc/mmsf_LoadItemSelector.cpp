/*
 * Keeps one byte per load item plus an override flag, and carries both through a message as
 * "overrides" and "selectors". The sender sizes the selection by count, sets items and writes the
 * message; the receiver is built from that message and takes its length from the block. A null
 * buffer means no selection, so the methods test for it before touching the bytes.
 */
#include "mmsf_LoadItemSelector.h"

#include "ThreadMessage.h"
#include "hlib_variant.h"

#include <cstring>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kSelectorFail = 0x80000000u;

}  // namespace

LoadItemSelector::LoadItemSelector(std::uint32_t count)
{
    if (count != 0) {
        m_selection.reset(new (std::nothrow) std::uint8_t[count]);
        // The length stays 0 when the allocation fails, so it matches the buffer.
        m_length = m_selection != nullptr ? count : 0;
    }
}

LoadItemSelector::LoadItemSelector(const TMS::AbstractMessage& message)
{
    (void)readFromMessage(message);
}

LoadItemSelector::~LoadItemSelector() = default;

void LoadItemSelector::clearSelection()
{
    if (m_selection != nullptr) {
        std::memset(m_selection.get(), 0, m_length);
    }
}

HResult LoadItemSelector::setOverrides(std::int32_t flag)
{
    m_overrides = static_cast<std::uint8_t>(flag & 0xFF);
    return 0;
}

HResult LoadItemSelector::setItem(std::uint32_t index, std::int32_t selected)
{
    if (m_selection == nullptr) {
        return 0;
    }
    if (index >= m_length) {
        return kSelectorFail;
    }
    // Only the low byte is kept, so 0x100 stores 0 and reads back as not selected.
    m_selection[index] = static_cast<std::uint8_t>(selected & 0xFF);
    return 0;
}

bool LoadItemSelector::isItemSelected(std::uint32_t index) const
{
    return m_selection != nullptr && index < m_length && m_selection[index] != 0;
}

HResult LoadItemSelector::writeToMessage(TMS::AbstractMessage& message) const
{
    if (m_selection == nullptr) {
        return kSelectorFail;
    }
    const HResult r = message.setInt32("overrides", m_overrides != 0 ? 1 : 0);
    if (!hlib_failed(r)) {
        (void)message.setBinary("selectors", m_selection.get(), m_length);
    }
    return r;
}

HResult LoadItemSelector::readFromMessage(const TMS::AbstractMessage& message)
{
    const HVariant& overrides = message.getParameter("overrides");
    const HVariant& selectors = message.getParameter("selectors");
    if (overrides.getType() != HVariant::Int32 && overrides.getType() != HVariant::UInt32) {
        return kSelectorFail;
    }
    if (selectors.getType() != HVariant::Binary) {
        return kSelectorFail;
    }
    const std::uint32_t size = selectors.getBinarySize();
    const std::uint8_t* bytes = selectors.toBinary();
    // Only a selector without a buffer takes the block's size; an existing 16-byte selection
    // refuses a 20-byte block below.
    if (m_selection == nullptr && size != 0) {
        m_selection.reset(new (std::nothrow) std::uint8_t[size]);
        m_length = m_selection != nullptr ? size : 0;
    }
    if (m_selection == nullptr || m_length != size || bytes == nullptr) {
        return kSelectorFail;
    }
    // Copied only after the checks, so a refused message leaves an existing selection and the flag
    // as they were.
    std::memcpy(m_selection.get(), bytes, size);
    m_overrides = overrides.toInt() != 0 ? 1 : 0;
    return 0;
}

}  // namespace MMSFUNC
