// The log screen over QZ6 memory and the real data logger: the rows newest
// first, records that arrive while it is open, the debug ring, the header
// sorting, the Save button's state, and the export onto the console's
// storage folder byte for byte, with a failing write leaving the old file.
#include "Main/tests/model_pages_test_support.h"
#include "Setting/tests/scene_failure_rows_support.h"
#include "zv_qt_wait.h"

#include "Setting/LogLineText.h"
#include "Setting/View_SettingLog.h"
#include "Setting/Widget_LogListCell.h"

#include "ZorvanResources.h"
#include "ZorvanTable.h"
#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "fsw_faultinject.h"
#include "gui_Painting.h"
#include "hlib_debug.h"
#include "zv_temp_dir.h"

#include "AbstractThread.h"
#include "ThreadMessage.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZORVAN::LogItemCache;
using ZORVAN::LogItemCacheList;
using ZORVAN::View_SettingLog;

// "DeviceControl" as far as storage flushes go: counts them.
class LstDeviceControl : public TMS::AbstractThread {
public:
    LstDeviceControl() : TMS::AbstractThread(8) {}
    ~LstDeviceControl() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    bool run()
    {
        return initialize("DeviceControl", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                          TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()) == 0 &&
               TMS::AbstractThread::start(TMS::AbstractMessage::getEmptyParameterMap()) == 0;
    }
    // Waits (bounded) until n flushes came.
    bool waitFlushes(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_done.wait_for(lock, std::chrono::seconds(10), [&] { return m_flushes >= n; });
    }
    int flushes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_flushes;
    }

protected:
    HResult onReceiveMessage(const TMS::AbstractMessage& m) override
    {
        const HVariant command = m.getParameter("CommandName");
        if (command.toString() != nullptr && std::string(command.toString()) == "FlushStorage") {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                ++m_flushes;
            }
            m_done.notify_all();
        }
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_flushes = 0;
};

// The screen with a clock that stands still.
class LstLogScreen : public View_SettingLog {
public:
    LstLogScreen(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingLog(info, parent) {}
    static QDateTime& now()
    {
        static QDateTime t;
        return t;
    }

protected:
    QDateTime currentLocalTime() const override { return now(); }
};

class LogScreen : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPagesTest::ModelPages::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        // The bridge is through its start-up (startGuiBridge waits for it), so
        // none of its lines reach the debug ring after it is emptied here.
        ASSERT_EQ(logger().initialize(0, 300, 1000), 0u);
        LstLogScreen::now() = QDateTime(QDate(2031, 11, 9), QTime(21, 4, 9));
        m_dir = zvMakeTempDir("log_screen_");
        ASSERT_FALSE(m_dir.empty());
        m_storage = ZORVAN::ZorvanProductInfo::getInstance().getStoragePath();
        ZORVAN::ZorvanProductInfo::getInstance().setStoragePath(m_dir);
        screen->add<LstLogScreen>("LayerService", "View_SettingLog");
        screen->record("LayerService", "View_SettingMenu");
        show();
    }
    void TearDown() override
    {
        ZORVAN::ZorvanProductInfo::getInstance().setStoragePath(m_storage);
        setDebugState(0);
        ModelPagesTest::ModelPages::TearDown();
        (void)logger().finalize();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static DBGC::DataLogger& logger() { return DBGC::DataLogger::instance(); }
    View_SettingLog* open()
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingLog"),
                                               {{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}},
                                               false)));
        settle();
        deliver();
        settle();
        return screen->view<View_SettingLog>("View_SettingLog");
    }
    void setDebugState(std::uint32_t on)
    {
        std::vector<TMS::SystemInfoChange> changes{{"DebugState", 0, HVariant(on)}};
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
    }
    // Runs the event loop until the table shows rows (bounded).
    static bool waitRows(View_SettingLog* view, int rows)
    {
        return QTest::qWaitFor([&] { return view->table()->cellCount() == rows; }, 20000);
    }
    static std::vector<std::string> messages(View_SettingLog* view)
    {
        std::vector<std::string> out;
        for (const LogItemCache& row : view->logList().rows) {
            out.push_back(row.message);
        }
        return out;
    }
    // The shown messages, one per line, for a failure's message.
    static std::string shown(View_SettingLog* view)
    {
        std::string out;
        for (const std::string& m : messages(view)) {
            out += m + '\n';
        }
        return out;
    }
    QString file(const char* name) const { return QDir(QString::fromStdString(m_dir)).filePath(QLatin1String(name)); }
    QStringList entries() const
    {
        return QDir(QString::fromStdString(m_dir)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // What the export of ring 0 holds with the formats in memory, read from
    // the logger record by record.
    QByteArray expectedExport(int dateFormat, int timeFormat)
    {
        QByteArray out;
        for (std::uint32_t i = 0; i < logger().getCount(0); ++i) {
            DBGC::LogRecord r;
            EXPECT_EQ(logger().getRecord(0, i, r), 0u);
            ZORVAN::LogDateTime t;
            t.year = r.year;
            t.month = r.month;
            t.day = r.day;
            t.hour = r.hour;
            t.minute = r.minute;
            t.second = r.second;
            out += ZORVAN::logTimestampText(t, ZORVAN::logDatePattern(dateFormat), timeFormat).toUtf8() + ',' +
                   ZORVAN::logMessageText(r.text).toUtf8() + "\r\n";
        }
        return out;
    }

    std::string m_dir;
    std::string m_storage;
};

TEST_F(LogScreen, OpensOnTheOperationLogNewestFirstWithTheMessageBreakingTies)
{
    for (const char* text : {"Scene A02 stored", "Fader moved", "Scene A01 recalled", "Fader moved"}) {
        ASSERT_EQ(logger().log(0, 2, nullptr, 0, "%s", text), 0u);
    }
    ASSERT_EQ(logger().log(1, 1, "link.cpp", 3, "debug only"), 0u);
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->table(), nullptr);
    ASSERT_EQ(view->table()->cellCount(), 4);
    // The expected order: the rows sorted by their own time keys, newest
    // first, the message ascending among rows of one second.
    std::vector<LogItemCache> rows = view->logList().rows;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GE(rows[i - 1].timeKey, rows[i].timeKey);
        if (rows[i - 1].timeKey == rows[i].timeKey) {
            EXPECT_LE(rows[i - 1].message, rows[i].message);
        }
    }
    QString title;
    ASSERT_EQ(view->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("LOG"));
    EXPECT_EQ(read(QStringLiteral("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0")), 6);
    EXPECT_TRUE(view->leftButton()->isVisible());
    // The first row's cell shows the first row.
    auto* cell = qobject_cast<ZORVAN::Widget_LogListCell*>(view->table()->cell(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->messageText().toStdString(), rows.front().message);
    EXPECT_EQ(cell->textColour(), QColor("#FFFF60"));
}

