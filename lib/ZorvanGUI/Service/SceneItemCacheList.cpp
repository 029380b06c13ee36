/*
 * Shows the scenes of one bank as a fixed set of numbered rows and carries edits back to the
 * bank's scene list. An update labels fresh rows, finds the row of each scene by its number text,
 * fills it, and then marks the numbers whose files are damaged. Edits by position use the handle
 * that the last update left in the row, while the operations that take a bank and a handle work
 * without rows and announce the bank after a success. Fade settings travel between working
 * parameters and scenes through one table with a scale per entry. A derived list adds unique file
 * names and the import of a scene file under a number.
 */
#include "SceneItemCacheList.h"

#include "Main/ZorvanShortNameTables.h"
#include "ServiceBankChanges.h"

#include "ZorvanSceneListFacade.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_SceneList.h"

#include "fcache_FileAccessor.h"
#include "fsw.h"
#include "hlib_debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace ZORVAN {

namespace {

// The failure bit. Masking a result with it leaves exactly 0 or this value, whatever detail the
// lower bits carried.
constexpr HResult kSiclFail = 0x80000000u;
constexpr std::uint32_t kSiclSceneInfoField = 12;
constexpr std::uint32_t kSiclConsoleStatusField = 17;
constexpr std::uint32_t kSiclSceneListField = 10;

// True for a null text or bytes that are well-formed UTF-8.
bool siclIsUtf8(const char* text)
{
    if (text == nullptr) {
        return true;
    }
    const QByteArray bytes(text);
    // Malformed bytes decode to the replacement character, which encodes back to other bytes, so
    // the round trip differs. A lone 0xE9, for example, comes back as the three bytes EF BF BD.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Returns a copy, so the text does not depend on the label's lifetime; a label without text gives
// an empty array.
QByteArray siclLabelBytes(const HVariant& label)
{
    const char* text = label.toString();
    return text != nullptr ? QByteArray(text) : QByteArray();
}

// Writes every fade-table element from the working parameters into the
// scene of handle (an edit must be open); results are not checked.
void siclWriteFadeIntoItem(MMSFUNC::ISceneList& list, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::FieldCollectionForQZ fields;
    const SceneFadeRow* rows = sceneFadeTable();
    for (std::uint32_t r = 0; r < kSceneFadeRowCount; ++r) {
        MMSFUNC::MMSAddress working(&fields, kSiclConsoleStatusField, "ConsoleStatus", rows[r].guiPath);
        // indexLevel counts in the SceneInfo path, as saveFadeSettings uses it; the same index
        // sits two levels deeper in the ConsoleStatus path.
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel) + 2;
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            HVariant value;
            // An element that cannot be read is skipped and keeps its stored value; the others are
            // still written.
            if (hlib_failed(working.setIndex(level, j)) || hlib_failed(working.getValue(&value)) ||
                !value.isValid()) {
                continue;
            }
            // Integer division drops the remainder: with a scale of 100, a working value of 2550
            // is stored as 25. loadFadeSettings multiplies by the same scale.
            const std::int64_t scaled = static_cast<std::int64_t>(value.toInt()) / rows[r].scale;
            const std::uint32_t indices[2] = {0, static_cast<std::uint32_t>(j)};
            (void)list.setValue(handle, rows[r].scenePath, indices, 2, HVariant(static_cast<std::int32_t>(scaled)),
                                0);
        }
    }
}

}  // namespace

// ---- rows -----------------------------------------------------------------

SceneItemCache::~SceneItemCache() = default;

// Drops a leading "it is " so the sentence reads on: "it is too short" becomes "Unreadable: too
// short", while any other reason is kept whole.
std::string SceneItemCache::damagedComment(const std::string& reason)
{
    const std::string lead = "it is ";
    return "Unreadable: " + (reason.compare(0, lead.size(), lead) == 0 ? reason.substr(lead.size()) : reason);
}

HVariant& SceneItemCache::displayValue()
{
    return numberLabel;
}

// ---- the model ------------------------------------------------------------

namespace {

// The row's number label as text ("" when it has none).
const char* siclRowLabel(const SceneItemCache& row)
{
    // A missing text becomes "", because the result goes straight into strcmp.
    const char* text = row.numberLabel.toString();
    return text != nullptr ? text : "";
}

// Fields are compared from year down to second and the first difference decides. An earlier a
// answers 1, the same sign that compare gives to the shorter fade time.
std::int32_t siclCompareTimes(const ItemDateTime& a, const ItemDateTime& b)
{
    const int fields[6][2] = {{a.year, b.year},     {a.month, b.month},   {a.day, b.day},
                              {a.hour, b.hour},     {a.minute, b.minute}, {a.second, b.second}};
    for (const auto& f : fields) {
        if (f[0] != f[1]) {
            return f[0] < f[1] ? 1 : -1;
        }
    }
    return 0;
}

}  // namespace

