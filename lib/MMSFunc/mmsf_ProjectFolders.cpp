/*
 * Keeps one process-wide record of the user data path and the product identity behind a mutex, and
 * derives the data folder paths from it. The path is settled lazily: the first read with none set
 * takes the platform's default and keeps it. Folder paths are put together anew on each call, so a
 * map made earlier keeps the old root when the path is changed afterwards. No folder is created on
 * disk here.
 */
#include "mmsf_ProjectFolders.h"

#include <QStandardPaths>

#include <mutex>

namespace MMSFUNC {

namespace {

struct ProjectFolderState {
    std::mutex lock;
    bool set = false;
    bool given = false;  // set by a caller, not the default
    std::string root;
    std::string model;
    std::uint32_t version = 0;
};

ProjectFolderState& projectFolderState()
{
    static ProjectFolderState state;
    return state;
}

}  // namespace

void ProjectFolders::setUserDataPath(const char* path)
{
    ProjectFolderState& state = projectFolderState();
    std::lock_guard<std::mutex> guard(state.lock);
    // Null clears the path, so the next read settles on the default again. An empty string counts
    // as set: the root stays empty, kind 1 becomes "/Current", and given stays false.
    state.root = path != nullptr ? path : "";
    state.set = path != nullptr;
    state.given = path != nullptr && path[0] != '\0';
}

std::string ProjectFolders::getUserDataPath()
{
    ProjectFolderState& state = projectFolderState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.set) {
        state.root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString();
        state.set = true;
    }
    return state.root;
}

bool ProjectFolders::isUserDataPathSet()
{
    ProjectFolderState& state = projectFolderState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.given;
}

std::recursive_mutex& ProjectFolders::backupFileLock()
{
    // Separate from the state's mutex, which is not recursive: a thread holding this lock can
    // still ask for the folder paths.
    static std::recursive_mutex lock;
    return lock;
}

std::string ProjectFolders::getDataDirectory(int kind)
{
    const std::string root = getUserDataPath();
    switch (kind) {
    case 0:
        return root;
    case 1:
        return root + "/Current";
    case 2:
        return root + "/CurrentList";
    case 4:
        return root + "/SceneList";
    case 5:
        return root + "/Library";
    case 6:
        return root + "/UserAccount";
    default:
        return std::string();
    }
}

void ProjectFolders::setProductModel(const char* modelName, std::uint32_t version)
{
    ProjectFolderState& state = projectFolderState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.model = modelName != nullptr ? modelName : "";
    state.version = version;
}

std::string ProjectFolders::getProductModelName()
{
    ProjectFolderState& state = projectFolderState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.model;
}

std::uint32_t ProjectFolders::getProductVersion()
{
    ProjectFolderState& state = projectFolderState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.version;
}

ProjectFolderMap ProjectFolders::makeFolderMap()
{
    ProjectFolderMap map;
    map.emplace("Current", getDataDirectory(1));
    // The key "SceneList" maps to kind 2, not to kind 4, which is the parent of the scene banks:
    // with root "/d" it is "/d/CurrentList", while "Scene:A" is "/d/SceneList/BankA".
    map.emplace("SceneList", getDataDirectory(2));
    map.emplace("Scene:A", getDataDirectory(4) + "/BankA");
    map.emplace("Scene:B", getDataDirectory(4) + "/BankB");
    map.emplace("Library:A", getDataDirectory(5) + "/BankA");
    map.emplace("Library:B", getDataDirectory(5) + "/BankB");
    return map;
}

}  // namespace MMSFUNC
