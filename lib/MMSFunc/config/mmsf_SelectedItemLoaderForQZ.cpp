/*
 * Loads the chosen parts of a project container into the live folders and the console memory as
 * one change. An optional first step, prepare, estimates whether the library banks would overflow.
 * Then loadSelected plans the removal of live files, extracts the project into a staging folder,
 * plans the new files in a FileSwap, changes the memory, and commits files and memory backups
 * together. The cleaning leaves its decisions in members (which slots are replaced, how many
 * library items stay, which files are damaged) that the later steps read, so it must run first.
 */
#include "mmsf_SelectedItemLoaderForQZ.h"

#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneItemImplForQZ.h"

#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "fsw_path.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LoadItemSelector.h"

#include "mmsf_BackupFile.h"
#include "mmsf_DataConverter.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldData.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_FileSwap.h"
#include "mmsf_Filter.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneList.h"
#include "mmsf_StartRecovery.h"

#include "fcache_FileAccessor.h"
#include "fcache_UnsettledRecord.h"
#include "hlib_refusal.h"
#include "mmsf_Clock.h"
#include "mms_Field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace MMSFUNC {

namespace {

// Indexed by bank number. The same strings are keys of m_folders and sub names of the blocks in
// the container, so a change here must match both.
const char* const kSilBankKeys[2] = {"Library:A", "Library:B"};

// A stored path that stays inside its folder: relative, no "." or ".."
// component, no backslash.
bool silIsPlainRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes the end of the string so that a trailing slash is seen: "a/" splits into
    // "a" and an empty part and is refused, while "a/b" passes after two rounds.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

// Whether a library file is protected: its item information reads
// "Info/Protect" non-zero. Unreadable files are not items.
bool silReadProtect(LibraryItemImplForQZ& reader, const std::string& name, bool* isProtected)
{
    if (hlib_failed(reader.load(name.c_str(), false))) {
        return false;
    }
    // A file that loads but whose protect entry cannot be read counts as unprotected. On a failed
    // load the caller's flag is left as it was.
    HVariant value;
    *isProtected = hlib_succeeded(reader.getInfo("Info/Protect", nullptr, 0, &value, 0)) && value.toInt() != 0;
    return true;
}

// "Info/ChType" of a library file as its kind short name ("" when the item
// holds no channel).
bool silReadLibrary(LibraryItemImplForQZ& reader, const std::string& name, bool* isProtected, std::string* type)
{
    if (!silReadProtect(reader, name, isProtected)) {
        return false;
    }
    type->clear();
    HVariant count;
    HVariant kind;
    // Just the first channel decides the kind, even when the item holds several.
    const std::uint32_t slot0[2] = {0, 0};
    if (hlib_succeeded(reader.getInfo("Info/IncludedChNum", nullptr, 0, &count, 0)) && count.toInt() > 0 &&
        hlib_succeeded(reader.getInfo("Info/ChType", slot0, 2, &kind, 0))) {
        // A kind outside the table becomes "?" and not "", because libraryRule covers an empty
        // type but not "?". Such an item is therefore never planned for removal by the cleaning
        // and counts among those that stay.
        const std::int32_t row = kind.toInt();
        if (row >= 0 && row < 12 && kLibraryChannelKinds[row].shortName != nullptr) {
            *type = kLibraryChannelKinds[row].shortName;
        } else {
            *type = "?";
        }
    }
    return true;
}

// Whether something stands at the bank file folder/name that is no file of
// its kind that reads, as its list judges it: anything but a regular file
// (a folder, a pipe, a link: the commit then refuses the load rather than
// move or remove it), or a regular file that refuses(&reason) refuses (cut
// short or damaged, of another kind); *reason: why, in the list's words for
// the user.
template <typename Refuses>
bool silIsDamagedBankFile(const std::string& folder, const std::string& name, std::string* reason,
                          const Refuses& refuses)
{
    const BankEntry entry = lookAtBankEntry(folder + "/" + name);
    if (!entry.stands) {
        return false;
    }
    if (!entry.regular) {
        *reason = entry.notAFile;
        return true;
    }
    return refuses(reason);
}

// The test is a real open of the file with a new item each time, so nothing of an earlier file
// carries over. A failing result is turned into the reason shown to the user.
bool silIsDamagedScene(const FieldCollection* fields, const std::string& folder, const std::string& name,
                       std::string* reason)
{
    return silIsDamagedBankFile(folder, name, reason, [&](std::string* why) {
        SceneItemImplForQZ item;
        if (hlib_failed(item.initialize(fields, folder.c_str()))) {
            return false;  // (without the fields nothing can be told of it: it goes as any)
        }
        const HResult opened = item.open("", name.c_str(), false);
        if (hlib_succeeded(opened)) {
            return false;
        }
        *why = sceneFileDamageReason(opened);
        return true;
    });
}

bool silIsDamagedLibrary(const FieldCollection* fields, const std::string& folder, const std::string& name,
                         std::string* reason)
{
    return silIsDamagedBankFile(folder, name, reason, [&](std::string* why) {
        LibraryItemImplForQZ reader;
        if (hlib_failed(reader.init(fields, folder.c_str()))) {
            return false;  // (without the fields nothing can be told of it: it goes as any)
        }
        const HResult loaded = reader.load(name.c_str(), false);
        if (hlib_succeeded(loaded)) {
            return false;
        }
        *why = loaded == 0x80000009u ? "it is no library item of these consoles" : "it is cut short or damaged";
        return true;
    });
}

// One path component only, stricter than silIsPlainRelativePath: "sub/x" is refused here. Names
// read from a scene list or from a project are joined to a folder after this test, so the result
// cannot leave that folder.
bool silIsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find(':') == std::string::npos;
}

// Short names of backup blocks -> field index; -1 for other names.
std::int32_t silFieldIndex(const std::string& name)
{
    // The match is exact, including case. The indices are rows of the field collection;
    // "SceneList" has no row here because loadScenes reads it from its own backup file.
    static const struct {
        const char* name;
        std::int32_t index;
    } kRows[] = {{"Setup", 3},  {"CnsSetup", 15}, {"Mixing", 0},  {"Process", 1},  {"FX", 2},
                 {"Scene", 12}, {"Security", 5},  {"Preset", 13}, {"CnsStatus", 17}};
    for (const auto& row : kRows) {
        if (name == row.name) {
            return row.index;
        }
    }
    return -1;
}

// Sets (set true) or clears the marks of path with the given indices on its
// first levels and every element below.
void silMark(AbstractFilter& filter, MMS::Field* field, const char* path, std::initializer_list<std::int32_t> indices,
             bool set)
{
    MMSAddress address;
    if (field == nullptr || hlib_failed(address.setAddress(field, nullptr, path))) {
        (void)H_DBGBRK();
        return;
    }
    // All levels are opened first and the given indices then narrow the leading ones. With {0, 0,
    // 3} the mark falls on element 3 of element 0 of element 0 and on everything below it; with
    // {0} it covers the whole of element 0.
    for (std::uint32_t level = 0; level < MMS::MAX_LEVELS; ++level) {
        (void)address.setIndex(level, MMSAddress::kAllElements);
    }
    std::uint32_t level = 0;
    for (std::int32_t index : indices) {
        (void)address.setIndex(level++, index);
    }
    (void)(set ? filter.select(address) : filter.deselect(address));
}

