#pragma once

// What the library and scene manager's PC-side tests share: the editor's
// application object, the QZ6 memory built from the repository's definitions
// with the console's library and scene rules, a temporary folder holding the
// editor's data root ("data", set as the product's user-data root while the
// fixture lives) and a PC folder ("pc"), writers of real library and scene
// files (the console's own item writers) and small file helpers.

#include "LibSceneManager/ZorvanEditorAbstractFileModel.h"
#include "editor_test_support.h"
#include "pc_header_reading_support.h"
#include "zorvancore_test_support.h"

#include "ZorvanProductInfo.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneItem.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "zv_source_dir.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace LibSceneTest {

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every entry below folder (hidden ones too) as "relative path" -> its bytes
// (a folder: "<dir>"), the state a file operation is judged by.
inline QMap<QString, QByteArray> treeOf(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        tree.insert(base.relativeFilePath(path), info.isDir() && !info.isSymLink() ? QByteArray("<dir>")
                                                                                   : readBytes(path));
    }
    return tree;
}

// The row of the entry named name in a PC model; -1 when it is not listed.
inline int rowOf(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (QFileInfo(model.index(row, 0).data(ZORVAN::ZorvanEditorAbstractFileModel::kFilePathRole).toString())
                .fileName() == name) {
            return row;
        }
    }
    return -1;
}

// The fixture of the model tests: QZ6 memory, the library and scene item
// rules, the data root "<tmp>/data" and the PC folder "<tmp>/pc".
class ItemFolders {
public:
    ItemFolders()
    {
        (void)EdTest::app();
        m_previousRoot =
            ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(ZORVAN::ZorvanProductInfo::kDirRoot, false);
        MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir("QZ6").c_str());
        MMSFUNC::installLibraryRulesForQZ();
        MMSFUNC::installSceneRulesForQZ();
        result |= memory.result;
        result |= m_dir.isValid() && QDir().mkpath(dataRoot()) && QDir().mkpath(pc()) ? 0u : 0x80000000u;
        ZORVAN::ZorvanProductInfo::getInstance().setUserDataRoot(QFile::encodeName(dataRoot()).toStdString());
    }
    ~ItemFolders()
    {
        ZORVAN::ZorvanProductInfo::getInstance().setUserDataRoot(m_previousRoot);
        MMSFUNC::setLibraryItemImplMaker(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
        // Whatever a test left read-only goes with the folder.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            (void)::chmod(QFile::encodeName(it.next()).constData(), 0755);
        }
    }
    ItemFolders(const ItemFolders&) = delete;
    ItemFolders& operator=(const ItemFolders&) = delete;

    QString root() const { return m_dir.path(); }
    QString dataRoot() const { return m_dir.filePath(QStringLiteral("data")); }
    QString pc() const { return m_dir.filePath(QStringLiteral("pc")); }
    QString pcPath(const QString& name) const { return QDir(pc()).filePath(name); }

    // A library file of channel kind (short name "CH", "FXRN", "MX", ...) as
    // the console stores one, with the information values given. stamp:
    // the item's time stamp in local time (none: the time of the store).
    static bool writeLibraryFile(const QString& path, const char* kind, const QString& title,
                                 const QString& category = QString(), const QString& comment = QString(),
                                 bool locked = false, const QDateTime& stamp = QDateTime(),
                                 const QString& icon = QString(), const QString& color = QString())
    {
        const QFileInfo file(path);
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.fileName());
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem item;
        if (item.create(&fields, folder.constData()) != 0 ||
            item.store(kind, 0, name.constData(), title.toUtf8().constData(), comment.toUtf8().constData(),
                       category.toUtf8().constData(), "", 0) != 0) {
            return false;
        }
        bool ok = true;
        auto text = [&](const char* key, const QString& value) {
            const QByteArray bytes = value.toUtf8();
            ok = ok && item.setValue(key, nullptr, 0, HVariant(bytes.constData(), bytes.size() + 1), 0) == 0;
        };
        if (!icon.isEmpty()) {
            text("Info/Icon", icon);
        }
        if (!color.isEmpty()) {
            text("Info/Color", color);
        }
        if (stamp.isValid()) {
            const QDateTime utc = stamp.toUTC();
            const int parts[6] = {utc.date().year(), utc.date().month(),  utc.date().day(),
                                  utc.time().hour(), utc.time().minute(), utc.time().second()};
            const char* const keys[6] = {"Info/TimeStamp/Year", "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                                         "Info/TimeStamp/Hour", "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
            for (int i = 0; i < 6; ++i) {
                ok = ok && item.setValue(keys[i], nullptr, 0,
                                         i == 0 ? HVariant(static_cast<std::uint16_t>(parts[i]))
                                                : HVariant(static_cast<std::uint8_t>(parts[i])),
                                         0) == 0;
            }
        }
        if (locked) {
            ok = ok && item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) == 0;
        }
        return ok && item.writeFile() == 0;
    }

    // A scene file as the console stores one.
    static bool writeSceneFile(const QString& path, const QString& title, const QString& comment = QString(),
                               bool locked = false)
    {
        const QFileInfo file(path);
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.fileName());
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::SceneItem item;
        if (item.create(&fields, folder.constData()) != 0 ||
            item.store(name.constData(), "A00", title.toUtf8().constData(), comment.toUtf8().constData(), "", 0) !=
                0) {
            return false;
        }
        if (locked && (item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) != 0 ||
                       item.save() != 0)) {
            return false;
        }
        return true;
    }

    HResult result = 0;
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};

private:
    QTemporaryDir m_dir;
    std::string m_previousRoot;
};

}  // namespace LibSceneTest
