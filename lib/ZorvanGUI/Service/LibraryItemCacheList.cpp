// The library list model and the operations on one library bank
// (LibraryItemCacheList.h of the console GUI's spine declares them).
#include "LibraryItemCacheList.h"

#include "SceneItemCacheList.h"

#include "ZorvanChInfo.h"
#include "ZorvanIcons.h"

#include "ZorvanLibraryListFacade.h"

#include "fsw.h"
#include "fsw_failure.h"
#include "fw_FileWatcher.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"
#include "mmsf_result.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// ---------------------------------------------------------------------------
// The header store
//
// Reading an item's header from its list costs ten value look-ups under the
// list's lock; the library views read whole banks at a time. The store keeps
// what the list gave for each item file and serves it again while the file
// is unchanged: the store watches each folder whose headers it holds, and a
// change the watch reports drops that file's header. Where the folder cannot
// be watched, the identity of the file (device, inode, size, modification
// and change times) is compared instead.
//
// A kept header must be what the list holds. The list reads a changed file
// again when its own folder watch reports the change, which happens when that
// watch is drained (checkModification): a header is kept only when read after
// such a drain, and any later change is reported by the store's watch.
// Without the store's watch, file times are coarse (a file changed twice
// within one tick of the clock keeps its times), so a header is kept only
// when its file's last change (modification or change time) lay at least two
// seconds before that drain: any later change gives the file other times.

// The identity of an item file: it changes whenever the file is replaced
// (a new inode) or written in place (size, modification and change times).
struct LicFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const LicFileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// How long before a drain of the list's watch a file must have been changed
// last for its header to be kept (more than the coarsest file time step).
constexpr time_t kLicSettleSeconds = 2;

// The stamp of the file name in the folder open as folder (a file
// descriptor); false when it is no regular file.
bool licStampOf(int folder, const std::string& name, LicFileStamp* out)
{
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    out->device = st.st_dev;
    out->inode = st.st_ino;
    out->size = st.st_size;
    out->modified = st.st_mtim;
    out->changed = st.st_ctim;
    return true;
}

// Whether the file's last change lay kLicSettleSeconds or more before
// drained (a time of the realtime clock).
bool licSettledBefore(const LicFileStamp& stamp, const timespec& drained)
{
    const timespec& newest =
        (stamp.changed.tv_sec > stamp.modified.tv_sec ||
         (stamp.changed.tv_sec == stamp.modified.tv_sec && stamp.changed.tv_nsec > stamp.modified.tv_nsec))
            ? stamp.changed
            : stamp.modified;
    const time_t limit = drained.tv_sec - kLicSettleSeconds;
    return newest.tv_sec < limit || (newest.tv_sec == limit && newest.tv_nsec <= drained.tv_nsec);
}

// One item as its list gave it: the row (display value the item's name,
// dateText the manager's "MM/dd/yyyy HH:mm:ss"), with the category text as
// stored (the library screen's first-item search compares it).
struct LicStoredHeader {
    std::uint64_t pass = 0;  // the last walk that met it
    LicFileStamp stamp;
    LibraryItemCache header;
    HVariant categoryText;
};

// By item file name.
using LicFolderHeaders = std::unordered_map<std::string, LicStoredHeader>;

// The watch the store keeps on a folder whose headers it holds: every change
// the kernel reports for a file drops that file's header (a lost change
// record drops them all). Polled at the start of each walk, on the Qt main
// thread.
class LicFolderWatch : public FW::FileWatchListener {
public:
    // Whether the folder (open as folderFd) is watched now.
    bool start(const std::string& folder, int folderFd)
    {
        struct stat st {};
        if (folderFd < 0 || ::fstat(folderFd, &st) != 0) {
            return false;
        }
        m_device = st.st_dev;
        m_inode = st.st_ino;
        FW::WatchID id = 0;
        m_watching = m_watcher.tryWatchDirectory(folder, this, &id) == 0;
        return m_watching;
    }
    bool watching() const { return m_watching; }
    // Whether the folder open as folderFd is the one watched (a folder
    // removed and made again is not).
    bool watches(int folderFd) const
    {
        struct stat st {};
        return m_watching && folderFd >= 0 && ::fstat(folderFd, &st) == 0 && st.st_dev == m_device &&
               st.st_ino == m_inode;
    }
    // Drops from items the headers of the files changed since the last poll.
    void poll(LicFolderHeaders& items)
    {
        m_items = &items;
        m_watcher.pollChanges();
        m_items = nullptr;
    }
    void onFileAction(FW::WatchID, const std::string&, const std::string& fileName, FW::Action action) override
    {
        if (m_items == nullptr) {
            return;
        }
        if (action == FW::ChangesLost) {
            m_items->clear();
        } else {
            (void)m_items->erase(fileName);
        }
    }

private:
    FW::FileWatcher m_watcher;
    LicFolderHeaders* m_items = nullptr;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_watching = false;
};

