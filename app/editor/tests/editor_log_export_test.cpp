// The log screen's export in the editor: the save dialog proposes the file
// named after the moment of saving in the remembered log folder, a
// cancelled dialog writes nothing, a save remembers its folder for the next
// dialog, a failed export names the file and the system's reason in the
// log, an export is logged as one, and a link at the picked name is never
// written through.
#include "ZorvanClientGUI.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "Setting/View_SettingLog.h"
#include "Setting/Widget_LogListCell.h"
#include "ZorvanTable.h"
#include "ZorvanProductInfo.h"
#include "dbgc_DataLogger.h"
#include "zv_operation_log.h"
#include "wmsg_WarningManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The warnings raised while a test runs.
class EleWarnings : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        raised << QString::fromLatin1(identifier);
        return 0;
    }
    QStringList raised;
};

class EditorLogExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ASSERT_EQ(setup.loadResult, 0u);
        ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().getApplicationType(),
                  ZORVAN::ZorvanProductInfo::kAppEditor);
        ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 300, 1000), 0u);
        ASSERT_TRUE(folder.isValid());
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        (void)WMSG::WarningManager::getInstance().addCallback(&warnings);
        ZORVAN::ZorvanEditorSeams::instance().saveFile = [this](QWidget*, const QString& caption,
                                                                const QString& start, const QString& filter) {
            captions << caption;
            starts << start;
            filters << filter;
            return answer;
        };
    }
    void TearDown() override
    {
        (void)WMSG::WarningManager::getInstance().removeCallback(&warnings);
        gui.reset();
        (void)DBGC::DataLogger::instance().finalize();
        ZORVAN::ZorvanEditorSeams::reset();
    }
    ZORVAN::View_SettingLog* open()
    {
        EXPECT_EQ(gui->openView(QStringLiteral("View_SettingLog"), QVariantMap(), false), 0u);
        return qobject_cast<ZORVAN::View_SettingLog*>(gui->currentViewOfLayer(QStringLiteral("LayerService")));
    }

    EdTest::Session session;
    dctest::ProductSetup setup{true};
    QTemporaryDir folder;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    QString answer;
    QStringList captions;
    QStringList starts;
    QStringList filters;
    EleWarnings warnings;
};

TEST_F(EditorLogExport, TheDialogProposesTheMomentsNameAndASaveRemembersItsFolder)
{
    ASSERT_EQ(DBGC::DataLogger::instance().log(0, 2, nullptr, 0, "Scene A01 stored"), 0u);
    ZORVAN::View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->storageReady());

    // Cancelled: nothing written, nothing shown, no folder remembered.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_EQ(view->saveLogFile(), 0u);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(starts.size(), 1);
    const QString proposed = QFileInfo(starts.front()).fileName();
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("^QZ_(\\d{8})_(\\d{6})\\.log$")).match(proposed);
    ASSERT_TRUE(name.hasMatch()) << proposed.toStdString();
    const QDateTime named =
        QDateTime::fromString(name.captured(1) + name.captured(2), QStringLiteral("yyyyMMddhhmmss"));
    EXPECT_TRUE(named >= before && named <= after) << proposed.toStdString();
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.log")));
    EXPECT_TRUE(ZORVAN::ZorvanEditorSetting::instance().logFolder.isEmpty());
    EXPECT_TRUE(warnings.raised.isEmpty()) << warnings.raised.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Saved where the dialog points: the file and, for the next dialog, its
    // folder.
    answer = QDir(folder.path()).filePath(QStringLiteral("operation.log"));
    EXPECT_EQ(view->saveLogFile(), 0u);
    QFile written(answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.endsWith(",Scene A01 stored\r\n")) << bytes.toStdString();
    EXPECT_EQ(warnings.raised, QStringList{QStringLiteral("WMID_FILE_SAVE_FINISH")});
    EXPECT_EQ(QFileInfo(ZORVAN::ZorvanEditorSetting::instance().logFolder).canonicalFilePath(),
              QFileInfo(folder.path()).canonicalFilePath());
    answer.clear();
    EXPECT_EQ(view->saveLogFile(), 0u);
    ASSERT_EQ(starts.size(), 3);
    EXPECT_EQ(QFileInfo(QFileInfo(starts.back()).absolutePath()).canonicalFilePath(),
              QFileInfo(folder.path()).canonicalFilePath());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A folder that is not there: "Couldn't Write File." as before, and an
