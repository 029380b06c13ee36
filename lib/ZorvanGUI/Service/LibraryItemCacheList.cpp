// The operations on one library bank (LibraryItemCacheList.h of the
// console GUI's spine declares them).
#include "LibraryItemCacheList.h"

#include "SceneItemCacheList.h"

#include "ZorvanLibraryListFacade.h"

#include <QString>

#include <cstring>

namespace ZORVAN {

namespace {

// The source tag of the screens' own writes.
constexpr std::uint8_t kLicSource = 34;
constexpr HResult kLicBadArgument = 0x80000001u;
constexpr HResult kLicRejected = 0x80000002u;
constexpr HResult kLicFailed = 0x80000003u;

struct LicCategory {
    const char* name;
    const char* compact;
};
// By key; null names an unknown key.
const LicCategory kLicCategories[] = {
    {"All", "All"},         {"Vocal", "Vocal"},     {"Drums", "Drums"},   {"Guitars", "Guitars"},
    {"Keys", "Keys"},       {"Horns", "Horns"},     {"Strings", "Strings"}, {"Spoken", "Spoken"},
    {"Others", "Others"},   {nullptr, nullptr},     {"All", "All"},       {"Output", "Output"},
    {"Others", "Others"},   {nullptr, nullptr},     {"All", "All"},       {"FX RTN", "FXRTN"},
};
const char* const kLicChannelTypes[12] = {"CH", "STIN", "DCA", "GRP", "MX", "MXst",
                                          "ST", "MONO", "FXRN", "FX",  "InFX", "MTX"};
const char* const kLicDataTypes[9] = {"ALL", "EQ", "GATE", "COMP", "LEVELER", "DUCKER", "GEQ", "FX", "DELAY"};

MMSFUNC::ILibraryList* licListOfBank(std::int32_t bank)
{
    ZorvanLibraryListFacade facade;
    return facade.getLibraryList(bank == LibraryItemCacheList::BankA ? 0u : 1u);
}

// A text the item may hold: not null, valid UTF-8.
bool licTextUsable(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    const QByteArray bytes(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

HVariant licText(const char* text) { return HVariant(text, static_cast<int>(std::strlen(text)) + 1); }

// Loads the item, writes one info value, and saves it again.
HResult licWriteInfo(MMSFUNC::ILibraryList& list, const MMSFUNC::ListItemHandle& handle, const char* path,
                     const HVariant& value)
{
    return list.setItemValue(handle, path, nullptr, 0, &value, 0);
}

}  // namespace

void registerLibraryMetaTypes()
{
    static const bool registered = [] {
        (void)qRegisterMetaType<LibraryItemCacheList::Bank>("ZORVAN::LibraryItemCacheList::Bank");
        (void)qRegisterMetaType<LibraryItemCache::ChTypeEnum>("ZORVAN::LibraryItemCache::ChTypeEnum");
        (void)qRegisterMetaType<LibraryItemCache::CategoryEnum>("ZORVAN::LibraryItemCache::CategoryEnum");
        (void)qRegisterMetaType<LibraryItemCache::RatingEnum>("ZORVAN::LibraryItemCache::RatingEnum");
        (void)qRegisterMetaType<LibraryItemCache::LibTypeEnum>("ZORVAN::LibraryItemCache::LibTypeEnum");
        registerSceneMetaTypes();
        return true;
    }();
    (void)registered;
}

const char* LibraryItemCacheList::libraryCategoryName(std::int32_t key)
{
    const bool known = key >= 0 && key < static_cast<std::int32_t>(sizeof(kLicCategories) / sizeof(kLicCategories[0]));
    return known && kLicCategories[key].name != nullptr ? kLicCategories[key].name : "----";
}

const char* LibraryItemCacheList::libraryCategoryCompactName(std::int32_t key)
{
    const bool known = key >= 0 && key < static_cast<std::int32_t>(sizeof(kLicCategories) / sizeof(kLicCategories[0]));
    return known && kLicCategories[key].compact != nullptr ? kLicCategories[key].compact : "----";
}

const char* LibraryItemCacheList::channelTypeName(std::int32_t key)
{
    return key >= 0 && key < 12 ? kLicChannelTypes[key] : "";
}

const char* LibraryItemCacheList::dataTypeName(std::int32_t key) { return key >= 0 && key < 9 ? kLicDataTypes[key] : ""; }

HResult LibraryItemCacheList::storeItem(std::int32_t bank, const MMSFUNC::ListItemHandle& replace,
                                        std::int32_t typeKey, std::uint32_t channel, const char* title,
                                        const char* comment, const char* category, std::int32_t rating)
{
    if (!licTextUsable(title) || !licTextUsable(comment) || !licTextUsable(category) || *title == '\0' ||
        *channelTypeName(typeKey) == '\0') {
        return kLicBadArgument;
    }
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr) {
        return kLicFailed;
    }
    MMSFUNC::ListItemHandle stored;
    const HResult r = list->storeChannelItem(&stored, replace.isValid() ? &replace : nullptr, channelTypeName(typeKey),
                                             channel, title, comment, category, "", kLicSource);
    const HResult rated = hlib_failed(r) ? r : setRating(bank, stored, rating);
    return hlib_failed(r) || hlib_failed(rated) ? kLicFailed : 0;
}

HResult LibraryItemCacheList::storeNewItem(std::int32_t bank, std::int32_t typeKey, std::uint32_t channel,
                                           const char* title, const char* comment, const char* category)
{
    if (!licTextUsable(title) || !licTextUsable(comment) || !licTextUsable(category) || *title == '\0' ||
        *channelTypeName(typeKey) == '\0') {
        return kLicBadArgument;
    }
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr) {
        return kLicFailed;
    }
    MMSFUNC::ListItemHandle stored;
    const HResult r =
        list->storeChannelItem(&stored, nullptr, channelTypeName(typeKey), channel, title, comment, category, "",
                               kLicSource);
    return hlib_failed(r) ? kLicFailed : 0;
}

HResult LibraryItemCacheList::recall(std::int32_t bank, const MMSFUNC::ListItemHandle& handle, std::int32_t typeKey,
                                     std::uint32_t channel, std::int32_t dataTypeKey)
{
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr) {
        return kLicFailed;
    }
    if (!handle.isValid() || *channelTypeName(typeKey) == '\0' || *dataTypeName(dataTypeKey) == '\0') {
        return kLicFailed;
    }
    const HResult r =
        list->recallChannelItem(handle, channelTypeName(typeKey), channel, dataTypeName(dataTypeKey), kLicSource);
    return hlib_failed(r) ? kLicFailed : 0;
}

