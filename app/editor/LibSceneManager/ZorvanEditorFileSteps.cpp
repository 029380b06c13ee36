/*
 * Wraps the system's file calls so that callers pass Qt paths and get plain answers. Paths are
 * turned into bytes by one helper, and entries are looked at without following links. File
 * deletion runs through the owner-write step, and tree removal calls itself for subfolders and
 * file deletion for the rest. Nothing is kept between calls, and removals leave flushing to the
 * caller.
 */
#include "ZorvanEditorFileSteps.h"

#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_ExtractionRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace ZORVAN {
namespace EditorFileSteps {

QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

bool statOf(const QString& path, struct stat* st)
{
    const QByteArray name = nameOf(path);
    // An empty path answers false without a system call; a link whose target is gone still counts
    // as an entry.
    return !name.isEmpty() && ::lstat(name.constData(), st) == 0;
}

bool exists(const QString& path)
{
    struct stat st {};
    return statOf(path, &st);
}

QString join(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

HResult withOwnerWrite(const QString& path, const std::function<HResult()>& step)
{
    struct stat st {};
    // A missing entry also goes straight to the step, so the caller gets the step's own result.
    if (!statOf(path, &st) || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return step();
    }
    const QByteArray name = nameOf(path);
    if (hlib_failed(fsw_setAttributes(FSW_ATTR_NORMAL, name.constData()))) {
        return 0x80000000u;
    }
    const HResult r = step();
    // Only a failed step leaves the old file to restore. The mask keeps the permission bits and
    // drops the file type: 0100444 gives back 0444.
    if (hlib_failed(r)) {
        (void)fsw_giveMode(name.constData(), st.st_mode & 07777);
    }
    return r;
}

bool flushFolderOf(const QString& path)
{
    const QByteArray name = nameOf(path);
    if (hlib_succeeded(fsw_flushDirOf(name.constData()))) {
        return true;
    }
    H_LOG("[W] ZorvanEditorFileUtility - the folder of [%s] cannot be flushed to the disk\n", name.constData());
    return false;
}

bool flushFolder(const QString& folder)
{
    const QByteArray name = nameOf(folder);
    if (hlib_succeeded(fsw_flushDir(name.constData()))) {
        return true;
    }
    H_LOG("[W] ZorvanEditorFileUtility - the folder [%s] cannot be flushed to the disk\n", name.constData());
    return false;
}

bool removeFile(const QString& path)
{
    const QByteArray name = nameOf(path);
    return hlib_succeeded(withOwnerWrite(path, [&] { return fsw_deleteFile(name.constData()); }));
}

bool removeTree(const QString& folder, const std::function<bool()>& stop)
{
    // Hidden and system entries (broken links among them) must be listed too, or the folder would
    // not be empty for its own removal below.
    const QFileInfoList list =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : list) {
        if (stop && stop()) {
            return false;
        }
        const QString path = entry.absoluteFilePath();
        bool ok = false;
        // Asked before isDir(), which follows links and would send a link to a folder into the
        // recursion.
        if (entry.isSymLink()) {
            ok = hlib_succeeded(fsw_deleteFile(nameOf(path).constData()));  // the link, never its target
        } else if (entry.isDir()) {
            ok = removeTree(path, stop);
        } else {
            ok = removeFile(path);
        }
        // Entries already removed stay removed; the first failure ends the whole recursion.
        if (!ok) {
            return false;
        }
    }
    return hlib_succeeded(fsw_removeEmptyDir(nameOf(folder).constData()));
}

bool removeCopyTemporaries(const QString& destination)
{
    const QByteArray stem = nameOf(join(QFileInfo(destination).path(), QLatin1String(FSW_COPY_TEMPORARY_STEM)));
    return hlib_succeeded(fsw_removeTemporaries(stem.constData(), ""));
}

bool isInConsoleBank(const QString& path)
{
    const ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
    for (const std::uint32_t kind : {ZorvanProductInfo::kDirSceneList, ZorvanProductInfo::kDirLibrary}) {
        const std::string folder = product.getDataDirectory(kind, false);
        // The parent folder is compared, so a file directly in a bank folder matches as the same
        // folder, while the bank folder's own path does not match itself.
        if (!folder.empty() &&
            MMSFUNC::Extraction::isSameOrInside(QFileInfo(path).path(),
                                                QFile::decodeName(QByteArray::fromStdString(folder)),
                                                Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace EditorFileSteps
}  // namespace ZORVAN
