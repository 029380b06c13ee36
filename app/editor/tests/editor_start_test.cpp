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
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Two settings files of one size and one time, read one after the other
// (the first object gone before the second opens): each read gives its own
// file's values, not those the INI reader kept of the first.
TEST(EditorSetting, ASecondFileLikeTheFirstInSizeAndTimeIsReadForItself)
{
    QTemporaryDir dir;
    const QString first = writeIni(dir, "[MixerType]\ntype=QZ2\n[MainWindow]\nscale=2\n");
    const QString second = QDir(dir.path()).filePath(QStringLiteral("second.ini"));
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("[MixerType]\ntype=QZ6\n[MainWindow]\nscale=1\n"), QFileInfo(first).size());
    }
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(first).constData(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(second).constData(), times, 0), 0);
    {
        const ZORVAN::ZorvanEditorSetting s(first);
        EXPECT_EQ(s.modelCode, 3);
        EXPECT_EQ(s.scaleIndex, 2u);
    }
    const ZORVAN::ZorvanEditorSetting s(second);
    EXPECT_EQ(s.modelCode, ZORVAN::ZorvanEditorSetting::modelCodeFromText(QStringLiteral("QZ6")));
    EXPECT_EQ(s.scaleIndex, 1u);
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

// A listener on the instance socket that runs as someone else: what it
// heard from each connection, and whether every connection has ended.
class StrangerListener {
public:
    explicit StrangerListener(const QString& name) { listening = server.listen(name); }
    bool listening = false;
    QLocalServer server;
    QByteArray heard;
    int ended = 0;
    int connections = 0;
    void serve()
    {
        while (server.hasPendingConnections()) {
            QLocalSocket* socket = server.nextPendingConnection();
            ++connections;
            QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] { heard += socket->readAll(); });
            QObject::connect(socket, &QLocalSocket::disconnected, [this, socket] {
                heard += socket->readAll();
                ++ended;
            });
        }
    }
};

// Restores the user the instance lock trusts at the end of a test.
struct TrustedUserBack {
    ~TrustedUserBack() { ZORVAN::ZorvanApplication::setTrustedUserId(static_cast<std::uint32_t>(::geteuid())); }
};

// Another account made the instance socket first: a later start tells it
// nothing (not even that a file exists) and goes on as the first instance.
// The stranger is played by a listener of this process with the trusted user
// set to another id, so the check of the peer's user id decides.
TEST_F(Instance, AListenerOfAnotherUserHearsNothing)
{
    StrangerListener stranger(name);
    ASSERT_TRUE(stranger.listening);
    QObject::connect(&stranger.server, &QLocalServer::newConnection, [&] { stranger.serve(); });
    const QString project = QDir(dir.path()).filePath(QStringLiteral("SHOW.qzf"));
    TrustedUserBack back;
    ZORVAN::ZorvanApplication::setTrustedUserId(static_cast<std::uint32_t>(::geteuid()) + 1);
    EXPECT_FALSE(ZORVAN::ZorvanApplication::handOver(name, project));
    ASSERT_TRUE(EdTest::waitFor([&] { return stranger.connections == 1 && stranger.ended == 1; }));
    EXPECT_TRUE(stranger.heard.isEmpty()) << stranger.heard.toStdString();
    // The same listener of this user's own gets the path.
    ZORVAN::ZorvanApplication::setTrustedUserId(static_cast<std::uint32_t>(::geteuid()));
    EXPECT_TRUE(ZORVAN::ZorvanApplication::handOver(name, project));
    ASSERT_TRUE(EdTest::waitFor([&] { return stranger.ended == 2; }));
    EXPECT_EQ(stranger.heard, QFile::encodeName(project));
}

