// The editor's settings file when it cannot be written: told as a warning
// at start and at the save, the save answering the failure, the text for
// the message shown after the window has gone, and an error line in the log
// that names the file and the system's reason.

#include "ZorvanEditorSetting.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "dbgc_DataLogger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(EditorSettingsWrite, AFileThatCannotBeWrittenIsToldAtStartAndAtTheSave)
{
    EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    dctest::Warnings warnings;
    ASSERT_EQ(warnings.install(), 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings' folder is a file: no write can succeed, for root too.
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ZORVAN::ZorvanEditorSetting settings(QDir(blocker).filePath(QStringLiteral("ZOVezari.ini")), dir.path());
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
    ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 30), 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = QDir(blocker).filePath(QStringLiteral("ZOVezari.ini"));
    ZORVAN::ZorvanEditorSetting settings(path, dir.path());
    EXPECT_NE(settings.save(), 0u);
    const std::string line = "[E] ZorvanEditorSetting::save - cannot save \"" + path.toStdString() +
                             "\": " + std::strerror(ENOTDIR) + "\n";
    // Beside the warning's own record, one error line.
    std::vector<std::string> errors;
    for (std::uint32_t i = 0; i < DBGC::DataLogger::instance().getCount(DBGC::DBGC_RING_OPERATION); ++i) {
        DBGC::LogRecord record;
        if (DBGC::DataLogger::instance().getRecord(DBGC::DBGC_RING_OPERATION, i, record) == 0 &&
            record.text.rfind("[E]", 0) == 0) {
            errors.push_back(record.text);
            EXPECT_EQ(record.level, DBGC::DBGC_LEVEL_ERROR);
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{line});
    EXPECT_EQ(warnings.count("WMID_SETTINGS_WRITE_ERROR"), 1u) << warnings.all();
    (void)DBGC::DataLogger::instance().finalize();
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
