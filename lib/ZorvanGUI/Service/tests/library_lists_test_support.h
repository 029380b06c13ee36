#pragma once

// The console's two library banks over a temporary folder the test made,
// with the product set up as the editor, and helpers that read an item's
// information. Everything is undone when it goes.

#include "editor_product_folder.h"

#include "LibraryItemCacheList.h"
#include "ZorvanLibraryListFacade.h"

#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace LibraryTest {

// The open library lists; construct after the memory, destroy before it.
class LibraryLists : public ServiceTest::EditorProductFolder {
public:
    LibraryLists() : EditorProductFolder("Library")
    {
        if (!prepared()) {
            return;
        }
        MMSFUNC::installLibraryRulesForQZ();
        ready = !hlib_failed(ZORVAN::openLibraryLists(folder().toUtf8().constData(), nullptr));
    }
    ~LibraryLists()
    {
        (void)ZORVAN::closeLibraryLists();
        ZORVAN::LibraryItemCacheList::clearHeaderStore();
        ZORVAN::LibraryItemCacheList::setHeaderStoreWatching(true);
    }

    MMSFUNC::ILibraryList* list(std::uint32_t bank) const
    {
        ZORVAN::ZorvanLibraryListFacade facade;
        return facade.getLibraryList(bank);
    }
    // The handles of a bank's items, in slot order.
    std::vector<MMSFUNC::ListItemHandle> items(std::uint32_t bank) const
    {
        std::vector<MMSFUNC::ListItemHandle> out;
        MMSFUNC::ILibraryList* l = list(bank);
        for (std::uint32_t i = 0; l != nullptr && i < l->getSlotCount(); ++i) {
            const MMSFUNC::ListItemHandle h = l->getHandleByIndex(static_cast<std::int32_t>(i));
            if (h.isValid()) {
                out.push_back(h);
            }
        }
        return out;
    }
    QString text(std::uint32_t bank, const MMSFUNC::ListItemHandle& h, const char* path) const
    {
        HVariant v;
        MMSFUNC::ILibraryList* l = list(bank);
        if (l == nullptr || hlib_failed(l->getItemValue(h, path, nullptr, 0, &v, 0)) || v.toString() == nullptr) {
            return QString();
        }
        return QString::fromUtf8(v.toString());
    }
    std::int32_t value(std::uint32_t bank, const MMSFUNC::ListItemHandle& h, const char* path) const
    {
        HVariant v;
        MMSFUNC::ILibraryList* l = list(bank);
        return l != nullptr && !hlib_failed(l->getItemValue(h, path, nullptr, 0, &v, 0)) ? v.toInt() : -1;
    }

    bool ready = false;

};

}  // namespace LibraryTest
