#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// The console's data folders under the user data path, as the project file,
// the selective loader and the user levels use them. Kinds: 0 the data root,
// 1 "/Current", 2 "/CurrentList", 4 "/SceneList", 5 "/Library",
// 6 "/UserAccount". The user data path is process-wide: set once at start-up
// (or by a test before it builds project objects); by default the
// application's local data location.
namespace MMSFUNC {

// Folder key ("Current", "Library:A", ...) -> folder path. Ordered as
// byte strings, which gives the project file's folder order "Current",
// "Library:A", "Library:B", "Scene:A", "Scene:B", "SceneList".
using ProjectFolderMap = std::map<std::string, std::string>;

class ProjectFolders {
public:
    static void setUserDataPath(const char* path);
    [[nodiscard]] static std::string getUserDataPath();
    // True once a caller set the user data path (the device control does at
    // its start-up): operations that also write the memory's backups there
    // do so only then, never into a default folder.
    [[nodiscard]] static bool isUserDataPathSet();
    // Empty for an unknown kind.
    [[nodiscard]] static std::string getDataDirectory(int kind);
    // The six folders of a project.
    [[nodiscard]] static ProjectFolderMap makeFolderMap();

    // The product identity written into project files: the family text
    // ("QZ"), the current model's name (set at start-up by whoever sets the
    // console model; empty until then) and the product version (0 until set).
    [[nodiscard]] static const char* getProductFamily() { return "QZ"; }
    static void setProductModel(const char* modelName, std::uint32_t version);
    [[nodiscard]] static std::string getProductModelName();
    [[nodiscard]] static std::uint32_t getProductVersion();

    static constexpr const char* kBackupFileName = "CurrentBackupFile.bup";
    static constexpr const char* kListBackupFileName = "CurrentListBackupFile.bup";
    // The intent record of a library store that carries the memory (beside
    // the data folders; recovered at the start with the others).
    static constexpr const char* kLibraryStoreRecordName = "LibraryStore.journal";
    // The folder of a bank where such a store stages the item and the
    // memory's backup before its record names them.
    static constexpr const char* kLibraryStoreStagingName = ".memory.staged";

    // Held while a backup file of the data folders is written, rotated or
    // replaced (the device control's backups, and the operations that put
    // the memory's backup in place together with their files), so that two
    // threads never change one backup at once. Recursive.
    [[nodiscard]] static std::recursive_mutex& backupFileLock();
};

}  // namespace MMSFUNC
