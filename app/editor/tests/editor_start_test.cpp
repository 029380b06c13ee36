// Start-up of the editor: settings file, single instance with the file
// hand-over, the model start dialog and the "System" thread's rules.

#include "ZorvanApplication.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "editor_test_support.h"

#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString writeIni(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ZOVezari.ini"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        (void)f.write(text);
    }
    return path;
}

TEST(EditorSetting, ModelTextsAndBadValues)
{
    struct Row {
        const char* file;
        std::int32_t model;
        std::uint32_t scale;
    };
    const Row rows[] = {
        {"[MixerType]\ntype=qz-rack\n", 4, 0},
        {"[MixerType]\ntype=QZ2\n[MainWindow]\nscale=2\n", 3, 2},
        {"[MixerType]\ntype=QZ8\n[MainWindow]\nscale=3\n", 0, 0},
        {"[MixerType]\ntype=QZ4, QZ6\n[MainWindow]\nscale=-1\n", 0, 0},
        {"", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        QTemporaryDir dir;
        ZORVAN::ZorvanEditorSetting s(writeIni(dir, r.file));
        EXPECT_EQ(s.modelCode, r.model);
        EXPECT_EQ(s.scaleIndex, r.scale);
    }
}

TEST(EditorSetting, MissingFolderFallsBackAndSaveWritesEveryGroup)
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[Path]\nproject=/no/such/folder\nlog=\n[MainWindow]\nsize=@Size(1400 800)\n");
    {
        ZORVAN::ZorvanEditorSetting s(path);
        EXPECT_NE(s.projectFolder, QStringLiteral("/no/such/folder"));
        EXPECT_TRUE(s.logFolder.isEmpty());
        EXPECT_EQ(s.windowSize, QSize(1400, 800));
        EXPECT_EQ(s.lastDirectIPAddress, QStringLiteral("0.0.0.0"));
        s.lastDirectIPAddress = QStringLiteral("192.168.0.10");
        EXPECT_EQ(s.save(), 0u);
    }
    QSettings raw(path, QSettings::IniFormat);
    for (const char* group : {"MixerType", "MainWindow", "Path", "InputList", "Network"}) {
        EXPECT_TRUE(raw.childGroups().contains(QLatin1String(group))) << group;
    }
    ZORVAN::ZorvanEditorSetting again(path);
    EXPECT_EQ(again.lastDirectIPAddress, QStringLiteral("192.168.0.10"));
}

// The start-up opens the settings file its caller names; without one the
// file lies in the product's user data root. The process-wide object is the
// opened one until it is closed.
TEST(EditorSetting, OpenedFileIsTheEditorsUntilClosedAndTheDefaultIsInTheDataRoot)
{
    QTemporaryDir dir;
    const QString documents = QDir(dir.path()).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString path = writeIni(dir, "[Network]\nLastDirectIPAddress=10.0.0.7\n");
    ZORVAN::ZorvanEditorSetting& opened = ZORVAN::ZorvanEditorSetting::open(path, documents);
    EXPECT_EQ(&ZORVAN::ZorvanEditorSetting::instance(), &opened);
    EXPECT_EQ(opened.fileName(), path);
    EXPECT_EQ(opened.lastDirectIPAddress, QStringLiteral("10.0.0.7"));
    // Folders the file does not name start in the caller's documents folder.
    EXPECT_EQ(opened.managerLibraryFolder, QFileInfo(documents).absoluteFilePath());
    EXPECT_EQ(opened.managerSceneFolder, QFileInfo(documents).absoluteFilePath());
    ZORVAN::ZorvanEditorSetting::close();

    // The default: "ZOVezari.ini" in the user data root, made when missing.
    ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    const QString root = QDir(dir.path()).filePath(QStringLiteral("data"));
    product.setUserDataRoot(root.toStdString());
    EXPECT_EQ(ZORVAN::ZorvanEditorSetting::defaultPath(), QDir(root).filePath(QStringLiteral("ZOVezari.ini")));
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(ZORVAN::ZorvanEditorSetting::instance().fileName(), QDir(root).filePath(QStringLiteral("ZOVezari.ini")));
    ZORVAN::ZorvanEditorSetting::close();
    product.unload();
    (void)product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
}

