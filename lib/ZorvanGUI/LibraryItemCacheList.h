#pragma once

#include <QMetaType>

namespace ZORVAN {

// The item caches behind the console's library lists. The library screen
// keeps the bank it shows in its view property "_Bank" as a Bank value; the
// editor's drop of library files reads it from there.
class LibraryItemCacheList {
public:
    enum Bank : int {
        BankA = 0,
        BankB = 1,
    };
};

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::LibraryItemCacheList::Bank)
