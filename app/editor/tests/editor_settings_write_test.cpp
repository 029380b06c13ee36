// The editor's settings file when it cannot be written: told as a warning
// at start and at the save, the save answering the failure, the text for
// the message shown after the window has gone, and an error line in the log
// that names the file and the system's reason. The text a save writes (the
// INI format's own, rendered without any scratch file, whatever the
// temporary folder), a settings file kept as a link, and what is not a
// regular file (a pipe, a device, a folder, a link another user laid)
// refused at the load and at the save.

#include "ZorvanEditorSetting.h"

#include "devctrl_test_support.h"
#include "editor_pipe_watch.h"
#include "editor_test_support.h"
#include "fsw_faultinject.h"

#include "zv_operation_log.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A settings path in dir that no write can reach, for root too: its
// folder is a file.
QString eswUnwritablePath(const QTemporaryDir& dir)
{
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.close();
    return QDir(blocker).filePath(QStringLiteral("ZOVezari.ini"));
}

TEST(EditorSettingsWrite, AFileThatCannotBeWrittenIsToldAtStartAndAtTheSave)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = eswUnwritablePath(dir);
    ASSERT_FALSE(path.isEmpty());
    ZORVAN::ZorvanEditorSetting settings(path, dir.path());
    EXPECT_NE(settings.checkWritable(), 0u);
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 1u) << warnings.all();
    settings.scaleIndex = 2;
    EXPECT_NE(settings.save(), 0u);
    EXPECT_NE(settings.lastSaveResult(), 0u);
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 2u) << warnings.all();
    const std::string told =
        "Settings Not Saved (Access Denied)! Changes are Lost at the Next Start.";
    EXPECT_EQ(warnings.textOf("WMID_SETTINGS_WRITE_ERROR"), told);
    EXPECT_EQ(settings.failureMessage().toStdString(), told);
}

// The Log screen (the operation log) and the terminal get the file and the
// system's reason: here the folder named is a file.
TEST(EditorSettingsWrite, AFailedSaveNamesTheFileAndTheReasonInTheLog)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = eswUnwritablePath(dir);
    ASSERT_FALSE(path.isEmpty());
    ZORVAN::ZorvanEditorSetting settings(path, dir.path());
    EXPECT_NE(settings.save(), 0u);
    const std::string line = "[E] ZorvanEditorSetting::save - cannot save \"" + path.toStdString() +
                             "\": " + std::strerror(ENOTDIR) + "\n";
    // Beside the warning's own record, one error line.
    EXPECT_EQ(log.linesWith("[E] "), std::vector<std::string>{line});
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 1u) << warnings.all();
}

TEST(EditorSettingsWrite, AWritableFileSavesWithoutAWord)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ZOVezari.ini"));
    {
        ZORVAN::ZorvanEditorSetting settings(path, dir.path());
        EXPECT_EQ(settings.checkWritable(), 0u);
        settings.scaleIndex = 2;
        EXPECT_EQ(settings.save(), 0u);
        EXPECT_EQ(settings.lastSaveResult(), 0u);
    }
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 0u);
    EXPECT_EQ(ZORVAN::ZorvanEditorSetting(path, dir.path()).scaleIndex, 2u);
}

// A save writes every value so that the next start reads it back, and keeps
// what the file holds beyond them (a newer editor's keys).
TEST(EditorSettingsWrite, ASaveReadsBackAndKeepsWhatItDoesNotKnow)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ZOVezari.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Later]\nfeature=on\n[MainWindow]\nscale=1\n");
    }
    // A folder's name the format must quote, with a character beyond U+FFFF.
    const QString shows = QDir(dir.path()).filePath(QStringLiteral("Tour, \"2024\"; =live \U0001F3B5"));
    ASSERT_TRUE(QDir().mkpath(shows));
    {
        ZORVAN::ZorvanEditorSetting settings(path, dir.path());
        EXPECT_EQ(settings.scaleIndex, 1u);
        settings.windowSize = QSize(945, 693);
        settings.windowPos = QPoint(-20, 40);
        settings.inputListGeometry = QByteArray("\x01\x00geometry", 10);
        settings.lastDirectIPAddress = QStringLiteral("192.168.0.128");
        settings.projectFolder = shows;
        ASSERT_EQ(settings.save(), 0u);
    }
    const ZORVAN::ZorvanEditorSetting again(path, dir.path());
    EXPECT_EQ(again.windowSize, QSize(945, 693));
    EXPECT_EQ(again.windowPos, QPoint(-20, 40));
    EXPECT_EQ(again.inputListGeometry, QByteArray("\x01\x00geometry", 10));
    EXPECT_EQ(again.lastDirectIPAddress, QStringLiteral("192.168.0.128"));
    EXPECT_EQ(again.projectFolder, shows);
    EXPECT_EQ(again.value(QStringLiteral("Later/feature")).toString(), QStringLiteral("on"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ZOVezari.ini")})
        << "nothing left beside it";
}

QByteArray eswRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the folder holds beside name (a temporary, a scratch file, a lock).
QStringList eswBeside(const QString& folder, const QString& name)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.removeAll(name);
    return found;
}