TEST(StartDialog, PreselectsTheRememberedModelAndStartsWithTheChecked)
{
    const EdTest::Session session(EdTest::Session::Runtime::None);
    ASSERT_EQ(session.result, 0u);
    // The model the dialog starts is process-wide: the one before comes back.
    struct ModelBack {
        std::uint32_t model = ZORVAN::ZorvanProductInfo::getInstance().getModel(0);
        ~ModelBack() { (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(model); }
    } modelBack;
    struct Row {
        std::int32_t remembered;
        int checked;
    };
    for (const Row r : {Row{0, 1}, Row{4, 4}, Row{3, 3}, Row{9, -1}}) {
        SCOPED_TRACE(r.remembered);
        ZORVAN::ZorvanEditorSelectMixerTypeDlg dlg(r.remembered, nullptr);
        EXPECT_EQ(dlg.buttonGroup()->checkedId(), r.checked);
        EXPECT_EQ(dlg.size(), QSize(350, 300));
    }
    ZORVAN::ZorvanEditorSelectMixerTypeDlg dlg(1, nullptr);
    dlg.show();
    // The label picture is part of the hit area.
    QAbstractButton* rack = dlg.modelButton(4);
    ASSERT_NE(rack, nullptr);
    QTest::mouseClick(rack, Qt::LeftButton, Qt::NoModifier, QPoint(120, 14));
    EXPECT_EQ(dlg.buttonGroup()->checkedId(), 4);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    QTest::mouseClick(dlg.startButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(ZORVAN::ZorvanProductInfo::getInstance().getModel(0), 4u);
}

// Every picture of the dialog fits the widget that shows it: the radio mark
// and the model's name side by side within the row, the Start button and
// the title at their widgets' sizes, the ground at the dialog's.
TEST(StartDialog, EveryPictureFitsItsWidget)
{
    const EdTest::Session session(EdTest::Session::Runtime::None);
    ASSERT_EQ(session.result, 0u);
    // The picture tree is process-wide: registered here only for this test
    // when nothing else has registered it.
    struct Pictures {
        bool own = !QFile::exists(QStringLiteral(":/Editor/SelectMixer/select_mixer_bg"));
        HResult result = own ? ZORVAN::registerResources() : H_OK;
        ~Pictures()
        {
            if (own) {
                ZORVAN::unregisterResources();
            }
        }
    } pictures;
    ASSERT_EQ(pictures.result, H_OK);
    ZORVAN::ZorvanEditorSelectMixerTypeDlg dlg(1, nullptr);
    const QSize radio = QPixmap(QStringLiteral(":/Editor/Common/bt_radio_on")).size();
    ASSERT_FALSE(radio.isEmpty());
    EXPECT_EQ(QPixmap(QStringLiteral(":/Editor/Common/bt_radio_off")).size(), radio);
    for (const char* model : {"QZ2", "QZ4", "QZ6", "QZRack"}) {
        for (const char* state : {"on", "off"}) {
            SCOPED_TRACE(std::string(model) + "_" + state);
            const QSize label =
                QPixmap(QStringLiteral(":/Editor/SelectMixer/select_mixer_%1_%2").arg(QLatin1String(model),
                                                                                      QLatin1String(state)))
                    .size();
            ASSERT_FALSE(label.isEmpty());
            for (QAbstractButton* b : dlg.buttonGroup()->buttons()) {
                EXPECT_LE(radio.width() + 10 + label.width(), b->width());
                EXPECT_LE(label.height(), b->height());
                EXPECT_LE(radio.height(), b->height());
            }
        }
    }
    EXPECT_EQ(dlg.buttonGroup()->buttons().size(), 4);
    EXPECT_EQ(QPixmap(QStringLiteral(":/Editor/SelectMixer/select_mixer_btn_start")).size(), dlg.startButton()->size());
    EXPECT_EQ(QPixmap(QStringLiteral(":/Editor/SelectMixer/select_mixer_btn_start_handled")).size(),
              dlg.startButton()->size());
    EXPECT_EQ(dlg.startButton()->text(), QStringLiteral("Start"));
    EXPECT_EQ(QPixmap(QStringLiteral(":/Editor/SelectMixer/select_mixer_title")).size(), QSize(304, 25));
    EXPECT_EQ(QPixmap(QStringLiteral(":/Editor/SelectMixer/select_mixer_bg")).size(), dlg.size());
}

// The application object lives for the whole program: each test gives it
// an instance lock name in its own folder and takes back the lock, the file
// argument, the name and its message box at the end.
class Instance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZORVAN::ZorvanApplication& a = EdTest::app();
        previousName = a.instanceName();
        name = QDir(dir.path()).filePath(QStringLiteral("ZOVezariMutexName"));
    }
    void TearDown() override
    {
        ZORVAN::ZorvanApplication& a = EdTest::app();
        a.releaseInstance();
        a.setFilePath(QString());
        a.setInstanceName(previousName);
        a.setMessageBox([](const QString&, const QString&) {});
    }
    QTemporaryDir dir;
    QString name;
    QString previousName;
};