// Reads element 0 at every level. True needs both a readable value and one that converts to an
// integer; the caller's value stays untouched when the read itself fails, but not when the
// conversion does, so test the result first.
bool silReadInt(MMS::Field* field, const char* path, std::int32_t* out)
{
    HVariant value;
    const std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (field == nullptr ||
        hlib_failed(field->getValueByPath(&value, nullptr, nullptr, path, static_cast<std::uint32_t>(std::strlen(path)),
                                          indices, MMS::MAX_LEVELS, false, 0))) {
        return false;
    }
    bool ok = false;
    *out = value.toInt(&ok);
    return ok;
}

// The levels after bank and number are zero by initialization. The root is null for a live field
// and "Root" for the scratch list that loadScenes builds.
HVariant silReadElement(MMS::Field* field, const char* root, const char* path, std::int32_t bank, std::int32_t number,
                        bool* ok)
{
    HVariant value;
    const std::uint32_t indices[MMS::MAX_LEVELS] = {static_cast<std::uint32_t>(bank),
                                                    static_cast<std::uint32_t>(number)};
    *ok = field != nullptr &&
          hlib_succeeded(field->getValueByPath(&value, nullptr, root, path, static_cast<std::uint32_t>(std::strlen(path)),
                                               indices, MMS::MAX_LEVELS, false, 0));
    return value;
}

// Gives 0 on failure, which cleanScenes relies on: a slot whose protect entry cannot be read is
// treated as unprotected.
bool silReadElementInt(MMS::Field* field, const char* root, const char* path, std::int32_t bank, std::int32_t number,
                       std::int32_t* out)
{
    bool ok = false;
    const HVariant value = silReadElement(field, root, path, bank, number, &ok);
    *out = ok ? value.toInt() : 0;
    return ok;
}

// An unreadable entry and an empty one look the same, and the scene steps take both as a slot
// without a file.
std::string silReadElementText(MMS::Field* field, const char* root, const char* path, std::int32_t bank,
                               std::int32_t number)
{
    bool ok = false;
    const HVariant value = silReadElement(field, root, path, bank, number, &ok);
    return ok && value.toString() != nullptr ? std::string(value.toString()) : std::string();
}

// The size of the image of one element of a two-level collection; 0 when
// the path names none.
std::uint32_t silElementImageSize(MMS::Field* field, const char* root, const char* path)
{
    MMSAddress address;
    std::uint32_t size = 0;
    // The depth is tested before the ids are used, since the size is asked for exactly two levels.
    // The 0 returned otherwise makes loadScenes stop before it plans or changes anything.
    if (hlib_failed(address.setAddress(field, root, path)) || address.depth() != 2 ||
        hlib_failed(field->getImageSize(&size, root, address.getIds(), 2, false))) {
        return 0;
    }
    return size;
}

// Copies element (bank, number) of a two-level collection between fields of
// the same structure, through buffer (size bytes, silElementImageSize of the
// source).
HResult silCopyElement(MMS::Field* source, const char* sourceRoot, MMS::Field* target, const char* path,
                       std::int32_t bank, std::int32_t number, std::uint8_t* buffer, std::uint32_t size)
{
    // Each address is resolved against its own field, because the roots differ: the source may be
    // the scratch list under "Root", the target is a live field without one.
    MMSAddress from;
    MMSAddress to;
    if (hlib_failed(from.setAddress(source, sourceRoot, path)) || hlib_failed(to.setAddress(target, nullptr, path)) ||
        from.depth() != 2 || to.depth() != 2 || buffer == nullptr || size == 0) {
        return 0x80000000u;
    }
    const std::uint32_t indices[MMS::MAX_LEVELS] = {static_cast<std::uint32_t>(bank),
                                                    static_cast<std::uint32_t>(number)};
    // The export reports how much it wrote, and just that many bytes are imported. Nothing
    // written, or more than the buffer holds, is a failure, and the target is not touched.
    std::uint32_t written = 0;
    if (hlib_failed(source->exportImage(buffer, &written, size, sourceRoot, from.getIds(), indices, 2, false, false, 0,
                                        0, false, nullptr)) ||
        written == 0 || written > size) {
        return 0x80000000u;
    }
    const HResult r =
        target->importImage(buffer, written, nullptr, 0, nullptr, to.getIds(), indices, 2, 0, true, 0x03, 0);
    return hlib_failed(r) ? 0x80000000u : 0;
}

// Resets element (bank, number) of a two-level collection to its defaults
// (a zero image would put values below their minimum, such as the year of a
// time stamp, and is refused by the memory).
HResult silResetElement(MMS::Field* target, const char* path, std::int32_t bank, std::int32_t number)
{
    // Both indices must be set, so that capture and apply reach one slot: an address left open at
    // a level would name more than the element meant.
    MMSAddress to;
    if (hlib_failed(to.setAddress(target, nullptr, path)) || to.depth() != 2 || hlib_failed(to.setIndex(0, bank)) ||
        hlib_failed(to.setIndex(1, number))) {
        return 0x80000000u;
    }
    // The defaults are captured from the target field itself and applied at the same address, so
    // they fit its structure and limits without a table of their own.
    FieldData defaults;
    if (hlib_failed(defaults.captureDefaultsAt(target, nullptr, to, false)) ||
        hlib_failed(defaults.applyAt(target, nullptr, to, nullptr, 0, false, false, true))) {
        return 0x80000000u;
    }
    return 0;
}

}  // namespace

// Used by loadSelected just when m_tempRoot is empty. The path is handed on as UTF-8, as the other
// paths here are.
HResult SelectedItemLoaderForQZ::getTempRoot(std::string& out) const
{
    out = QDir::tempPath().toUtf8().toStdString();
    return 0;
}

// Without a selector nothing is selected. As used here, 0 and 1 are the scene banks, 2 and 3 the
// library banks, 10 the user defined keys, knobs and foot switch, 11 the recall safe setup, 12 the
// custom fader banks, 13 the user accounts and 14 a full load. The callers test 14 themselves;
// this method does not let it imply the others.
bool SelectedItemLoaderForQZ::isSelected(std::uint32_t item) const
{
    return m_selector != nullptr && m_selector->isItemSelected(item);
}

// Maps a step within a phase to one overall bar. The phases are the pre-check, cleaning,
// extraction and scene loading; a phase above 3 spans the whole bar and serves for the final
// message.
void SelectedItemLoaderForQZ::progress(std::uint32_t phase, std::uint32_t step, std::uint32_t total,
                                       const char* text, const char* message, bool finished)
{
    static const std::uint32_t kRanges[4][2] = {{0, 100}, {100, 200}, {200, 400}, {400, 500}};
    const std::uint32_t low = phase <= 3 ? kRanges[phase][0] : 0;
    const std::uint32_t high = phase <= 3 ? kRanges[phase][1] : kProgressMaximum;
    const std::uint32_t done = step < total ? step : total;
    // Step 5 of 10 in phase 2 gives 200 + 0.5 * (400 - 200) = 300. A total of 0 gives the end of
    // the range, which also avoids dividing by zero, and a step beyond the total is held at the
    // total.
    const std::uint32_t value =
        total == 0 ? high
                   : static_cast<std::uint32_t>(low + static_cast<double>(done) / total * (high - low));
    if (m_observer != nullptr) {
        m_observer->onProgress(0, value, kProgressMaximum, text, message, finished);
    }
}