// Starts without rows; they come into being with the first update, and until then the operations
// by position fail.
SceneItemCacheList::SceneItemCacheList() : ItemCacheListT<SceneItemCache>(0, 0, 0) {}

SceneItemCacheList::~SceneItemCacheList() = default;

// Asked anew on each call instead of being kept, so a changed bank takes effect at once.
MMSFUNC::ISceneList* SceneItemCacheList::sceneList()
{
    return listOfBank(bank);
}

// Stored times are tenths of a second: 25 becomes 2500 ms. The result is held between 0 and
// kMaxFadeTimeMs, and a value of any type not handled here counts as 0.
std::uint32_t SceneItemCacheList::fadeTimeMsOf(const HVariant& stored)
{
    std::int64_t tenths = 0;
    switch (stored.getType()) {
    case HVariant::Int32:
        tenths = stored.toInt();
        break;
    case HVariant::UInt32:
        // The cast restores values above the signed range; taken as negative numbers they would be
        // clamped to 0 instead of the maximum.
        tenths = static_cast<std::uint32_t>(stored.toInt());
        break;
    case HVariant::Float: {
        // The limit has to come before the cast, since converting an out-of-range double to an
        // integer is undefined. The negated test also catches NaN, for which every comparison is
        // false.
        const double d = stored.toDouble();
        // NaN and times beyond the range are held like any other.
        tenths = !(d > 0.0) ? 0 : (d > 1e9 ? std::int64_t(1e9) : static_cast<std::int64_t>(d));
        break;
    }
    default:
        break;
    }
    // 64 bits hold even the largest unsigned value times 100, so the clamp sees the true product.
    const std::int64_t ms = tenths * 100;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, kMaxFadeTimeMs));
}

