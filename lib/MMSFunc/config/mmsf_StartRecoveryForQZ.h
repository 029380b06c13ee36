#pragma once

#include "mmsf_StartRecovery.h"

// The start's recovery (MMSFUNC::recoverAtStart) over the editor's folders
// as the product information names them (ZORVAN::ZorvanProductInfo, set up
// with its user data root and storage path): the data root, its record
// folder ".extractions" (which becomes the record folder of runs into a
// user's folders), its folder "Recovery" (where a change the start cannot
// settle is set aside, with every file it kept), the storage (project)
// folder and the scene and library bank folders. The editor's start (runEditor), the crash driver's child and
// the crash tests call this, before anything else opens those folders.
namespace MMSFUNC {

// The folder of the data root where the start sets aside what it cannot
// settle.
constexpr const char kRecoveryFolderName[] = "Recovery";

// The folders, as the product information names them now.
[[nodiscard]] StartFolders startFoldersForQZ();
// recoverAtStart(startFoldersForQZ()).
StartRecovery recoverAtStartForQZ();

}  // namespace MMSFUNC
