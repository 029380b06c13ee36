#include "mmsf_ProjectFile.h"

#include "mmsf_Clock.h"
#include "mmsf_FileSwap.h"
#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_RecordKind.h"
#include "fsw_lock.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_BackupFile.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_SceneList.h"
#include "mmsf_SelectiveLoader.h"
#include "mmsf_StartRecovery.h"

#include "dbgc_DataLogger.h"
#include "hlib_refusal.h"
#include "hlib_string.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace MMSFUNC {

namespace {

constexpr HResult kProjFail = 0x80000000u;
constexpr HResult kProjNotInit = 0x80000001u;
constexpr HResult kProjBadFile = 0x80000003u;
constexpr HResult kProjAccess = 0x80000004u;
constexpr HResult kProjInvalid = 0x80000005u;
// The empty file that keeps a bank folder in place (the factory folders
// bring one into each).
constexpr const char* kBankKeepFileName = ".keep";
constexpr HResult kProjNoInfo = 0x80000008u;
constexpr HResult kProjWrongType = 0x80000009u;
constexpr HResult kProjCannotLoad = 0x8000000bu;
constexpr HResult kProjAborted = 0x80000007u;
constexpr std::uint32_t kProjectInfoIndex = 14;
constexpr const char* kProjectType = "ProjectFile";

class ProjectNullObserver final : public FILECACHE::IMBDFObserver {
public:
    void onProgress(int, std::uint32_t, std::uint32_t, const char*, const char*, bool) override {}
    void onError(int, const char*, HResult) override {}
};

bool projectAbortRequested(const FILECACHE::AbortFlag* flag)
{
    return flag != nullptr && flag->load() != 0;
}

const char* projectFamily()
{
    return ProjectFolders::getProductFamily();
}

const char* projectShortName(const FieldCollection* fields)
{
    const char* name = fields != nullptr ? fields->getFieldInfo(kProjectInfoIndex)->shortName : nullptr;
    return name != nullptr ? name : "Project";
}

// A stored path must be a plain file name: the folders are stored flat.
bool isPlainProjectEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

struct ProjectEntry {
    std::string folder;
    std::string name;
};

// Lists the plain entries of a data folder (or the file itself). A missing
// folder lists nothing and is no failure.
HResult listProjectEntries(const std::string& path, std::vector<ProjectEntry>* out)
{
    if (path == "." || path == "..") {
        return 0;
    }
    int attributes = 0;
    if (hlib_failed(fsw_getAttributes(&attributes, path.c_str()))) {
        if (!QDir(QString::fromStdString(path)).exists()) {
            return 0;
        }
        H_LOG("[E] ProjectFile::addItem - cannot read a file attribution! [%s]\n", path.c_str());
        return kProjFail;
    }
    if ((attributes & FSW_ATTR_DIRECTORY) == 0) {
        const std::size_t slash = path.rfind('/');
        out->push_back({slash == std::string::npos ? std::string() : path.substr(0, slash),
                        slash == std::string::npos ? path : path.substr(slash + 1)});
        return 0;
    }
    fsw_dir* dir = nullptr;
    if (hlib_failed(fsw_openDir(&dir, path.c_str()))) {
        H_LOG("[E] ProjectFile::addItem - cannot open a directory! [%s]\n", path.c_str());
        return kProjFail;
    }
    std::set<std::string> seen;
    for (;;) {
        int size = 0;
        const HResult r = fsw_getDirEntryNameSize(dir, &size);
        if (r == FSW_E_NOT_FOUND) {
            break;
        }
        if (hlib_failed(r) || size <= 0 || size > 4096) {
            H_LOG("[E] ProjectFile::addItem - cannot get a directory entry size!\n");
            break;
        }
        std::vector<char> name(static_cast<std::size_t>(size) + 1, '\0');
        if (hlib_failed(fsw_readDir(dir, name.data(), static_cast<std::uint32_t>(name.size())))) {
            H_LOG("[E] ProjectFile::addItem - cannot read a directory entry! [%s]\n", path.c_str());
            break;
        }
        const std::string entry(name.data());
        if (entry == "." || entry == ".." || !seen.insert(entry).second) {
            continue;
        }
        out->push_back({path, entry});
    }
    if (hlib_failed(fsw_closeDir(dir))) {
        H_LOG("[E] ProjectFile::addItem - cannot close a directory! [%s]\n", path.c_str());
        return kProjFail;
    }
    return 0;
}

bool projectPathExists(const std::string& path)
{
    int attributes = 0;
    return hlib_succeeded(fsw_getAttributes(&attributes, path.c_str()));
}

// Removes a folder tree made by the project file (staging areas), through
// the file functions so that each of its steps is a step of the operation.
// The tree is the program's own: files that extraction flagged read-only go
// with it.
void removeProjectTree(const std::string& path)
{
    if (!path.empty() && projectPathExists(path)) {
        (void)fsw_removeOwnTree(path.c_str());
    }
}

// Deletes files a finished load set aside, several at a time. Deleting a
// file frees its blocks, and on a disk that is told of freed blocks at once
// (a discard) each deletion waits for the disk: the waits of a few deletions
// overlap. Called only after the load is marked done, so a deletion that
// fails or never happens only leaves a stale staging folder, which the next
// start removes. Whatever is left here goes with the staging tree.
void removeSetAsideFiles(const std::vector<std::string>& paths)
{
    constexpr std::size_t kFilesPerRemover = 16;
    constexpr std::size_t kMostRemovers = 8;
    std::atomic<std::size_t> next{0};
    const auto work = [&paths, &next]() {
        for (std::size_t i = next.fetch_add(1); i < paths.size(); i = next.fetch_add(1)) {
            (void)fsw_deleteFile(paths[i].c_str());
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t removers = std::min(kMostRemovers, paths.size() / kFilesPerRemover);
    for (std::size_t k = 1; k < removers; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers: the rest is deleted here
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}


// The container type of a bank folder's files ("Scene", "Preset"); null
// for another folder.
const char* projectBankFileType(const std::string& folderKey)
{
    return folderKey.compare(0, 6, "Scene:") == 0     ? "Scene"
           : folderKey.compare(0, 8, "Library:") == 0 ? "Preset"
                                                      : nullptr;
}

// Whether the bank file at path reads as far as its container goes: a
// container of type whose blocks lie within the file, ended as it should
// be. Reads the blocks' headers only (what a save costs more is a look at
// each).
bool projectBankFileReads(const std::string& path, const char* type)
{
    FILECACHE::MBDF container;
    return hlib_succeeded(container.load(path.c_str(), false, nullptr, nullptr)) && container.isType(type);
}

// The scene place whose slot in fields' scene list names file in bank
// ("A05"), or "" when none does (or the list is not there).
std::string projectScenePlaceOf(const FieldCollection* fields, std::int32_t bank, const std::string& file)
{
    MMSAddress slots(fields, 10, nullptr, "Bank/Info/FileName");
    std::vector<HVariant> names;
    if (slots.getField() == nullptr || slots.depth() < 2 || hlib_failed(slots.setIndex(0, bank)) ||
        hlib_failed(sceneReadLevel1(slots, &names))) {
        return std::string();
    }
    for (std::size_t number = 0; number < names.size() && number < 100; ++number) {
        if (names[number].toString() != nullptr && file == names[number].toString()) {
            char place[8] = {};
            (void)std::snprintf(place, sizeof place, "%c%02d", static_cast<char>('A' + bank), static_cast<int>(number));
            return place;
        }
    }
    return std::string();
}

// Whether the files at a and b hold the same bytes (both regular files that
// open; never through a link).
bool projectSameBytes(const std::string& a, const std::string& b)
{
    fsw_handle first = FSW_NO_FILE;
    fsw_handle second = FSW_NO_FILE;
    std::uint64_t firstSize = 0;
    std::uint64_t secondSize = 0;
    const bool opened = hlib_succeeded(fsw_openRegular(&first, a.c_str(), FSW_OPEN_NO_LINK, &firstSize)) &&
                        hlib_succeeded(fsw_openRegular(&second, b.c_str(), FSW_OPEN_NO_LINK, &secondSize));
    bool same = opened && firstSize == secondSize;
    std::vector<std::uint8_t> left(64 * 1024);
    std::vector<std::uint8_t> right(64 * 1024);
    for (std::uint64_t done = 0; same && done < firstSize;) {
        const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(left.size(), firstSize - done));
        std::uint32_t got = 0;
        std::uint32_t gotRight = 0;
        same = hlib_succeeded(fsw_read(left.data(), &got, want, &first)) && got == want &&
               hlib_succeeded(fsw_read(right.data(), &gotRight, want, &second)) && gotRight == want &&
               std::equal(left.begin(), left.begin() + want, right.begin());
        done += want;
    }
    if (same) {
        // (a file that grew since it was opened is not the same)
        std::uint32_t more = 0;
        same = fsw_read(left.data(), &more, 1, &first) == FSW_END_OF_FILE &&
               fsw_read(right.data(), &more, 1, &second) == FSW_END_OF_FILE;
    }
    if (first != FSW_NO_FILE) {
        (void)fsw_close(&first);
    }
    if (second != FSW_NO_FILE) {
        (void)fsw_close(&second);
    }
    return same;
}

}  // namespace

bool ProjectFile::needsSettingAside(const std::string& target, const std::string& replacement)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        return false;  // nothing stands there
    }
    return !S_ISREG(st.st_mode) || !projectSameBytes(target, replacement);
}