// Without a scene list the rows stay as they were and only newItem is emptied. Otherwise the
// result is 0 even when single scenes could not be read; that shows in their rows.
HResult SceneItemCacheList::update(MMSFUNC::ListItemHandle* newItem, const char* currentLabel)
{
    if (newItem != nullptr) {
        newItem->clear();
    }
    MMSFUNC::ISceneList* list = sceneList();
    if (list == nullptr) {
        return kSiclFail;
    }
    // The cap keeps the slot count well inside the signed range that getHandleByIndex takes, and
    // bounds both loops below.
    const auto slots = static_cast<std::int32_t>(std::min<std::uint32_t>(list->getSlotCount(), 100000u));

    // What the rows showed before: the scene stored since then is the first
    // one shown now that was not shown before.
    std::set<std::string> shownBefore;
    // Must run before the rows are swapped out, as their handles are the only record of what was
    // shown.
    for (const SceneItemCache& r : rows) {
        if (r.handle.isValid()) {
            shownBefore.insert(r.handle.getName());
        }
    }

    std::vector<SceneItemCache> fresh(static_cast<std::size_t>(kRowCount));
    for (std::int32_t i = 0; i < kRowCount; ++i) {
        // The labels have to be in place before any scene is read, because rowByLabel matches
        // against them. Row 7 of bank A is "A07".
        fresh[static_cast<std::size_t>(i)].numberLabel = sceneLabel(bank, i);
        fresh[static_cast<std::size_t>(i)].owner = this;
    }
    // The former rows are destroyed when this call ends, so references to them must not be kept
    // across an update.
    rows.swap(fresh);

    // Stays invalid when no label is given or the label names no scene; then no row is marked
    // current.
    MMSFUNC::ListItemHandle current;
    if (currentLabel != nullptr && currentLabel[0] != '\0') {
        (void)list->findItem(&current, currentLabel);
    }

    const std::uint32_t fadeIndices[2] = {0, 0};
    for (std::int32_t i = 0; i < slots; ++i) {
        MMSFUNC::ListItemHandle h;
        if (hlib_failed(list->getHandleByIndex(&h, i)) || !h.isValid()) {
            continue;
        }
        std::string number;
        list->getItemName(number, h);
        // The number text picks the row, not the slot: a scene numbered "A12" in slot 3 lands in
        // row 12.
        SceneItemCache& row = rowByLabel(HVariant(number.c_str(), static_cast<int>(number.size()) + 1));
        // The address of the shared row is how rowByLabel reports that no row has this number.
        if (&row == &sharedEmptyRow()) {
            continue;
        }
        // Set before the values are read, so a row keeps its handle even if some of them fail
        // below.
        row.handle = h;
        row.isCurrent = current.isValid() && h == current;

        HVariant title;
        HVariant comment;
        HVariant protect;
        HVariant fadeTime;
        HVariant fadeOn;
        FILECACHE::DateTime date;
        // Turns false as soon as one value cannot be read. The remaining values are still fetched,
        // but state and date text are set only when all succeeded.
        bool read = true;
        if (!hlib_failed(list->getValue(h, "Info/Title", nullptr, 0, title, 0)) && title.toString() != nullptr) {
            row.title = title;
        } else {
            read = false;
        }
        if (!hlib_failed(list->getValue(h, "Info/Comment", nullptr, 0, comment, 0)) &&
            comment.toString() != nullptr) {
            row.comment = comment;
        } else {
            read = false;
        }
        if (!hlib_failed(list->getTimeStamp(h, date, true))) {
            row.timestamp.year = date.year;
            row.timestamp.month = date.month;
            row.timestamp.day = date.day;
            row.timestamp.hour = date.hour;
            row.timestamp.minute = date.minute;
            row.timestamp.second = date.second;
        } else {
            read = false;
        }
        // The call stands before read in the condition so that it is made even after an earlier
        // failure.
        read = !hlib_failed(list->getValue(h, "Info/Protect", nullptr, 0, protect, 0)) && read;
        if (!hlib_failed(list->getValue(h, "Fading/FadeTime", fadeIndices, 2, fadeTime, 0))) {
            row.fadeTimeMs = fadeTimeMsOf(fadeTime);
            // Seconds with one decimal: 2500 ms is shown as "2.5s".
            const QByteArray text = formatFadeTime(row.fadeTimeMs / 1000.0, 1);
            row.fadeTimeText = HVariant(text.constData(), text.size() + 1);
        } else {
            read = false;
        }
        if (!hlib_failed(list->getValue(h, "Fading/On", fadeIndices, 2, fadeOn, 0))) {
            row.fadeOn = fadeOn.toInt() != 0;
        } else {
            read = false;
        }
        if (read) {
            row.state = protect.toInt() != 0 ? SceneItemCache::kProtected : SceneItemCache::kStored;
            row.dateText = formatTimestamp(row.timestamp);
            row.isSelected = false;
        }
    }

    // A number whose file cannot be read is taken, and says so.
    for (const MMSFUNC::DamagedScene& damaged : list->getDamagedScenes()) {
        SceneItemCache& row = rowByLabel(HVariant(damaged.itemName.c_str(), static_cast<int>(damaged.itemName.size()) + 1));
        // A readable scene already in the row wins over a damaged file of the same number.
        if (&row == &sharedEmptyRow() || row.handle.isValid()) {
            continue;
        }
        row.state = SceneItemCache::kDamaged;
        row.title = HVariant(SceneItemCache::kDamagedTitle, 64);
        const std::string why = SceneItemCache::damagedComment(damaged.reason);
        row.comment = HVariant(why.c_str(), static_cast<int>(why.size()) + 1);
        row.isSelected = false;
    }

    // Only a scene that a row shows can be new: one whose number names no
    // row, or that another scene of the same number hides, would be
    // reported again by every update.
    if (newItem != nullptr) {
        // Slot order decides if several scenes are new: the first one that a row shows is
        // reported.
        for (std::int32_t i = 0; i < slots; ++i) {
            MMSFUNC::ListItemHandle h;
            if (hlib_failed(list->getHandleByIndex(&h, i)) || !h.isValid() || shownBefore.count(h.getName()) != 0) {
                continue;
            }
            // The handle is compared as well as the number, because two scenes of the same number
            // share one row and only the one entered last is in it.
            const bool shown = std::any_of(rows.begin(), rows.end(),
                                           [&h](const SceneItemCache& r) { return r.handle == h; });
            if (shown) {
                *newItem = h;
                break;
            }
        }
    }
    return 0;
}

// One object for the whole program, also used as the marker for "not found"; callers compare
// addresses with it.
SceneItemCache& SceneItemCacheList::sharedEmptyRow()
{
    static SceneItemCache empty;
    return empty;
}

// The reference points into rows and holds until the next update. The comparison is exact, so
// "a07" does not find "A07". An empty or unknown label gives the shared row, which the next miss
// resets for every holder.
SceneItemCache& SceneItemCacheList::rowByLabel(const HVariant& label)
{
    const char* text = label.toString();
    if (text != nullptr && text[0] != '\0') {
        for (SceneItemCache& row : rows) {
            if (std::strcmp(siclRowLabel(row), text) == 0) {
                return row;
            }
        }
    }
    // Whatever a caller wrote into the shared row last time is undone.
    SceneItemCache& empty = sharedEmptyRow();
    empty = SceneItemCache();
    return empty;
}