// error line in the operation log with the file and why: the Log screen's
// row leads with them (what failed, the file's name, the reason), the
// whole line (the place, the whole path) is the one the export writes.
TEST_F(EditorLogExport, AFailedExportNamesTheFileAndTheReason)
{
    ZORVAN::View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    answer = QDir(folder.path()).filePath(QStringLiteral("gone/operation.log"));
    EXPECT_NE(view->saveLogFile(), 0u);
    EXPECT_EQ(warnings.raised, QStringList{QStringLiteral("WMID_FILE_WRITE_ERROR")});
    const std::string line = "[E] View_SettingLog::saveLogFile - cannot export \"" + answer.toStdString() +
                             "\": " + std::strerror(ENOENT) + "\n";
    const std::vector<std::string> errors = ZvTest::operationLogLinesWith("[E] ");
    EXPECT_EQ(errors, std::vector<std::string>{line});

    const std::string userText = std::string("Cannot export \"operation.log\": ") + std::strerror(ENOENT);
    // The row, once the screen's poll took the record in.
    ZORVAN::Widget_LogListCell* cell = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < view->table()->cellCount() && cell == nullptr; ++i) {
                auto* c = qobject_cast<ZORVAN::Widget_LogListCell*>(view->table()->cell(i));
                if (c != nullptr && c->hasItem() && c->shownRow().message == line) {
                    cell = c;
                }
            }
            return cell != nullptr;
        },
        20000));
    EXPECT_EQ(cell->messageText().toStdString(), userText);
    EXPECT_EQ(cell->shownMessage().toStdString(), userText);
    // Exported: the whole line.
    answer = QDir(folder.path()).filePath(QStringLiteral("operation.log"));
    EXPECT_EQ(view->saveLogFile(), 0u);
    QFile written(answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.contains("," + QByteArray::fromStdString(line).chopped(1) + "\r\n")) << bytes.toStdString();
}

// An export is logged as an export, under its file's name, not as the
// "Saving Finished" of a project save; the Log screen shows the line whole.
TEST_F(EditorLogExport, AnExportIsLoggedAsAnExportWithItsFilesName)
{
    ZORVAN::View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    answer = QDir(folder.path()).filePath(QStringLiteral("operation.log"));
    ASSERT_EQ(view->saveLogFile(), 0u);
    EXPECT_EQ(warnings.raised, QStringList{QStringLiteral("WMID_FILE_SAVE_FINISH")});
    EXPECT_EQ(ZvTest::operationLogShownWith("Saving Finished"), std::vector<std::string>());
    EXPECT_EQ(ZvTest::operationLogShownWith("Log Exported"),
              std::vector<std::string>{"Log Exported to \"operation.log\""});
}

// A link at the name the user picked is refused as it stands: what it names
// keeps its text, and the failure says why.
TEST_F(EditorLogExport, ALinkAtThePickedNameIsNeverWrittenThrough)
{
    ZORVAN::View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    const QString kept = QDir(folder.path()).filePath(QStringLiteral("kept.txt"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("the user's notes\n"), 17);
    }
    answer = QDir(folder.path()).filePath(QStringLiteral("operation.log"));
    ASSERT_TRUE(QFile::link(kept, answer));
    EXPECT_NE(view->saveLogFile(), 0u);
    EXPECT_EQ(warnings.raised, QStringList{QStringLiteral("WMID_FILE_WRITE_ERROR")});
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "the user's notes\n");
    EXPECT_EQ(QFileInfo(answer).symLinkTarget(), kept);
    EXPECT_EQ(ZvTest::operationLogLinesWith("[E] "),
              std::vector<std::string>{"[E] View_SettingLog::saveLogFile - cannot export \"" + answer.toStdString() +
                                       "\": Is a symbolic link\n"});
}

}  // namespace
