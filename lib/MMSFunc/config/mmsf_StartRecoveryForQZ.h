#pragma once

#include "mmsf_StartRecovery.h"

// The start's recovery (MMSFUNC::recoverAtStart) over the editor's folders
// as the product information names them (ZORVAN::ZorvanProductInfo, set up
// with its user data root and storage path): the data root, its record
// folder ".extractions" (which becomes the record folder of runs into a
// user's folders), the storage (project) folder and the scene and library
// bank folders. The editor's start (runEditor), the crash driver's child and
// the crash tests call this, before anything else opens those folders.
namespace MMSFUNC {

// The folders, as the product information names them now.
[[nodiscard]] StartFolders startFoldersForQZ();
// recoverAtStart(startFoldersForQZ()).
StartRecovery recoverAtStartForQZ();

}  // namespace MMSFUNC