HResult SceneItemCacheList::setProtect(std::int32_t position, bool on)
{
    if (position < 0 || static_cast<std::size_t>(position) >= rows.size()) {
        return kSiclFail;
    }
    MMSFUNC::ISceneList* list = sceneList();
    SceneItemCache& row = rows[static_cast<std::size_t>(position)];
    if (list == nullptr || !row.handle.isValid()) {
        return kSiclFail;
    }
    // Copied because the rows may have been rebuilt by the time the edit is closed; for the same
    // reason the position and handle are checked again before the row is changed.
    const MMSFUNC::ListItemHandle handle = row.handle;
    // Asking shows "WMID_SCENEOPE_REFUSED" while the storage is not ready.
    const bool ready = list->isReady();
    if (hlib_failed(list->beginEdit(handle))) {
        return kSiclFail;
    }
    const HResult written =
        list->setValue(handle, "Info/Protect", nullptr, 0, HVariant(static_cast<std::int32_t>(on ? 1 : 0)), 0);
    // Closes the edit even if the value could not be written, so that none stays open.
    const HResult closed = list->endEdit(handle);
    const HResult result = (written | closed) & kSiclFail;
    // The row follows only a change that went through while the list was ready; otherwise it keeps
    // its state until the next update.
    if (result == 0 && ready && static_cast<std::size_t>(position) < rows.size() &&
        rows[static_cast<std::size_t>(position)].handle == handle) {
        rows[static_cast<std::size_t>(position)].state =
            on ? SceneItemCache::kProtected : SceneItemCache::kStored;
    }
    return result;
}

HResult SceneItemCacheList::clearItem(std::int32_t position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= rows.size()) {
        return kSiclFail;
    }
    MMSFUNC::ISceneList* list = sceneList();
    const MMSFUNC::ListItemHandle handle = rows[static_cast<std::size_t>(position)].handle;
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    // Only the scene list is changed. The row still shows the removed scene until update runs.
    return list->remove(handle) & kSiclFail;
}

// Visits all rows, so at most one stays current. A position of -1 or past the end simply removes
// the mark.
HResult SceneItemCacheList::setCurrent(std::int32_t position)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].isCurrent = position >= 0 && static_cast<std::size_t>(position) == i;
    }
    return 0;
}

// A sort column outside the sortable range falls back to column 0, the scene number.
std::int32_t SceneItemCacheList::sortColumnOrDefault()
{
    const std::int32_t column = sortColumn();
    return column >= 0 && column < kSortableColumns ? column : 0;
}

std::int32_t SceneItemCacheList::compare(std::int32_t column, bool descending, const SceneItemCache& first,
                                         const SceneItemCache& second, bool primary)
{
    // Descending order is made by swapping the operands, so each column below states its rule
    // once, for ascending order.
    const SceneItemCache& a = descending ? second : first;
    const SceneItemCache& b = descending ? first : second;
    switch (column) {
    case 0:
        return compareItemTexts(a.numberLabel, b.numberLabel);
    case 1:
        return compareItemTexts(a.title, b.title);
    // Stored scenes are told from empty numbers first, then fade on from fade off, then the
    // shorter time from the longer. Two empty numbers are equal, whatever their fade fields hold.
    // With both fades on, 1000 ms against 2500 ms answers 1.
    case 2: {
        const bool storedA = a.state != SceneItemCache::kEmpty;
        const bool storedB = b.state != SceneItemCache::kEmpty;
        if (storedA != storedB) {
            return storedA ? 1 : -1;
        }
        if (!storedA) {
            return 0;
        }
        if (a.fadeOn != b.fadeOn) {
            return a.fadeOn ? 1 : -1;
        }
        if (a.fadeTimeMs != b.fadeTimeMs) {
            return a.fadeTimeMs < b.fadeTimeMs ? 1 : -1;
        }
        return 0;
    }
    case 3:
        return compareItemTexts(a.comment, b.comment);
    case 4:
        // The state counts only as the main sort key; as a secondary key it reports a tie, which
        // leaves the decision to the other keys.
        if (!primary || a.state == b.state) {
            return 0;
        }
        return a.state < b.state ? 1 : -1;
    case 5:
        return siclCompareTimes(a.timestamp, b.timestamp);
    default:
        return static_cast<std::int32_t>(kSiclFail);
    }
}