// Sets an environment variable for a scope and puts back what it was.
class EswEnvironment {
public:
    EswEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(m_name, value);
    }
    ~EswEnvironment()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    EswEnvironment(const EswEnvironment&) = delete;
    EswEnvironment& operator=(const EswEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The text a save writes is the one the settings' own INI writer writes for
// the same keys and values set anew, byte for byte: every escaped form of
// the format, sections and keys in its order, and what the file held beyond
// the editor's values read back as it was.
TEST(EditorSettingsWrite, ASaveWritesTheTextOfTheSettingsOwnFormat)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ZOVezari.ini"));
    QVariantMap later;
    later.insert(QStringLiteral("topLevel"), QStringLiteral("a key of no group"));
    later.insert(QStringLiteral("general/lower"), QStringLiteral("a group named like the default one"));
    later.insert(QStringLiteral("Later/plain"), QStringLiteral("on"));
    later.insert(QStringLiteral("Later/quoted"), QStringLiteral("Tour, \"2024\"; =live"));
    later.insert(QStringLiteral("Later/spaces"), QStringLiteral("  padded "));
    later.insert(QStringLiteral("Later/control"), QString::fromLatin1("a\tb\nc\x01" "f\x7f\\end\a\b\f\r\v"));
    later.insert(QStringLiteral("Later/nul"), QString::fromLatin1("ab\0" "cd", 5));
    later.insert(QStringLiteral("Later/at"), QStringLiteral("@home"));
    later.insert(QStringLiteral("Later/unicode"), QStringLiteral("B\u00fchne \u65e5\u672c"));
    later.insert(QStringLiteral("Later/list"), QStringList{QStringLiteral("a"), QStringLiteral("b, c"), QString()});
    later.insert(QStringLiteral("Later/emptyList"), QStringList());
    later.insert(QStringLiteral("Later/oneItem"), QStringList{QStringLiteral("solo")});
    later.insert(QStringLiteral("Later/bytes"), QByteArray("\x00\x01\xff\x80" "abc", 7));
    later.insert(QStringLiteral("Later/rect"), QRect(1, -2, 30, 40));
    later.insert(QStringLiteral("Later/day"), QDate(2024, 5, 6));
    later.insert(QStringLiteral("Later/number"), 2.5);
    later.insert(QStringLiteral("Later/big"), qlonglong(1) << 40);
    later.insert(QStringLiteral("Later/map"), QVariantMap{{QStringLiteral("x"), 1}});
    later.insert(QStringLiteral("Later/Deep/er"), QStringLiteral("a key with slashes"));
    later.insert(QStringLiteral("Odd Group %/key with space"), QStringLiteral("escaped names"));
    later.insert(QStringLiteral("gr\u00fcn/\u65e5"), QStringLiteral("names beyond ASCII"));
    later.insert(QStringLiteral("a-b/y"), 1);
    later.insert(QStringLiteral("a/x"), 2);
    // Each file is read under a name of its own: the settings keep what
    // they wrote or read of a file for a later object over the same name,
    // which would not read it afresh.
    const QString written = QDir(dir.path()).filePath(QStringLiteral("written.ini"));
    {
        QSettings file(written, QSettings::IniFormat);
        file.setIniCodec(QTextCodec::codecForLocale());
        for (auto it = later.constBegin(); it != later.constEnd(); ++it) {
            file.setValue(it.key(), it.value());
        }
        file.sync();
        ASSERT_EQ(file.status(), QSettings::NoError);
    }
    ASSERT_TRUE(QFile::copy(written, path));
    {
        ZORVAN::ZorvanEditorSetting settings(path, dir.path());
        settings.windowSize = QSize(945, 693);
        settings.windowPos = QPoint(-20, 40);
        settings.inputListGeometry = QByteArray("\x01\x00geometry", 10);
        settings.projectFolder = dir.path();
        ASSERT_EQ(settings.save(), 0u);
    }
    const QByteArray saved = eswRead(path);
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("saved.ini"));
    ASSERT_TRUE(QFile::copy(path, copy));
    // The settings' own writer, given what the saved file reads back as.
    const QString again = QDir(dir.path()).filePath(QStringLiteral("again.ini"));
    QSettings read(copy, QSettings::IniFormat);
    read.setIniCodec(QTextCodec::codecForLocale());
    {
        QSettings rewritten(again, QSettings::IniFormat);
        rewritten.setIniCodec(QTextCodec::codecForLocale());
        for (const QString& key : read.allKeys()) {
            rewritten.setValue(key, read.value(key));
        }
        rewritten.sync();
        ASSERT_EQ(rewritten.status(), QSettings::NoError);
    }
    EXPECT_EQ(saved.toStdString(), eswRead(again).toStdString())
        << "codec " << QTextCodec::codecForLocale()->name().toStdString();
    // What the editor does not know reads back as it was written (a list of
    // one item as that item, an empty list as no value, a group named like
    // the default one under the default one's name: as the format always
    // reads them).
    for (auto it = later.constBegin(); it != later.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString key = it.key() == QStringLiteral("general/lower") ? QStringLiteral("General/lower") : it.key();
        ASSERT_TRUE(read.contains(key));
        // (The locale's codec may hold no Japanese.)
        if (it.value().userType() == QMetaType::QStringList) {
            EXPECT_EQ(read.value(key).toStringList(), it.value().toStringList());
        } else if (key != QStringLiteral("Later/unicode") || QTextCodec::codecForLocale()->mibEnum() == 106) {
            EXPECT_EQ(read.value(key), it.value());
        }
    }
    EXPECT_EQ(read.value(QStringLiteral("MainWindow/size")).toSize(), QSize(945, 693));
    EXPECT_EQ(read.value(QStringLiteral("InputList/geometry")).toByteArray(), QByteArray("\x01\x00geometry", 10));
}