// Estimates how many items each library bank would hold after the load. It reads files and counts,
// but plans and changes nothing; the real counts are made afresh by the cleaning.
HResult SelectedItemLoaderForQZ::preCheck()
{
    const auto folderA = m_folders.find(kSilBankKeys[0]);
    const auto folderB = m_folders.find(kSilBankKeys[1]);
    if (folderA == m_folders.end() || folderB == m_folders.end()) {
        return 0x80000008u;
    }
    const std::string folders[2] = {folderA->second, folderB->second};
    std::uint32_t liveProtected[2] = {};
    for (int bank = 0; bank < 2; ++bank) {
        m_liveTotal[bank] = 0;
        LibraryItemImplForQZ reader;
        FieldCollectionForQZ fields;
        (void)reader.init(&fields, folders[bank].c_str());
        const QStringList names = QDir(QString::fromUtf8(folders[bank].c_str()))
                                      .entryList(QStringList() << "*.qzp", QDir::Files, QDir::Name);
        for (const QString& name : names) {
            bool isProtected = false;
            const std::string plain = name.toUtf8().toStdString();
            // The same two tests as in cleanLibraries: a file that no project can hold, or that
            // does not load, is no item and does not count towards the limit.
            if (ProjectFile::canHoldEntry(kSilBankKeys[bank], folders[bank], plain, nullptr) &&
                silReadProtect(reader, plain, &isProtected)) {
                ++m_liveTotal[bank];
                liveProtected[bank] += isProtected ? 1 : 0;
            }
        }
    }

    std::uint32_t projectFiles[2] = {};
    std::uint32_t collisions[2] = {};
    const std::uint32_t total = m_container != nullptr ? static_cast<std::uint32_t>(m_container->getBlockCount()) : 0;
    std::uint32_t step = 0;
    if (m_container != nullptr) {
        for (auto it = m_container->begin(); it != m_container->end(); ++it, ++step) {
            // The cast yields null for blocks that are no files; they still advance the progress.
            const auto* file = dynamic_cast<const FILECACHE::MBDFFileBlock*>(m_container->getBlock(it));
            if (file != nullptr && !file->isDirectory()) {
                const std::string subName = file->getSubName();
                for (int bank = 0; bank < 2; ++bank) {
                    if (subName != kSilBankKeys[bank]) {
                        continue;
                    }
                    ++projectFiles[bank];
                    const std::string stored = file->getRelativePath();
                    // The stored path comes from the project, so it is checked before it is joined
                    // to the live folder. A file without a live counterpart cannot collide, but
                    // has already been counted as a project file.
                    if (!silIsPlainRelativePath(stored) ||
                        !QFileInfo::exists(QString::fromUtf8((folders[bank] + "/" + stored).c_str()))) {
                        continue;
                    }
                    LibraryItemImplForQZ reader;
                    FieldCollectionForQZ fields;
                    (void)reader.init(&fields, folders[bank].c_str());
                    bool isProtected = false;
                    if (silReadProtect(reader, stored, &isProtected) && isProtected) {
                        ++collisions[bank];
                    }
                }
            }
            // Looked at after each block, so an abort takes effect once the current file has been
            // read. It is returned as a failure, and prepare then answers false.
            if (m_abort != nullptr && m_abort->load() != 0) {
                progress(0, step + 1, total, "", "Aborted", true);
                return 0x80000000u;
            }
            progress(0, step + 1, total, "", "pre checking", false);
        }
    }

    const bool overrides = m_selector != nullptr && m_selector->getOverrides();
    for (std::uint32_t bank = 0; bank < 2; ++bank) {
        // For example, 5 protected live items and 30 project files, 2 of which meet a protected
        // item, give 5 + 30 - 2 = 33; with overrides it is 30. A collision is counted only after
        // its project file, so the subtraction cannot go below zero. The sum is formed in 64 bits
        // and capped, so a huge count cannot wrap to a small one and pass the limit.
        if (isSelected(14) || isSelected(2 + bank)) {
            // Protected live items stay unless overridden; a protected item
            // that a project file would replace is counted once.
            const std::uint64_t estimate =
                overrides ? projectFiles[bank]
                          : static_cast<std::uint64_t>(liveProtected[bank]) + projectFiles[bank] - collisions[bank];
            m_estimate[bank] = static_cast<std::uint32_t>(estimate > 0xFFFFFFFFull ? 0xFFFFFFFFull : estimate);
        } else {
            // A bank that is not selected is not changed, so its estimate is what it holds now.
            m_estimate[bank] = m_liveTotal[bank];
        }
    }
    return 0;
}

// Stores the pointers as given and owns none of them. False means either a failed pre-check or too
// many items: m_preCheckResult holds a failure in the first case, and the notifier is called only
// in the second.
bool SelectedItemLoaderForQZ::prepare(FILECACHE::MBDF* container, FILECACHE::IMBDFObserver* observer,
                                      const LoadItemSelector* selector, const FILECACHE::AbortFlag* abortFlag)
{
    m_container = container;
    m_observer = observer;
    m_selector = selector;
    m_abort = abortFlag;
    m_estimate[0] = 0;
    m_estimate[1] = 0;
    m_preCheckResult = preCheck();
    if (hlib_failed(m_preCheckResult)) {
        return false;
    }
    // A bank filled exactly to the limit is accepted. One bank too large refuses the whole load,
    // and the notifier gets both numbers.
    if (m_estimate[0] > kMaxLibraryItems || m_estimate[1] > kMaxLibraryItems) {
        if (m_notifier) {
            m_notifier(m_estimate[0], m_estimate[1]);
        }
        return false;
    }
    return true;
}

// The fallback collection is made once, on first use, and shared by every loader without a
// collection of its own.
const FieldCollection* SelectedItemLoaderForQZ::fields() const
{
    static const FieldCollectionForQZ console;
    return m_fields != nullptr ? m_fields : &console;
}

bool SelectedItemLoaderForQZ::libraryRule(const std::string& type, bool isProtected, int bank,
                                          const std::string& livePath) const
{
    const bool overrides = m_selector != nullptr && m_selector->getOverrides();
    bool keep = overrides || !isProtected;
    if (!livePath.empty() && QFileInfo::exists(QString::fromUtf8(livePath.c_str()))) {
        keep = overrides;
    }
    const bool flag = isSelected(14) || isSelected(2 + static_cast<std::uint32_t>(bank));
    bool covered = false;
    // An item without a channel and the listed kinds follow the selection of their bank. Any other
    // type, such as the "?" from silReadLibrary, is not covered, whatever is selected and even
    // with overrides.
    if (type.empty()) {
        covered = flag;
    } else if (type == "CH" || type == "STIN" || type == "FXRN" || type == "FX" || type == "InFX" || type == "MX" ||
               type == "MXst" || type == "ST" || type == "MONO" || type == "MTX") {
        covered = flag;
    }
    return keep && covered;
}