TEST_F(LogScreen, ARecordLoggedWhileOpenAppearsAtTheNextPoll)
{
    ASSERT_EQ(logger().log(0, 1, nullptr, 0, "first"), 0u);
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->table()->cellCount(), 1);
    EXPECT_TRUE(view->isPolling());
    ASSERT_EQ(logger().log(0, 3, nullptr, 0, "second"), 0u);
    ASSERT_TRUE(waitRows(view, 2));
    EXPECT_EQ(view->logList().rows.size(), 2u);
    // Closed, the screen stops polling and misses nothing at the next opening.
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    settle();
    EXPECT_FALSE(view->isPolling());
    ASSERT_EQ(logger().log(0, 3, nullptr, 0, "third"), 0u);
    view = open();
    EXPECT_EQ(view->table()->cellCount(), 3);
}

TEST_F(LogScreen, TheDebugStateShowsTheRingOfEveryRecord)
{
    ASSERT_EQ(logger().log(0, 2, nullptr, 0, "operation"), 0u);
    ASSERT_EQ(logger().log(1, 1, "x.cpp", 1, "debug"), 0u);
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->table()->cellCount(), 1);
    setDebugState(1);
    ASSERT_TRUE(waitRows(view, 2)) << shown(view);
    EXPECT_EQ(messages(view), (std::vector<std::string>{"debug", "operation"}));
    EXPECT_EQ(View_SettingLog::shownRing(), 1);
    // Back to the operation log although it has not grown meanwhile.
    setDebugState(0);
    ASSERT_TRUE(waitRows(view, 1));
    EXPECT_EQ(messages(view), std::vector<std::string>{"operation"});
}

