/*
 * Keeps the library lists, and the lock and field collection they share, in one process-wide
 * state. Opening builds the shared objects first, then one list per bank, and raises the opened
 * flag last; closing undoes this in the reverse order. The folder check and the facade's lookup
 * read that flag first and answer with a failure or null while it is down.
 */
#include "ZorvanLibraryListFacade.h"

#include "ZorvanDirSyncStrategy.h"

#include "fsw.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_RecursiveMutex.h"
#include "wmsg_WarningManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

struct ZllBank {
    const char* name;
    std::uint32_t items;
};
// The order fixes the index that getLibraryList takes: 0 gives BankA, 1 gives BankB. The name is
// also the folder name, so directory "data" gives "data/BankA".
const ZllBank kZllBanks[2] = {{"BankA", 1000}, {"BankB", 1000}};

struct ZllState {
    std::atomic<bool> opened{false};
    std::vector<std::unique_ptr<ZorvanLibraryList>> lists;
    std::unique_ptr<MMSFUNC::RecursiveMutex> lock;
    std::unique_ptr<MMSFUNC::FieldCollectionForQZ> fields;
};

ZllState& zllState()
{
    static ZllState state;
    return state;
}

}  // namespace

bool ZorvanLibraryList::isReady()
{
    if (isLibrarySyncIdle(false) && isLibrarySyncIdle(true)) {
        return true;
    }
    (void)WMSG::showWarning("WMID_LIBRARYOPE_REFUSED");
    return false;
}

HResult openLibraryLists(const char* directory, MMSFUNC::ILibraryListObserver* observer)
{
    ZllState& state = zllState();
    if (state.opened.load()) {
        return 0x80000000u;
    }
    state.fields = std::make_unique<MMSFUNC::FieldCollectionForQZ>();
    state.lock = std::make_unique<MMSFUNC::RecursiveMutex>("LibraryList");
    const std::string folder = directory != nullptr ? directory : ".";
    (void)fsw_makeDirTree(folder.c_str());
    for (const ZllBank& bank : kZllBanks) {
        auto list = std::make_unique<ZorvanLibraryList>();
        const std::string path = folder + "/" + bank.name;
        if (hlib_failed(list->initialize(bank.name, state.lock.get(), state.fields.get(), path.c_str(), bank.items,
                                         observer))) {
            // The failed list is not in state.lists yet, so closing would not reach it. It has to
            // go before the lock and fields it was given are destroyed.
            list.reset();
            (void)closeLibraryLists();
            return 0x80000000u;
        }
        state.lists.push_back(std::move(list));
    }
    state.opened.store(true);
    return 0;
}

HResult closeLibraryLists()
{
    ZllState& state = zllState();
    state.opened.store(false);
    // The lists were handed raw pointers to the lock and the fields, so they are destroyed before
    // both.
    state.lists.clear();
    state.lock.reset();
    state.fields.reset();
    return 0;
}

HResult checkLibraryLists()
{
    ZllState& state = zllState();
    if (!state.opened.load()) {
        return 0x80000000u;
    }
    for (auto& list : state.lists) {
        (void)list->checkModification();
    }
    return 0;
}

bool isLibraryListsOpen() { return zllState().opened.load(); }

ZorvanLibraryList* ZorvanLibraryListFacade::getLibraryList(std::uint32_t index)
{
    ZllState& state = zllState();
    if (!state.opened.load() || index >= state.lists.size()) {
        return nullptr;
    }
    // The state keeps ownership; the pointer is valid only until closeLibraryLists.
    return state.lists[index].get();
}

}  // namespace ZORVAN