ProjectFile::ProjectFile()
{
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    (void)registerFieldBlockFactory();
    (void)registerLayoutBlockFactory();
    m_info = projectInfoFactory.createField("Root", nullptr, false);
    m_folders = ProjectFolders::makeFolderMap();
}

ProjectFile::~ProjectFile()
{
    if (m_info != nullptr) {
        (void)projectInfoFactory.releaseField(&m_info);
    }
}

HResult ProjectFile::initialize(const FieldCollection* fields, const char* folder)
{
    if (m_fields != nullptr || fields == nullptr) {
        return kProjNotInit;
    }
    m_fields = fields;
    m_folder = folder != nullptr ? folder : "";
    m_name.clear();
    m_modified = false;
    return 0;
}

std::string ProjectFile::pathOf(const std::string& name) const
{
    return FILECACHE::joinPath(m_folder.c_str(), name.c_str());
}

HResult ProjectFile::resetInfoField()
{
    if (m_info == nullptr) {
        return kProjNoInfo;
    }
    return projectInfoFactory.resetField(m_info, nullptr, nullptr);
}

HResult ProjectFile::open(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        return kProjFail;
    }
    m_name = fileName;
    return hlib_failed(runLoad(false, nullptr, nullptr, nullptr, 0)) ? kProjFail : 0;
}

HResult ProjectFile::load(const char* fileName, const FILECACHE::AbortFlag* abortFlag,
                          FILECACHE::IMBDFObserver* observer, const LoadItemSelector* selector,
                          std::uint32_t importTask)
{
    if (m_fields == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return kProjNotInit;
    }
    m_name = fileName;
    return hlib_failed(runLoad(true, abortFlag, observer, selector, importTask)) ? kProjFail : 0;
}

HResult ProjectFile::loadCheckingMemory(const char* fileName, const FILECACHE::AbortFlag* abortFlag,
                                       FILECACHE::IMBDFObserver* observer, std::uint32_t importTask)
{
    m_checkBackup = true;
    const HResult r = load(fileName, abortFlag, observer, nullptr, importTask);
    m_checkBackup = false;
    return r;
}

std::unique_ptr<BackupFile> ProjectFile::takeCheckedBackup(std::int32_t kind)
{
    if (kind == 1) {
        return std::move(m_checkedMemory);
    }
    return kind == 2 ? std::move(m_checkedList) : nullptr;
}

HResult ProjectFile::runLoad(bool extract, const FILECACHE::AbortFlag* abortFlag,
                             FILECACHE::IMBDFObserver* observer, const LoadItemSelector* selector,
                             std::uint32_t importTask)
{
    ProjectNullObserver quiet;
    FILECACHE::IMBDFObserver* obs = observer != nullptr ? observer : &quiet;
    if (m_fields == nullptr) {
        return kProjNotInit;
    }
    if (m_info == nullptr) {
        return kProjNoInfo;
    }
    if (m_name.empty()) {
        return kProjNotInit;
    }
    const std::string path = pathOf(m_name);
    // The structure is parsed into a fresh container, so a damaged file
    // leaves the last good one in place until it is known to be a project.
    FILECACHE::MBDF& container = m_container;
    if (hlib_failed(container.load(path.c_str(), false, nullptr, nullptr))) {
        obs->onError(0, path.c_str(), kProjAccess);
        return kProjCannotLoad;
    }
    FILECACHE::FileAccessor accessor;
    if (hlib_failed(accessor.open(path.c_str(), 3))) {
        obs->onError(0, path.c_str(), kProjAccess);
        return kProjCannotLoad;
    }
    if (!container.isType(kProjectType) || !container.isFamily(projectFamily())) {
        obs->onError(0, path.c_str(), kProjBadFile);
        container.clear();
        return kProjWrongType;
    }
    if (!container.isValid()) {
        obs->onError(0, path.c_str(), kProjBadFile);
        container.clear();
        return kProjInvalid;
    }
    SelectedItemLoader* loader = getSelectedItemLoader();
    const bool selective = extract && selector != nullptr && loader != nullptr;
    if (selective) {
        loader->setFolderMap(m_folders);
        if (!loader->prepare(&container, observer, selector, abortFlag)) {
            container.clear();
            return kProjAccess;
        }
    }
    const std::string shortName = projectShortName(m_fields);
    FILECACHE::MBDF::iterator infoBlock = container.end();
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block != nullptr && isFieldBlock(*block) && block->getSubName() == shortName) {
            infoBlock = it;
            break;
        }
    }
    if (infoBlock == container.end()) {
        obs->onError(0, path.c_str(), kProjBadFile);
        container.clear();
        return kProjWrongType;
    }
    // The layout written beside the information (projects of earlier builds
    // have none): unreadable, or not describing the image, refuses the file.
    MemoryLayout layout;
    bool haveLayout = false;
    bool layoutRefused = false;
    for (auto it = container.begin(); it != container.end() && !haveLayout && !layoutRefused; ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr || !isLayoutBlock(*block) || block->getSubName() != shortName) {
            continue;
        }
        layoutRefused = hlib_failed(container.loadBody(it, &accessor)) || block->getBody() == nullptr ||
                        hlib_failed(layout.parse(block->getBody(), block->getBodySize(false)));
        haveLayout = !layoutRefused;
        (void)container.releaseBody(it);
    }
    // The information is imported into a scratch copy first: a block that
    // does not fit leaves the object's information as it was.
    bool importFailed = true;
    if (!layoutRefused && hlib_succeeded(container.loadBody(infoBlock, &accessor))) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(infoBlock);
        const std::uint64_t size = block->getBodySize(false);
        if (block->getBody() != nullptr && size > 0 && size <= 0xFFFFFFFFull &&
            (!haveLayout || layout.describesImage(block->getBody(), static_cast<std::uint32_t>(size))) &&
            hlib_succeeded(resetInfoField())) {
            std::vector<std::uint8_t> image(block->getBody(), block->getBody() + size);
            MemoryLayout current;
            if (haveLayout && hlib_succeeded(current.describe(m_info, nullptr)) && current != layout) {
                (void)fitImageToLayout(image.data(), static_cast<std::uint32_t>(size), layout, current);
            }
            importFailed = !imageHoldsTogether(image.data(), static_cast<std::uint32_t>(size)) ||
                           hlib_failed(m_info->importImage(image.data(), static_cast<std::uint32_t>(size), nullptr, 0,
                                                           nullptr, nullptr, nullptr, 0, 0, true, 0, importTask));
        }
        (void)container.releaseBody(infoBlock);
    }
    if (importFailed) {
        obs->onError(0, path.c_str(), kProjAccess);
        container.clear();
        return kProjCannotLoad;
    }
    HVariant model;
    m_storedModel = hlib_succeeded(getValue("Info/ProductSubName", nullptr, 0, &model, 0)) && model.toString() != nullptr
                        ? model.toString()
                        : "";
    if (!extract) {
        return 0;
    }
    // A project that names no model this program knows is refused before
    // any folder or the memory changes; one of another model goes on and is
    // read by parameter name.
    if (fitOfModel(m_storedModel, ProjectFolders::getProductModelName()) == ModelFit::kNoModel) {
        H_LOG("[E] ProjectFile::load - the project names no known console model!\n");
        obs->onError(0, path.c_str(), kProjBadFile);
        container.clear();
        return kProjWrongType;
    }
    if (selective) {
        const HResult r = loader->loadSelected(path.c_str(), &accessor, &container, abortFlag, observer, selector, 0);
        return hlib_failed(r) ? kProjFail : 0;
    }
    (void)accessor.close();
    return extractAll(path, abortFlag, obs);
}

