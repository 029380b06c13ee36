/*
 * Starts the fixed-length item selection with nothing selected and lets one call give every item
 * the same flag.
 */
#include "mmsf_LoadItemSelectorForQZ.h"

namespace MMSFUNC {

LoadItemSelectorForQZ::LoadItemSelectorForQZ() : LoadItemSelector(kItemCount)
{
    clearSelection();
}

HResult LoadItemSelectorForQZ::setAll(bool selected)
{
    for (std::uint32_t i = 0; i < getLength(); ++i) {
        (void)setItem(i, selected ? 1 : 0);
    }
    return 0;
}

}  // namespace MMSFUNC
