/*
 * Collects the directories that recoverAtStart works over from the product singleton, asking for
 * each directory by kind, and passes them on, leaving out those that come back empty.
 */
#include "mmsf_StartRecoveryForQZ.h"

#include "ZorvanProductInfo.h"

namespace MMSFUNC {

StartFolders startFoldersForQZ()
{
    const ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    StartFolders folders;
    folders.dataRoot = product.getDataDirectory(ZORVAN::ZorvanProductInfo::kDirRoot, false);
    // With an empty root the names would become "/.extractions" and "/Recovery" at the top of the
    // file system, so both stay unset.
    if (!folders.dataRoot.empty()) {
        folders.recordFolder = folders.dataRoot + "/.extractions";
        folders.recoveryFolder = folders.dataRoot + "/" + kRecoveryFolderName;
    }
    folders.projectFolder = product.getStoragePath();
    for (const std::uint32_t kind : {ZORVAN::ZorvanProductInfo::kDirSceneList, ZORVAN::ZorvanProductInfo::kDirLibrary}) {
        const std::string folder = product.getDataDirectory(kind, false);
        if (!folder.empty()) {
            folders.editorFolders.push_back(folder + "/BankA");
            folders.editorFolders.push_back(folder + "/BankB");
        }
    }
    return folders;
}

StartRecovery recoverAtStartForQZ() { return recoverAtStart(startFoldersForQZ()); }

}  // namespace MMSFUNC