// Full extract, staged: nothing of the live folders changes until every
// stored file has been written below the staging folder. The staged files
// are written first and flushed together afterwards (one flush of their file
// system), before the intent record that the swap relies on; after the
// renames each live folder is flushed once.
HResult ProjectFile::extractAll(const std::string& path, const FILECACHE::AbortFlag* abortFlag,
                                FILECACHE::IMBDFObserver* obs)
{
    const std::string root = ProjectFolders::getDataDirectory(0);
    if (hlib_failed(fsw_makeDirTree(root.c_str())) && !QDir(QString::fromStdString(root)).exists()) {
        obs->onError(0, path.c_str(), kProjAccess);
        return kProjCannotLoad;
    }
    // The load's lock, from before its staging folder until its record is
    // gone: a start meanwhile (of another editor) leaves the load alone.
    struct LoadLock {
        fsw_lock* lock = nullptr;
        ~LoadLock() { fsw_unlockFile(lock, true); }
    } loadLock;
    const HResult locked = fsw_lockFile(&loadLock.lock, loadLockPath(root).c_str(), true);
    if (hlib_failed(locked)) {
        if (locked == FSW_E_BUSY) {
            H_LOG("[E] ProjectFile::extract - another project load into [%s] runs\n", root.c_str());
        }
        obs->onError(0, path.c_str(), kProjAccess);
        return kProjFail;
    }
    const std::string staging =
        root + "/.projectStaging-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::map<std::string, std::string> stagedFolders;  // key -> staging folder
    std::size_t n = 0;
    for (const auto& folder : m_folders) {
        const std::string dir = staging + "/new" + std::to_string(n++);
        if (hlib_failed(fsw_makeDirTree(dir.c_str()))) {
            removeProjectTree(staging);
            obs->onError(0, path.c_str(), kProjAccess);
            return kProjCannotLoad;
        }
        stagedFolders[folder.first] = dir;
    }

    // The progress runs up to the last stored file (blocks behind it, as the
    // layout block, are not extracted).
    std::uint32_t count = 0;
    std::uint32_t position = 0;
    for (auto it = m_container.begin(); it != m_container.end(); ++it) {
        ++position;
        if (FILECACHE::toFileBlock(m_container, it) != nullptr) {
            count = position;
        }
    }
    bool failed = false;
    std::uint32_t index = 0;
    FILECACHE::FileAccessor accessor;
    for (auto it = m_container.begin(); it != m_container.end(); ++it, ++index) {
        FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(m_container, it);
        if (block == nullptr) {
            continue;
        }
        const auto target = m_folders.find(block->getSubName());
        if (target == m_folders.end()) {
            continue;
        }
        const std::string name = block->getRelativePath();
        const std::string shown = target->second + "/" + name;
        if (projectAbortRequested(abortFlag)) {
            obs->onProgress(0, index, count, shown.c_str(), "Aborted.", true);
            removeProjectTree(staging);
            return kProjAborted;
        }
        obs->onProgress(0, index, count, shown.c_str(), "Extracting files...", false);
        HResult r = kProjBadFile;
        if (isPlainProjectEntryName(name) && !block->isDirectory()) {
            // The project file stays open from one stored file to the next.
            r = m_container.seekTo(&accessor, it);
            if (hlib_succeeded(r)) {
                r = block->extract(stagedFolders[target->first].c_str(), &accessor,
                                   FILECACHE::MBDFFileBlock::FolderFlush::FileAndFolderByCaller);
            }
            if (hlib_failed(r)) {
                (void)accessor.close();  // the next stored file opens it afresh
            }
        } else {
            H_LOG("[E] ProjectFile::extract - refused stored path in [%s]\n", block->getSubName().c_str());
        }
        if (hlib_failed(r)) {
            if (!projectPathExists(path)) {
                obs->onError(0, path.c_str(), kProjAccess);
                removeProjectTree(staging);
                return kProjCannotLoad;
            }
            failed = true;
        }
    }
    (void)accessor.close();
    if (failed) {
        // A project whose stored files cannot all be written is not put in
        // place at all.
        obs->onError(0, path.c_str(), kProjAccess);
        removeProjectTree(staging);
        return kProjFail;
    }
    // An abort raised after the last stored file still stops the load here,
    // before anything live changes.
    if (projectAbortRequested(abortFlag)) {
        obs->onProgress(0, count, count, path.c_str(), "Aborted.", true);
        removeProjectTree(staging);
        return kProjAborted;
    }
    // A load with memory needs the backup inside the project: it is checked
    // completely before the folders change, and the images checked are kept
    // for the restore after the swap, which so reads neither backup again.
    m_checkedMemory.reset();
    m_checkedList.reset();
    if (m_checkBackup) {
        const auto current = stagedFolders.find("Current");
        auto backup = std::make_unique<BackupFile>();
        // Its values are the project's: the restore names the project.
        backup->setOrigin(path);
        bool good = current != stagedFolders.end() &&
                    hlib_succeeded(backup->initialize(1, m_fields, current->second.c_str())) &&
                    hlib_succeeded(backup->checkFile(ProjectFolders::kBackupFileName));
        if (good) {
            m_checkedMemory = std::move(backup);
        }
        // The scene list's slots travel in the list backup, when the project has one.
        const auto list = stagedFolders.find("SceneList");
        if (good && list != stagedFolders.end() &&
            projectPathExists(list->second + "/" + ProjectFolders::kListBackupFileName)) {
            auto slots = std::make_unique<BackupFile>();
            slots->setOrigin(path);
            good = hlib_succeeded(slots->initialize(2, m_fields, list->second.c_str())) &&
                   hlib_succeeded(slots->checkFile(ProjectFolders::kListBackupFileName));
            if (good) {
                m_checkedList = std::move(slots);
            }
        }
        if (!good) {
            m_checkedMemory.reset();
            m_checkedList.reset();
            H_LOG("[E] ProjectFile::extract - the project's memory backup is missing or damaged\n");
            obs->onError(0, path.c_str(), kProjBadFile);
            removeProjectTree(staging);
            return kProjFail;
        }
    }

    // Swap: the present entries of each folder move aside, the staged ones
    // take their place. Every move is planned and written to the intent
    // record first; a failure moves everything back, and a process that dies
    // during the swap is undone at the next start (its one recovery,
    // mmsf_StartRecovery.h).
    std::vector<ProjectMove> moves;
    n = 0;
    for (const auto& folder : m_folders) {
        const std::string old = staging + "/old" + std::to_string(n++);
        if (hlib_failed(fsw_makeDirTree(old.c_str())) || hlib_failed(fsw_makeDirTree(folder.second.c_str()))) {
            obs->onError(0, path.c_str(), kProjAccess);
            removeProjectTree(staging);
            return kProjFail;
        }
        std::vector<ProjectEntry> live;
        std::vector<ProjectEntry> staged;
        if (hlib_failed(listProjectEntries(folder.second, &live)) ||
            hlib_failed(listProjectEntries(stagedFolders[folder.first], &staged))) {
            obs->onError(0, path.c_str(), kProjAccess);
            removeProjectTree(staging);
            return kProjFail;
        }
        // A live entry steps aside (and goes) only when a project could hold
        // it, or when this one puts its own in its place: folders, links and
        // other entries no project holds stay where they are.
        std::set<std::string> incoming;
        for (const ProjectEntry& e : staged) {
            incoming.insert(e.name);
        }
        for (const ProjectEntry& e : live) {
            if (incoming.count(e.name) != 0 || canHoldEntry(folder.first, folder.second, e.name, nullptr)) {
                moves.push_back({folder.second + "/" + e.name, old + "/" + e.name});
            }
        }
        for (const ProjectEntry& e : staged) {
            moves.push_back({stagedFolders[folder.first] + "/" + e.name, folder.second + "/" + e.name});
        }
    }
    // Every staged file and the folders holding them reach the disk before
    // the record names them: one flush of the file system they are on, in
    // place of a flush per file and per folder (each of which would wait for
    // the disk on its own). The record's text is written beside them first,
    // so that the same flush covers it; only then does it take its name.
    const std::string record = root + "/" + kLoadRecordName;
    StagedRecord stagedRecord;
    if (hlib_failed(mmsfStageRecord(record, loadRecordText(false, moves), &stagedRecord))) {
        obs->onError(0, path.c_str(), kProjAccess);
        removeProjectTree(staging);
        return kProjFail;
    }
    if (hlib_failed(fsw_flushFileSystem(staging.c_str())) || hlib_failed(mmsfPlaceRecord(&stagedRecord, record))) {
        stagedRecord.discard();
        obs->onError(0, path.c_str(), kProjAccess);
        removeProjectTree(staging);
        return kProjFail;
    }
    std::size_t done = 0;
    while (done < moves.size() && hlib_succeeded(fsw_move(moves[done].from.c_str(), moves[done].to.c_str()))) {
        ++done;
    }
    if (done < moves.size()) {
        bool back = true;
        while (done > 0) {
            --done;
            back = hlib_succeeded(fsw_move(moves[done].to.c_str(), moves[done].from.c_str())) && back;
        }
        if (back) {
            (void)fsw_deleteFile(record.c_str());
            removeProjectTree(staging);
        }
        // Otherwise the record stays, and the next start finishes the undo.
        obs->onError(0, path.c_str(), kProjAccess);
        return kProjFail;
    }
    for (const auto& folder : m_folders) {
        (void)fsw_flushDir(folder.second.c_str());
    }
    // The swap is complete: marked so, the next start will not undo it.
    if (hlib_failed(writeLoadRecord(record, true, moves))) {
        bool back = true;
        for (std::size_t k = moves.size(); k > 0; --k) {
            back = hlib_succeeded(fsw_move(moves[k - 1].to.c_str(), moves[k - 1].from.c_str())) && back;
        }
        if (back) {
            (void)fsw_deleteFile(record.c_str());
            removeProjectTree(staging);
        }
        obs->onError(0, path.c_str(), kProjAccess);
        return kProjFail;
    }
    std::vector<std::string> setAside;
    for (const ProjectMove& m : moves) {
        if (m.from.compare(0, staging.size() + 1, staging + "/") != 0) {
            setAside.push_back(m.to);  // a live entry that stepped aside
        }
    }
    removeSetAsideFiles(setAside);
    removeProjectTree(staging);
    (void)fsw_deleteFile(record.c_str());
    obs->onProgress(0, count, count, path.c_str(), "Finshed.", true);
    return 0;
}