// The headers of one folder, and the watch on it (null until the first walk
// over the folder; not watching when the kernel refused).
struct LicFolder {
    LicFolderHeaders items;
    std::unique_ptr<LicFolderWatch> watch;
};

// By folder. Qt main thread only.
std::unordered_map<std::string, LicFolder>& licHeaderStore()
{
    static std::unordered_map<std::string, LicFolder> store;
    return store;
}

bool& licWatchFolders()
{
    static bool watch = true;
    return watch;
}

std::uint64_t& licPassNumber()
{
    static std::uint64_t number = 0;
    return number;
}

std::uint64_t& licHeaderListReads()
{
    static std::uint64_t reads = 0;
    return reads;
}

// The values readItemHeader fills.
void licCopyHeader(const LibraryItemCache& from, LibraryItemCache& to)
{
    to.channelType = from.channelType;
    to.channel = from.channel;
    to.category = from.category;
    to.title = from.title;
    to.comment = from.comment;
    to.icon = from.icon;
    to.color = from.color;
    to.rating = from.rating;
    to.locked = from.locked;
    to.timestamp = from.timestamp;
}

HResult licReadHeader(MMSFUNC::ILibraryList& list, LibraryItemCache& row, HVariant* categoryText);
void licSetManagerDate(LibraryItemCache& row);

// One walk over a list's items through the store. The list's watch is
// drained at most once, before the first read whose header may be kept.
class LicHeaderPass {
public:
    explicit LicHeaderPass(MMSFUNC::ILibraryList& list)
        : m_list(list), m_folder(list.getFolder()), m_number(++licPassNumber())
    {
        if (m_folder.empty()) {
            return;
        }
        LicFolder& folder = licHeaderStore()[m_folder];
        m_items = &folder.items;
        m_folderFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!licWatchFolders()) {
            if (folder.watch != nullptr) {
                folder.items.clear();
                folder.watch.reset();
            }
            return;
        }
        if (folder.watch == nullptr || (folder.watch->watching() && !folder.watch->watches(m_folderFd))) {
            // Watched before any header of the folder is kept.
            folder.items.clear();
            folder.watch = std::make_unique<LicFolderWatch>();
            (void)folder.watch->start(m_folder, m_folderFd);
        }
        folder.watch->poll(folder.items);
        m_watched = folder.watch->watching();
    }
    ~LicHeaderPass()
    {
        if (m_folderFd >= 0) {
            (void)::close(m_folderFd);
        }
    }
    LicHeaderPass(const LicHeaderPass&) = delete;
    LicHeaderPass& operator=(const LicHeaderPass&) = delete;

    // The item h names as readItemHeader reads it (with its display value
    // and the manager's date text), from the store or else from the list;
    // null when it does not read. What it points to stays until the next
    // read of this pass (a header kept: until the store changes).
    // readFromList (may be null) is set when the list was read.
    const LicStoredHeader* read(const MMSFUNC::ListItemHandle& h, bool* readFromList = nullptr)
    {
        if (!h.isValid()) {
            return nullptr;
        }
        const std::string& name = h.getName();
        if (m_watched) {
            // The folder watch drops the header of a file that changed.
            const auto kept = m_items->find(name);
            if (kept != m_items->end()) {
                kept->second.pass = m_number;
                return &kept->second;
            }
        }
        LicFileStamp stamp;
        const bool onDisk = m_items != nullptr && m_folderFd >= 0 && licStampOf(m_folderFd, name, &stamp);
        if (onDisk && !m_watched) {
            const auto kept = m_items->find(name);
            if (kept != m_items->end() && kept->second.stamp == stamp) {
                kept->second.pass = m_number;
                return &kept->second;
            }
        }
        // Kept only when the list has heard of the file's last change.
        const bool keep = onDisk && drainBefore(stamp);
        LicStoredHeader fresh;
        fresh.header.handle = h;
        const HResult r = licReadHeader(m_list, fresh.header, &fresh.categoryText);
        ++licHeaderListReads();
        if (readFromList != nullptr) {
            *readFromList = true;
        }
        if (hlib_failed(r)) {
            if (m_items != nullptr) {
                (void)m_items->erase(name);
            }
            return nullptr;
        }
        fresh.header.setDisplayValue(HVariant(name.c_str(), static_cast<int>(name.size()) + 1));
        licSetManagerDate(fresh.header);
        fresh.pass = m_number;
        fresh.stamp = stamp;
        if (keep) {
            LicStoredHeader& kept = (*m_items)[name];
            kept = std::move(fresh);
            return &kept;
        }
        if (m_items != nullptr) {
            (void)m_items->erase(name);
        }
        m_scratch = std::move(fresh);
        return &m_scratch;
    }

    bool isScratch(const LicStoredHeader* item) const { return item == &m_scratch; }

    // Drops the kept header of the item h names (it is read again).
    void forget(const MMSFUNC::ListItemHandle& h)
    {
        if (m_items != nullptr && h.isValid()) {
            (void)m_items->erase(h.getName());
        }
    }

    // readItemHeader through the store into row.
    HResult readInto(LibraryItemCache& row)
    {
        const LicStoredHeader* item = read(row.handle);
        if (item == nullptr) {
            return 0x80000000u;
        }
        licCopyHeader(item->header, row);
        return 0;
    }

    // After a walk over every item of the list: the headers of items the
    // walk did not meet (gone from the list) go.
    void finishWhole()
    {
        if (m_items == nullptr) {
            return;
        }
        for (auto it = m_items->begin(); it != m_items->end();) {
            it = it->second.pass == m_number ? std::next(it) : m_items->erase(it);
        }
    }