// Decides which live files go, without deleting any: removals are only entered in the swap. It
// must run before addLibraries and loadScenes, which read the counts and slot marks it leaves.
HResult SelectedItemLoaderForQZ::planCleaning(FileSwap* swap)
{
    std::memset(m_sceneReplaced, 0, sizeof(m_sceneReplaced));
    m_damagedScenes.clear();
    // The live items of each selected library bank, walked after the scenes.
    std::vector<std::string> present[2];
    bool libraries[2] = {};
    for (int bank = 0; bank < 2; ++bank) {
        m_libraryCount[bank] = 0;
        libraries[bank] = isSelected(14) || isSelected(2 + static_cast<std::uint32_t>(bank));
        if (!libraries[bank]) {
            continue;
        }
        const auto folder = m_folders.find(kSilBankKeys[bank]);
        // A selected library bank without a folder fails the load, whereas cleanScenes merely
        // passes over a scene bank without one.
        if (folder == m_folders.end()) {
            return 0x80000008u;
        }
        if (hlib_failed(fsw_makeDirTree(folder->second.c_str()))) {
            return 0x80000000u;
        }
        const QStringList names = QDir(QString::fromUtf8(folder->second.c_str()))
                                      .entryList(QStringList() << "*.qzp", QDir::Files, QDir::Name);
        for (const QString& name : names) {
            present[bank].push_back(name.toUtf8().toStdString());
        }
    }
    // The 200 stands for two banks of 100 scene slots. It is counted even when no scene bank is
    // selected; the bar then simply ends its range early.
    const auto total = static_cast<std::uint32_t>(200 + present[0].size() + present[1].size());
    std::uint32_t step = 0;
    for (int bank = 0; bank < 2; ++bank) {
        if (isSelected(14) || isSelected(static_cast<std::uint32_t>(bank))) {
            cleanScenes(bank, swap, &step, total);
        }
    }
    for (int bank = 0; bank < 2; ++bank) {
        if (libraries[bank]) {
            cleanLibraries(bank, present[bank], swap, &step, total);
        }
    }
    return 0;
}

void SelectedItemLoaderForQZ::cleanScenes(int bank, FileSwap* swap, std::uint32_t* step, std::uint32_t total)
{
    MMS::Field* sceneList = fields()->getField(10);
    MMS::Field* sceneStatus = fields()->getField(11);
    const auto folder = m_folders.find(bank == 0 ? "Scene:A" : "Scene:B");
    // Without the list folder, the bank folder or the two fields no scene of
    // the bank is loaded (loadScenes), so none is cleaned either.
    if (m_folders.count("SceneList") == 0 || folder == m_folders.end() || sceneList == nullptr ||
        sceneStatus == nullptr) {
        return;
    }
    const bool overrides = m_selector != nullptr && m_selector->getOverrides();
    // The names and protect marks come from the live fields, not from a listing of the folder, so
    // a file that no slot names is left alone.
    for (std::int32_t number = 0; number < 100; ++number) {
        std::int32_t isProtected = 0;
        (void)silReadElementInt(sceneStatus, nullptr, "Bank/Info/Protect", bank, number, &isProtected);
        const std::string name = silReadElementText(sceneList, nullptr, "Bank/Info/FileName", bank, number);
        if (overrides || isProtected == 0) {
            // Set for an empty slot too, since the project may fill it. A protected slot stays
            // false unless overridden, and loadScenes then leaves both its file and its entry as
            // they are.
            m_sceneReplaced[bank][number] = true;
            // Scene files are plain names inside the bank folder; anything
            // else is never deleted. One that stands but cannot be read is
            // set aside instead, by the commit (FileSwap::markDamaged).
            if (!name.empty() && silIsPlainName(name)) {
                const std::string path = folder->second + "/" + name;
                std::string reason;
                swap->remove(path);
                // The removal is already planned at this point; marking the path as damaged
                // changes how the commit deals with the file. The entry kept in m_damagedScenes
                // feeds the set-aside text and the later log lines, with a subject such as "SCENE
                // #A05".
                if (silIsDamagedScene(fields(), folder->second, name, &reason)) {
                    char itemName[8] = {};
                    (void)std::snprintf(itemName, sizeof itemName, "%c%02d", static_cast<char>('A' + bank),
                                        static_cast<int>(number));
                    m_damagedScenes.push_back(DamagedSceneFile{std::string("SCENE #") + itemName, name, path, reason});
                    swap->markDamaged(path);
                }
            }
        }
        progress(1, ++*step, total, name.c_str(), "clean scenes ...", false);
    }
}

void SelectedItemLoaderForQZ::cleanLibraries(int bank, const std::vector<std::string>& present, FileSwap* swap,
                                             std::uint32_t* step, std::uint32_t total)
{
    const std::string& folder = m_folders.at(kSilBankKeys[bank]);
    // One reader serves all files of the bank; silReadLibrary clears the type for each, so the
    // kind of one file does not carry over to the next.
    LibraryItemImplForQZ reader;
    (void)reader.init(fields(), folder.c_str());
    std::uint32_t count = 0;
    for (const std::string& plain : present) {
        bool isProtected = false;
        std::string type;
        // An entry no project can hold (a name that is not plain) is no
        // item of the bank that a load replaces: it stays.
        if (!ProjectFile::canHoldEntry(kSilBankKeys[bank], folder, plain, nullptr) ||
            !silReadLibrary(reader, plain, &isProtected, &type)) {
            continue;
        }
        // The live path is left empty because the item is itself the live file. With its own path
        // given, its mere existence would decide the answer in place of its protect mark.
        if (libraryRule(type, isProtected, bank, std::string())) {
            swap->remove(folder + "/" + plain);
        } else {
            ++count;
        }
        progress(1, ++*step, total, plain.c_str(), "clean libraries ...", false);
    }
    // The number of items that stay. addLibraries goes on counting from here, so both must see the
    // same bank in this order.
    m_libraryCount[bank] = count;
}

void SelectedItemLoaderForQZ::addLibraries(int bank, const std::string& staged, FileSwap* swap)
{
    const auto folder = m_folders.find(kSilBankKeys[bank]);
    if (folder == m_folders.end() || staged.empty()) {
        return;
    }
    const QStringList incoming =
        QDir(QString::fromUtf8(staged.c_str())).entryList(QStringList() << "*.qzp", QDir::Files, QDir::Name);
    for (const QString& name : incoming) {
        // The count holds the items that stay plus those planned so far. At the limit the rest of
        // the staged files, taken in name order, are left out without an error.
        if (m_libraryCount[bank] >= kMaxLibraryItems) {
            break;
        }
        const std::string plain = name.toUtf8().toStdString();
        const std::string livePath = folder->second + "/" + plain;
        if (!libraryRule(std::string(), false, bank, livePath)) {
            continue;
        }
        // A covered file of the same name was planned for removal by the
        // cleaning: the put replaces it instead. One that stands but is no
        // item that reads (cut short or damaged, or no regular file) is
        // set aside by the commit, never deleted; one the project carried
        // as it stands (the same bytes) stays where it is.
        const std::string source = staged + "/" + plain;
        std::string reason;
        if (silIsDamagedLibrary(fields(), folder->second, plain, &reason)) {
            if (!ProjectFile::needsSettingAside(livePath, source)) {
                swap->keep(livePath);
                // The kept file takes up a place in the bank just as a new one does, so it counts
                // towards the limit.
                ++m_libraryCount[bank];
                continue;
            }
            m_damagedScenes.push_back(
                DamagedSceneFile{std::string("LIBRARY ") + (bank == 0 ? "BankA" : "BankB"), plain, livePath, reason});
            swap->markDamaged(livePath);
        }
        swap->put(livePath, source);
        ++m_libraryCount[bank];
    }
}