// The address is set up once here; importScene works on copies of it.
SceneItemCacheListForManager::SceneItemCacheListForManager()
    : m_fileNames(&m_fields, kSiclSceneListField, "SceneList", "Bank/Info/FileName")
{
}

SceneItemCacheListForManager::~SceneItemCacheListForManager() = default;

QString SceneItemCacheListForManager::bankLetter(std::int32_t bank)
{
    return bank == 0 ? QStringLiteral("A") : (bank == 1 ? QStringLiteral("B") : QString());
}

// Looks through the scene list first and then on the disk, so a file in the bank folder that no
// scene refers to also counts as used. An empty name or a missing list answers false.
bool SceneItemCacheListForManager::isFileNameUsed(const std::string& name)
{
    MMSFUNC::ISceneList* list = sceneList();
    if (name.empty() || list == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < list->getSlotCount(); ++i) {
        MMSFUNC::ListItemHandle h;
        if (hlib_failed(list->getHandleByIndex(&h, static_cast<std::int32_t>(i))) || !h.isValid()) {
            continue;
        }
        std::string fileName;
        list->getFileName(fileName, h);
        if (fileName == name) {
            return true;
        }
    }
    std::string folder;
    list->getPath(folder);
    const std::string path = folder + "/" + name;
    int attributes = 0;
    // Success in reading attributes means that something exists at that path, whether file or
    // folder.
    return !hlib_failed(fsw_getAttributes(&attributes, path.c_str()));
}

// The name is changed in place; each candidate is tested through isFileNameUsed until one is free
// or the search fails.
HResult SceneItemCacheListForManager::makeUniqueFileName(std::string& name)
{
    if (name.empty()) {
        return kSiclFail;
    }
    return MMSFUNC::makeUniqueFileName(name, [this](const std::string& n) { return isFileNameUsed(n); }) & kSiclFail;
}

HResult SceneItemCacheListForManager::newSceneFileName(std::string& out)
{
    out = MMSFUNC::sceneMakeFileName();
    if (!FILECACHE::isValidFileName(out.c_str()) || hlib_failed(makeUniqueFileName(out))) {
        // Emptied on failure so that a caller cannot go on with a name that was not checked.
        out.clear();
        return kSiclFail;
    }
    return 0;
}