private:
    // Whether a header of a file of stamp read now may be kept: the list's
    // watch is drained (once per pass) first, so that the list holds every
    // change made before; a later change is reported by the store's folder
    // watch. Without it, the file's last change must also lie long enough
    // before the drain for its identity to tell a later change.
    bool drainBefore(const LicFileStamp& stamp)
    {
        timespec now{};
        (void)clock_gettime(CLOCK_REALTIME, &now);
        if (!m_watched && !licSettledBefore(stamp, m_drained.tv_sec != 0 ? m_drained : now)) {
            return false;
        }
        if (m_drained.tv_sec == 0) {
            m_drained = now;
            (void)m_list.checkModification();
        }
        return true;
    }

    MMSFUNC::ILibraryList& m_list;
    const std::string m_folder;
    const std::uint64_t m_number;
    LicFolderHeaders* m_items = nullptr;
    int m_folderFd = -1;
    bool m_watched = false;
    timespec m_drained{};
    LicStoredHeader m_scratch;
};

// After a write of this program through the bank's list: the item's kept
// header goes (the file has just changed; it is read again from the list).
void licForgetHeader(MMSFUNC::ILibraryList* list, const MMSFUNC::ListItemHandle& handle)
{
    if (list == nullptr || !handle.isValid()) {
        return;
    }
    const auto folder = licHeaderStore().find(list->getFolder());
    if (folder != licHeaderStore().end()) {
        (void)folder->second.items.erase(handle.getName());
    }
}

// After a write of this program through the bank's list: the item's header
// is read from the list again (which the walk's drain of the list's watch
// brings up to date with any other change) and kept where it may be, so
// that the views find it.
void licStoreWritten(MMSFUNC::ILibraryList* list, const MMSFUNC::ListItemHandle& handle)
{
    if (list == nullptr || !handle.isValid()) {
        return;
    }
    LicHeaderPass pass(*list);
    pass.forget(handle);
    (void)pass.read(handle);
}

// The manager's date text "MM/dd/yyyy HH:mm:ss" of the row's time stamp.
void licSetManagerDate(LibraryItemCache& row)
{
    const ItemDateTime& t = row.timestamp;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u:%02u", unsigned{t.month},
                                unsigned{t.day}, unsigned{t.year}, unsigned{t.hour}, unsigned{t.minute},
                                unsigned{t.second});
    row.dateText = n > 0 && n < static_cast<int>(sizeof text) ? HVariant(text, n + 1) : HVariant("", 1);
}