// Writes one stored image into its live field. Elements marked in the filter keep their live
// values; a null filter limits nothing. Values that had to be fitted are added to m_outOfRange
// even when the apply fails, so the log of loadFields covers them.
HResult SelectedItemLoaderForQZ::filteredImport(std::uint32_t fieldIndex, const std::uint8_t* image,
                                                std::uint32_t size, const AbstractFilter* filter)
{
    MMS::Field* field = fields()->getField(fieldIndex);
    if (field == nullptr) {
        return 0x80000008u;
    }
    FieldData data;
    HResult r = data.setDataWhole(field, nullptr, image, size);
    if (hlib_succeeded(r)) {
        r = data.applyWhole(field, nullptr, filter, m_source, false, false, true);
        m_outOfRange += data.lastFitted();
    }
    if (hlib_failed(r)) {
        H_LOG("[FilteredLoad] MMS::Field Type[%d] failed to import.\n", static_cast<int>(fieldIndex));
    }
    return r;
}

HResult SelectedItemLoaderForQZ::loadFields(const std::string& backupFile)
{
    (void)registerFieldBlockFactory();
    (void)registerLayoutBlockFactory();
    FILECACHE::MBDF backup;
    if (hlib_failed(backup.load(backupFile.c_str(), true, nullptr, nullptr))) {
        return 0x80000000u;
    }
    // Reset for each load, then summed over all fields by filteredImport, so that one log entry
    // after the import tells of every value out of range.
    m_outOfRange = FittedValues();
    const HResult result = loadFieldsFrom(backup);
    logValuesOutOfRange(__FILE__, __LINE__, "SelectedItemLoaderForQZ::loadFields", "", "", m_projectPath,
                        m_outOfRange);
    return result;
}

HResult SelectedItemLoaderForQZ::loadFieldsFrom(FILECACHE::MBDF& backup)
{
    // The layouts written beside the images: an unreadable one refuses them
    // all; an image of another layout is read by name and fitted.
    std::map<std::string, MemoryLayout> layouts;
    // A pass of its own, because a layout may stand after the image it describes. An unreadable
    // layout is returned as an error here, before any field has been changed.
    for (auto it = backup.begin(); it != backup.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = backup.getBlock(it);
        if (block == nullptr || !isLayoutBlock(*block)) {
            continue;
        }
        MemoryLayout layout;
        if (block->getBody() == nullptr || hlib_failed(layout.parse(block->getBody(), block->getBodySize(false)))) {
            H_LOG("[FilteredLoad] unreadable layout of \"%s\".\n", block->getSubName().c_str());
            return 0x8000000cu;
        }
        layouts[block->getSubName()] = layout;
    }
    const FieldCollection* list = fields();
    const bool full = isSelected(14);
    HResult result = 0;

    // The user accounts: element 0 of the accounts and their levels never
    // changes; the others only when the accounts are selected.
    AbstractFilter security;
    (void)security.create(list, 5, true);
    // In the filters below, a mark means that the live value stays. This one starts fully marked
    // and is opened only for elements 1 to 4, so element 0 is never loaded. It also serves the
    // full load: item 14 alone does not open the accounts, 13 must be selected too.
    if (isSelected(13)) {
        MMS::Field* field = list->getField(5);
        silMark(security, field, "UserAccount/DataFormat", {0}, false);
        for (std::int32_t k = 1; k < 5; ++k) {
            silMark(security, field, "UserAccount/QZ/Account", {0, 0, k}, false);
            silMark(security, field, "UserAccount/QZ/UserLevel", {0, 0, k}, false);
        }
    }
    AbstractFilter console;
    MMS::Field* consoleField = list->getField(15);
    // The two cases start from opposite ends. A full load takes everything except what is marked:
    // the selected channel, sends on fader and the current fader banks. A partial load keeps
    // everything except the groups whose item is selected, so the flag passed is the negated
    // selection.
    if (full) {
        (void)console.create(list, 15, false);
        silMark(console, consoleField, "Common/SelectedCH", {0}, true);
        silMark(console, consoleField, "Common/SendsOnFader", {0}, true);
        silMark(console, consoleField, "FaderBank/SelectedBank", {0}, true);
        for (std::int32_t k = 0; k < 5; ++k) {
            silMark(console, consoleField, "FaderBank/Bank", {0, k}, true);
        }
    } else {
        (void)console.create(list, 15, true);
        for (const char* path : {"UserDefinedKeys", "UserDefinedKnobs", "FootSwitch"}) {
            silMark(console, consoleField, path, {0}, !isSelected(10));
        }
        for (const char* path : {"FaderBank/CustomBankQZ6", "FaderBank/CustomBankQZ4", "FaderBank/CustomBankQZ2",
                                 "FaderBank/CustomBankQZ-RACK"}) {
            silMark(console, consoleField, path, {0}, !isSelected(12));
        }
    }
    AbstractFilter setup;
    (void)setup.create(list, 3, true);
    // In a partial load "RecallSafe" is the only part of Setup that can come in. A full load does
    // not use this filter and takes Setup whole.
    silMark(setup, list->getField(3), "RecallSafe", {0}, !isSelected(11));

    AbstractFilter processing;
    // A full load imports Setup alone in the first pass and the other fields in the second,
    // because the filter for "Process" depends on a value in Setup. The order of the blocks in the
    // backup then does not matter. A partial load reads no such value and needs one pass.
    for (int pass = 1; pass <= (full ? 2 : 1); ++pass) {
        for (auto it = backup.begin(); it != backup.end(); ++it) {
            const FILECACHE::MBDFAbstractBlock* block = backup.getBlock(it);
            if (block == nullptr || !isFieldBlock(*block)) {
                continue;
            }
            const std::string name = block->getSubName();
            const std::uint64_t size = block->getBodySize(false);
            // The upper limit protects the casts to 32 bits below: a larger body would be cut to a
            // wrong size. Blocks without a body or of size 0 are passed over without an error.
            if (block->getBody() == nullptr || size == 0 || size > 0xFFFFFFFFull) {
                continue;
            }
            const std::int32_t index = silFieldIndex(name);
            const AbstractFilter* filter = nullptr;
            bool import = false;
            if (full && pass == 1) {
                import = name == "Setup";
            } else if (full) {
                // Setup has been imported in pass 1, and "Scene" is not taken over by a full load
                // at all.
                if (name == "Setup" || name == "Scene") {
                    continue;
                }
                import = true;
                if (name == "Security") {
                    filter = &security;
                } else if (name == "CnsSetup") {
                    filter = &console;
                } else if (name == "Process") {
                    // With the head-amp control off the console's own slot
                    // input settings stay.
                    // (Built once, after the Setup block of pass 1.)
                    if (!processing.hasSelection() && processing.getData() == nullptr) {
                        (void)processing.create(list, 1, false);
                        // Starts as on, so when the setting cannot be read, the slot input
                        // settings are loaded from the project like the rest.
                        std::int32_t haControl = 1;
                        if (silReadInt(list->getField(3), "HAControl/On", &haControl) && haControl == 0) {
                            silMark(processing, list->getField(1), "Slot/InputPort", {0, -1}, true);
                        }
                    }
                    filter = &processing;
                }
            } else {
                // Each block taken in a partial load has a filter, so what was not selected keeps
                // its live value. Other names, listed or not, are not imported.
                if (name == "Setup") {
                    filter = &setup;
                    import = true;
                } else if (name == "CnsSetup") {
                    filter = &console;
                    import = true;
                } else if (name == "Security") {
                    filter = &security;
                    import = true;
                } else if (name == "Scene" || name == "Mixing" || name == "Process" || name == "FX" ||
                           name == "Preset") {
                    continue;
                }
            }
            if (!import) {
                continue;
            }
            // Reached only in a full load, since a partial one imports just names that are in the
            // table. An unknown name is logged but does not make the load fail.
            if (index < 0) {
                H_LOG("[FilteredLoad] : skip loading Field \"%s\". unknown name.\n", name.c_str());
                continue;
            }
            // An image without a layout is imported as it stands. One that its layout does not
            // describe is refused alone: the other fields go on, and the result keeps the error.
            const auto layout = layouts.find(name);
            if (layout != layouts.end() &&
                !layout->second.describesImage(block->getBody(), static_cast<std::uint32_t>(size))) {
                H_LOG("[FilteredLoad] the layout of \"%s\" does not describe its image.\n", name.c_str());
                result = 0x8000000cu;
                continue;
            }
            // A copy, because the fitting below rewrites the image in place and the block's own
            // body is read-only here.
            std::vector<std::uint8_t> image(block->getBody(), block->getBody() + size);
            MemoryLayout current;
            // Converted only when both layouts are known and differ. If the live field's layout
            // cannot be described, the image is imported unconverted.
            if (layout != layouts.end() &&
                hlib_succeeded(current.describe(list->getField(static_cast<std::uint32_t>(index)), nullptr)) &&
                current != layout->second) {
                (void)fitImageToLayout(image.data(), static_cast<std::uint32_t>(size), layout->second, current);
            }
            // One failed field does not stop the others, so the memory may be partly changed when
            // this returns an error.
            if (hlib_failed(filteredImport(static_cast<std::uint32_t>(index), image.data(),
                                           static_cast<std::uint32_t>(size), filter))) {
                result = 0x80000000u;
            }
        }
    }
    return result;
}