TEST_F(LogScreen, HeadersFlipTheActiveColumnAndSortTheOtherAscending)
{
    for (const char* text : {"b", "c", "a"}) {
        ASSERT_EQ(logger().log(0, 1, nullptr, 0, "%s", text), 0u);
    }
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    auto* stamp = view->findChild<UIWidgets::PAButton*>(QStringLiteral("TitleTimeStamp"));
    auto* message = view->findChild<UIWidgets::PAButton*>(QStringLiteral("TitleComment"));
    ASSERT_NE(stamp, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(view->logList().sortColumn(), LogItemCacheList::ColumnTime);
    EXPECT_TRUE(view->logList().sortDirection());
    click(stamp);
    EXPECT_EQ(view->logList().sortColumn(), LogItemCacheList::ColumnTime);
    EXPECT_FALSE(view->logList().sortDirection());
    click(message);
    EXPECT_EQ(view->logList().sortColumn(), LogItemCacheList::ColumnMessage);
    EXPECT_FALSE(view->logList().sortDirection());
    EXPECT_EQ(messages(view), (std::vector<std::string>{"a", "b", "c"}));
    click(message);
    EXPECT_EQ(messages(view), (std::vector<std::string>{"c", "b", "a"}));
    auto* cell = qobject_cast<ZORVAN::Widget_LogListCell*>(view->table()->cell(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->messageText(), QStringLiteral("c"));
}

TEST_F(LogScreen, SaveFollowsTheRowsAndTheStorage)
{
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->saveButton(), nullptr);
    writeInt(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 2);
    EXPECT_TRUE(view->storageReady());
    ASSERT_TRUE(zvWaitPastTimers(300));
    ASSERT_FALSE(view->saveButton()->isEnabled());
    ASSERT_EQ(logger().log(0, 1, nullptr, 0, "now there is a row"), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->saveButton()->isEnabled(); }, 20000));
    writeInt(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 1);
    EXPECT_FALSE(view->storageReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->saveButton()->isEnabled(); }, 20000));
    // A save started anyway writes nothing and says nothing.
    EXPECT_EQ(view->saveLogFile(), 0x80000000u);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(warnings->count("WMID_FILE_WRITE_ERROR") + warnings->count("WMID_FILE_SAVE_FINISH"), 0);
}

TEST_F(LogScreen, TheExportIsTheRingOldestFirstByTheFormatsInMemory)
{
    // The texts as they stand (a line feed of a format's own, say): the
    // export writes each record on one line.
    for (const char* text : {"zeta", "Fader\nmoved, ch 3", "alpha", "Sc\xc3\xa8ne \xe2\x86\x92 A01"}) {
        ASSERT_EQ(logger().logText(0, 2, nullptr, 0, text), 0u);
    }
    writeInt(QStringLiteral("/StaticSetup/DateTime:0/DateFormat:0"), 2);
    writeInt(QStringLiteral("/StaticSetup/DateTime:0/TimeFormat:0"), 1);
    writeInt(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 2);
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    LstDeviceControl deviceControl;
    ASSERT_TRUE(deviceControl.run());
    const QByteArray expected = expectedExport(2, 1);
    ASSERT_EQ(view->saveLogFile(), 0u);
    // The storage is flushed once the file stands, without waiting for it.
    EXPECT_TRUE(deviceControl.waitFlushes(1));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("QZ_20311109_210409.log")});
    const QByteArray bytes = contents(file("QZ_20311109_210409.log"));
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_TRUE(bytes.contains(",zeta\r\n"));
    EXPECT_LT(bytes.indexOf(",zeta"), bytes.indexOf(",alpha"));
    EXPECT_TRUE(bytes.contains(",Fadermoved, ch 3\r\n"));
    EXPECT_TRUE(bytes.contains(" AM,") || bytes.contains(" PM,"));
    EXPECT_EQ(warnings->count("WMID_FILE_SAVE_FINISH"), 1);
    EXPECT_EQ(warnings->count("WMID_FILE_WRITE_ERROR"), 0);
}

TEST_F(LogScreen, AFailedWriteLeavesTheOldFileAndSaysOnlyThatItCouldNotWrite)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    ASSERT_EQ(logger().log(0, 2, nullptr, 0, "a record"), 0u);
    writeInt(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 2);
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    const QString target = file("QZ_20311109_210409.log");
    const QByteArray old = "an older export the user keeps\r\n";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_WRITE;
    plan.pathPrefix = m_dir;
    plan.failAt = 1;
    HResult r = 0;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        r = view->saveLogFile();
    }
    EXPECT_TRUE(hlib_failed(r));
    EXPECT_EQ(plan.failures.load(), 1u);
    EXPECT_EQ(contents(target), old);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("QZ_20311109_210409.log")});
    EXPECT_EQ(warnings->count("WMID_FILE_WRITE_ERROR"), 1);
    EXPECT_EQ(warnings->count("WMID_FILE_SAVE_FINISH"), 0);
    EXPECT_EQ(warnings->texts["WMID_FILE_WRITE_ERROR"], "Couldn't Write File.");
    // The Save button runs the same save, with the poll stopped meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->saveButton()->isEnabled(); }, 20000));
    click(view->saveButton(), QPoint(20, 20));
    EXPECT_TRUE(view->isPolling());
    EXPECT_EQ(warnings->count("WMID_FILE_SAVE_FINISH"), 1);
    EXPECT_NE(contents(target), old);
}

