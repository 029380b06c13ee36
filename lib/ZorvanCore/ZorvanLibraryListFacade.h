#pragma once

#include "hlib_result.h"
#include "mmsf_Exclusive.h"

#include <cstdint>

// The console's two library banks ("BankA", "BankB", 1000 items each), opened
// by the device-control thread at its start. Library operations are refused
// while a library-directory synchronisation with a console is pending.
//
// Threads: open, close and check from the device-control thread; the facade
// and the list operations from any thread (every list operation runs under
// the shared "LibraryList" lock).
namespace ZORVAN {

class ZorvanLibraryList : public MMSFUNC::ExclusiveLibraryList {
public:
    ZorvanLibraryList() = default;
    ~ZorvanLibraryList() override = default;
    // False (and "WMID_LIBRARYOPE_REFUSED") while an initial
    // library-directory synchronisation is pending in either direction.
    [[nodiscard]] bool isReady() override;
};

// 0x80000000 when open already or a part cannot be made (then nothing stays
// open). directory null: ".".
[[nodiscard]] HResult openLibraryLists(const char* directory, MMSFUNC::ILibraryListObserver* observer);
// 0 always.
HResult closeLibraryLists();
// 0x80000000 when not open; else each list checks its folder; 0.
HResult checkLibraryLists();
[[nodiscard]] bool isLibraryListsOpen();

class ZorvanLibraryListFacade {
public:
    virtual ~ZorvanLibraryListFacade() = default;
    [[nodiscard]] ZorvanLibraryList* getLibraryList(std::uint32_t index);
};

}  // namespace ZORVAN