// Plans the scene files, copies the project's list entries into the live fields, then calls
// commit. Each path that returns before commit, except the one without a selected bank, returns an
// error; loadSelected relies on this to know whether the commit is still to be made.
HResult SelectedItemLoaderForQZ::loadScenes(const std::string& listBackup, const std::string stagedScenes[2],
                                            FileSwap* swap, const std::function<HResult()>& commit)
{
    const FieldCollection* list = fields();
    MMS::Field* sceneList = list->getField(10);
    MMS::Field* sceneStatus = list->getField(11);
    if (sceneList == nullptr || sceneStatus == nullptr) {
        return 0x80000008u;
    }
    const bool selected[2] = {isSelected(14) || isSelected(0), isSelected(14) || isSelected(1)};
    // Without a scene bank the list backup need not even exist; the other changes are committed
    // directly.
    if (!selected[0] && !selected[1]) {
        return commit();
    }
    // The project's list entries, in a scratch copy of the live list field.
    FieldFactory factory(sceneList);
    MMS::Field* projectList = factory.createField("Root", nullptr, false);
    if (projectList == nullptr) {
        return 0x80000008u;
    }
    // Releases the scratch field on every return below. It is declared after the factory it uses,
    // so it is destroyed before it.
    struct Release {
        FieldFactory& factory;
        MMS::Field*& field;
        ~Release() { (void)factory.releaseField(&field); }
    } release{factory, projectList};
    bool haveList = false;
    {
        (void)registerFieldBlockFactory();
        FILECACHE::MBDF backup;
        if (hlib_succeeded(backup.load(listBackup.c_str(), true, nullptr, nullptr))) {
            // Stops at the first list that is read and applied in full. One that fails leaves
            // haveList false, and a later block of that name may still serve.
            for (auto it = backup.begin(); it != backup.end() && !haveList; ++it) {
                const FILECACHE::MBDFAbstractBlock* block = backup.getBlock(it);
                const std::uint64_t size = block != nullptr ? block->getBodySize(false) : 0;
                if (block == nullptr || !isFieldBlock(*block) || block->getSubName() != "SceneList" ||
                    block->getBody() == nullptr || size == 0 || size > 0xFFFFFFFFull) {
                    continue;
                }
                FieldData data;
                haveList = hlib_succeeded(data.setDataWhole(projectList, "Root", block->getBody(),
                                                            static_cast<std::uint32_t>(size))) &&
                           hlib_succeeded(data.applyWhole(projectList, "Root", nullptr, 0, false, false, false));
            }
        }
    }
    // Nothing has been planned by this method or changed in memory yet, so a project without a
    // readable list can be refused at no cost.
    if (!haveList) {
        return 0x80000000u;
    }
    // One image of a slot's list entry carries each loaded entry over.
    const std::uint32_t imageSize = silElementImageSize(projectList, "Root", "Bank/Info");
    // Null both when memory is short and when the entry's size is 0; the two end in the same
    // refusal. The one buffer is reused for every slot.
    std::unique_ptr<std::uint8_t[]> image(imageSize != 0 ? new (std::nothrow) std::uint8_t[imageSize] : nullptr);
    if (image == nullptr) {
        H_LOG("[SelectedItemLoader] shortage of memory. cannnot load scene.\n");
        return 0x80000008u;
    }
    // The plan: which slots take the project's entry and which files come
    // (the cleaning planned those that go). Nothing changes yet.
    std::vector<std::pair<int, std::int32_t>> slots;
    std::uint32_t step = 0;
    for (int bank = 0; bank < 2; ++bank) {
        const auto folder = m_folders.find(bank == 0 ? "Scene:A" : "Scene:B");
        // The same condition as in cleanScenes, which marks no slot of a bank without a folder.
        if (!selected[bank] || folder == m_folders.end()) {
            continue;
        }
        (void)fsw_makeDirTree(folder->second.c_str());
        for (std::int32_t number = 0; number < 100; ++number) {
            // Counted against two banks even when one is selected: slot 50 of the first bank shows
            // 400 + 50 / 200 * 100 = 425, and a single bank ends at 450.
            progress(3, ++step, 200, "", "scene loading...", false);
            // A protected scene the cleaning kept keeps its file and entry.
            if (!m_sceneReplaced[bank][number]) {
                continue;
            }
            const std::string newName =
                silReadElementText(projectList, "Root", "Bank/Info/FileName", bank, number);
            // Scene files are plain names inside the bank folder; anything
            // else is never written.
            if (!newName.empty() && silIsPlainName(newName)) {
                const std::string target = folder->second + "/" + newName;
                const std::string staged = stagedScenes[bank] + "/" + newName;
                const auto damaged = std::find_if(m_damagedScenes.begin(), m_damagedScenes.end(),
                                                  [&target](const DamagedSceneFile& d) { return d.path == target; });
                if (damaged != m_damagedScenes.end() && !ProjectFile::needsSettingAside(target, staged)) {
                    // The project carried this damaged file as it stands:
                    // it stays where it is, neither set aside again nor
                    // replaced by its own bytes (the cleaning planned its
                    // removal and set-aside).
                    swap->keep(target);
                    // Taken off the list as well, so that neither the set-aside text nor the log
                    // names a file that was not moved. This has to happen before commit is called,
                    // which builds the text from the list.
                    m_damagedScenes.erase(damaged);
                } else {
                    // A name without its file in the project fails the
                    // commit before anything changes.
                    swap->put(target, staged);
                }
            }
            // A slot whose project name is empty joins too: its live entry becomes the empty one,
            // in step with the planned removal of its old file.
            slots.emplace_back(bank, number);
        }
    }
    // The slots change before the files do: the commit carries the list
    // backup that names the new files, and puts the slots back when it fails.
    HResult result = 0;
    for (const auto& slot : slots) {
        // The status entry holds such things as title and protection of the scene that stood
        // there, so it is put back to defaults. It is reset only if the list entry was copied; a
        // failed slot is noted and the others still go on.
        if (hlib_failed(silCopyElement(projectList, "Root", sceneList, "Bank/Info", slot.first, slot.second,
                                       image.get(), imageSize)) ||
            hlib_failed(silResetElement(sceneStatus, "Bank/Info", slot.first, slot.second))) {
            result = 0x80000000u;
        }
    }
    // A failed commit decides the result. After a successful one, a slot that failed still gives
    // an error, although the change has been made; the caller tells the two cases apart by its own
    // flag.
    const HResult committed = commit();
    return hlib_failed(committed) ? committed : result;
}

