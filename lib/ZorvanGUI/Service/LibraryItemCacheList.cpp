// The library list model and the operations on one library bank
// (LibraryItemCacheList.h of the console GUI's spine declares them).
#include "LibraryItemCacheList.h"

#include "SceneItemCacheList.h"

#include "ZorvanChInfo.h"
#include "ZorvanIcons.h"

#include "ZorvanLibraryListFacade.h"

#include "fsw.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"

#include <QString>

#include <cstring>
#include <string>
#include <unordered_set>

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

// Default icons by channel-type key, from the icon table; FX and InFX items
// have none.
struct LicDefaultIcon {
    bool given;
    ChannelIcon icon;
};
const LicDefaultIcon kLicDefaultIcons[12] = {
    {true, ChannelIcon::DynamicMic}, {true, ChannelIcon::Media1},  {true, ChannelIcon::Blank},
    {true, ChannelIcon::Blank},      {true, ChannelIcon::Monitor}, {true, ChannelIcon::Monitor},
    {true, ChannelIcon::Foh},        {true, ChannelIcon::SubWoofer}, {true, ChannelIcon::Effect},
    {false, ChannelIcon::Blank},     {false, ChannelIcon::Blank},  {true, ChannelIcon::Speaker}};

// The item info reads of one row. Arrays of the item ("Info/ChType",
// "Info/Ch") are read at their first slot.
const std::uint32_t kLicFirstSlot[2] = {0, 0};

bool licRead(MMSFUNC::ILibraryList& list, const MMSFUNC::ListItemHandle& h, const char* path, HVariant* out)
{
    return !hlib_failed(list.getItemValue(h, path, nullptr, 0, out, 0));
}

bool licReadSlot(MMSFUNC::ILibraryList& list, const MMSFUNC::ListItemHandle& h, const char* path, HVariant* out)
{
    return !hlib_failed(list.getItemValue(h, path, kLicFirstSlot, 2, out, 0));
}

// The channel-type key an item's "Info/ChType" gives: the item keeps the
// row of its kind in the library's kind table; a text is taken as the short
// name itself.
std::int32_t licChannelTypeOf(const HVariant& value)
{
    if (value.toString() != nullptr) {
        return LibraryItemCacheList::channelTypeKey(value.toString());
    }
    if (value.getType() != HVariant::Int32 && value.getType() != HVariant::UInt32) {
        return LibraryItemCache::kChTypeNone;
    }
    const std::int32_t row = value.toInt();
    if (row < 0 || row >= 12 || MMSFUNC::kLibraryChannelKinds[row].shortName == nullptr) {
        return LibraryItemCache::kChTypeNone;
    }
    return LibraryItemCacheList::channelTypeKey(MMSFUNC::kLibraryChannelKinds[row].shortName);
}

// A text value as the model keeps it: the text (empty for a value that is
// not one).
HVariant licTextValue(const HVariant& value)
{
    const char* text = value.toString();
    return text != nullptr ? HVariant(text, static_cast<int>(std::strlen(text)) + 1) : HVariant("", 1);
}

// Whether a CH item's channel lies on the side of the first input block
// asked for.
bool licOnInputSide(std::int32_t channel, bool secondInputBlock)
{
    const std::int32_t first = ZorvanChInfo::getInputChannelCount();
    return secondInputBlock ? channel >= first : channel < first;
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

std::int32_t LibraryItemCacheList::channelTypeKeyOfValue(const HVariant& value) { return licChannelTypeOf(value); }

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

// ---------------------------------------------------------------------------
// Rows and the list model

LibraryItemCache::LibraryItemCache()
    : title("", 1), comment("", 1), dateText("", 1), icon("", 1), color("", 1)
{
}

LibraryItemCache::~LibraryItemCache() = default;

bool LibraryItemCache::isValid() const { return handle.isValid(); }

LibraryItemCacheList::LibraryItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat)
    : ItemCacheListT<LibraryItemCache>(rowCount, dateFormat, timeFormat)
{
}