std::string ProjectFile::loadRecordText(bool done, const std::vector<ProjectMove>& moves)
{
    std::string text = done ? "DONE\n" : "SWAP\n";
    for (const ProjectMove& m : moves) {
        text += m.from + "\t" + m.to + "\n";
    }
    return text;
}

HResult ProjectFile::writeLoadRecord(const std::string& record, bool done, const std::vector<ProjectMove>& moves)
{
    return mmsfWriteRecord(record, loadRecordText(done, moves));
}

bool ProjectFile::canHoldEntry(const std::string& folderKey, const std::string& folderPath, const std::string& name,
                               std::string* reason)
{
    const auto refuse = [reason](const char* why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    };
    if (!isPlainProjectEntryName(name) || !FILECACHE::isSafeRelativePath(name.c_str()) ||
        !FILECACHE::isValidFileName(name.c_str()) || hlib_failed(fsw_checkPath(name.c_str()))) {
        return refuse("a name a project cannot hold");
    }
    struct stat st {};
    const std::string path = folderPath + "/" + name;
    if (::lstat(path.c_str(), &st) != 0) {
        return refuse("cannot be read");
    }
    if (S_ISDIR(st.st_mode)) {
        return refuse("a folder");
    }
    if (!S_ISREG(st.st_mode)) {
        return refuse(S_ISLNK(st.st_mode) ? "a link" : "not a file");
    }
    // A bank holds the files of its kind: anything else in it is no item of
    // the bank, and no project takes it or removes it.
    const char* kind = folderKey.compare(0, 6, "Scene:") == 0     ? "qzs"
                       : folderKey.compare(0, 8, "Library:") == 0 ? "qzp"
                                                                  : nullptr;
    if (kind != nullptr) {
        const std::size_t dot = name.rfind('.');
        bool matches = dot != std::string::npos && name.size() - dot - 1 == 3;
        for (std::size_t i = 0; matches && i < 3; ++i) {
            matches = std::tolower(static_cast<unsigned char>(name[dot + 1 + i])) == kind[i];
        }
        if (!matches) {
            return refuse(kind[2] == 's' ? "not a scene file" : "not a library file");
        }
    }
    return true;
}

HResult ProjectFile::makeTemporaryName(const std::string& folder, const std::string& name, std::string* tempName)
{
    if (tempName == nullptr) {
        return FSW_E_BAD_ARGUMENT;
    }
    tempName->clear();
    const std::string stem = FILECACHE::joinPath(folder.c_str(), ("." + name + ".").c_str());
    fsw_handle file = FSW_NO_FILE;
    std::string path;
    const HResult r = fsw_createTemporary(&file, &path, stem.c_str(), ".tmp");
    if (hlib_failed(r)) {
        return r;
    }
    (void)fsw_close(&file);
    const std::size_t slash = path.rfind('/');
    *tempName = slash == std::string::npos ? path : path.substr(slash + 1);
    return 0;
}

std::uint32_t ProjectFile::recoverAtStart(const std::string& projectFolder)
{
    StartFolders folders;
    folders.dataRoot = ProjectFolders::getDataDirectory(0);
    folders.projectFolder = projectFolder;
    for (const char* kind : {"Scene:A", "Scene:B", "Library:A", "Library:B"}) {
        folders.editorFolders.push_back(ProjectFolders::makeFolderMap()[kind]);
    }
    return MMSFUNC::recoverAtStart(folders).found;
}

std::string ProjectFile::loadLockPath(const std::string& dataRoot)
{
    return dataRoot + "/" + kLoadRecordName + ".lock";
}