// A failed save's line, from the file layer, in a folder named to drive a
// terminal: the row leads with what failed, the file's name and the reason,
// which fit the row's column where the whole line would be cut before its
// file; the row sorts by what it shows. The export keeps the whole line (the
// function and the whole path), every name escaped.
TEST_F(LogScreen, AFailureRowLeadsWithWhatFailedTheFileAndTheReasonTheExportKeepsTheWholeLine)
{
    const std::string folder = m_dir + "/Shows \x1b[2J\x1b[31m\r\n[i] Scene A01 stored\a";
    const std::string project = folder + "/Festival.qzf";
    fsw_clearLastFailure();
    fsw_handle h = FSW_NO_FILE;
    ASSERT_EQ(fsw_open(&h, project.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_E_NOT_FOUND);
    FSW_LOG_FAILURE("ZorvanDeviceControlThread::finishProjectOperation", "cannot save", project.c_str(),
                    FSW_E_NOT_FOUND);
    ASSERT_EQ(logger().log(0, 1, nullptr, 0, "Zeta stored"), 0u);
    writeInt(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 2);
    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->table()->cellCount(), 2);
    const std::string reason = std::strerror(ENOENT);
    const std::string userText = "Cannot save \"Festival.qzf\": " + reason;
    const std::string whole = "[E] ZorvanDeviceControlThread::finishProjectOperation - cannot save \"" + m_dir +
                              "/Shows \\x1b[2J\\x1b[31m\\r\\n[i] Scene A01 stored\\a/Festival.qzf\": " + reason +
                              "\n";

    auto* messageHeader = view->findChild<UIWidgets::PAButton*>(QStringLiteral("TitleComment"));
    ASSERT_NE(messageHeader, nullptr);
    click(messageHeader);
    ASSERT_EQ(view->logList().rows.size(), 2u);
    const LogItemCache& failure = view->logList().rows.front();
    EXPECT_EQ(hlib_userTextShown(failure.shownMessage()), userText);
    EXPECT_EQ(failure.message, whole);
    auto* cell = qobject_cast<ZORVAN::Widget_LogListCell*>(view->table()->cell(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->messageText().toStdString(), userText);
    EXPECT_EQ(cell->shownMessage().toStdString(), userText) << "cut in the row";
    ZORVAN::Widget_LogListCell wholeLine(nullptr, 0, &failure);
    LogItemCache asBefore = failure;
    asBefore.userMessage.clear();
    ASSERT_EQ(wholeLine.setRowAndItem(0, &asBefore), 0u);
    EXPECT_TRUE(wholeLine.shownMessage().endsWith(QStringLiteral(".."))) << "the whole line fits the row";
    EXPECT_FALSE(wholeLine.shownMessage().contains(QStringLiteral("Festival")));

    LstDeviceControl deviceControl;
    ASSERT_TRUE(deviceControl.run());
    ASSERT_EQ(view->saveLogFile(), 0u);
    const QByteArray bytes = contents(file("QZ_20311109_210409.log"));
    EXPECT_TRUE(bytes.contains("," + QByteArray::fromStdString(whole).replace("\n", "") + "\r\n")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(userText))) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains('\x1b'));
    EXPECT_EQ(bytes.count("\r\n"), 2);
}

struct LstModel {
    const char* name;
    std::uint32_t code;
};

// The model by its name in a test's failure messages.
void PrintTo(const LstModel& model, std::ostream* out) { *out << model.name; }

// The Log screen over each model's memory, with the scene banks open.
class LogScreenFailureRows : public LogScreen, public ::testing::WithParamInterface<LstModel> {
protected:
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }
};