// The save needs no temporary folder: with TMPDIR missing or naming a file
// it still writes the file, and leaves nothing beside it.
TEST(EditorSettingsWrite, ASaveNeedsNoTemporaryFolder)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("a file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString settingsFolder = QDir(dir.path()).filePath(QStringLiteral("settings"));
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    const QString path = QDir(settingsFolder).filePath(QStringLiteral("ZOVezari.ini"));
    const struct {
        const char* name;
        QString temporaryFolder;
    } cases[] = {
        {"TMPDIR names no folder", QDir(dir.path()).filePath(QStringLiteral("missing"))},
        {"TMPDIR names a file", blocker},
    };
    std::uint32_t scale = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scale = (scale + 1) % 3;
        {
            const EswEnvironment temporary("TMPDIR", QFile::encodeName(c.temporaryFolder));
            ZORVAN::ZorvanEditorSetting settings(path, dir.path());
            settings.scaleIndex = scale;
            EXPECT_EQ(settings.save(), 0u);
        }
        EXPECT_EQ(ZORVAN::ZorvanEditorSetting(path, dir.path()).scaleIndex, scale);
        EXPECT_EQ(eswBeside(settingsFolder, QStringLiteral("ZOVezari.ini")), QStringList());
    }
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 0u) << warnings.all();
}

