#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <memory>

namespace TMS {
class AbstractMessage;
}

// The items of a selective load that the user picked: one selection byte per
// load item and the "overrides" flag. The GUI fills one and writes it into
// the request message ("overrides": signed 32-bit 1/0, "selectors": the
// selection bytes); the device-control thread rebuilds it from the message.
// A selector is used by one thread at a time.
namespace MMSFUNC {

class LoadItemSelector {
public:
    // count 0 (or a failed allocation): no selection. The bytes are not
    // cleared here; the console's subclass clears them.
    explicit LoadItemSelector(std::uint32_t count);
    // No selection, then readFromMessage (its result is not reported).
    explicit LoadItemSelector(const TMS::AbstractMessage& message);
    virtual ~LoadItemSelector();
    LoadItemSelector(const LoadItemSelector&) = delete;
    LoadItemSelector& operator=(const LoadItemSelector&) = delete;

    // Stores the flag's low byte; 0.
    virtual HResult setOverrides(std::int32_t flag);
    [[nodiscard]] virtual bool getOverrides() const { return m_overrides != 0; }
    // Without a selection: 0 and nothing happens; index not below the
    // length: 0x80000000.
    virtual HResult setItem(std::uint32_t index, std::int32_t selected);
    [[nodiscard]] virtual bool isItemSelected(std::uint32_t index) const;
    // 0x80000000 without a selection; otherwise the result of setting
    // "overrides" ("selectors" follows when that succeeded).
    [[nodiscard]] virtual HResult writeToMessage(TMS::AbstractMessage& message) const;
    // 0x80000000, nothing changed, when a field is missing or of another
    // type, or when the block's size differs from an existing selection.
    [[nodiscard]] virtual HResult readFromMessage(const TMS::AbstractMessage& message);

    [[nodiscard]] bool hasSelection() const { return m_selection != nullptr; }
    [[nodiscard]] std::uint32_t getLength() const { return m_length; }

protected:
    void clearSelection();

private:
    std::uint8_t m_overrides = 1;
    std::unique_ptr<std::uint8_t[]> m_selection;
    std::uint32_t m_length = 0;
};

}  // namespace MMSFUNC