// The checks come first, then the file is brought in, a damaged one is set aside, the entry is
// written, and the replaced file is deleted last. A stored scene therefore keeps its number until
// the new entry stands. Protected scenes are refused. For a placed file the source itself becomes
// the scene file; otherwise it is copied under a new name.
HResult SceneItemCacheListForManager::importScene(std::int32_t number, const QString& sourcePath,
                                                 std::string* setAside, ImportPlacement placement)
{
    const bool placed = placement == ImportPlacement::Placed;
    // Left empty when the file is to be copied, which makes refuse leave the user's source alone.
    const QByteArray placedPath = placed ? QFile::encodeName(sourcePath) : QByteArray();
    // A placed file that is not entered goes again.
    const auto refuse = [&placedPath] {
        if (!placedPath.isEmpty()) {
            (void)fsw_deleteFile(placedPath.constData());
        }
        return kSiclFail;
    };
    if (number < 0 || number >= kRowCount || sourcePath.isEmpty()) {
        return refuse();
    }
    // Copied, since the row is still needed after calls that may lead to the rows being rebuilt.
    const SceneItemCache row = rowByLabel(sceneLabel(bank, number));
    if (row.state != SceneItemCache::kEmpty && row.state != SceneItemCache::kStored &&
        row.state != SceneItemCache::kDamaged) {
        return refuse();
    }
    MMSFUNC::ISceneList* list = sceneList();
    if (list == nullptr) {
        return refuse();
    }
    std::string folder8;
    list->getPath(folder8);
    const QDir folder(QString::fromStdString(folder8));
    QString oldPath;
    // An empty or damaged number has no old scene file, so oldPath stays empty and the deletion at
    // the end is skipped.
    if (row.state == SceneItemCache::kStored && row.handle.isValid()) {
        std::string oldName;
        list->getFileName(oldName, row.handle);
        if (!oldName.empty()) {
            oldPath = folder.filePath(QString::fromStdString(oldName));
        }
    }
    if (!oldPath.isEmpty()) {
        const QFileInfo source(sourcePath);
        const QFileInfo old(oldPath);
        // Guards against importing a number's own file onto itself, which would end in deleting
        // it. The cleaned paths catch different spellings, the canonical ones catch links. A
        // missing file has an empty canonical path, hence the exists test before two of them are
        // compared.
        if (QDir::cleanPath(source.absoluteFilePath()) == QDir::cleanPath(old.absoluteFilePath()) ||
            (source.exists() && source.canonicalFilePath() == old.canonicalFilePath())) {
            // (never the placed file: that would delete the number's scene)
            return kSiclFail;
        }
    }
    // While a directory synchronisation is pending the list refuses changes
    // (and tells the user so); the entry below would bypass it.
    if (!list->isReady()) {
        return refuse();
    }
    std::string name;
    QByteArray to;
    if (placed) {
        // Only a file of the bank folder itself, under a plain name.
        const QFileInfo file(sourcePath);
        name = QFile::encodeName(file.fileName()).toStdString();
        // The entry holds only a file name, so the file must lie directly in the bank folder.
        // isFile is also true for a link to a file, which is why links are excluded separately.
        if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder.absolutePath()) ||
            !FILECACHE::isValidFileName(name.c_str()) || !file.isFile() || file.isSymLink()) {
            return refuse();
        }
        to = placedPath;
    } else {
        if (hlib_failed(newSceneFileName(name))) {
            return kSiclFail;
        }
        const QByteArray from = QFile::encodeName(sourcePath);
        to = QFile::encodeName(folder.filePath(QString::fromStdString(name)));
        if (hlib_failed(fsw_copyFile(from.constData(), to.constData()))) {
            return kSiclFail;
        }
    }
    if (row.state == SceneItemCache::kDamaged) {
        // The damaged file goes to Recovery as the entry names the copy, in
        // one recorded change (the list tells where); never deleted.
        const char* label = row.numberLabel.toString();
        // Has to happen before the entry is written, because afterwards the number no longer
        // refers to the damaged file. If it fails, the new file is deleted and the number stays
        // damaged.
        if (hlib_failed(list->setDamagedSceneAside(label != nullptr ? label : "", "scene drop", name.c_str(),
                                                   setAside))) {
            (void)fsw_deleteFile(to.constData());
            return kSiclFail;
        }
    }
    // Indexing a copy leaves the member address untouched. Level 0 selects the bank, level 1 the
    // scene number.
    MMSFUNC::MMSAddress entry = m_fileNames;
    HVariant text;
    (void)text.setString(name.c_str(), static_cast<int>(name.size()) + 1);
    if (hlib_failed(entry.setIndex(0, bank == BankA ? 0 : 1)) || hlib_failed(entry.setIndex(1, number)) ||
        hlib_failed(MMSFUNC::sceneWriteElement(entry, text))) {
        // The number keeps the scene it had; the copy goes again.
        (void)fsw_deleteFile(to.constData());
        return kSiclFail;
    }
    // Reached only once the number refers to the new file. If the old one cannot be deleted, the
    // import still succeeds and the leftover is logged.
    if (!oldPath.isEmpty()) {
        const QByteArray old8 = QFile::encodeName(oldPath);
        if (hlib_failed(fsw_deleteFile(old8.constData()))) {
            H_LOG("[W] SceneItemCacheListForManager::importScene - the replaced scene file stays: %s\n",
                  old8.constData());
        }
    }
    return 0;
}

void registerSceneMetaTypes()
{
    // The initializer of a local static runs once, even with concurrent callers, so repeated calls
    // register nothing twice.
    static const bool registered = [] {
        (void)qRegisterMetaType<SceneItemCacheList::Bank>("ZORVAN::SceneItemCacheList::Bank");
        (void)qRegisterMetaType<MMSFUNC::ListItemHandle>("MMSFUNC::ListItemHandle");
        return true;
    }();
    (void)registered;
}

// Accepts the registered enum or anything QVariant can convert to a number, such as the text "1".
// Anything else gives 0.
std::int32_t SceneItemCacheList::bankOfArgument(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<Bank>()) {
        return value.value<Bank>();
    }
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : 0;
}

MMSFUNC::ListItemHandle SceneItemCacheList::handleOfArgument(const QVariant& value)
{
    // Only the exact handle type is taken; any other argument yields an empty handle.
    if (value.userType() == qMetaTypeId<MMSFUNC::ListItemHandle>()) {
        return value.value<MMSFUNC::ListItemHandle>();
    }
    return MMSFUNC::ListItemHandle();
}

// BankA gets list 0 and every other value list 1, so this does not check whether a bank exists.
MMSFUNC::ISceneList* SceneItemCacheList::listOfBank(std::int32_t bank)
{
    ZorvanSceneListFacade facade;
    return facade.getSceneList(bank == BankA ? 0u : 1u);
}

HResult SceneItemCacheList::recall(std::int32_t bank, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::ISceneList* list = listOfBank(bank);
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    return hlib_failed(list->recall(handle, 0, 0, 0)) ? kSiclFail : 0;
}