// A settings file kept as a link (dotfiles kept in a folder of their own)
// stays a link: the file it names gets the new values and keeps its mode,
// and nothing is left beside either. A link whose file's folder is gone
// fails with a line that names that folder and the system's reason.
TEST(EditorSettingsWrite, ASettingsFileKeptAsALinkStaysALink)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
    const QString dotfiles = QDir(dir.path()).filePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    const QString path = QDir(data).filePath(QStringLiteral("ZOVezari.ini"));
    const QString kept = QDir(dotfiles).filePath(QStringLiteral("ZOVezari.ini"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[MainWindow]\nscale=1\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0600), 0);
    ASSERT_EQ(::symlink("../dotfiles/ZOVezari.ini", QFile::encodeName(path).constData()), 0);
    {
        ZORVAN::ZorvanEditorSetting settings(path, dir.path());
        EXPECT_EQ(settings.scaleIndex, 1u);
        settings.scaleIndex = 2;
        ASSERT_EQ(settings.save(), 0u);
    }
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ZORVAN::ZorvanEditorSetting(kept, dir.path()).scaleIndex, 2u);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(eswBeside(data, QStringLiteral("ZOVezari.ini")), QStringList());
    EXPECT_EQ(eswBeside(dotfiles, QStringLiteral("ZOVezari.ini")), QStringList());
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 0u) << warnings.all();

    // The folder of the file the link names is gone.
    ASSERT_TRUE(QFile::remove(kept));
    ASSERT_TRUE(QDir(dotfiles).removeRecursively());
    ZORVAN::ZorvanEditorSetting settings(path, dir.path());
    EXPECT_NE(settings.save(), 0u);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    const std::vector<std::string> lines = log.linesWith("[E] ");
    ASSERT_EQ(lines.size(), 1u);
    const std::string line = lines.front();
    EXPECT_EQ(line.rfind("[E] ZorvanEditorSetting::save - cannot save \"" + path.toStdString() + "\": ", 0), 0u) << line;
    EXPECT_NE(line.find(dir.path().toStdString() + "/data/../dotfiles/"), std::string::npos) << line;
    EXPECT_NE(line.find(std::strerror(ENOENT)), std::string::npos) << line;
    EXPECT_EQ(line.find("0x80000000"), std::string::npos) << line;
}

// A save whose temporary cannot be made beside the file the user's link
// names (its folder refuses new files) names that file in its line, never
// the temporary's hidden stem.
TEST(EditorSettingsWrite, ATemporaryThatCannotBeMadeIsToldWithTheFileSaved)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
    }
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
    const QString ro = QDir(dir.path()).filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(ro));
    const QString path = QDir(data).filePath(QStringLiteral("ZOVezari.ini"));
    const QString real = QDir(ro).filePath(QStringLiteral("real.ini"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[MainWindow]\nscale=1\n");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(path).constData()), 0);
    ZORVAN::ZorvanEditorSetting settings(path, dir.path());
    EXPECT_EQ(settings.scaleIndex, 1u);
    settings.scaleIndex = 2;
    // The folder refuses every new file, as a read-only folder refuses
    // another user (root may write any).
    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, ro.toStdString() + "/", FSW_STEP_CREATE, FSW_E_ACCESS_DENIED);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        EXPECT_NE(settings.save(), 0u);
    }
    EXPECT_EQ(log.linesWith("[E] "),
              std::vector<std::string>{"[E] ZorvanEditorSetting::save - cannot save \"" + path.toStdString() +
                                       "\": " + real.toStdString() + ": " + std::strerror(EACCES) + "\n"});
    EXPECT_EQ(settings.failureMessage().toStdString(),
              "Settings Not Saved (Access Denied)! Changes are Lost at the Next Start.");
    EXPECT_EQ(eswRead(real).toStdString(), "[MainWindow]\nscale=1\n");
    EXPECT_EQ(eswBeside(ro, QStringLiteral("real.ini")), QStringList());
}

// What stands at a path, for a check that nothing changed it: its kind,
// mode and owner, a file's text, a link's target, a device's numbers.
std::string eswEntry(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::string("none: ") + std::strerror(errno);
    }
    std::string entry = std::to_string(st.st_mode) + " uid " + std::to_string(st.st_uid);
    if (S_ISREG(st.st_mode)) {
        entry += " file " + eswRead(path).toStdString();
    } else if (S_ISLNK(st.st_mode)) {
        entry += " link " + QFileInfo(path).symLinkTarget().toStdString();
    } else if (S_ISCHR(st.st_mode)) {
        entry += " device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
    }
    return entry;
}