// Puts together the reason text from the damaged files found so far. One file gives "the file of
// SCENE #A05, name: reason."; several are joined by "; ". Without a "Current" folder the recovery
// folder stays empty.
DamagedSetAside SelectedItemLoaderForQZ::damagedSetAside(std::time_t when) const
{
    DamagedSetAside aside;
    const auto current = m_folders.find("Current");
    aside.recoveryFolder = current != m_folders.end() ? recoveryFolderFor(fsw_folderOf(current->second)) : std::string();
    aside.operation = "selective load";
    aside.when = when;
    aside.why = m_damagedScenes.size() == 1 ? "the file of " : "the files of ";
    for (std::size_t i = 0; i < m_damagedScenes.size(); ++i) {
        const DamagedSceneFile& d = m_damagedScenes[i];
        aside.why += (i == 0 ? "" : "; ") + d.subject + ", " + d.fileName + ": " + d.reason;
    }
    aside.why += ".";
    return aside;
}

void SelectedItemLoaderForQZ::tellDamagedScenes(const FileSwap& swap, HResult committed)
{
    // A refusal of the load's own (a scene the project lacks, a record
    // held or standing) is told as such; a commit that failed at a file
    // step (or could not set the files aside) put them back.
    if (hlib_failed(committed) && committed != 0x80000000u) {
        m_damagedScenes.clear();
        return;
    }
    const FILECACHE::SetAsideOutcome& outcome = swap.damagedOutcome();
    for (const DamagedSceneFile& d : m_damagedScenes) {
        // A file counts as staying when the whole commit failed, or when the swap lists it as not
        // moved although the commit succeeded. The two get different wording in the log.
        const bool stays = hlib_failed(committed) ||
                           std::find(outcome.stays.begin(), outcome.stays.end(), d.path) != outcome.stays.end();
        HlibNamedLine line;
        line.place = "SelectedItemLoaderForQZ::loadSelected";
        line.subject = d.subject;
        line.name = d.fileName;
        line.source = d.path;
        logDamagedFileAside(std::move(line), !stays, outcome.folder, outcome.noteWritten,
                            hlib_failed(committed) ? "it stays, and the load changes nothing"
                                                   : "it is kept beside its place, and the next start sets it aside");
    }
    m_damagedScenes.clear();
}

// Writes the memory as it is now into backup files in the staging folder and plans them for their
// live places. It must run after the last memory change and before the commit; otherwise the files
// would describe an older state.
HResult SelectedItemLoaderForQZ::stageMemory(const std::string& staging, FileSwap* swap)
{
    struct Row {
        std::int32_t kind;
        const char* folder;
        const char* file;
    };
    // The kinds are the same two that loadSelected captures beforehand. A kind added here must be
    // captured there too, or a failed commit could not put its fields back.
    const Row rows[] = {{1, "Current", ProjectFolders::kBackupFileName},
                        {2, "SceneList", ProjectFolders::kListBackupFileName}};
    for (const Row& row : rows) {
        const auto live = m_folders.find(row.folder);
        if (live == m_folders.end()) {
            return 0x80000008u;
        }
        // Each kind gets a folder of its own, "memory1" and "memory2", apart from the folders with
        // the extracted files, so the project's backup and the new one cannot overwrite each
        // other.
        const std::string folder = staging + "/memory" + std::to_string(row.kind);
        BackupFile backup;
        HResult r = backup.initialize(row.kind, fields(), folder.c_str());
        if (hlib_succeeded(r)) {
            r = backup.writeFile(row.file);
        }
        if (hlib_failed(r)) {
            return r;
        }
        swap->put(live->second + "/" + row.file, folder + "/" + row.file);
    }
    return 0;
}

// Placed beside the "Current" folder and not inside it. The result is empty when that folder is
// not set, in which case stageMemory also refuses the load.
std::string SelectedItemLoaderForQZ::journalPath() const
{
    const auto current = m_folders.find("Current");
    if (current == m_folders.end()) {
        return std::string();
    }
    return fsw_folderOf(current->second) + "/" + kJournalName;
}