HResult LibraryItemCacheList::remove(std::int32_t bank, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr || !handle.isValid()) {
        return kLicFailed;
    }
    return list->removeItem(handle);
}

HResult LibraryItemCacheList::setRating(std::int32_t bank, const MMSFUNC::ListItemHandle& handle, std::int32_t rating)
{
    if (!handle.isValid()) {
        return kLicBadArgument;
    }
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr) {
        return kLicFailed;
    }
    const std::uint8_t value = rating >= 0 && rating <= 3 ? static_cast<std::uint8_t>(rating) : 0;
    if (hlib_failed(list->loadItem(handle))) {
        return kLicFailed;
    }
    const HResult w = licWriteInfo(*list, handle, "Info/Rating", HVariant(value));
    const HResult s = list->saveItem(handle);
    return hlib_failed(w) || hlib_failed(s) ? kLicFailed : 0;
}

HResult LibraryItemCacheList::setLibraryItemInfo(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                 const char* title, const char* comment, const char* category)
{
    if (!handle.isValid() || !licTextUsable(title) || !licTextUsable(comment) || !licTextUsable(category)) {
        return kLicBadArgument;
    }
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr || hlib_failed(list->loadItem(handle))) {
        return kLicFailed;
    }
    HResult w = licWriteInfo(*list, handle, "Info/Title", licText(title));
    if (hlib_succeeded(w)) {
        w = licWriteInfo(*list, handle, "Info/Comment", licText(comment));
    }
    if (hlib_succeeded(w)) {
        w = licWriteInfo(*list, handle, "Info/Category", licText(category));
    }
    const HResult s = list->saveItem(handle);
    if (hlib_failed(w)) {
        return w == 0x80000007u ? kLicRejected : kLicFailed;
    }
    return hlib_failed(s) ? kLicFailed : 0;
}

}  // namespace ZORVAN