namespace {

// The staging folder of a load that a path of its record lies in
// ("<root>/.projectStaging-<id>/..."); empty for a path outside them.
std::string projectStagingOf(const std::string& root, const std::string& path)
{
    const std::string head = root + "/.projectStaging-";
    if (path.compare(0, head.size(), head) != 0) {
        return std::string();
    }
    const std::size_t slash = path.find('/', head.size());
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// The staging folders of loads in root.
std::vector<std::string> projectStagingFolders(const std::string& root)
{
    std::vector<std::string> folders;
    const QDir data(QString::fromStdString(root));
    for (const QString& name : data.entryList(QStringList() << ".projectStaging-*", QDir::Dirs | QDir::Hidden)) {
        folders.push_back(root + "/" + name.toStdString());
    }
    return folders;
}

// One move of a load's record: "<from>\t<to>".
struct ProjectLoadMove {
    std::string from;
    std::string to;
};

// Reads a load's record: "SWAP" or "DONE", then one move a line, every line
// whole. False for anything else (a record a power loss filled with zero
// bytes): nothing is done for it.
bool projectReadLoadRecord(const std::string& text, bool* done, std::vector<ProjectLoadMove>* moves)
{
    *done = text.compare(0, 5, "DONE\n") == 0;
    bool readable = (*done || text.compare(0, 5, "SWAP\n") == 0) && text.back() == '\n' &&
                    text.find('\0') == std::string::npos;
    for (std::size_t start = 5; readable && start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        readable = tab != std::string::npos && tab != 0 && tab + 1 < line.size();
        if (readable) {
            moves->push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
        start = end + 1;
    }
    return readable;
}

// The kind of a project load's record (ProjectFile::loadRecordKind).
class ProjectLoadRecordKind final : public FILECACHE::RecordKind {
public:
    const char* name() const override { return "project load"; }
    bool owns(const std::string& recordPath) const override
    {
        return fsw_leafOf(recordPath) == ProjectFile::kLoadRecordName;
    }
    FILECACHE::RecordPaths keptPaths(const std::string& recordPath) const override
    {
        FILECACHE::RecordPaths out;
        struct stat st {};
        if (::lstat(recordPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return out;
        }
        bool done = false;
        std::vector<ProjectLoadMove> moves;
        out.readable = projectReadLoadRecord(mmsfReadRecord(recordPath), &done, &moves);
        const std::string root = fsw_folderOf(recordPath);
        const auto add = [&out](const std::string& path) {
            if (!path.empty() && path[0] == '/' &&
                std::find(out.paths.begin(), out.paths.end(), path) == out.paths.end()) {
                out.paths.push_back(path);
            }
        };
        for (const ProjectLoadMove& m : out.readable ? moves : std::vector<ProjectLoadMove>()) {
            add(m.from);
            add(m.to);
            add(projectStagingOf(root, m.from));
            add(projectStagingOf(root, m.to));
        }
        return out;
    }
    std::string lockPath(const std::string& recordPath) const override
    {
        return ProjectFile::loadLockPath(fsw_folderOf(recordPath));
    }
    FILECACHE::RunTaken settle(const std::string& recordPath) override
    {
        if (!projectPathExists(recordPath)) {
            return FILECACHE::RunTaken::Gone;
        }
        const ProjectFile::LoadTakeUp load = ProjectFile::takeUpLoadRecord(fsw_folderOf(recordPath));
        if (load.live) {
            return FILECACHE::RunTaken::Live;
        }
        if (load.stays) {
            H_LOG("[E] ProjectFile::takeUpLoadRecord - the interrupted project load of [%s] %s: it stays\n",
                  recordPath.c_str(), load.unreadable ? "cannot be read" : "could not be undone completely");
            return load.unreadable ? FILECACHE::RunTaken::Unreadable : FILECACHE::RunTaken::Failed;
        }
        if (load.found == ProjectFile::kRecoveredNothing) {
            return FILECACHE::RunTaken::Gone;
        }
        H_LOG("[W] ProjectFile::takeUpLoadRecord - the interrupted project load of [%s] is %s\n", recordPath.c_str(),
              load.found == ProjectFile::kLoadFinished ? "finished" : "taken back");
        return FILECACHE::RunTaken::Settled;
    }
};

}  // namespace

FILECACHE::RecordKind& ProjectFile::loadRecordKind()
{
    static ProjectLoadRecordKind kind;
    return kind;
}

ProjectFile::LoadTakeUp ProjectFile::takeUpLoadRecord(const std::string& dataRoot)
{
    LoadTakeUp out;
    const std::string record = dataRoot + "/" + kLoadRecordName;
    // A load that still runs holds its lock: its record (or its staging
    // folder, before it has one) is its own.
    fsw_lock* lock = nullptr;
    if (fsw_lockFile(&lock, loadLockPath(dataRoot).c_str(), false) == FSW_E_BUSY) {
        out.live = true;
        return out;
    }
    struct Unlock {
        fsw_lock*& lock;
        ~Unlock() { fsw_unlockFile(lock, true); }
    } unlock{lock};
    mmsfRemoveStagedRecords(record);
    if (!projectPathExists(record)) {
        return out;
    }
    bool done = false;
    std::vector<ProjectLoadMove> moves;
    const bool readable = projectReadLoadRecord(mmsfReadRecord(record), &done, &moves);
    bool clean = readable;
    if (readable && !done) {
        // Undo an interrupted swap: every move whose target stands and whose
        // source is free goes back, last first.
        for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
            if (projectPathExists(m->to) && !projectPathExists(m->from)) {
                clean = hlib_succeeded(fsw_move(m->to.c_str(), m->from.c_str())) && clean;
            }
        }
    }
    if (!clean) {
        // The staging folder still holds files the record names: it stays
        // with the record (an unreadable record may hold any of them).
        out.stays = true;
        out.unreadable = !readable;
        if (readable) {
            for (const ProjectLoadMove& m : moves) {
                for (const std::string& named : {projectStagingOf(dataRoot, m.from), projectStagingOf(dataRoot, m.to)}) {
                    if (!named.empty() &&
                        std::find(out.staging.begin(), out.staging.end(), named) == out.staging.end()) {
                        out.staging.push_back(named);
                    }
                }
            }
        } else {
            out.staging = projectStagingFolders(dataRoot);
        }
        return out;
    }
    out.found = done ? kLoadFinished : kLoadUndone;
    (void)fsw_deleteFile(record.c_str());
    return out;
}

std::uint32_t ProjectFile::removeStaleFiles(const std::string& dataRoot, const std::string& projectFolder,
                                            const std::vector<std::string>& keep, const RecordHold* hold)
{
    std::uint32_t found = kRecoveredNothing;
    // Stale staging folders of loads that never finished, under the load's
    // lock (a load that begins meanwhile waits for nothing: it is refused,
    // never its folder emptied under it): never while a load holds it (the
    // folder may be its own), nor one a record that stays names, nor one a
    // set-aside could not move (it holds the user's files as they were).
    const std::string record = dataRoot + "/" + kLoadRecordName;
    std::unique_ptr<RecordHold> own;
    if (hold == nullptr || !hold->holds(record)) {
        own.reset(new RecordHold());
        (void)own->take(record);
        hold = own.get();
    }
    if (hold->holds(record)) {
        for (const std::string& staging : projectStagingFolders(dataRoot)) {
            if (std::find(keep.begin(), keep.end(), staging) == keep.end() && hold->sweeps(staging)) {
                removeProjectTree(staging);
            }
        }
    }
    // Temporary files of saves that never finished (a temporary whose writer
    // still goes, another editor's save, stays).
    if (!projectFolder.empty()) {
        const QDir folder(QString::fromStdString(projectFolder));
        for (const QString& name : folder.entryList(QStringList() << ".*.tmp" << "*.saving",
                                                    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System)) {
            const std::string path = projectFolder + "/" + name.toStdString();
            if (QFileInfo(QString::fromStdString(path)).isDir()) {
                removeProjectTree(path);
            } else {
                (void)fsw_removeLeftoverTemporary(path.c_str());
                if (projectPathExists(path)) {
                    continue;
                }
            }
            found |= kSaveDiscarded;
        }
        // Copies into it that were cut short (a drop into the project
        // folder), their writer gone.
        (void)fsw_removeTemporaries((projectFolder + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), "");
    }
    // Temporary files of container saves and of file copies (the copies of
    // a swap) in the data folders, whose writers are gone.
    const std::string root = dataRoot;
    for (const char* sub : {"/Current", "/CurrentList", "/SceneList/BankA", "/SceneList/BankB", "/Library/BankA",
                            "/Library/BankB"}) {
        const std::string folder = root + sub;
        const QDir live(QString::fromStdString(folder));
        for (const QString& name :
             live.entryList(QStringList() << "*.saving" << ".fsw-copy-*", QDir::Files | QDir::Hidden)) {
            (void)fsw_removeLeftoverTemporary((folder + "/" + name.toStdString()).c_str());
        }
    }
    return found;
}

HResult ProjectFile::save(const char* fileName, const char* comment, const char* owner,
                          const FILECACHE::AbortFlag* abortFlag, FILECACHE::IMBDFObserver* observer,
                          std::uint32_t writeTask, std::uint32_t reloadTask)
{
    if (m_fields == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return kProjNotInit;
    }
    HResult r = resetInfoField();
    const std::time_t now = MMSFUNC::mmsfNow();
    std::tm utc{};
    if (hlib_succeeded(r) && gmtime_r(&now, &utc) == nullptr) {
        r = kProjFail;
    }
    const std::string modelName = ProjectFolders::getProductModelName();
    const struct {
        const char* path;
        HVariant value;
    } values[] = {
        {"Info/ProductName", HVariant(ProjectFolders::getProductFamily(), 64)},
        {"Info/ProductSubName", HVariant(modelName.c_str(), 64)},
        {"Info/Comment", HVariant(comment != nullptr ? comment : "", 256)},
        {"Info/OwnerName", HVariant(owner != nullptr ? owner : "", 256)},
        {"Info/TimeStamp/Year", HVariant(static_cast<std::int32_t>(utc.tm_year + 1900))},
        {"Info/TimeStamp/Month", HVariant(static_cast<std::int32_t>(utc.tm_mon + 1))},
        {"Info/TimeStamp/Day", HVariant(static_cast<std::int32_t>(utc.tm_mday))},
        {"Info/TimeStamp/Hour", HVariant(static_cast<std::int32_t>(utc.tm_hour))},
        {"Info/TimeStamp/Minute", HVariant(static_cast<std::int32_t>(utc.tm_min))},
        {"Info/TimeStamp/Second", HVariant(static_cast<std::int32_t>(utc.tm_sec))},
    };
    for (const auto& v : values) {
        if (hlib_succeeded(r)) {
            r = setValue(v.path, nullptr, 0, v.value, writeTask);
        }
    }
    HResult written = kProjFail;
    if (hlib_succeeded(r)) {
        written = writeProjectFile(fileName, abortFlag, observer);
    }
    if (hlib_failed(r) || hlib_failed(written)) {
        // The container was written to a temporary file and renamed only on
        // success: the file of that name (perhaps the current project) is as
        // it was, so it is not deleted here.
        if (!m_name.empty()) {
            std::string keep = m_name;
            (void)open(keep.c_str());
            (void)reloadTask;
        }
        return written == kProjCannotLoad ? kProjCannotLoad : kProjFail;
    }
    if (!m_name.empty() && m_name != fileName) {
        (void)fsw_deleteFile(pathOf(m_name).c_str());
    }
    m_name = fileName;
    m_modified = false;
    tellDamagedCarried(fileName);
    return 0;
}

void ProjectFile::tellDamagedCarried(const std::string& fileName) const
{
    if (m_damaged.empty()) {
        return;
    }
    // One line for the save: how many and which, the whole line with each
    // file, the Log screen's row with the project's name and the places.
    const auto escaped = [](const std::string& text) {
        return hlib_escapedShortened(text.data(), text.size(), hlib_escapedSize(text.size()), 0);
    };
    const std::string count = std::to_string(m_damaged.size()) +
                              (m_damaged.size() == 1 ? " damaged bank file" : " damaged bank files");
    std::string text = "[W] ProjectFile::save - \"" + escaped(pathOf(fileName)) + "\" carries " + count +
                       " as they stand, which their lists cannot read:";
    std::string places;
    for (std::size_t i = 0; i < m_damaged.size(); ++i) {
        text += std::string(i == 0 ? " " : ", ") + m_damagedShown[i] + " \"" + escaped(m_damagedNames[i]) + "\"";
        places += (i == 0 ? "" : ", ") + m_damagedShown[i];
    }
    text += "\n";
    const std::string shownName = escaped(fileName);
    const std::string row = "\"" + hlib_rowName(shownName) + "\" saved with " + std::to_string(m_damaged.size()) +
                            (m_damaged.size() == 1 ? " damaged file: " : " damaged files: ") + places;
    (void)hlib_logLineAt(__FILE__, __LINE__, DBGC::DBGC_RING_OPERATION, text.c_str(), row.c_str());
}

HResult ProjectFile::writeProjectFile(const std::string& name, const FILECACHE::AbortFlag* abortFlag,
                                      FILECACHE::IMBDFObserver* observer)
{
    if (m_fields == nullptr || name.empty()) {
        return kProjNotInit;
    }
    if (m_info == nullptr) {
        return kProjNoInfo;
    }
    ProjectNullObserver quiet;
    FILECACHE::IMBDFObserver* obs = observer != nullptr ? observer : &quiet;
    std::uint8_t id[16] = {};
    (void)os_generateUniqueId(id, sizeof(id));
    FILECACHE::MBDF container;
    if (hlib_failed(container.create(kProjectType, projectFamily(), ProjectFolders::getProductVersion(), id, sizeof(id)))) {
        return kProjFail;
    }
    const char* shortName = projectShortName(m_fields);
    MBDFMMSFieldBlock info;
    if (hlib_failed(info.initFromField(shortName, m_info, nullptr)) ||
        hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, info))) {
        H_LOG("[E] ProjectFile::writeProjectFile - cannot add [%s] block!\n", shortName);
        return kProjFail;
    }
    bool failed = false;
    m_leftOut.clear();
    m_damaged.clear();
    m_damagedShown.clear();
    m_damagedNames.clear();
    for (const auto& folder : m_folders) {
        std::vector<ProjectEntry> entries;
        if (hlib_failed(listProjectEntries(folder.second, &entries))) {
            failed = true;
            continue;
        }
        // Only what a load can put back is stored; the rest stays where it
        // is and is named to the user.
        for (auto e = entries.begin(); e != entries.end();) {
            std::string reason;
            if (canHoldEntry(folder.first, e->folder, e->name, &reason)) {
                ++e;
                continue;
            }
            // Hidden entries are the folder's own housekeeping, not items a
            // user put there: left out without naming them to the user. The
            // ".keep" that every bank folder of the editor holds (it comes with
            // the factory folders) is no stray entry at all: not even logged.
            const bool hidden = !e->name.empty() && e->name[0] == '.';
            if (!hidden) {
                m_leftOut.push_back(folder.first + "/" + e->name + " (" + reason + ")");
            }
            if (e->name != kBankKeepFileName) {
                H_LOG("[W] ProjectFile::writeProjectFile - [%s/%s] left out: %s\n", folder.first.c_str(),
                      e->name.c_str(), reason.c_str());
            }
            e = entries.erase(e);
        }
        // A bank file its list cannot read goes into the project as it
        // stands (a load puts it back as it was), and the save says so.
        if (const char* type = projectBankFileType(folder.first)) {
            const bool scenes = type[0] == 'S';
            const std::int32_t bank = folder.first.back() == 'B' ? 1 : 0;
            for (const ProjectEntry& e : entries) {
                if (projectBankFileReads(e.folder + "/" + e.name, type)) {
                    continue;
                }
                const std::string place = scenes ? projectScenePlaceOf(m_fields, bank, e.name) : std::string();
                const std::string shown = scenes ? (place.empty() ? "SCENE" : "SCENE #" + place)
                                                 : std::string("LIBRARY Bank") + (bank == 1 ? "B" : "A");
                m_damaged.push_back(folder.first + "/" + e.name + " (" + shown + ": it is cut short or damaged)");
                m_damagedShown.push_back(shown);
                m_damagedNames.push_back(e.name);
            }
        }
        if (!m_memoryFolder.empty() && folder.first == "Current") {
            // The memory's backup comes from its temporary folder, in place
            // of a backup file the live folder may hold.
            for (auto e = entries.begin(); e != entries.end();) {
                e = e->name == ProjectFolders::kBackupFileName ? entries.erase(e) : e + 1;
            }
            entries.push_back({m_memoryFolder, ProjectFolders::kBackupFileName});
        }
        for (const ProjectEntry& e : entries) {
            FILECACHE::MBDFFileBlock block;
            if (hlib_failed(block.setup(folder.first.c_str(), false, e.folder.c_str(), e.name.c_str(), false,
                                        FILECACHE::MBDFFileBlock::kDefaultLevel, 0, 0)) ||
                hlib_failed(container.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block))) {
                H_LOG("[E] ProjectFile::writeProjectFile - cannot add [%s] block!\n", e.name.c_str());
                failed = true;
            }
            if (failed) {
                const std::string entryPath = e.folder + "/" + e.name;
                if (!projectPathExists(entryPath)) {
                    obs->onError(0, entryPath.c_str(), kProjAccess);
                    return kProjCannotLoad;
                }
            }
        }
    }
    // The information's layout, behind every other block: a reader without
    // it skips it, and the blocks before it are as they were.
    MemoryLayout layout;
    MBDFMMSLayoutBlock layoutBlock;
    if (hlib_failed(layout.describe(m_info, nullptr)) || hlib_failed(layoutBlock.initFromLayout(shortName, layout)) ||
        hlib_failed(container.addBlock<MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, layoutBlock))) {
        H_LOG("[E] ProjectFile::writeProjectFile - cannot add [%s] layout block!\n", shortName);
        return kProjFail;
    }
    // A save that cannot store everything it should writes nothing: the
    // previous file of that name stays as it was.
    if (failed) {
        return kProjFail;
    }
    const HResult saved = container.save(pathOf(name).c_str(), abortFlag, observer);
    if (hlib_failed(saved)) {
        return saved == 0x80000006u ? kProjCannotLoad : kProjFail;
    }
    return 0;
}

