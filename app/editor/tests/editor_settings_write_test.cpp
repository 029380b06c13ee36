// The editor's settings file when it cannot be written: told as a warning
// at start and at the save, the save answering the failure, the text for
// the message shown after the window has gone, and an error line in the log
// that names the file and the system's reason.

#include "ZorvanEditorSetting.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "zv_operation_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    // A folder's name the format must quote.
    const QString shows = QDir(dir.path()).filePath(QStringLiteral("Tour, \"2024\"; =live"));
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

}  // namespace