// Title and comment must be well-formed UTF-8. A null title or number is refused, while a null
// comment is stored as an empty one.
HResult SceneItemCacheList::store(std::int32_t bank, const char* number, const char* title, const char* comment)
{
    MMSFUNC::ISceneList* list = listOfBank(bank);
    if (number == nullptr || title == nullptr || list == nullptr || !siclIsUtf8(title) || !siclIsUtf8(comment)) {
        return kSiclFail;
    }
    // Brings the working fade times into the SceneInfo field before the scene is stored.
    const HResult saved = saveFadeSettings();
    const HResult stored = list->store(number, title, comment != nullptr ? comment : "", "", 0, 0, 0, 0);
    // The bank is announced only after the list has taken the scene, so listeners that reload find
    // it there.
    if (!hlib_failed(stored)) {
        tellServiceBankChanged(ServiceBankKind::Scene, bank);
    }
    return (saved | stored) & kSiclFail;
}

HResult SceneItemCacheList::clear(std::int32_t bank, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::ISceneList* list = listOfBank(bank);
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    const HResult removed = list->remove(handle) & kSiclFail;
    if (removed == 0) {
        tellServiceBankChanged(ServiceBankKind::Scene, bank);
    }
    return removed;
}

namespace {

// Runs title, comment and optional fade as one edit. Each step needs the one before it to succeed,
// so a failed title leaves comment and fade alone.
HResult siclSetTexts(std::int32_t bank, const MMSFUNC::ListItemHandle& handle, const char* title,
                     const char* comment, bool withFade)
{
    MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(bank);
    if (!handle.isValid() || title == nullptr || list == nullptr || !siclIsUtf8(title) || !siclIsUtf8(comment)) {
        return kSiclFail;
    }
    if (hlib_failed(list->beginEdit(handle))) {
        return kSiclFail;
    }
    HResult failed = list->setValueText(handle, "Info/Title", nullptr, 0, title, 0);
    if (!hlib_failed(failed)) {
        failed = list->setValueText(handle, "Info/Comment", nullptr, 0, comment != nullptr ? comment : "", 0);
    }
    if (withFade && !hlib_failed(failed)) {
        siclWriteFadeIntoItem(*list, handle);
    }
    // Called on every path after a successful beginEdit. The first failure is the one reported;
    // the result of closing counts only if the texts went in.
    const HResult ended = list->endEdit(handle);
    const HResult result = hlib_failed(failed) ? failed : ended;
    if (!hlib_failed(result)) {
        tellServiceBankChanged(ServiceBankKind::Scene, bank);
    }
    return result;
}

}  // namespace

HResult SceneItemCacheList::setTitleAndComment(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                               const char* title, const char* comment)
{
    return siclSetTexts(bank, handle, title, comment, false);
}

HResult SceneItemCacheList::setTitleCommentAndFade(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                   const char* title, const char* comment)
{
    return siclSetTexts(bank, handle, title, comment, true);
}

HResult SceneItemCacheList::getTitleAndComment(const HVariant& label, HVariant& title, HVariant& comment)
{
    // Both outputs are emptied first, so a caller that ignores the result shows blanks and not the
    // texts of another scene.
    title = HVariant("", 1);
    comment = HVariant("", 1);
    MMSFUNC::ISceneList* list = sceneListForLabel(label);
    const MMSFUNC::ListItemHandle handle = findHandleByLabel(label);
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    const HResult a = list->getValue(handle, "Info/Title", nullptr, 0, title, 0);
    const HResult b = list->getValue(handle, "Info/Comment", nullptr, 0, comment, 0);
    return (a | b) & kSiclFail;
}

// The counterpart of saveFadeSettings: values of a stored scene are scaled up into the working
// parameters. Elements that cannot be read leave the working value as it was, and the result is
// still 0.
HResult SceneItemCacheList::loadFadeSettings(MMSFUNC::ISceneList* list, const MMSFUNC::ListItemHandle& handle)
{
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    MMSFUNC::FieldCollectionForQZ fields;
    const SceneFadeRow* rows = sceneFadeTable();
    for (std::uint32_t r = 0; r < kSceneFadeRowCount; ++r) {
        MMSFUNC::MMSAddress working(&fields, kSiclConsoleStatusField, "ConsoleStatus", rows[r].guiPath);
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel) + 2;
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            const std::uint32_t indices[2] = {0, static_cast<std::uint32_t>(j)};
            HVariant stored;
            if (hlib_failed(list->getValue(handle, rows[r].itemPath, indices, 2, stored, 0)) || !stored.isValid() ||
                hlib_failed(working.setIndex(level, j))) {
                continue;
            }
            // Computed in 64 bits, as the product may exceed 32. With a scale of 100, a stored 25
            // becomes 2500; negative values are written as 0.
            const std::int64_t scaled = static_cast<std::int64_t>(stored.toInt()) * rows[r].scale;
            (void)working.setValue(HVariant(static_cast<std::uint32_t>(scaled < 0 ? 0 : scaled)));
        }
    }
    return 0;
}

