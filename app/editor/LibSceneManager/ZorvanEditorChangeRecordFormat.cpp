/*
 * Turns a change record into text and back, and refuses text that does not describe a complete,
 * consistent change. readRecord first checks the file itself, then hands its bytes to fromText,
 * which undoes what toText wrote. Both directions take the change names from changeName, so those
 * strings are part of the format on disk. fromText fills the record as it goes: after a false
 * return its fields may be partly overwritten and must not be used.
 */
#include "ZorvanEditorChangeRecordFormat.h"

#include "ZorvanEditorFileSteps.h"

#include "fcache_RunRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace ZORVAN {

namespace ZecrSteps = EditorFileSteps;
using ZecrChange = ZorvanEditorChangeRecords::Change;
using ZecrRecord = ZorvanEditorChangeRecords::Record;

namespace {

constexpr char kZecrRecordHeading[] = "zorvan-manager-change 1";
constexpr qint64 kZecrRecordMaxSize = 64 * 1024;

// The changes fromText can recognise. One missing here would still be written by toText, but its
// record would be refused on reading.
constexpr ZecrChange kZecrChanges[] = {ZecrChange::CopyFile, ZecrChange::CopyTree,   ZecrChange::MoveFile,
                                   ZecrChange::MoveTree, ZecrChange::RemoveTree, ZecrChange::MoveConsoleItem};

}  // namespace

namespace EditorChangeRecordFormat {

const char* changeName(ZecrChange change)
{
    switch (change) {
    case ZecrChange::CopyFile:
        return "copy-file";
    case ZecrChange::CopyTree:
        return "copy-tree";
    case ZecrChange::MoveFile:
        return "move-file";
    case ZecrChange::MoveTree:
        return "move-tree";
    case ZecrChange::MoveConsoleItem:
        return "move-console-item";
    case ZecrChange::RemoveTree:
        // Leaves the switch for the return below, so that every path returns a name.
        break;
    }
    return "remove-tree";
}

bool isTree(ZecrChange change)
{
    return change == ZecrChange::CopyTree || change == ZecrChange::MoveTree || change == ZecrChange::RemoveTree;
}

bool isMove(ZecrChange change)
{
    return change == ZecrChange::MoveFile || change == ZecrChange::MoveTree || change == ZecrChange::MoveConsoleItem;
}

bool readRecord(const std::string& path, ZecrRecord* record)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the regular-file test even if its
    // target would pass. A file of exactly 65536 bytes is still accepted.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size > kZecrRecordMaxSize) {
        return false;
    }
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    // The size was checked before the open, so the read has its own bound in case the file has
    // grown since.
    return file.open(QIODevice::ReadOnly) && record->fromText(file.read(kZecrRecordMaxSize + 1));
}

}  // namespace EditorChangeRecordFormat

QByteArray ZorvanEditorChangeRecords::Record::toText() const
{
    // Each path must stay on one line once encoded, since fromText splits the text at newlines.
    const auto field = [](const QString& path) {
        return QByteArray::fromStdString(FILECACHE::encodeRecordPath(ZecrSteps::nameOf(path).toStdString()));
    };
    return QByteArray(kZecrRecordHeading) + "\nchange " + EditorChangeRecordFormat::changeName(change) + "\nsource " + field(source) +
           "\ndestination " + field(destination) + "\nstaging " + field(staging) + "\nend\n";
}

bool ZorvanEditorChangeRecords::Record::fromText(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    // Six lines, each ended by a newline, split into seven parts with the last one empty. A text
    // cut before its final newline gives six parts and is refused.
    if (lines.size() != 7 || lines.at(0) != kZecrRecordHeading || lines.at(5) != "end" || !lines.at(6).isEmpty()) {
        return false;
    }
    QByteArray fields[4];
    const char* const keys[4] = {"change ", "source ", "destination ", "staging "};
    for (int i = 0; i < 4; ++i) {
        if (!lines.at(i + 1).startsWith(keys[i])) {
            return false;
        }
        fields[i] = lines.at(i + 1).mid(static_cast<int>(std::strlen(keys[i])));
    }
    // An unknown name leaves change at its former value, so the result below has to test known as
    // well.
    bool known = false;
    for (const ZecrChange c : kZecrChanges) {
        if (fields[0] == EditorChangeRecordFormat::changeName(c)) {
            change = c;
            known = true;
        }
    }
    QString* const into[3] = {&source, &destination, &staging};
    for (int i = 0; i < 3; ++i) {
        std::string path;
        if (!FILECACHE::decodeRecordPath(fields[i + 1].toStdString(), &path)) {
            return false;
        }
        *into[i] = QFile::decodeName(QByteArray::fromStdString(path));
        // An empty path passes here, as the final check decides which may be empty. "/a/../b" is
        // refused because it cleans to "/b".
        if (!into[i]->isEmpty() && (!into[i]->startsWith(QLatin1Char('/')) ||
                                    QDir::cleanPath(*into[i]) != *into[i] || *into[i] == QLatin1String("/"))) {
            return false;
        }
    }
    const bool removal = change == ZecrChange::RemoveTree;
    const bool tree = EditorChangeRecordFormat::isTree(change);
    // A staging tree lies beside what it stands for (the destination; the
    // source for a removal), under a hidden name.
    const QString& beside = removal ? source : destination;
    // Only a removal has no destination, and only a tree change has a staging path. A copy-tree to
    // "/b/x" may stage at "/b/.x1", but not at "/c/.x1" or "/b/x1".
    return known && !source.isEmpty() && removal == destination.isEmpty() && tree == !staging.isEmpty() &&
           (!tree || (QFileInfo(staging).path() == QFileInfo(beside).path() &&
                      QFileInfo(staging).fileName().startsWith(QLatin1Char('.'))));
}

QByteArray ZorvanEditorChangeRecords::Record::describe() const
{
    return QByteArray(EditorChangeRecordFormat::changeName(change)) + " of [" + ZecrSteps::nameOf(source) + "]" +
           (destination.isEmpty() ? QByteArray() : " to [" + ZecrSteps::nameOf(destination) + "]");
}

}  // namespace ZORVAN