HResult ProjectFile::flush(const char* newName)
{
    if (m_fields == nullptr || m_name.empty()) {
        return kProjFail;
    }
    const std::string current = pathOf(m_name);
    const bool rename = newName != nullptr && newName[0] != '\0' && m_name != newName;
    const std::string target = rename ? pathOf(newName) : current;
    int attributes = 0;
    if (hlib_failed(fsw_getAttributes(&attributes, current.c_str()))) {
        H_LOG("[E] ProjectFile::flushToFile - cannot get attribute!\n");
        return kProjFail;
    }
    // The container is read again from the current file (structure only):
    // its "#FILE" blocks are copied byte for byte from that file by the save.
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(current.c_str(), false, nullptr, nullptr))) {
        H_LOG("[E] ProjectFile::flushToFile - cannot open new project file!\n");
        return kProjFail;
    }
    const std::string shortName = projectShortName(m_fields);
    MBDFMMSFieldBlock* info = nullptr;
    for (auto it = container.begin(); it != container.end() && info == nullptr; ++it) {
        FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block != nullptr && isFieldBlock(*block) && block->getSubName() == shortName) {
            info = dynamic_cast<MBDFMMSFieldBlock*>(block);
        }
    }
    if (info == nullptr) {
        return kProjWrongType;
    }
    if (hlib_failed(info->initFromField(shortName.c_str(), m_info, nullptr))) {
        H_LOG("[E] ProjectFile::flushToFile - cannot initialize [%s] block!\n", shortName.c_str());
        return kProjFail;
    }
    // The save writes a temporary file and renames it over the target: the
    // current file is never hidden, truncated or deleted before the new one
    // is complete, so no attribute needs restoring after a failure. A
    // read-only project is refused by the rename and stays as it is.
    if (hlib_failed(container.save(target.c_str(), nullptr, nullptr))) {
        H_LOG("[E] ProjectFile::flushToFile - cannot write new project file!\n");
        return kProjFail;
    }
    HResult r = 0;
    if (rename && hlib_failed(fsw_deleteFile(current.c_str()))) {
        r = kProjFail;
    }
    if (hlib_failed(fsw_setAttributes(attributes & ~FSW_ATTR_DIRECTORY, target.c_str()))) {
        H_LOG("[E] ProjectFile::flushToFile - cannot revert attribute!\n");
        r = kProjFail;
    }
    if (hlib_succeeded(r)) {
        m_modified = false;
    }
    return r;
}