TEST_F(Instance, UnsupportedFileEndsWithoutLock)
{
    ZORVAN::ZorvanApplication& a = EdTest::app();
    a.setInstanceName(name);
    QStringList shown;
    a.setMessageBox([&](const QString&, const QString& text) { shown << text; });
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("x.qzf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& bad : {folder, QDir(dir.path()).filePath(QStringLiteral("missing.qzf")),
                               QDir(dir.path()).filePath(QStringLiteral("show.qzp"))}) {
        a.setFilePath(bad);
        EXPECT_FALSE(a.acquireInstance()) << bad.toStdString();
        EXPECT_FALSE(a.holdsInstance());
    }
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.value(0).toStdString(), "Unsupported File!");
    a.setFilePath(QString());
}

TEST_F(Instance, SecondStartHandsItsProjectOver)
{
    ZORVAN::ZorvanApplication& a = EdTest::app();
    a.setInstanceName(name);
    const QString project = QDir(dir.path()).filePath(QStringLiteral("SHOW.QZF"));
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    a.setFilePath(project);
    ASSERT_TRUE(a.acquireInstance());
    ASSERT_TRUE(a.holdsInstance());
    QSignalSpy files(&a, &ZORVAN::ZorvanApplication::fileHandedOver);
    QSignalSpy raised(&a, &ZORVAN::ZorvanApplication::activationRequested);
    // Whatever model the first instance shows, and with the NUL bytes a
    // sender may add.
    EXPECT_TRUE(ZORVAN::ZorvanApplication::handOver(name, project + QChar(0) + QChar(0)));
    ASSERT_TRUE(EdTest::waitFor([&] { return files.count() == 1; }));
    EXPECT_EQ(files.at(0).at(0).toString(), project);
    // A start without a file only raises the window.
    EXPECT_TRUE(ZORVAN::ZorvanApplication::handOver(name, QString()));
    ASSERT_TRUE(EdTest::waitFor([&] { return raised.count() == 2; }));
    EXPECT_EQ(files.count(), 1);
    a.releaseInstance();
    EXPECT_FALSE(ZORVAN::ZorvanApplication::handOver(name, project));
    a.setFilePath(QString());
}

TEST(HandOver, TextDropsTrailingNulBytesOnly)
{
    EXPECT_EQ(ZORVAN::ZorvanApplication::decodeHandOver(QByteArray("C:/a.qzf\0\0", 10)).toStdString(), "C:/a.qzf");
    EXPECT_EQ(ZORVAN::ZorvanApplication::decodeHandOver(QByteArray("\0", 1)).toStdString(), "");
    EXPECT_EQ(ZORVAN::ZorvanApplication::decodeHandOver(QByteArray("a\0b", 3)).size(), 3);
}

}  // namespace