// Runs the whole load in a fixed order: plan the cleaning, extract, keep a copy of the memory,
// plan the new files, change the memory, commit. Up to the memory copy, a failure or abort leaves
// the live files and fields as they were. The estimate made by prepare is not looked at here.
HResult SelectedItemLoaderForQZ::loadSelected(const char* projectPath, FILECACHE::FileAccessor* accessor,
                                              FILECACHE::MBDF* container, const FILECACHE::AbortFlag* abortFlag,
                                              FILECACHE::IMBDFObserver* observer, const LoadItemSelector* selector,
                                              std::uint8_t source)
{
    FILECACHE::DummyMBDFObserver quiet;
    FILECACHE::IMBDFObserver* obs = observer != nullptr ? observer : &quiet;
    m_observer = obs;
    m_selector = selector;
    m_source = source;
    const char* shownPath = projectPath != nullptr ? projectPath : "";
    m_projectPath = shownPath;
    if (container == nullptr || selector == nullptr) {
        obs->onError(0, shownPath, 0x80000004u);
        return 0x80000000u;
    }
    std::string root = m_tempRoot;
    if (root.empty()) {
        (void)getTempRoot(root);
    }
    // A fresh staging folder that nothing else uses; removed on every path.
    const std::string staging =
        root + "/zvSelectiveLoad-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    if (hlib_failed(fsw_makeDirTree(staging.c_str()))) {
        obs->onError(0, shownPath, 0x80000004u);
        return 0x80000000u;
    }
    // Declared before the swap, so it is destroyed after it: the staged files that the plan refers
    // to exist for as long as the swap does.
    struct StagingRemover {
        std::string path;
        ~StagingRemover() { (void)fsw_removeDir(path.c_str(), true); }
    } remover{staging};

    std::map<std::string, std::string> staged;
    std::size_t n = 0;
    // Staging folders are numbered in key order (k0, k1, ...), so keys such as "Library:A" with
    // their colon never become folder names. Only sub names that have an entry here are extracted.
    for (const auto& folder : m_folders) {
        staged[folder.first] = staging + "/k" + std::to_string(n++);
        (void)fsw_makeDirTree(staged[folder.first].c_str());
    }
    // The cleaning only plans: the files it removes go with the commit, and
    // an abort or a failure before it removes nothing.
    FileSwap swap(journalPath());
    // Taken once at the start, so that files set aside carry the time of the load and not that of
    // its commit.
    const std::time_t began = mmsfNow();
    {
        const HResult r = planCleaning(&swap);
        if (hlib_failed(r)) {
            obs->onError(0, shownPath, r);
            return 0x80000000u;
        }
    }
    FILECACHE::FileAccessor own;
    FILECACHE::FileAccessor* reader = accessor != nullptr ? accessor : &own;
    const auto total = static_cast<std::uint32_t>(container->getBlockCount());
    std::uint32_t step = 0;
    bool failed = false;
    for (auto it = container->begin(); it != container->end(); ++it) {
        ++step;
        FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(*container, it);
        if (block == nullptr) {
            const FILECACHE::MBDFAbstractBlock* other = container->getBlock(it);
            if (other != nullptr && other->getKind() == "#FILE") {
                // A stored file that was not read as one cannot be extracted.
                obs->onError(0, shownPath, 0x80000003u);
                // The loop goes on after a bad file so that each one is reported; the load is
                // refused after the loop.
                failed = true;
            }
            continue;
        }
        const auto target = staged.find(block->getSubName());
        if (target == staged.end()) {
            continue;
        }
        // The flag is looked at only in this loop. Once the extraction is done the load runs to
        // its end, so an abort cannot fall between the memory change and the commit.
        if (abortFlag != nullptr && abortFlag->load() != 0) {
            progress(2, step, total, target->second.c_str(), "Aborted", true);
            return 0x80000000u;
        }
        const std::string name = block->getRelativePath();
        // Folders and names with a path in them are left out, as are ".old" files of "Current".
        // They are skipped without an error.
        if (block->isDirectory() || !silIsPlainName(name) ||
            (block->getSubName() == "Current" && name.find(".old") != std::string::npos)) {
            continue;
        }
        HResult r = container->openAt(reader, it);
        if (hlib_succeeded(r)) {
            r = block->extract(target->second.c_str(), reader);
            if (hlib_failed(r) && (block->getSubName() == kSilBankKeys[0] || block->getSubName() == kSilBankKeys[1])) {
                H_LOG("[Load Selector] failed to export library file\n");
            }
        }
        (void)reader->close();
        if (hlib_failed(r)) {
            // When the project file itself has gone, for instance with a removed medium, each
            // further block would fail as well, so the load stops at once with a code of its own.
            if (!QFileInfo::exists(QString::fromUtf8(shownPath))) {
                obs->onError(0, shownPath, 0x80000004u);
                return 0x8000000bu;
            }
            obs->onError(0, shownPath, r);
            failed = true;
            continue;
        }
        progress(2, step, total, target->second.c_str(), "Extracting files...", false);
    }
    if (failed) {
        // Nothing of the live data changes for a project that cannot be read
        // completely.
        return 0x80000000u;
    }

    HResult result = 0;
    // Reports a failure and remembers it for the return value, but does not stop the load.
    auto note = [&](HResult r) {
        if (hlib_failed(r)) {
            obs->onError(0, shownPath, r);
            result = 0x80000000u;
        }
    };
    // Every file change is planned first and made as one. The memory changes
    // with them: the fields the backups carry are kept, the load's changes
    // made, and the backups that carry them join the swap - a crash leaves
    // the files and the memory of one side, and a failed swap puts the
    // memory back.
    std::vector<FieldData> kept(fields()->getCount());
    for (std::uint32_t i = 0; i < fields()->getCount(); ++i) {
        const std::int32_t kind = fields()->getFieldInfo(i)->backupKind;
        // A field that cannot be captured could not be put back later, so the load ends here,
        // while the memory is still unchanged.
        if ((kind == 1 || kind == 2) && fields()->getField(i) != nullptr &&
            hlib_failed(kept[i].captureWhole(fields()->getField(i), nullptr))) {
            obs->onError(0, shownPath, 0x80000000u);
            return 0x80000000u;
        }
    }
    // Puts back the captured fields, whole and without a filter. Fields of other backup kinds hold
    // no data here and are passed over.
    const auto restoreMemory = [&]() {
        for (std::uint32_t i = 0; i < fields()->getCount(); ++i) {
            if (kept[i].hasData()) {
                (void)kept[i].applyWhole(fields()->getField(i), nullptr, nullptr, m_source, false, false, true);
            }
        }
    };
    // Needs both earlier steps: the staged folders must be filled, since they are listed for new
    // files, and the cleaning must have set the item counts.
    for (int bank = 0; bank < 2; ++bank) {
        if (isSelected(14) || isSelected(2 + static_cast<std::uint32_t>(bank))) {
            const auto folder = staged.find(kSilBankKeys[bank]);
            addLibraries(bank, folder != staged.end() ? folder->second : std::string(), &swap);
        }
    }
    const auto current = staged.find("Current");
    const std::string backup =
        current != staged.end() ? current->second + "/" + ProjectFolders::kBackupFileName : std::string();
    // Two separate facts: committed says that commitFiles was entered, so that it is not run
    // twice; changed says that the swap succeeded, so that live files and memory now hold the
    // load.
    bool committed = false;
    bool changed = false;
    // Handed to loadScenes, which calls it after copying the slots, so the backups written here
    // hold the scene list as well as the fields. The order inside matters: import and conversion
    // first, then the backups, then the swap.
    auto commitFiles = [&]() -> HResult {
        committed = true;
        // A project without this backup loads no fields but is no error. If some field fails to
        // import, the failure is reported and returned in the end, while the commit still goes on.
        if (!backup.empty() && QFileInfo::exists(QString::fromUtf8(backup.c_str()))) {
            note(loadFields(backup));
        }
        // The setup's data conversion belongs to the loaded memory too.
        if (MMS::Field* setupField = fields()->getField(3)) {
            DataConverter converter;
            const DataContainer empty(18, nullptr, 0);
            (void)converter.convert(0x100000, 3, setupField, 0, 0, &empty);
        }
        HResult r = stageMemory(staging, &swap);
        if (hlib_succeeded(r)) {
            // A damaged scene file the load replaces is set aside by the
            // commit, inside its record: into the recovery folder once the
            // load is whole. (Named now: the scenes' plan keeps in place
            // those the project puts back as they stand.)
            swap.setDamagedSetAside(damagedSetAside(began));
            r = swap.commit();
            tellDamagedScenes(swap, r);
        }
        // Reached when writing the backups or the swap failed. The fields were already changed, by
        // loadFields or by the copied slots, so they have to be put back here.
        if (hlib_failed(r)) {
            H_LOG("[Load Selector] failed to put the project's files in place\n");
            restoreMemory();
            return r;
        }
        changed = true;
        return 0;
    };
    const auto list = staged.find("SceneList");
    // The count test keeps the index operator from adding an empty entry for a bank that has no
    // folder.
    const std::string scenes[2] = {staged.count("Scene:A") != 0 ? staged["Scene:A"] : std::string(),
                                   staged.count("Scene:B") != 0 ? staged["Scene:B"] : std::string()};
    HResult r = 0;
    if (list != staged.end()) {
        r = loadScenes(list->second + "/" + ProjectFolders::kListBackupFileName, scenes, &swap, commitFiles);
    }
    // Commits here when there is no "SceneList" folder and loadScenes was not called. If
    // loadScenes failed before its commit, r holds the error and nothing is committed.
    if (!committed && hlib_succeeded(r)) {
        r = commitFiles();
    }
    if (hlib_failed(r)) {
        obs->onError(0, shownPath, r);
        // An error with changed set comes from a slot that could not be copied although the swap
        // went through. The load is in place then, so it finishes normally and just returns a
        // failure.
        if (!changed) {
            // Failed while planning or committing: the files and the memory
            // are as before.
            return 0x80000000u;
        }
        result = 0x80000000u;
    }
    // Sent after each load that was committed, even when the result is a failure; the observer
    // learns of errors through onError.
    progress(4, kProgressMaximum, kProgressMaximum, shownPath, "Finshed.", true);
    return result;
}

}  // namespace MMSFUNC