// Stores one channel item into list as the library screen's source; a
// failure is logged with the bank's folder and the system's reason.
HResult licStoreChannelItem(MMSFUNC::ILibraryList* list, MMSFUNC::ListItemHandle* stored,
                            const MMSFUNC::ListItemHandle* replace, const char* type, std::uint32_t channel,
                            const char* title, const char* comment, const char* category, std::int32_t source)
{
    fsw_clearLastFailure();
    const HResult r = list->storeChannelItem(stored, replace, type, channel, title, comment, category, "", source);
    if (hlib_failed(r)) {
        FSW_LOG_FAILURE("LibraryItemCacheList::storeItem", "cannot store a library item in", list->getFolder().c_str(),
                        r);
    }
    return r;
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
    const HResult r = licStoreChannelItem(list, &stored, replace.isValid() ? &replace : nullptr,
                                          channelTypeName(typeKey), channel, title, comment, category, kLicSource);
    const HResult rated = hlib_failed(r) ? r : setRating(bank, stored, rating);
    if (hlib_succeeded(r)) {
        licForgetHeader(list, replace);
        licStoreWritten(list, stored);
    }
    // (another editor holds the library: said as such)
    if (r == MMSFUNC::MMSF_E_SWAP_BUSY) {
        return r;
    }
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
    const HResult r = licStoreChannelItem(list, &stored, nullptr, channelTypeName(typeKey), channel, title, comment,
                                          category, kLicSource);
    if (hlib_failed(r)) {
        return r == MMSFUNC::MMSF_E_SWAP_BUSY ? r : kLicFailed;
    }
    licStoreWritten(list, stored);
    return 0;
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
    licForgetHeader(list, handle);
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
    if (hlib_failed(w) || hlib_failed(s)) {
        return kLicFailed;
    }
    licStoreWritten(list, handle);
    return 0;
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
    if (hlib_failed(s)) {
        return kLicFailed;
    }
    licStoreWritten(list, handle);
    return 0;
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

namespace {

bool licIsDamaged(const std::vector<MMSFUNC::DamagedLibraryItem>& damaged, const MMSFUNC::ListItemHandle& h)
{
    return h.isValid() && std::any_of(damaged.begin(), damaged.end(), [&h](const MMSFUNC::DamagedLibraryItem& d) {
               return d.fileName == h.getName();
           });
}

// The damaged items of list as rows (kept, told; never dragged or edited).
void licAppendDamaged(MMSFUNC::ILibraryList& list, ItemCacheListBase* owner, std::vector<LibraryItemCache>* rows)
{
    const std::vector<MMSFUNC::DamagedLibraryItem> damaged = list.getDamagedItems();
    if (damaged.empty()) {
        return;
    }
    const std::uint32_t slots = list.getSlotCount();
    for (std::uint32_t i = 0; i < slots; ++i) {
        const MMSFUNC::ListItemHandle h = list.getHandleByIndex(static_cast<std::int32_t>(i));
        const auto found = std::find_if(damaged.begin(), damaged.end(), [&h](const MMSFUNC::DamagedLibraryItem& d) {
            return h.isValid() && d.fileName == h.getName();
        });
        if (found == damaged.end()) {
            continue;
        }
        LibraryItemCache row;
        row.handle = h;
        row.damaged = true;
        row.title = HVariant(LibraryItemCache::kDamagedTitle, 64);
        const std::string why = SceneItemCache::damagedComment(found->reason);
        row.comment = HVariant(why.c_str(), static_cast<int>(why.size()) + 1);
        row.category = LibraryItemCache::kCategoryNone;
        row.channelType = LibraryItemCache::kChTypeNone;
        row.isSelected = false;
        row.owner = owner;
        rows->push_back(row);
    }
}

}  // namespace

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
    LicHeaderPass pass(list);
    const std::uint32_t slots = list.getSlotCount();

    // Every item whose header reads, in the list's order: the store's
    // entries, or copies of those it does not keep.
    struct Read {
        const LicStoredHeader* item;
        MMSFUNC::ListItemHandle handle;
    };
    std::vector<Read> items;
    std::deque<LicStoredHeader> unkept;
    items.reserve(std::min<std::uint32_t>(slots, 100000u));
    const std::vector<MMSFUNC::DamagedLibraryItem> damaged = list.getDamagedItems();
    for (std::uint32_t i = 0; i < slots; ++i) {
        const MMSFUNC::ListItemHandle h = list.getHandleByIndex(static_cast<std::int32_t>(i));
        // (the list's word on a damaged file goes before a header kept of it)
        const LicStoredHeader* item = licIsDamaged(damaged, h) ? nullptr : pass.read(h);
        if (item == nullptr) {
            continue;
        }
        if (pass.isScratch(item)) {
            unkept.push_back(*item);
            item = &unkept.back();
        }
        items.push_back(Read{item, h});
    }
    pass.finishWhole();

    // The first item that passes the filters and that no row holds yet.
    std::unordered_set<std::string> held;
    for (const LibraryItemCache& row : rows) {
        if (row.handle.isValid()) {
            (void)held.insert(row.handle.getName());
        }
    }
    const char* filterText = libraryCategoryCompactName(categoryFilter);
    const bool filterByText = std::strcmp(filterText, "Others") != 0;
    for (const Read& read : items) {
        const LibraryItemCache& row = read.item->header;
        const std::int32_t key = row.channelType;
        if (held.count(read.handle.getName()) != 0 || key < 0 || key > 11 || !filter[static_cast<std::size_t>(key)]) {
            continue;
        }
        if (key == LibraryItemCache::kChTypeCH && !licOnInputSide(row.channel, secondInputBlock)) {
            continue;
        }
        const char* text = read.item->categoryText.toString();
        if ((filterByText && text != nullptr && std::strcmp(filterText, text) == 0) ||
            categoryMatches(categoryFilter, row.category)) {
            newItem = read.handle;
            break;
        }
    }

    rows.clear();
    typeMatchCount = 0;
    itemCount = 0;
    for (const Read& read : items) {
        const LibraryItemCache& item = read.item->header;
        if (item.channelType < 0 || item.channelType > 11) {
            continue;
        }
        ++itemCount;
        if (!filter[static_cast<std::size_t>(item.channelType)]) {
            continue;
        }
        if (item.channelType == LibraryItemCache::kChTypeCH && !licOnInputSide(item.channel, secondInputBlock)) {
            continue;
        }
        ++typeMatchCount;
        if (!categoryMatches(categoryFilter, item.category)) {
            continue;
        }
        rows.push_back(item);
        LibraryItemCache& row = rows.back();
        row.handle = read.handle;
        row.dateText = formatTimestamp(row.timestamp);
        row.isSelected = false;
        row.owner = this;
    }
    const std::size_t before = rows.size();
    licAppendDamaged(list, this, &rows);
    itemCount += static_cast<std::int32_t>(rows.size() - before);
    return 0;
}