// Copies every table element from ConsoleStatus to SceneInfo, dividing by its scale. Elements that
// fail are skipped and the result is 0 regardless.
HResult SceneItemCacheList::saveFadeSettings()
{
    MMSFUNC::FieldCollectionForQZ fields;
    const SceneFadeRow* rows = sceneFadeTable();
    for (std::uint32_t r = 0; r < kSceneFadeRowCount; ++r) {
        MMSFUNC::MMSAddress working(&fields, kSiclConsoleStatusField, "ConsoleStatus", rows[r].guiPath);
        MMSFUNC::MMSAddress scene(&fields, kSiclSceneInfoField, "SceneInfo", rows[r].scenePath);
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel);
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            HVariant value;
            if (hlib_failed(working.setIndex(level + 2, j)) || hlib_failed(working.getValue(&value)) ||
                !value.isValid() || hlib_failed(scene.setIndex(level, j))) {
                continue;
            }
            const std::int64_t scaled = static_cast<std::int64_t>(value.toInt()) / rows[r].scale;
            (void)scene.setValue(HVariant(static_cast<std::int32_t>(scaled)));
        }
    }
    return 0;
}

// Gives an empty handle when the label is empty, starts with no bank letter or names no scene, so
// callers need only test isValid.
MMSFUNC::ListItemHandle SceneItemCacheList::findHandleByLabel(const HVariant& label)
{
    MMSFUNC::ListItemHandle handle;
    MMSFUNC::ISceneList* list = sceneListForLabel(label);
    const QByteArray text = siclLabelBytes(label);
    if (list != nullptr && !text.isEmpty()) {
        (void)list->findItem(&handle, text.constData());
    }
    return handle;
}

// Decides by the first letter alone, in either case; the digits are not looked at.
// labelBelongsToBank is stricter and wants a capital letter with two digits.
MMSFUNC::ISceneList* SceneItemCacheList::sceneListForLabel(const HVariant& label)
{
    const QByteArray text = siclLabelBytes(label);
    if (text.isEmpty()) {
        return nullptr;
    }
    switch (text.at(0)) {
    case 'A':
    case 'a':
        return listOfBank(BankA);
    case 'B':
    case 'b':
        return listOfBank(BankB);
    default:
        return nullptr;
    }
}

bool SceneItemCacheList::labelBelongsToBank(std::int32_t bank, const QByteArray& label)
{
    // Static, so the patterns are built once and shared by later calls.
    static const QRegularExpression bankA(QStringLiteral("A\\d{2}"));
    static const QRegularExpression bankB(QStringLiteral("B\\d{2}"));
    if (bank != BankA && bank != BankB) {
        return false;
    }
    // Labels are number texts: anything but ASCII cannot match.
    const QString text = QString::fromLatin1(label);
    return (bank == BankA ? bankA : bankB).match(text).hasMatch();
}

// Answers BankA also when neither bank matches; only ok tells "A05" from a text that is no label.
std::int32_t SceneItemCacheList::bankOfLabel(const QByteArray& label, bool* ok)
{
    std::int32_t bank = BankA;
    bool found = true;
    if (labelBelongsToBank(BankA, label)) {
        bank = BankA;
    } else if (labelBelongsToBank(BankB, label)) {
        bank = BankB;
    } else {
        found = false;
    }
    if (ok != nullptr) {
        *ok = found;
    }
    return bank;
}

HVariant SceneItemCacheList::sceneLabel(std::int32_t bank, std::int32_t number)
{
    // Pads to two digits, so 7 in bank B gives "B07". rowByLabel compares texts exactly and relies
    // on this form.
    char text[16];
    (void)std::snprintf(text, sizeof text, bank == BankB ? "B%02d" : "A%02d", number);
    return HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

// The precision is held between 0 and 9, which keeps the text short; 2.5 with a precision of 1
// gives "2.5s".
QByteArray SceneItemCacheList::formatFadeTime(double value, int precision)
{
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.*fs", precision < 0 ? 0 : (precision > 9 ? 9 : precision), value);
    return QByteArray(text);
}

}  // namespace ZORVAN