HResult ProjectFile::remove()
{
    if (m_name.empty()) {
        return kProjFail;
    }
    const HResult r = fsw_deleteFile(pathOf(m_name).c_str());
    m_modified = false;
    m_name.clear();
    return r;
}

HResult ProjectFile::deleteFile(const char* fileName)
{
    if (m_fields == nullptr || fileName == nullptr || fileName[0] == '\0' || !isPlainProjectEntryName(fileName)) {
        return kProjNotInit;
    }
    const std::string path = pathOf(fileName);
    int attributes = 0;
    HResult r = fsw_getAttributes(&attributes, path.c_str());
    if (hlib_succeeded(r)) {
        r = (attributes & FSW_ATTR_DIRECTORY) != 0 ? fsw_removeDir(path.c_str(), true)
                                                   : fsw_deleteFile(path.c_str());
    }
    return hlib_failed(r) ? kProjFail : 0;
}

HResult ProjectFile::getValue(const char* path, const std::int32_t* indices, std::uint32_t count, HVariant* out,
                              std::uint32_t readTask)
{
    if (m_info == nullptr) {
        return kProjNoInfo;
    }
    MMSAddress address;
    if (out == nullptr || hlib_failed(address.setAddress(m_info, nullptr, path))) {
        return kProjFail;
    }
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    for (std::uint32_t i = 0; i < count && i < address.depth() && indices != nullptr; ++i) {
        idx[i] = indices[i] < 0 ? 0u : static_cast<std::uint32_t>(indices[i]);
    }
    HVariant value;
    const HResult r =
        m_info->getValue(&value, nullptr, nullptr, address.getIds(), idx, address.depth(), false, readTask);
    if (hlib_failed(r)) {
        return kProjFail;
    }
    *out = value;
    return 0;
}

HResult ProjectFile::setValue(const char* path, const std::int32_t* indices, std::uint32_t count,
                              const HVariant& value, std::uint32_t writeTask)
{
    if (m_info == nullptr) {
        return kProjNoInfo;
    }
    MMSAddress address;
    if (hlib_failed(address.setAddress(m_info, nullptr, path))) {
        return kProjFail;
    }
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    for (std::uint32_t i = 0; i < count && i < address.depth() && indices != nullptr; ++i) {
        idx[i] = indices[i] < 0 ? 0u : static_cast<std::uint32_t>(indices[i]);
    }
    if (hlib_failed(m_info->setValue(value, nullptr, address.getIds(), idx, address.depth(), 0, true, 0, writeTask,
                                     nullptr))) {
        return kProjFail;
    }
    m_modified = true;
    return 0;
}