LibraryItemCacheList::~LibraryItemCacheList() = default;

LibraryItemCacheListForManager::~LibraryItemCacheListForManager() = default;

HVariant LibraryItemCacheList::libraryCategoryNameVariant(std::int32_t key)
{
    const char* text = libraryCategoryCompactName(key);
    return HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

std::int32_t LibraryItemCacheList::categoryKeyFor(const char* text, std::int32_t typeKey)
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t unknown = 0;
    switch (typeKey) {
    case LibraryItemCache::kChTypeCH:
    case LibraryItemCache::kChTypeSTIN:
    case LibraryItemCache::kChTypeDCA:
    case LibraryItemCache::kChTypeGRP:
        first = 0;
        last = 8;
        unknown = 9;
        break;
    case LibraryItemCache::kChTypeMX:
    case LibraryItemCache::kChTypeMXst:
    case LibraryItemCache::kChTypeST:
    case LibraryItemCache::kChTypeMONO:
    case LibraryItemCache::kChTypeMTX:
        first = 10;
        last = 12;
        unknown = 13;
        break;
    case LibraryItemCache::kChTypeFXRN:
        first = 14;
        last = 15;
        unknown = 15;
        break;
    default:
        return LibraryItemCache::kCategoryNone;
    }
    if (text == nullptr) {
        return unknown;
    }
    for (std::int32_t key = first; key <= last; ++key) {
        if (std::strcmp(text, kLicCategories[key].compact) == 0) {
            return key;
        }
    }
    return unknown;
}

bool LibraryItemCacheList::categoryMatches(std::int32_t filter, std::int32_t category)
{
    if (filter == category) {
        return true;
    }
    switch (filter) {
    case 0:
        return (category >= 1 && category <= 9) || category == 15;
    case 10:
        return (category >= 11 && category <= 13) || category == 15;
    case 14:
        return category >= 1 && category <= 15 && category != 10;
    default:
        return false;
    }
}

std::int32_t LibraryItemCacheList::channelTypeKey(const char* text)
{
    if (text == nullptr) {
        return LibraryItemCache::kChTypeNone;
    }
    for (std::int32_t key = 0; key < 12; ++key) {
        if (std::strcmp(text, kLicChannelTypes[key]) == 0) {
            return key;
        }
    }
    return LibraryItemCache::kChTypeNone;
}

HVariant LibraryItemCacheList::defaultIconName(std::int32_t typeKey)
{
    const char* name = typeKey >= 0 && typeKey < 12 && kLicDefaultIcons[typeKey].given
                           ? channelIconName(kLicDefaultIcons[typeKey].icon)
                           : "";
    return HVariant(name, static_cast<int>(std::strlen(name)) + 1);
}

std::int32_t LibraryItemCacheList::libraryGroupOfChannelKind(std::int32_t kind)
{
    switch (kind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
    case ZorvanChInfo::kStIn:
        return 0;
    case ZorvanChInfo::kFxRtn:
        return 2;
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kStMix:
    case ZorvanChInfo::kMono:
    case ZorvanChInfo::kStereo:
    case ZorvanChInfo::kMatrix:
        return 1;
    default:
        return 4;
    }
}

HVariant LibraryItemCacheList::rowDisplayValue(LibraryItemCache& row)
{
    if (!row.isValid()) {
        return HVariant();
    }
    const std::string& name = row.handle.getName();
    return HVariant(name.c_str(), static_cast<int>(name.size()) + 1);
}

HResult LibraryItemCacheList::update(MMSFUNC::ListItemHandle& newItem, const TypeFilter* typeFilter,
                                     bool secondInputBlock)
{
    newItem.clear();
    if (typeFilter == nullptr) {
        return kLicBadArgument;
    }
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr) {
        return kLicFailed;
    }
    return update(newItem, typeFilter, secondInputBlock, *list);
}

