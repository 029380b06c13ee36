#pragma once

#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_SelectiveLoader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The console's selective loader: decides whether a selective project load
// fits the library limits (1000 items per bank), then loads the selected
// parts of a project: library files, scene files with their list entries,
// and the selected parts of the backed-up memory fields (through filters).
//
// The load is staged: every stored file is first extracted into a fresh
// folder below the temporary root; only when all of them were written does
// anything live change. An abort or a failed extraction leaves the live
// folders and the memory as they were. Stored names are plain file names;
// anything else is refused, and files are deleted only inside the live bank
// folders.
//
// Load items consulted: 0/1 scene bank A/B, 2/3 library bank A/B, 10 user
// controls, 11 recall safe, 12 custom fader banks, 13 user accounts, 14
// everything. The selection's "overrides" flag replaces protected items too.
//
// One loader per process, used by the thread that loads the project; the
// abort flag is written by another thread and only read here.
namespace MMSFUNC {

class AbstractFilter;
class FieldCollection;
class FileSwap;
struct DamagedSetAside;

class SelectedItemLoaderForQZ : public SelectedItemLoader {
public:
    static constexpr std::uint32_t kMaxLibraryItems = 1000;
    static constexpr std::uint32_t kProgressMaximum = 500;

    // Told the two estimated library counts when a load would not fit (the
    // GUI system opens its load pre-check confirmation with them).
    using PreCheckNotifier = std::function<void(std::uint32_t estimateA, std::uint32_t estimateB)>;

    SelectedItemLoaderForQZ() = default;
    ~SelectedItemLoaderForQZ() override = default;

    // 0 when everything selected was loaded; 0x80000000 on abort (nothing
    // changed), when an extraction failed (nothing changed) or when a step
    // of the commit failed (reported with onError, the other steps go on);
    // 0x8000000b when the project file disappeared.
    [[nodiscard]] HResult loadSelected(const char* projectPath, FILECACHE::FileAccessor* accessor,
                                       FILECACHE::MBDF* container, const FILECACHE::AbortFlag* abortFlag,
                                       FILECACHE::IMBDFObserver* observer, const LoadItemSelector* selector,
                                       std::uint8_t source) override;
    // Runs the pre-check; false when it fails (missing library folders in
    // the folder map, abort) or when either estimate is above 1000 (the
    // notifier is told then).
    [[nodiscard]] bool prepare(FILECACHE::MBDF* container, FILECACHE::IMBDFObserver* observer,
                               const LoadItemSelector* selector, const FILECACHE::AbortFlag* abortFlag) override;
    // out = the system's temporary folder; 0.
    HResult getTempRoot(std::string& out) const;

    void setPreCheckNotifier(PreCheckNotifier notifier) { m_notifier = std::move(notifier); }
    // The field list of the live memory (default: the console's field table).
    void setFieldCollection(const FieldCollection* fields) { m_fields = fields; }
    // The folder below which the staging folders are made (default: the
    // system's temporary folder).
    void setTempRoot(const std::string& root) { m_tempRoot = root; }
    // The result of the last pre-check and its estimates.
    [[nodiscard]] HResult getPreCheckResult() const { return m_preCheckResult; }
    [[nodiscard]] std::uint32_t getEstimate(int bank) const { return bank == 0 ? m_estimate[0] : m_estimate[1]; }
    [[nodiscard]] std::uint32_t getLiveTotal(int bank) const { return bank == 0 ? m_liveTotal[0] : m_liveTotal[1]; }