HResult LibraryItemCacheList::readItemHeader(MMSFUNC::ILibraryList& list, LibraryItemCache& row)
{
    return licReadHeader(list, row, nullptr);
}

HResult LibraryItemCacheList::readStoredItemHeader(MMSFUNC::ILibraryList& list, LibraryItemCache& row)
{
    LicHeaderPass pass(list);
    return pass.readInto(row);
}

std::int32_t LibraryItemCacheList::storeBankHeaders(std::int32_t bank)
{
    MMSFUNC::ILibraryList* list = licListOfBank(bank);
    if (list == nullptr) {
        return 0;
    }
    LicHeaderPass pass(*list);
    std::int32_t read = 0;
    const std::uint32_t slots = list->getSlotCount();
    for (std::uint32_t i = 0; i < slots; ++i) {
        bool fromList = false;
        (void)pass.read(list->getHandleByIndex(static_cast<std::int32_t>(i)), &fromList);
        read += fromList ? 1 : 0;
    }
    pass.finishWhole();
    return read;
}

void LibraryItemCacheList::clearHeaderStore() { licHeaderStore().clear(); }

void LibraryItemCacheList::setHeaderStoreWatching(bool on)
{
    licWatchFolders() = on;
    if (!on) {
        for (auto& folder : licHeaderStore()) {
            folder.second.items.clear();
            folder.second.watch.reset();
        }
    }
}

std::uint64_t LibraryItemCacheList::headerReadsFromLists() { return licHeaderListReads(); }

std::size_t LibraryItemCacheList::storedHeaderCount()
{
    std::size_t count = 0;
    for (const auto& folder : licHeaderStore()) {
        count += folder.second.items.size();
    }
    return count;
}

