#pragma once

// The console panes' tests share: the PC-side fixture (QZ6 memory, item
// rules, data root, PC folder) with both console library banks and both
// scene banks opened on a temporary folder, the system's temporary folder
// moved into the test's own, and helpers that write real items into a bank
// and read what the banks hold.

#include "libscene_test_support.h"

#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "LibraryItemCacheList.h"
#include "Service/SceneItemCacheList.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneList.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace LibSceneTest {

// Whether text, broken between words in font, shows whole in a cell room
// pixels wide and height high: no line wider than room, and the lines
// within the height.
inline bool wrappedTextFits(const QString& text, const QFont& font, int room, int height)
{
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    int lines = 0;
    bool fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        fits = fits && line.naturalTextWidth() <= room;
        ++lines;
    }
    layout.endLayout();
    return fits && lines * QFontMetrics(font).lineSpacing() <= height;
}

// A payload of files dragged from the PC pane.
inline std::unique_ptr<QMimeData> pcPayload(const QStringList& paths)
{
    auto payload = std::make_unique<ZORVAN::ZorvanEditorFileManagerMimeData>();
    QList<ZORVAN::FileManagerDragItem> items;
    for (const QString& p : paths) {
        ZORVAN::FileManagerDragItem item;
        item.path = p;
        item.name = QFileInfo(p).fileName();
        items << item;
    }
    (void)payload->setItems(ZORVAN::ZorvanEditorFileManagerMimeData::kKindPC, items);
    return payload;
}

