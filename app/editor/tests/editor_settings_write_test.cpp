// The editor's settings file when it cannot be written: told as a warning
// at start and at the save, the save answering the failure, the text for
// the message shown after the window has gone.

#include "ZorvanEditorSetting.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

}  // namespace