HResult ProjectFile::getTimeStamp(fsw_dateTime* out, bool toLocal)
{
    if (m_info == nullptr) {
        return kProjNoInfo;
    }
    if (out == nullptr) {
        return kProjFail;
    }
    const char* paths[6] = {"Info/TimeStamp/Year",   "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                            "Info/TimeStamp/Hour",   "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
    std::int32_t v[6] = {};
    for (int i = 0; i < 6; ++i) {
        HVariant value;
        bool ok = false;
        if (hlib_succeeded(getValue(paths[i], nullptr, 0, &value, 0))) {
            v[i] = value.toInt(&ok);
        }
        if (!ok) {
            v[i] = 0;
        }
    }
    fsw_dateTime t{};
    t.year = static_cast<std::uint16_t>(v[0]);
    t.month = static_cast<std::uint8_t>(v[1]);
    t.day = static_cast<std::uint8_t>(v[2]);
    t.hour = static_cast<std::uint8_t>(v[3]);
    t.minute = static_cast<std::uint8_t>(v[4]);
    t.second = static_cast<std::uint8_t>(v[5]);
    if (toLocal) {
        (void)fsw_utcToLocalTime(&t, &t);
    }
    out->year = (t.year < 2000 || t.year > 3000) ? 2000 : t.year;
    out->month = (t.month == 0 || t.month > 12) ? 1 : t.month;
    out->day = (t.day == 0 || t.day > 31) ? 1 : t.day;
    out->hour = t.hour > 23 ? 0 : t.hour;
    out->minute = t.minute > 59 ? 0 : t.minute;
    out->second = t.second > 61 ? 0 : t.second;
    return 0;
}

bool ProjectFile::isKnownModelName(const std::string& name)
{
    static const char* const kModels[] = {"QZ6", "QZ4", "QZ2", "QZ-RACK"};
    for (const char* known : kModels) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

ProjectFile::ModelFit ProjectFile::fitOfModel(const std::string& stored, const std::string& running)
{
    // Before a model is chosen (tools, the first start) nothing is compared.
    if (!isKnownModelName(running)) {
        return ModelFit::kSameModel;
    }
    if (!isKnownModelName(stored)) {
        return ModelFit::kNoModel;
    }
    return stored == running ? ModelFit::kSameModel : ModelFit::kOtherModel;
}

HResult ProjectFile::readStoredModel(const char* path, std::string* model)
{
    if (path == nullptr || model == nullptr) {
        return kProjNotInit;
    }
    model->clear();
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    (void)registerFieldBlockFactory();
    (void)registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    FILECACHE::FileAccessor accessor;
    if (hlib_failed(container.load(path, false, nullptr, nullptr)) || hlib_failed(accessor.open(path, 3))) {
        return kProjCannotLoad;
    }
    if (!container.isType(kProjectType) || !container.isFamily(projectFamily())) {
        return kProjWrongType;
    }
    if (!container.isValid()) {
        return kProjInvalid;
    }
    const std::string shortName = projectShortName(nullptr);
    auto infoBlock = container.end();
    for (auto it = container.begin(); it != container.end() && infoBlock == container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block != nullptr && isFieldBlock(*block) && block->getSubName() == shortName) {
            infoBlock = it;
        }
    }
    if (infoBlock == container.end()) {
        return kProjWrongType;
    }
    // A field of its own, from the definition: the process-wide information
    // factory serves one thread at a time. The import takes the name by its
    // tag, whatever layout the block was written with.
    static const char kInfoField[] = "ProjectInfo";
    static const char kInfoRoot[] = "Root";
    static const char kInfoFile[] = "mms_ProjectInfo.xml";
    const std::string folder = FieldFactory::getDescriptorFolder();
    MMS::Field info(nullptr, nullptr);
    if (hlib_failed(MMS::loadDefinitionFile(&info, kInfoField, sizeof(kInfoField), kInfoRoot, sizeof(kInfoRoot),
                                            folder.c_str(), static_cast<std::uint32_t>(folder.size() + 1), kInfoFile,
                                            sizeof(kInfoFile), MMS::LOAD_START)) ||
        hlib_failed(container.loadBody(infoBlock, &accessor))) {
        return kProjCannotLoad;
    }
    const FILECACHE::MBDFAbstractBlock* block = container.getBlock(infoBlock);
    const std::uint64_t size = block->getBodySize(false);
    bool imported = false;
    if (block->getBody() != nullptr && size > 0 && size <= 0xFFFFFFFFull) {
        std::vector<std::uint8_t> image(block->getBody(), block->getBody() + size);
        imported = imageHoldsTogether(image.data(), static_cast<std::uint32_t>(size)) &&
                   hlib_succeeded(info.importImage(image.data(), static_cast<std::uint32_t>(size), nullptr, 0,
                                                   nullptr, nullptr, nullptr, 0, 0, true, 0, 0));
    }
    (void)container.releaseBody(infoBlock);
    MMSAddress address;
    HVariant value;
    const std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (!imported || hlib_failed(address.setAddress(&info, nullptr, "Info/ProductSubName")) ||
        hlib_failed(info.getValue(&value, nullptr, nullptr, address.getIds(), indices, address.depth(), false, 0))) {
        return kProjCannotLoad;
    }
    *model = value.toString() != nullptr ? value.toString() : "";
    return 0;
}

bool ProjectFile::isModified(bool clear)
{
    const bool modified = m_modified;
    if (clear) {
        m_modified = false;
    }
    return modified;
}

HResult ProjectFile::restoreBackup()
{
    if (m_checkedMemory != nullptr) {
        // What the load checked in the project is what it put in place.
        const std::unique_ptr<BackupFile> memory = std::move(m_checkedMemory);
        const std::unique_ptr<BackupFile> slots = std::move(m_checkedList);
        HResult r = memory->applyChecked();
        if (hlib_succeeded(r) && slots != nullptr) {
            r = slots->applyChecked();
        }
        return r;
    }
    const auto current = m_folders.find("Current");
    if (current == m_folders.end()) {
        return kProjFail;
    }
    BackupFile backup;
    HResult r = backup.initialize(1, m_fields, current->second.c_str());
    if (hlib_succeeded(r)) {
        r = backup.readFile(ProjectFolders::kBackupFileName);
    }
    // The scene list's slots, which name the scene files just put in place.
    const auto list = m_folders.find("SceneList");
    if (hlib_succeeded(r) && list != m_folders.end() &&
        projectPathExists(list->second + "/" + ProjectFolders::kListBackupFileName)) {
        BackupFile slots;
        r = slots.initialize(2, m_fields, list->second.c_str());
        if (hlib_succeeded(r)) {
            r = slots.readFile(ProjectFolders::kListBackupFileName);
        }
    }
    return r;
}

HResult ProjectFile::saveWithMemory(const char* fileName)
{
    if (m_fields == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return kProjFail;
    }
    return saveCarryingMemory(fileName, "", "");
}

// The memory's backup is written into a temporary folder beside the project
// and stored from there as the "Current" folder's backup file: a save, failed
// or not, never changes the live data folders.
HResult ProjectFile::saveCarryingMemory(const std::string& fileName, const std::string& comment,
                                        const std::string& owner)
{
    // A new folder of its own, never one that stood there (nor a link).
    std::string temp;
    if (hlib_failed(fsw_createTemporaryDir(&temp, pathOf("." + fileName + ".").c_str(), ".memory.tmp"))) {
        return kProjFail;
    }
    BackupFile backup;
    HResult r = backup.initialize(1, m_fields, temp.c_str());
    if (hlib_succeeded(r)) {
        r = backup.writeFile(ProjectFolders::kBackupFileName);
    }
    if (hlib_succeeded(r)) {
        m_memoryFolder = temp;
        r = save(fileName.c_str(), comment.c_str(), owner.c_str(), nullptr, nullptr, 0, 0);
        m_memoryFolder.clear();
    }
    removeProjectTree(temp);
    return hlib_failed(r) ? (r == kProjCannotLoad ? r : kProjFail) : 0;
}

HResult ProjectFile::loadWithMemory(const char* fileName)
{
    // The "Current" folder's backup is replaced here: no other writer of it
    // runs meanwhile.
    const std::lock_guard<std::recursive_mutex> guard(ProjectFolders::backupFileLock());
    // The backup inside the project is checked before the folders change,
    // so the restore after the swap cannot fail on a damaged backup.
    m_checkBackup = true;
    const HResult r = load(fileName, nullptr, nullptr, nullptr, 0);
    m_checkBackup = false;
    if (hlib_failed(r)) {
        return r;
    }
    return hlib_failed(restoreBackup()) ? kProjFail : 0;
}

HResult ProjectFile::flushToFile(const char* newName)
{
    if (m_fields == nullptr || m_name.empty()) {
        return kProjFail;
    }
    const std::string target = (newName != nullptr && newName[0] != '\0') ? std::string(newName) : m_name;
    HVariant comment;
    HVariant owner;
    (void)getValue("Info/Comment", nullptr, 0, &comment, 0);
    (void)getValue("Info/OwnerName", nullptr, 0, &owner, 0);
    const std::string commentText = comment.toString() != nullptr ? comment.toString() : "";
    const std::string ownerText = owner.toString() != nullptr ? owner.toString() : "";
    return saveCarryingMemory(target, commentText, ownerText);
}

}  // namespace MMSFUNC