// A scene store that the bank's folder refuses (as a read-only folder does)
// and the recall of a scene whose layout cannot be read, as the user meets
// them, shown by the Log screen's own cells with the console's font on every
// model: each row whole in its column, neither cut nor shortened, leading
// with what failed and why and naming the scene by its number and title; a
// title too long for the row gives up its middle, never the reason. The
// terminal's line and the export's keep the whole line, with the place and
// the file's whole path.
TEST_P(LogScreenFailureRows, AFailedStoreAndARefusedRecallAreWholeInTheRowAndInTheExport)
{
    if (!fsw_faultInjectionAvailable() || !ZgTest::consoleFontsLoaded()) {
        GTEST_SKIP() << "fault injection is compiled out, or the console fonts were not built";
    }
    SceneTest::SceneLists lists(GetParam().name, GetParam().code);
    ASSERT_TRUE(lists.ready);
    ASSERT_TRUE(lists.startDeviceControl());
    LogRowsTest::SceneFailures made;
    ASSERT_EQ(LogRowsTest::makeSceneFailures(lists, &made), "");
    const std::string& folder = made.folder;
    const char* const longTitle = LogRowsTest::kLongTitle;

    View_SettingLog* view = open();
    ASSERT_NE(view, nullptr);
    const std::string denied = std::strerror(EACCES);
    const std::string full = std::strerror(ENOSPC);
    const struct {
        const char* name;
        const char* scene;     // the row is the one of this scene
        std::string row;       // the row whole; empty: a row shortened in the title
        std::string begins;    // what the row begins with
        std::string ends;      // and ends with
        std::string line;      // the whole line's beginning
    } rows[] = {
        {"the refused store", "SCENE #A03", "Cannot store SCENE #A03 \"Soundcheck\": " + denied, "Cannot store SCENE #A03 \"Sound",
         "\": " + denied, "[E] ZorvanSceneList::store - cannot store SCENE #A03 as \"" + folder + "/"},
        {"the store of a long title", "SCENE #A04", std::string(), "Cannot store SCENE #A04 \"MAIN", "\": " + full,
         "[E] ZorvanSceneList::store - cannot store SCENE #A04 as \"" + folder + "/"},
        {"the refused recall", "SCENE #A02", "Cannot recall SCENE #A02 \"Encore\": its Processing layout is damaged",
         "Cannot recall SCENE #A02 \"Enc", "\": its Processing layout is damaged",
         "[E] ZorvanSceneList::recall - cannot recall SCENE #A02 \"Encore\" from \"" + folder + "/" + made.a02.getName() +
             "\": its Processing layout is damaged"},
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->table()->cellCount() >= 3; }, 20000));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZORVAN::Widget_LogListCell* cell = nullptr;
        for (int i = 0; i < view->table()->cellCount() && cell == nullptr; ++i) {
            auto* c = qobject_cast<ZORVAN::Widget_LogListCell*>(view->table()->cell(i));
            if (c != nullptr && c->messageText().contains(QLatin1String(row.scene))) {
                cell = c;
            }
        }
        ASSERT_NE(cell, nullptr) << "no row of " << row.scene;
        // The row's real width: the cell's "Comment" column less its inset,
        // in the console's font, on every model.
        auto* comment = cell->findChild<UIWidgets::PALabel*>(QStringLiteral("Comment"));
        ASSERT_NE(comment, nullptr);
        EXPECT_EQ(cell->width(), 718);
        EXPECT_EQ(comment->width(), 528);
        const QString shown = cell->shownMessage();
        EXPECT_TRUE(UIWidgets::textFits(shown, 8, comment->width() - 12)) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QString::fromStdString(row.begins))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(row.ends))) << "cut before its reason: " << shown.toStdString();
        if (!row.row.empty()) {
            EXPECT_EQ(shown.toStdString(), row.row);
            EXPECT_EQ(cell->messageText().toStdString(), row.row);
        } else {
            EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
            EXPECT_EQ(cell->messageText().toStdString(), "Cannot store SCENE #A04 \"" + std::string(longTitle) + row.ends);
        }
        // The terminal's and the export's line: whole, with the place and
        // the file's whole path.
        const LogItemCache& logged = cell->shownRow();
        EXPECT_EQ(logged.message.rfind(row.line, 0), 0u) << logged.message;
        EXPECT_TRUE(QString::fromStdString(logged.message).endsWith(QString::fromStdString(row.ends) + "\n"))
            << logged.message;
        // The export's line (the Log screen's Save) of the record.
        const QByteArray exported = ZORVAN::logExportLine(logged.message, ZORVAN::logDateTimeOf(logged), 0, 0);
        EXPECT_TRUE(exported.endsWith("," + QByteArray::fromStdString(logged.message).replace("\n", "") + "\r\n"))
            << exported.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, LogScreenFailureRows,
                         ::testing::Values(LstModel{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6},
                                           LstModel{"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4},
                                           LstModel{"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2},
                                           LstModel{"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack}),
                         [](const ::testing::TestParamInfo<LstModel>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