HResult LibraryItemCacheList::update(MMSFUNC::ListItemHandle& newItem, const TypeFilter* typeFilter,
                                     bool secondInputBlock, MMSFUNC::ILibraryList& list)
{
    newItem.clear();
    if (typeFilter == nullptr) {
        return kLicBadArgument;
    }
    const TypeFilter& filter = *typeFilter;
    const std::uint32_t slots = list.getSlotCount();

    // The first item that passes the filters and that no row holds yet.
    std::unordered_set<std::string> held;
    for (const LibraryItemCache& row : rows) {
        if (row.handle.isValid()) {
            (void)held.insert(row.handle.getName());
        }
    }
    const char* filterText = libraryCategoryCompactName(categoryFilter);
    const bool filterByText = std::strcmp(filterText, "Others") != 0;
    for (std::uint32_t i = 0; i < slots; ++i) {
        const MMSFUNC::ListItemHandle h = list.getHandleByIndex(static_cast<std::int32_t>(i));
        if (!h.isValid() || held.count(h.getName()) != 0) {
            continue;
        }
        HVariant value;
        if (!licReadSlot(list, h, "Info/ChType", &value)) {
            continue;
        }
        const std::int32_t key = licChannelTypeOf(value);
        if (key < 0 || key > 11 || !filter[static_cast<std::size_t>(key)]) {
            continue;
        }
        if (key == LibraryItemCache::kChTypeCH) {
            HVariant ch;
            if (!licReadSlot(list, h, "Info/Ch", &ch) || !licOnInputSide(ch.toInt(), secondInputBlock)) {
                continue;
            }
        }
        HVariant category;
        if (!licRead(list, h, "Info/Category", &category)) {
            continue;
        }
        const char* text = category.toString();
        if ((filterByText && text != nullptr && std::strcmp(filterText, text) == 0) ||
            categoryMatches(categoryFilter, categoryKeyFor(text, key))) {
            newItem = h;
            break;
        }
    }

    rows.clear();
    typeMatchCount = 0;
    itemCount = 0;
    for (std::uint32_t i = 0; i < slots; ++i) {
        LibraryItemCache row;
        row.handle = list.getHandleByIndex(static_cast<std::int32_t>(i));
        if (!row.handle.isValid()) {
            continue;
        }
        const std::string& name = row.handle.getName();
        row.setDisplayValue(HVariant(name.c_str(), static_cast<int>(name.size()) + 1));
        HVariant type;
        HVariant ch;
        HVariant title;
        HVariant comment;
        HVariant category;
        HVariant icon;
        HVariant color;
        HVariant rating;
        HVariant protect;
        fsw_dateTime date{};
        if (!licReadSlot(list, row.handle, "Info/ChType", &type) || !licReadSlot(list, row.handle, "Info/Ch", &ch) ||
            !licRead(list, row.handle, "Info/Title", &title) || !licRead(list, row.handle, "Info/Comment", &comment) ||
            !licRead(list, row.handle, "Info/Category", &category) || !licRead(list, row.handle, "Info/Icon", &icon) ||
            !licRead(list, row.handle, "Info/Color", &color) || !licRead(list, row.handle, "Info/Rating", &rating) ||
            !licRead(list, row.handle, "Info/Protect", &protect) ||
            hlib_failed(list.getItemTimeStamp(row.handle, &date, true))) {
            continue;
        }
        row.channelType = licChannelTypeOf(type);
        if (row.channelType < 0 || row.channelType > 11) {
            continue;
        }
        ++itemCount;
        if (!filter[static_cast<std::size_t>(row.channelType)]) {
            continue;
        }
        const std::int32_t channel = ch.toInt();
        if (row.channelType == LibraryItemCache::kChTypeCH && !licOnInputSide(channel, secondInputBlock)) {
            continue;
        }
        row.channel = channel;
        ++typeMatchCount;
        row.category = categoryKeyFor(category.toString(), row.channelType);
        if (!categoryMatches(categoryFilter, row.category)) {
            continue;
        }
        row.title = licTextValue(title);
        row.comment = licTextValue(comment);
        row.icon = licTextValue(icon);
        if (row.icon.toString()[0] == '\0') {
            row.icon = defaultIconName(row.channelType);
        }
        row.color = licTextValue(color);
        const std::int32_t stars = rating.toInt();
        row.rating = stars >= 0 && stars <= 3 ? stars : 0;
        row.locked = protect.toInt() != 0;
        row.timestamp.year = date.year;
        row.timestamp.month = date.month;
        row.timestamp.day = date.day;
        row.timestamp.hour = date.hour;
        row.timestamp.minute = date.minute;
        row.timestamp.second = date.second;
        row.dateText = formatTimestamp(row.timestamp);
        row.isSelected = false;
        row.owner = this;
        rows.push_back(row);
    }
    return 0;
}

