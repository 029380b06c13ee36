#include "zorvan_BackupFunc.h"

#include "fsw.h"
#include "hlib_debug.h"

namespace ZORVAN {

namespace {

constexpr HResult kBackupFuncFail = 0x80000000u;

bool zvbExists(const std::string& path)
{
    int attributes = 0;
    return hlib_succeeded(fsw_getAttributes(&attributes, path.c_str()));
}

}  // namespace

HResult ZorvanBackupFunc::init(std::int32_t kind, const MMSFUNC::FieldCollection* fields, const char* directory,
                               const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        return kBackupFuncFail;
    }
    m_fields = fields;
    m_directory = directory != nullptr ? directory : "";
    m_fileName = fileName;
    return hlib_failed(m_file.initialize(kind, fields, m_directory.c_str())) ? kBackupFuncFail : 0;
}

std::string ZorvanBackupFunc::getCurrentPath() const
{
    return m_file.getPath(m_fileName.c_str());
}

std::string ZorvanBackupFunc::getOldPath() const
{
    return getCurrentPath() + ".old";
}

HResult ZorvanBackupFunc::backupMMS()
{
    if (m_fields == nullptr) {
        return kBackupFuncFail;
    }
    const std::string tempName = m_fileName + ".tmp";
    const std::string current = getCurrentPath();
    const std::string old = getOldPath();
    const std::string temp = m_file.getPath(tempName.c_str());
    const HResult written = m_file.writeFile(tempName.c_str());
    if (!m_file.lastWriteSaved()) {
        // Nothing new on disk: both generations stay as they are.
        (void)fsw_deleteFile(temp.c_str());
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot backup memories!\n");
        return kBackupFuncFail;
    }
    if (zvbExists(old) && hlib_failed(fsw_deleteFile(old.c_str()))) {
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot remove old backup file!\n");
    }
    if (zvbExists(current) && hlib_failed(fsw_move(current.c_str(), old.c_str()))) {
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot rename previous backup file!\n");
    }
    if (hlib_failed(fsw_move(temp.c_str(), current.c_str())) || hlib_failed(written)) {
        H_LOG("[E] ZorvanBackupFunc::backupMMS - Cannot backup memories!\n");
        return kBackupFuncFail;
    }
    H_LOG("[i] ZorvanBackupFunc::backupMMS - memory backuped.\n");
    m_changed = false;
    return 0;
}

HResult ZorvanBackupFunc::backupTwice()
{
    if (m_fields == nullptr) {
        return kBackupFuncFail;
    }
    (void)backupMMS();
    (void)backupMMS();
    return 0;
}

HResult ZorvanBackupFunc::restoreMMS()
{
    if (m_fields == nullptr) {
        return kBackupFuncFail;
    }
    if (hlib_succeeded(m_file.readFile(m_fileName.c_str()))) {
        H_LOG("[i] ZorvanBackupFunc::restoreMMS - Memories were restored from backup file.\n");
        (void)backupMMS();
        return 0;
    }
    const std::string oldName = m_fileName + ".old";
    if (hlib_succeeded(m_file.readFile(oldName.c_str()))) {
        H_LOG("[i] ZorvanBackupFunc::restoreMMS - Backup file was corruped when previous power-off. Memories were "
              "restored from old backup file.\n");
    } else {
        H_LOG("[E] ZorvanBackupFunc::restoreMMS - Cannot restore memories from backup file.\n");
    }
    (void)backupMMS();
    (void)backupMMS();
    return 0;
}

}  // namespace ZORVAN