class ConsoleBanks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(folders.result, 0u);
        ASSERT_TRUE(temp.isValid());
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        ASSERT_TRUE(QDir().mkpath(libraryRoot()));
        ASSERT_TRUE(QDir().mkpath(sceneRoot()));
        ASSERT_EQ(ZORVAN::openLibraryLists(QFile::encodeName(libraryRoot()).constData(), nullptr), 0u);
        ASSERT_EQ(ZORVAN::openSceneLists(QFile::encodeName(sceneRoot()).constData(), nullptr), 0u);
        ASSERT_NE(libraryList(0), nullptr);
        ASSERT_NE(sceneList(0), nullptr);
        ZORVAN::registerSceneMetaTypes();
    }
    void TearDown() override
    {
        (void)ZORVAN::closeSceneLists();
        (void)ZORVAN::closeLibraryLists();
        ZORVAN::LibraryItemCacheList::clearHeaderStore();
        ZORVAN::LibraryItemCacheList::setHeaderStoreWatching(true);
        setSyncPending("LibraryList", false);
        setSyncPending("SceneList", false);
        if (savedTemp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", savedTemp);
        }
    }

    QString libraryRoot() const { return QDir(folders.root()).filePath(QStringLiteral("console/Library")); }
    QString sceneRoot() const { return QDir(folders.root()).filePath(QStringLiteral("console/SceneList")); }
    QString libraryBank(int bank) const
    {
        return QDir(libraryRoot()).filePath(bank == 0 ? QStringLiteral("BankA") : QStringLiteral("BankB"));
    }
    QString sceneBank(int bank) const
    {
        return QDir(sceneRoot()).filePath(bank == 0 ? QStringLiteral("BankA") : QStringLiteral("BankB"));
    }
    static MMSFUNC::ILibraryList* libraryList(std::uint32_t bank)
    {
        ZORVAN::ZorvanLibraryListFacade facade;
        return facade.getLibraryList(bank);
    }
    static MMSFUNC::ISceneList* sceneList(std::uint32_t bank)
    {
        ZORVAN::ZorvanSceneListFacade facade;
        return facade.getSceneList(bank);
    }
    static QStringList filesIn(const QString& folder, const char* pattern)
    {
        return QDir(folder).entryList({QString::fromLatin1(pattern)}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The file name SceneList "Bank/Info/FileName" holds for bank and number.
    std::string sceneEntry(std::uint32_t bank, std::uint32_t number)
    {
        return folders.memory.text(10, "Bank/Info/FileName", {bank, number});
    }
    // While set, the lists refuse changes as during a directory
    // synchronisation with a console.
    void setSyncPending(const char* list, bool pending)
    {
        const std::string path = std::string("CommSession/DirSyncFrom/") + list + "/InitSyncNum";
        (void)folders.memory.set(17, path.c_str(), HVariant(static_cast<std::int32_t>(pending ? 1 : 0)), {0, 0, 0, 0});
    }
    // A library item written into a bank's folder (the list rescans).
    void addLibraryItem(int bank, const QString& name, const char* kind, const QString& title,
                        const QString& category = QString(), const QString& comment = QString(), bool locked = false,
                        const QString& icon = QString(), const QString& color = QString())
    {
        ASSERT_TRUE(ItemFolders::writeLibraryFile(QDir(libraryBank(bank)).filePath(name), kind, title, category,
                                                  comment, locked, QDateTime(), icon, color));
        ASSERT_EQ(libraryList(static_cast<std::uint32_t>(bank))->rescan(), 0u);
    }
    // The handle of the bank's item in file name.
    static MMSFUNC::ListItemHandle libraryHandle(int bank, const QString& name)
    {
        MMSFUNC::ILibraryList* list = libraryList(static_cast<std::uint32_t>(bank));
        for (std::uint32_t i = 0; list != nullptr && i < list->getSlotCount(); ++i) {
            const MMSFUNC::ListItemHandle h = list->getHandleByIndex(static_cast<std::int32_t>(i));
            if (h.isValid() && QFileInfo(QString::fromStdString(list->getItemPath(h))).fileName() == name) {
                return h;
            }
        }
        return MMSFUNC::ListItemHandle();
    }
    // One header value of a bank's item, written through its list.
    static HResult setLibraryValue(int bank, const QString& name, const char* path, const HVariant& value)
    {
        MMSFUNC::ILibraryList* list = libraryList(static_cast<std::uint32_t>(bank));
        const MMSFUNC::ListItemHandle h = libraryHandle(bank, name);
        if (list == nullptr || !h.isValid() || hlib_failed(list->loadItem(h))) {
            return 0x80000000u;
        }
        const HResult w = list->setItemValue(h, path, nullptr, 0, &value, 0);
        const HResult s = list->saveItem(h);
        return hlib_failed(w) || hlib_failed(s) ? 0x80000000u : 0;
    }

    // How many library files of the bank's folder carry title in
    // "Info/Title".
    int libraryItemsTitled(int bank, const QString& title) const
    {
        int count = 0;
        for (const QString& name : filesIn(libraryBank(bank), "*.qzp")) {
            const QFileInfo file(QDir(libraryBank(bank)).filePath(name));
            count += ZORVAN::ZorvanEditorLibraryFileModel::readLibraryHeader(file).title.toString() == title ? 1 : 0;
        }
        return count;
    }
    // The "Info/Title" of the scene SceneList names for bank and number;
    // empty when the number is free.
    QString sceneTitle(std::uint32_t bank, std::uint32_t number)
    {
        const std::string name = sceneEntry(bank, number);
        if (name.empty()) {
            return QString();
        }
        const QFileInfo file(QDir(sceneBank(static_cast<int>(bank))).filePath(QString::fromStdString(name)));
        return ZORVAN::ZorvanEditorSceneFileModel::readSceneHeader(file).title.toString();
    }
    // The file names SceneList holds for every number of a bank.
    std::vector<std::string> sceneEntries(std::uint32_t bank)
    {
        std::vector<std::string> entries;
        for (std::uint32_t n = 0; n < 100; ++n) {
            entries.push_back(sceneEntry(bank, n));
        }
        return entries;
    }

    ItemFolders folders;
    QTemporaryDir temp;
    QByteArray savedTemp;
};

}  // namespace LibSceneTest