HResult LibraryItemCacheList::setProtect(std::int32_t position, bool on)
{
    if (position < 0 || static_cast<std::size_t>(position) >= rows.size() ||
        !rows[static_cast<std::size_t>(position)].handle.isValid()) {
        return kLicBadArgument;
    }
    LibraryItemCache& row = rows[static_cast<std::size_t>(position)];
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr || !list->isReady()) {
        return kLicFailed;
    }
    if (hlib_failed(list->loadItem(row.handle))) {
        return kLicFailed;
    }
    const HResult w = licWriteInfo(*list, row.handle, "Info/Protect", HVariant(std::uint32_t(on ? 1 : 0)));
    const HResult s = list->saveItem(row.handle);
    if (hlib_failed(w) || hlib_failed(s)) {
        return kLicFailed;
    }
    row.locked = on;
    return 0;
}

HResult LibraryItemCacheList::setRatingAt(std::int32_t position, std::int32_t rating)
{
    if (position < 0 || static_cast<std::size_t>(position) >= rows.size()) {
        return kLicBadArgument;
    }
    LibraryItemCache& row = rows[static_cast<std::size_t>(position)];
    const HResult r = setRating(bank, row.handle, rating);
    if (!hlib_failed(r)) {
        row.rating = rating >= 0 && rating <= 3 ? rating : 0;
    }
    return r;
}

HResult LibraryItemCacheList::recallAt(std::int32_t position, std::int32_t typeKey, std::uint32_t channel,
                                       std::int32_t dataTypeKey)
{
    if (position < 0 || static_cast<std::size_t>(position) >= rows.size()) {
        return kLicBadArgument;
    }
    return recall(bank, rows[static_cast<std::size_t>(position)].handle, typeKey, channel, dataTypeKey);
}

std::int32_t LibraryItemCacheList::sortColumnOrDefault()
{
    const std::int32_t column = sortColumn();
    return column >= kColumnTitle && column <= kColumnLock ? column : kColumnTitle;
}

std::int32_t LibraryItemCacheList::compare(std::int32_t column, bool descending, const LibraryItemCache& a,
                                           const LibraryItemCache& b, bool primary)
{
    const LibraryItemCache& x = descending ? b : a;
    const LibraryItemCache& y = descending ? a : b;
    switch (column) {
    case kColumnTitle:
        return compareItemTexts(x.title, y.title);
    case kColumnComment:
        return compareItemTexts(x.comment, y.comment);
    case kColumnDate: {
        const ItemDateTime& s = x.timestamp;
        const ItemDateTime& t = y.timestamp;
        const int fields[6][2] = {{s.year, t.year},   {s.month, t.month},   {s.day, t.day},
                                  {s.hour, t.hour},   {s.minute, t.minute}, {s.second, t.second}};
        for (const auto& f : fields) {
            if (f[0] != f[1]) {
                return f[0] < f[1] ? 1 : -1;
            }
        }
        return 0;
    }
    case kColumnRating:
        if (!primary || x.rating == y.rating) {
            return 0;
        }
        return x.rating < y.rating ? 1 : -1;
    case kColumnLock:
        if (!primary || x.locked == y.locked) {
            return 0;
        }
        return !x.locked ? 1 : -1;
    default:
        return 0;
    }
}

}  // namespace ZORVAN