// A settings file that is not a regular file, or is reached through a link
// that is not the user's to follow, is refused: the load never opens it (a
// pipe would hold the start for ever) and reads nothing, saying why in an
// error line; the start's check warns; the save fails with the file and the
// true reason and leaves every entry as it was: the pipe a pipe, the
// device a device, the file behind another user's link untouched. What is
// no regular file is told so, in the warning too ("Not a Regular File"),
// never as a permission the user lacks.
TEST(EditorSettingsWrite, WhatIsNotARegularFileOfTheUsersIsNeitherReadNorReplaced)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    // The text a file behind a link would give, were it read.
    const QByteArray text = "[MainWindow]\nscale=2\n";
    const auto pipeAt = [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    // /dev/null's numbers, made in the test's folder (as root).
    const auto deviceAt = [](const QString& at) {
        return ::geteuid() == 0 &&
               ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    };
    const auto folderAt = [](const QString& at) { return QDir().mkpath(at); };
    const auto linkTo = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    struct Scene {
        QString settings;  // the settings file's path
        QString end;       // the entry the load and the save refuse
    };
    using Make = std::function<bool(const QString& root, Scene*)>;
    // The settings file itself made by makeEnd.
    const auto itself = [](std::function<bool(const QString&)> makeEnd) -> Make {
        return [=](const QString& root, Scene* s) {
            s->settings = s->end = root + "/data/ZOVezari.ini";
            return makeEnd(s->end);
        };
    };
    // The user's link at the settings file to name in the dotfiles folder,
    // made by makeEnd.
    const auto linkedTo = [&](const char* name, std::function<bool(const QString&)> makeEnd) -> Make {
        return [=](const QString& root, Scene* s) {
            s->settings = root + "/data/ZOVezari.ini";
            s->end = root + "/dotfiles/" + QLatin1String(name);
            return makeEnd(s->end) && linkTo(s->end, s->settings);
        };
    };
    const auto nothing = [](const QString&) { return true; };
    const char* const notRegular = "Not a regular file";
    const char* const notRegularBox = "Settings Not Saved (Not a Regular File)! Changes are Lost at the Next Start.";
    const char* const deniedBox = "Settings Not Saved (Access Denied)! Changes are Lost at the Next Start.";
    const struct {
        const char* name;
        // Builds the scene in root; false where it cannot be built here.
        Make make;
        const char* reason;  // the line's reason (null: the system's text for error)
        int error;
        bool named;  // the reason names the entry (else it is the settings file itself)
        bool loadTold;  // the load logs its refusal (a file yet to be made is no refusal)
        const char* box;     // the warning's text
    } cases[] = {
        {"a pipe", itself(pipeAt), notRegular, 0, false, true, notRegularBox},
        {"a link to a pipe", linkedTo("pipe", pipeAt), notRegular, 0, true, true, notRegularBox},
        {"a link to a device", linkedTo("null", deviceAt), notRegular, 0, true, true, notRegularBox},
        {"a folder", itself(folderAt), nullptr, EISDIR, false, true, notRegularBox},
        {"a link to a folder", linkedTo("folder", folderAt), nullptr, EISDIR, true, true, notRegularBox},
        {"a dangling link into a missing folder", linkedTo("gone/ZOVezari.ini", nothing), nullptr, ENOENT, true, false,
         deniedBox},
        {"another user's link in a world-writable sticky folder",
         [&](const QString& root, Scene* s) {
             s->settings = root + "/shared/ZOVezari.ini";
             s->end = root + "/dotfiles/secret";
             QFile file(s->end);
             const QByteArray shared = QFile::encodeName(root + "/shared");
             return ::geteuid() == 0 && file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    ::mkdir(shared.constData(), 0755) == 0 && ::chmod(shared.constData(), 01777) == 0 &&
                    linkTo(s->end, s->settings) &&
                    ::lchown(QFile::encodeName(s->settings).constData(), 4242, static_cast<gid_t>(-1)) == 0;
         },
         nullptr, EACCES, false, true, deniedBox},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/data")));
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/dotfiles")));
        Scene scene;
        if (!c.make(dir.path(), &scene)) {
            std::cerr << "not built here (" << std::strerror(errno) << "): " << c.name << "\n";
            continue;
        }
        ++run;
        dctest::Warnings warnings;
        ASSERT_EQ(warnings.install(), 0u);
        const ZvTest::OperationLog log;
        ASSERT_EQ(log.result, 0u);
        const std::string settingsEntry = eswEntry(scene.settings);
        const std::string endEntry = eswEntry(scene.end);
        // A pipe's reader let go and counted (a device or a folder has none).
        struct stat end {};
        std::unique_ptr<EdTest::PipeWatch> watch;
        if (::lstat(QFile::encodeName(scene.end).constData(), &end) == 0 && S_ISFIFO(end.st_mode)) {
            watch = std::make_unique<EdTest::PipeWatch>(QFile::encodeName(scene.end).toStdString());
        }
        const std::string reason = (c.named ? scene.end.toStdString() + ": " : std::string()) +
                                   (c.reason ? c.reason : std::strerror(c.error)) + "\n";
        {
            ZORVAN::ZorvanEditorSetting settings(scene.settings, dir.path());
            EXPECT_EQ(settings.scaleIndex, 0u) << "nothing read";
            EXPECT_NE(settings.checkWritable(), 0u);
            EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 1u) << warnings.all();
            settings.scaleIndex = 1;
            EXPECT_NE(settings.save(), 0u);
            EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 2u) << warnings.all();
            EXPECT_EQ(warnings.textOf("WMID_SETTINGS_WRITE_ERROR"), c.box);
            EXPECT_EQ(settings.failureMessage().toStdString(), c.box);
        }
        if (watch != nullptr) {
            watch->stop();
            EXPECT_EQ(watch->readersSeen(), 0) << "the pipe was opened and waited on";
        }
        std::vector<std::string> lines;
        if (c.loadTold) {
            lines.push_back("[E] ZorvanEditorSetting::load - cannot load \"" + scene.settings.toStdString() +
                            "\": " + reason);
        }
        lines.push_back("[E] ZorvanEditorSetting::save - cannot save \"" + scene.settings.toStdString() + "\": " +
                        reason);
        EXPECT_EQ(log.linesWith("[E] "), lines);
        EXPECT_EQ(eswEntry(scene.settings), settingsEntry);
        EXPECT_EQ(eswEntry(scene.end), endEntry);
        EXPECT_EQ(eswBeside(QFileInfo(scene.settings).absolutePath(), QFileInfo(scene.settings).fileName()),
                  QStringList());
        EXPECT_EQ(eswBeside(QFileInfo(scene.end).absolutePath(), QFileInfo(scene.end).fileName()), QStringList());
    }
    EXPECT_GT(run, 0);
}