namespace {

HResult licReadHeader(MMSFUNC::ILibraryList& list, LibraryItemCache& row, HVariant* categoryText)
{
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
    const MMSFUNC::ListItemHandle& h = row.handle;
    if (!licReadSlot(list, h, "Info/ChType", &type) || !licReadSlot(list, h, "Info/Ch", &ch) ||
        !licRead(list, h, "Info/Title", &title) || !licRead(list, h, "Info/Comment", &comment) ||
        !licRead(list, h, "Info/Category", &category) || !licRead(list, h, "Info/Icon", &icon) ||
        !licRead(list, h, "Info/Color", &color) || !licRead(list, h, "Info/Rating", &rating) ||
        !licRead(list, h, "Info/Protect", &protect) || hlib_failed(list.getItemTimeStamp(h, &date, true))) {
        return 0x80000000u;
    }
    row.channelType = licChannelTypeOf(type);
    row.channel = ch.toInt();
    row.category = LibraryItemCacheList::categoryKeyFor(category.toString(), row.channelType);
    row.title = licTextValue(title);
    row.comment = licTextValue(comment);
    row.icon = licTextValue(icon);
    if (row.icon.toString()[0] == '\0') {
        row.icon = LibraryItemCacheList::defaultIconName(row.channelType);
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
    if (categoryText != nullptr) {
        *categoryText = licTextValue(category);
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The manager's bank pane

MMSFUNC::ILibraryList* LibraryItemCacheListForManager::libraryListOf(std::int32_t bank)
{
    ZorvanLibraryListFacade facade;
    return facade.getLibraryList(bank == 0 ? 0u : (bank == 1 ? 1u : 2u));
}

HResult LibraryItemCacheListForManager::reload()
{
    MMSFUNC::ILibraryList* list = libraryListOf(bank == BankA ? 0 : 1);
    if (list == nullptr) {
        return 0x80000000u;
    }
    return reload(*list);
}

HResult LibraryItemCacheListForManager::reload(MMSFUNC::ILibraryList& list)
{
    rows.clear();
    LicHeaderPass pass(list);
    const std::uint32_t slots = list.getSlotCount();
    rows.reserve(std::min<std::uint32_t>(slots, 100000u));
    const std::vector<MMSFUNC::DamagedLibraryItem> damaged = list.getDamagedItems();
    for (std::uint32_t i = 0; i < slots; ++i) {
        const MMSFUNC::ListItemHandle h = list.getHandleByIndex(static_cast<std::int32_t>(i));
        const LicStoredHeader* item = licIsDamaged(damaged, h) ? nullptr : pass.read(h);
        if (item == nullptr) {
            continue;
        }
        rows.push_back(item->header);
        LibraryItemCache& row = rows.back();
        row.handle = h;
        row.isSelected = false;
        row.owner = this;
    }
    pass.finishWhole();
    licAppendDamaged(list, this, &rows);
    return 0;
}

HResult LibraryItemCacheListForManager::readItem(MMSFUNC::ILibraryList& list, LibraryItemCache& row)
{
    if (hlib_failed(readStoredItemHeader(list, row))) {
        return 0x80000000u;
    }
    licSetManagerDate(row);
    return 0;
}

namespace {

HResult licSetOneText(std::int32_t bank, const MMSFUNC::ListItemHandle& handle, const char* path, const char* text)
{
    if (!handle.isValid() || !licTextUsable(text)) {
        return kLicBadArgument;
    }
    MMSFUNC::ILibraryList* list = LibraryItemCacheListForManager::libraryListOf(bank);
    if (list == nullptr || hlib_failed(list->loadItem(handle))) {
        return kLicFailed;
    }
    const HResult w = licWriteInfo(*list, handle, path, licText(text));
    const HResult s = list->saveItem(handle);
    if (hlib_failed(w) || hlib_failed(s)) {
        return kLicFailed;
    }
    licStoreWritten(list, handle);
    return 0;
}

}  // namespace

HResult LibraryItemCacheListForManager::setItemColor(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                     const char* text)
{
    return licSetOneText(bank, handle, "Info/Color", text);
}

HResult LibraryItemCacheListForManager::setItemIcon(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                    const char* text)
{
    return licSetOneText(bank, handle, "Info/Icon", text);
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
    licStoreWritten(list, row.handle);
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
