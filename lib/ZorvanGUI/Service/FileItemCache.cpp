/*
 * Gives storage rows value semantics, so that a row can be held in vectors and carried in a
 * QVariant without sharing its texts with the source. Assignment builds on the copy constructor,
 * which rebuilds each text and the handle.
 */
#include "FileItemCache.h"

#include <cstring>

namespace ZORVAN {

namespace {

// An owned copy of a text value (an empty text when it holds none).
HVariant ficText(const HVariant& value)
{
    const char* text = value.toString();
    // The length counts the terminating zero: "abc" passes 4, the empty text 1.
    return text != nullptr ? HVariant(text, static_cast<int>(std::strlen(text)) + 1) : HVariant("", 1);
}

}  // namespace

FileItemCache::FileItemCache(ItemCacheListBase* rowOwner)
    : displayName("", 1), fileName("", 1), comment("", 1), timeText("", 1)
{
    owner = rowOwner;
}

FileItemCache::FileItemCache(const FileItemCache& other)
    : ItemCache(other),
      displayName(ficText(other.displayName)),
      fileName(ficText(other.fileName)),
      comment(ficText(other.comment)),
      kind(other.kind),
      attribute(other.attribute),
      timeText(ficText(other.timeText)),
      flag(other.flag),
      handle(other.handle.getIndex(), std::string(other.handle.getName()))
{
}

FileItemCache& FileItemCache::operator=(const FileItemCache& other)
{
    if (this != &other) {
        // The texts and handle are rebuilt in a temporary first, so this row takes its values from
        // that copy and not from other's.
        FileItemCache copy(other);
        ItemCache::operator=(copy);
        displayName = copy.displayName;
        fileName = copy.fileName;
        comment = copy.comment;
        kind = copy.kind;
        attribute = copy.attribute;
        timeText = copy.timeText;
        flag = copy.flag;
        handle = copy.handle;
    }
    return *this;
}

FileItemCache::~FileItemCache() = default;

void registerStorageMetaTypes()
{
    // The static's initializer runs at the first call only; later calls find it set.
    static const bool registered = [] {
        (void)qRegisterMetaType<FileItemCache>("ZORVAN::FileItemCache");
        (void)qRegisterMetaType<StorageInfo>("ZORVAN::StorageInfo");
        return true;
    }();
    (void)registered;
}

}  // namespace ZORVAN
