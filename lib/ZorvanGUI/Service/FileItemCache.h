#pragma once

#include "ZorvanItemCache.h"

#include "hlib_variant.h"
#include "mmsf_ListItemHandle.h"

#include <QMetaType>

#include <cstdint>

// One row of a listing of the console's storage: a file or folder with its
// names, comment, kind, time stamp and list handle. FileItemCacheList fills
// these rows from one folder of the storage for the save and load screen
// (its header says what each member holds there); the Qt registration lets
// a row travel in a QVariant. Copies are deep: a copy's texts and handle
// are its own. Qt main thread only.
namespace ZORVAN {

class FileItemCache : public ItemCache {
public:
    enum Kind : std::int32_t { kFolder = 0, kFile = 1, kOther = 2 };

    // A new row: empty texts, kind 2, the date 2000-01-01, time 0 and an
    // invalid handle; owner may be null (a row Qt makes).
    explicit FileItemCache(ItemCacheListBase* rowOwner = nullptr);
    FileItemCache(const FileItemCache& other);
    FileItemCache& operator=(const FileItemCache& other);
    ~FileItemCache() override;

    HVariant displayName;
    HVariant fileName;
    HVariant comment;
    std::int32_t kind = kOther;
    std::int32_t attribute = 0;
    HVariant timeText;
    std::int32_t flag = 0;
    MMSFUNC::ListItemHandle handle;
};

// What travels beside a row in variants: three texts, a 16-bit field (1 in
// an empty record) and a byte (0).
struct StorageInfo {
    HVariant name;
    HVariant path;
    HVariant label;
    std::uint16_t status = 1;
    std::uint8_t flags = 0;
};

// Registers "ZORVAN::FileItemCache" and "ZORVAN::StorageInfo" with Qt; once,
// any number of calls.
void registerStorageMetaTypes();

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::FileItemCache)
Q_DECLARE_METATYPE(ZORVAN::StorageInfo)