    // The intent record of the load's commit, beside the live folders: the
    // start's one recovery (mmsf_StartRecovery.h) takes it up.
    static constexpr const char* kJournalName = ProjectFile::kSelectiveRecordName;

private:
    [[nodiscard]] std::string journalPath() const;
    [[nodiscard]] HResult preCheck();
    void progress(std::uint32_t phase, std::uint32_t step, std::uint32_t total, const char* text,
                  const char* message, bool finished);
    [[nodiscard]] bool isSelected(std::uint32_t item) const;
    [[nodiscard]] bool libraryRule(const std::string& type, bool isProtected, int bank,
                                   const std::string& livePath) const;
    // The cleaning, before anything is extracted: plans the removal of the
    // scene files the load replaces in the selected scene banks, then of the
    // covered library items of the selected library banks. Progress "clean
    // scenes ..." with the file name after every scene number, "clean
    // libraries ..." with the item's name after every library item. A scene
    // file the load replaces that stands but does not open as a scene (cut
    // short, damaged, of another kind) is never deleted: it is marked
    // damaged in the swap, which sets it aside inside its record
    // (FileSwap::markDamaged).
    [[nodiscard]] HResult planCleaning(FileSwap* swap);
    void cleanScenes(int bank, FileSwap* swap, std::uint32_t* step, std::uint32_t total);
    void cleanLibraries(int bank, const std::vector<std::string>& present, FileSwap* swap, std::uint32_t* step,
                        std::uint32_t total);
    // Plans the project's library files of a bank into it, while the bank
    // holds fewer than 1000 items.
    void addLibraries(int bank, const std::string& staged, FileSwap* swap);
    // Imports the selected fields of the project's memory backup; tells, in
    // one line naming the project, of values brought into their ranges.
    [[nodiscard]] HResult loadFields(const std::string& backupFile);
    [[nodiscard]] HResult loadFieldsFrom(FILECACHE::MBDF& backup);
    // Writes the memory's "Current" and list backups below staging and puts
    // them into the swap over the live ones.
    [[nodiscard]] HResult stageMemory(const std::string& staging, FileSwap* swap);
    [[nodiscard]] HResult filteredImport(std::uint32_t fieldIndex, const std::uint8_t* image, std::uint32_t size,
                                         const AbstractFilter* filter);
    // Plans the project's scene files of the numbers the cleaning freed
    // into swap, runs commit (which changes the files), then writes the
    // slots. Fails without calling commit when the list cannot be read or
    // memory for the slots' images is short; commit refuses when a named
    // scene is missing from the project.
    [[nodiscard]] HResult loadScenes(const std::string& listBackup, const std::string stagedScenes[2],
                                     FileSwap* swap, const std::function<HResult()>& commit);
    [[nodiscard]] const FieldCollection* fields() const;
    // Where the commit sets the damaged scene files the cleaning found
    // aside: the recovery folder (recoveryFolderFor the data root), "<time>
    // selective load" (when: the load's beginning), with why each cannot
    // be read.
    [[nodiscard]] DamagedSetAside damagedSetAside(std::time_t when) const;
    // Tells each damaged scene file of the commit that answered committed
    // in a line naming its place, its file and where it is (set aside, or
    // staying in its place when the commit failed at a file step);
    // nothing for a refusal of the load's own.
    void tellDamagedScenes(const FileSwap& swap, HResult committed);

    const LoadItemSelector* m_selector = nullptr;
    FILECACHE::IMBDFObserver* m_observer = nullptr;
    const FILECACHE::AbortFlag* m_abort = nullptr;
    FILECACHE::MBDF* m_container = nullptr;
    std::uint32_t m_liveTotal[2] = {};
    std::uint32_t m_estimate[2] = {};
    HResult m_preCheckResult = 0;
    PreCheckNotifier m_notifier;
    const FieldCollection* m_fields = nullptr;
    std::string m_tempRoot;
    std::uint8_t m_source = 0;
    // The project a load reads, and the values of its images the imports
    // found their parameters could not hold and brought to what they can.
    std::string m_projectPath;
    FittedValues m_outOfRange;
    // Set by the cleaning: the numbers of each scene bank whose scene the
    // load replaces, and the items each library bank keeps.
    bool m_sceneReplaced[2][100] = {};
    // The scene files the load replaces that do not open as scenes.
    // A damaged bank file the load replaces: a scene file of a place the
    // cleaning empties, or a library file a project's item of its name
    // takes the place of.
    struct DamagedSceneFile {
        std::string subject;  // what it is, for the user ("SCENE #A05", "LIBRARY BankA")
        std::string fileName;
        std::string path;
        std::string reason;  // why it cannot be read, in words for the user
    };
    std::vector<DamagedSceneFile> m_damagedScenes;
    std::uint32_t m_libraryCount[2] = {};
};

}  // namespace MMSFUNC
