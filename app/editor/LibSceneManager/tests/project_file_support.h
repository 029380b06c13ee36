#pragma once

// Project files for the extraction tests, the fuzz target's seeds and the
// benchmark: a container of a type and family (by default a QZ project)
// holding one "#FILE" block per item file given, under the block key and
// the stored relative path given. Beside them what the tests of operations
// on a user's folders judge by: the state of a folder down to modes, inodes,
// owners and link texts, and a run of one test of this program inside a
// private user and mount namespace, where it may mount a file system.

#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace LibSceneTest {

struct ProjectBlock {
    const char* key;     // "Scene:A", "Library:B", ...
    QString relative;    // the stored path, read from folder + "/" + relative
    QString folder;
};

inline bool writeProjectFile(const QString& path, const QList<ProjectBlock>& blocks,
                             const char* type = "ProjectFile", const char* family = "QZ")
{
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    FILECACHE::MBDF container;
    std::uint8_t id[FILECACHE::MBDF::getIdSize()] = {1, 2, 3, 4};
    if (hlib_failed(container.create(type, family, 1, id, sizeof(id)))) {
        return false;
    }
    for (const ProjectBlock& b : blocks) {
        FILECACHE::MBDFFileBlock block;
        const QByteArray folder = QFile::encodeName(b.folder);
        const QByteArray relative = QFile::encodeName(b.relative);
        if (hlib_failed(block.setup(b.key, false, folder.constData(), relative.constData(), true,
                                    FILECACHE::MBDFFileBlock::kDefaultLevel, 0x5A, 0)) ||
            hlib_failed(container.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block))) {
            return false;
        }
    }
    return !hlib_failed(container.save(QFile::encodeName(path).constData(), nullptr, nullptr));
}

// One entry as a file operation must keep it (or replace it).
struct EntryState {
    char kind = '?';  // 'd' folder, 'f' file, 'l' link, 'o' other
    mode_t mode = 0;  // permission, set-id and sticky bits
    ino_t inode = 0;
    nlink_t links = 0;  // compared for files only (a folder's count follows its subfolders)
    uid_t owner = 0;
    gid_t group = 0;
    QByteArray bytes;  // a file's contents, a link's text

    bool sameButInode(const EntryState& other) const
    {
        return kind == other.kind && mode == other.mode && owner == other.owner && group == other.group &&
               bytes == other.bytes && (kind == 'd' || links == other.links);
    }
    bool operator==(const EntryState& other) const { return sameButInode(other) && inode == other.inode; }
    bool operator!=(const EntryState& other) const { return !(*this == other); }
};

inline void PrintTo(const EntryState& e, std::ostream* os)
{
    *os << e.kind << " mode " << std::oct << e.mode << std::dec << " ino " << e.inode << " links " << e.links
        << " uid " << e.owner << " gid " << e.group << " [" << e.bytes.left(32).toStdString() << "]";
}

// Every entry below folder (hidden ones too, links never followed) by its
// relative path, and the folder itself as "." (through a link: the folder
// it names).
using FolderState = QMap<QString, EntryState>;

inline EntryState entryStateOf(const QString& path, bool throughLink = false)
{
    EntryState e;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((throughLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        return e;
    }
    e.kind = S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : S_ISLNK(st.st_mode) ? 'l' : 'o';
    e.mode = st.st_mode & 07777;
    e.inode = st.st_ino;
    e.links = st.st_nlink;
    e.owner = st.st_uid;
    e.group = st.st_gid;
    if (e.kind == 'f') {
        QFile f(path);
        e.bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    } else if (e.kind == 'l') {
        char text[4096];
        const ssize_t n = ::readlink(name.constData(), text, sizeof(text));
        e.bytes = n > 0 ? QByteArray(text, static_cast<int>(n)) : QByteArray();
    }
    return e;
}

inline FolderState folderStateOf(const QString& folder)
{
    FolderState state;
    const EntryState self = entryStateOf(folder, true);
    if (self.kind == '?') {
        return state;
    }
    state.insert(QStringLiteral("."), self);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        state.insert(base.relativeFilePath(path), entryStateOf(path));
    }
    return state;
}

// What an operation changed: the entries of after that are new or differ
// from before (a new inode counts), and the entries it removed (kind 'x').
inline FolderState changesFrom(const FolderState& before, const FolderState& after)
{
    FolderState changes;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()) || before.value(it.key()) != it.value()) {
            changes.insert(it.key(), it.value());
        }
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key())) {
            EntryState gone;
            gone.kind = 'x';
            changes.insert(it.key(), gone);
        }
    }
    return changes;
}

// Whether now is before with the changes made: changed entries as the
// changes hold them (any inode), every other entry exactly as before.
inline bool isBeforeWithChanges(const FolderState& now, const FolderState& before, const FolderState& changes)
{
    FolderState expected = before;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().kind == 'x') {
            expected.remove(it.key());
        } else {
            expected.insert(it.key(), it.value());
        }
    }
    if (now.keys() != expected.keys()) {
        return false;
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        const EntryState& want = expected.value(it.key());
        if (changes.contains(it.key()) ? !it.value().sameButInode(want) : it.value() != want) {
            return false;
        }
    }
    return true;
}

inline std::string describeState(const FolderState& state)
{
    std::string text;
    for (auto it = state.begin(); it != state.end(); ++it) {
        const EntryState& e = it.value();
        text += it.key().toStdString() + " " + e.kind + " " + QString::number(e.mode, 8).toStdString() + " ino " +
                std::to_string(e.inode) + " links " + std::to_string(e.links) + " gid " + std::to_string(e.group) +
                " [" + e.bytes.left(24).toStdString() + "]\n";
    }
    return text;
}

// Runs the tests of this program that filter names (disabled ones
// included) in a child process inside a new user and mount namespace
// ("unshare -rm"), where the child may mount file systems of its own that
// nobody else sees. Unavailable when the system allows no such namespace.
enum class NamespaceRun { Unavailable, Passed, Failed };

inline NamespaceRun runInMountNamespace(const QString& filter, QString* output)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        return NamespaceRun::Unavailable;
    }
    QProcess probe;
    probe.start(unshare, {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        probe.kill();
        (void)probe.waitForFinished(5000);
        return NamespaceRun::Unavailable;
    }
    // This program (also where no application object exists yet).
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (self.isEmpty()) {
        return NamespaceRun::Unavailable;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs exactly the one test named: not a shard of it (CTest
    // runs this program in shards) and with no other selection inherited.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER", "GTEST_SHUFFLE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    child.setProcessEnvironment(environment);
    child.start(unshare, {QStringLiteral("-rm"), self,
                          QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    const bool ended = child.waitForFinished(600000);
    if (!ended) {
        child.kill();
        (void)child.waitForFinished(5000);
    }
    *output = QString::fromLocal8Bit(child.readAll());
    // A filter that matched nothing passes as well: the child must say it ran.
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        !output->contains(QStringLiteral("[  PASSED  ] 0 tests")) &&
                        output->contains(QStringLiteral("[  PASSED  ]"));
    return passed ? NamespaceRun::Passed : NamespaceRun::Failed;
}

}  // namespace LibSceneTest