// Two settings objects at once over two files (the process-wide one and a
// test's, say) each read and keep their own file's text: the INI reader
// keeps what it read under the name of the descriptor it read through,
// which each object holds for its life.
TEST(EditorSettingsWrite, TwoSettingsObjectsAtOnceEachKeepTheirOwnFile)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = QDir(dir.path()).filePath(QStringLiteral("first.ini"));
    const QString second = QDir(dir.path()).filePath(QStringLiteral("second.ini"));
    for (const auto& made : {std::make_pair(first, QByteArray("[Later]\nfirst=1\n[MainWindow]\nscale=1\n")),
                             std::make_pair(second, QByteArray("[Later]\nsecond=2\n[MainWindow]\nscale=2\n"))}) {
        QFile file(made.first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(made.second), made.second.size());
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ZORVAN::ZorvanEditorSetting one(first, dir.path());
        ZORVAN::ZorvanEditorSetting two(second, dir.path());
        EXPECT_EQ(one.scaleIndex, 1u);
        EXPECT_EQ(two.scaleIndex, 2u);
        EXPECT_EQ(one.fileName(), first);
        EXPECT_EQ(two.fileName(), second);
        EXPECT_EQ(one.save(), 0u);
        EXPECT_EQ(two.save(), 0u);
    }
    const QByteArray one = eswRead(first);
    const QByteArray two = eswRead(second);
    EXPECT_TRUE(one.contains("first=1") && !one.contains("second")) << one.toStdString();
    EXPECT_TRUE(two.contains("second=2") && !two.contains("first")) << two.toStdString();
}

}  // namespace