// The socket's folder belongs to someone else (here: to the user the test
// makes the trusted one differ from): the editor starts as the first
// instance, without the lock and without a word to the listener there.
TEST_F(Instance, ASocketInAFolderOfAnotherUserIsNotUsedAndTheEditorStarts)
{
    ZORVAN::ZorvanApplication& a = EdTest::app();
    StrangerListener stranger(name);
    ASSERT_TRUE(stranger.listening);
    QObject::connect(&stranger.server, &QLocalServer::newConnection, [&] { stranger.serve(); });
    const QString project = QDir(dir.path()).filePath(QStringLiteral("SHOW.qzf"));
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    a.setInstanceName(name);
    a.setFilePath(project);
    TrustedUserBack back;
    ZORVAN::ZorvanApplication::setTrustedUserId(static_cast<std::uint32_t>(::geteuid()) + 1);
    EXPECT_TRUE(a.acquireInstance());
    EXPECT_FALSE(a.holdsInstance());
    QCoreApplication::processEvents();
    EXPECT_EQ(stranger.connections, 0);
    EXPECT_TRUE(stranger.heard.isEmpty());
    a.setFilePath(QString());
}

// Where the instance socket may live: a private runtime folder, else a
// folder of its own made private in the fallback place; never a folder
// others may enter, a link, or one of another user.
TEST(InstanceFolder, OnlyAFolderOfTheUserThatNoOneElseEnters)
{
    QTemporaryDir runtime;
    QTemporaryDir cache;
    ASSERT_TRUE(runtime.isValid() && cache.isValid());
    using App = ZORVAN::ZorvanApplication;
    const QString own = QDir(cache.path()).filePath(QStringLiteral("zorvan-editor"));
    const auto modeOf = [](const QString& folder) {
        struct stat st {};
        return ::stat(QFile::encodeName(folder).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    // A private runtime folder is taken as it is.
    EXPECT_EQ(App::privateInstanceFolder(runtime.path(), cache.path()), runtime.path());
    EXPECT_FALSE(QFileInfo::exists(own));
    // One others may enter is not: the fallback is made with mode 0700.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::permissions(runtime.path()) | QFile::ReadGroup |
                                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    EXPECT_EQ(App::privateInstanceFolder(runtime.path(), cache.path()), own);
    EXPECT_TRUE(App::isPrivateFolder(own));
    EXPECT_EQ(modeOf(own), 0700u);
    // An existing fallback of the user's that others could enter is closed.
    ASSERT_TRUE(QFile::setPermissions(own, QFile::permissions(own) | QFile::ReadOther | QFile::ExeOther));
    EXPECT_FALSE(App::isPrivateFolder(own));
    EXPECT_EQ(App::privateInstanceFolder(QString(), cache.path()), own);
    EXPECT_TRUE(App::isPrivateFolder(own));
    // A link in its place is refused, not followed.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), own));
    EXPECT_TRUE(App::privateInstanceFolder(QString(), cache.path()).isEmpty());
    EXPECT_FALSE(App::isPrivateFolder(own));
    ASSERT_TRUE(QFile::remove(own));
    // Folders of another user are neither used nor made use of.
    {
        TrustedUserBack back;
        App::setTrustedUserId(static_cast<std::uint32_t>(::geteuid()) + 1);
        EXPECT_FALSE(App::isPrivateFolder(cache.path()));
        EXPECT_TRUE(App::privateInstanceFolder(cache.path(), cache.path()).isEmpty());
    }
    EXPECT_TRUE(App::privateInstanceFolder(QString(), QString()).isEmpty());
}

TEST(HandOver, TextDropsTrailingNulBytesOnly)
{
    EXPECT_EQ(ZORVAN::ZorvanApplication::decodeHandOver(QByteArray("C:/a.qzf\0\0", 10)).toStdString(), "C:/a.qzf");
    EXPECT_EQ(ZORVAN::ZorvanApplication::decodeHandOver(QByteArray("\0", 1)).toStdString(), "");
    EXPECT_EQ(ZORVAN::ZorvanApplication::decodeHandOver(QByteArray("a\0b", 3)).size(), 3);
}

}  // namespace
