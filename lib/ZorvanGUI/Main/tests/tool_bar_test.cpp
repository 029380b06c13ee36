// The tool bar: the scene number and its blink, the meter bridge's bars and
// meter ids, the tab buttons and what they open, the account and message
// area, and the CPU load sampler with what it writes.

#include "main_screens_test_support.h"

#include "Main/View_ToolBar.h"
#include "Main/ZorvanCpuLoadSampler.h"

#include "Widget_Meter.h"
#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "gui_PAButton.h"
#include "gui_ResourceCache.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

namespace {

using ZORVAN::View_ToolBar;

constexpr const char* kTab = "/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0";
constexpr const char* kLastScene = "/Setup/Scene:0/LastScene:0";
constexpr const char* kSelectedScene = "/ConsoleSetup/Scene:0/SelectedScene:0";
constexpr const char* kCpuLoad = "/Status/CPULoad:0/Total:0";

// The tool bar over the console screen, with the product settings of a
// scratch working directory (application type, CPU load sampler).
class ToolBar : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // Has to come before load() reads the settings. The text comes from the virtual
        // settings(), so EditorToolBar runs this same SetUp with another application type; that
        // dispatch works because SetUp runs after construction.
        writeSettings(settings());
        ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().load(), 0u);
        ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6), 0u);
        MainScreenTest::SetUp();
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        // These are the service screens the bar finds registered. The tab test relies on both
        // sides of that: tabs 1, 2 and 6 have a screen here to open, and tab 3 has none.
        for (const char* v : {"View_ServiceScene", "View_ServiceMeter", "View_ServiceMonitor", "View_SettingMenu"}) {
            screen->record("LayerService", v);
        }
        show();
        ASSERT_EQ(open("View_ToolBar"), 0u);
        bar = screen->view<View_ToolBar>("View_ToolBar");
        ASSERT_NE(bar, nullptr);
    }
    // Undoes the process-wide state in reverse: user level and its makers first, then the screen,
    // then the product settings. ZorvanProductInfo is a singleton, so an application type of
    // EDITOR left loaded would carry over into the next test of the same process.
    void TearDown() override
    {
        (void)ZORVAN::ZorvanUserLevel::finalize();
        // Both makers are cleared after each test, whether or not it installed any, so that the
        // implementations of the locked user level test do not outlive it.
        MMSFUNC::setUserLevelImplMaker(nullptr);
        MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        MainScreenTest::TearDown();
        // Neutral settings are written and loaded while the scratch directory is still the current
        // one; only after that is the previous directory restored.
        writeSettings("[ProductInfo]\nApplicationType=\n[Setting]\nUseCpuLoad=0\n");
        (void)ZORVAN::ZorvanProductInfo::getInstance().load();
        (void)QDir::setCurrent(m_previous);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    // The CPU load tests need UseCpuLoad=1 here: they require a sampler that is not null.
    virtual const char* settings() const { return "[ProductInfo]\nApplicationType=\n[Setting]\nUseCpuLoad=1\n"; }
    // A failed ASSERT in this helper leaves only the helper, not SetUp. The test then goes on and
    // meets the failure at its next check.
    void writeSettings(const char* text)
    {
        QFile f(m_dir.filePath(QStringLiteral("SystemSetting.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Each call truncates and rewrites the same file. A test therefore hands the path to the
    // sampler once and later only changes the contents to play the next reading. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    QString writeStat(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("stat"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Returns the text as stored, without decoding it, so bytes that are not valid UTF-8 can be
    // compared exactly. A value with no text gives an empty array.
    QByteArray readBytes(const char* address)
    {
        const HVariant v = gui->readParameter(address);
        return v.toString() != nullptr ? QByteArray(v.toString()) : QByteArray();
    }
    // Clicks and then lets the consequences run, so callers can check the tab parameter and the
    // layers straight after. For a null button the ASSERT ends only this helper, and the caller
    // continues.
    void press(UIWidgets::PAButton* b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        deliver();
        settle();
    }

    QTemporaryDir m_dir;
    QString m_previous;
    View_ToolBar* bar = nullptr;
};

class EditorToolBar : public ToolBar {
protected:
    const char* settings() const override { return "[ProductInfo]\nApplicationType=EDITOR\n"; }
};

TEST_F(ToolBar, SceneNumberAndBlink)
{
    struct Row {
        const char* name;
        QByteArray last;
        QByteArray selected;
        QString shown;
        bool blinking;
    };
    const Row rows[] = {
        {"last scene only", "B12", "", QStringLiteral("B12"), false},
        {"nothing", "", "", QStringLiteral("???"), false},
        {"no title for a short number", "A3", "", QStringLiteral("A3"), false},
        {"another scene selected", "A05", "A07", QStringLiteral("A07"), true},
        {"the same selected", "A05", "A05", QStringLiteral("A05"), false},
        {"bytes of another encoding", QByteArray("\xff\xfe""A1", 4), "", QString::fromUtf8("\xff\xfe""A1"), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Makes the next write a real change in each row. Two neighbouring rows both have A05 as
        // last scene; without Z99 between them the second would write an equal value while the
        // selection still held A07 from the row before.
        writeText(kLastScene, "Z99");
        writeText(kLastScene, r.last.constData());
        // The last scene is the selected one too, until the list selects
        // another.
        EXPECT_EQ(readBytes(kSelectedScene), r.last);
        // An empty text is written too, which takes back the selection that the last scene has
        // just brought with it.
        writeText(kSelectedScene, r.selected.constData());
        EXPECT_EQ(bar->sceneNumberText(), r.shown);
        EXPECT_EQ(bar->isSceneBlinking(), r.blinking);
        EXPECT_TRUE(bar->sceneTitle().isEmpty());
    }
    // A recall makes both the recalled number and stops the blink.
    writeText(kLastScene, "A05");
    writeText(kSelectedScene, "A07");
    ASSERT_TRUE(bar->isSceneBlinking());
    QVariantMap recalled{{QStringLiteral("_NotificationType"), QStringLiteral("_Recalled")}};
    // The notification carries no scene number. The bar has to take it from the last scene, so the
    // selection goes from A07 back to A05 and the two agree again.
    EXPECT_EQ(bar->onNotify(recalled), 0u);
    deliver();
    EXPECT_EQ(readText(kSelectedScene), QStringLiteral("A05"));
    EXPECT_EQ(bar->sceneNumberText(), QStringLiteral("A05"));
    EXPECT_FALSE(bar->isSceneBlinking());
}

// A title of the scene key's full 16 characters too wide for one line takes
// two, broken between its words: no word that fits a line is cut, each
// line fits beside the lock and edit marks, and a single word wider than a
// line still shows whole over the two.
TEST_F(ToolBar, SceneTitleBreaksBetweenWordsOnTheKey)
{
    // Measures with the font constant the key itself uses, so the expected widths follow a change
    // of that font.
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(View_ToolBar::kSceneTitleFont));
    // Guards the test's own premise: if this title fitted one line, the two-line checks below
    // might never run.
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("Soundcheck Rack1")), View_ToolBar::kSceneTitleLineWidth);
    const char* const titles[] = {"Soundcheck Rack1", "SoundcheckRack o", "Walk-in music B2", "Band change Main",
                                  "Encore two songs", "Supercalifragili", "Chorus"};
    for (const char* t : titles) {
        const QString title = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        const QStringList lines = View_ToolBar::sceneTitleLines(title);
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_LE(lines.size(), 2);
        // Decides which rule applies to the title. The test works it out from the font instead of
        // fixing it per title, because whether a long word fits depends on the metrics.
        bool wordWiderThanALine = false;
        for (const QString& word : title.split(QLatin1Char(' '))) {
            wordWiderThanALine =
                wordWiderThanALine || metrics.horizontalAdvance(word) > View_ToolBar::kSceneTitleLineWidth;
        }
        // A break between words drops the space, so joining with a space must give the title back.
        // With a word too wide for a line the cut may fall inside it, and the pieces joined with
        // nothing between them must be the whole title, its spaces included.
        if (wordWiderThanALine) {
            EXPECT_EQ(lines.join(QString()).toStdString(), t);
        } else {
            EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(), t) << "a word broken across the lines";
        }
        // The width limit holds for both kinds of break, so each piece of a cut word has to fit as
        // well.
        if (lines.size() == 2) {
            for (const QString& line : lines) {
                EXPECT_LE(metrics.horizontalAdvance(line), View_ToolBar::kSceneTitleLineWidth) << line.toStdString();
            }
        }
    }
    EXPECT_EQ(View_ToolBar::sceneTitleLines(QStringLiteral("Chorus")), QStringList{QStringLiteral("Chorus")});
    EXPECT_TRUE(View_ToolBar::sceneTitleLines(QString()).isEmpty());
}

TEST_F(ToolBar, MeterBridgeBarsAndIds)
{
    EXPECT_EQ(bar->barPositions(View_ToolBar::kGroupMix).size(), 8);
    EXPECT_EQ(bar->barPositions(View_ToolBar::kGroupMix).at(5), 43);
    const QVector<int>& stmix = bar->barPositions(View_ToolBar::kGroupStMix);
    // An ASSERT, because at(6) and at(7) below are out of range on a shorter list.
    ASSERT_EQ(stmix.size(), 12);
    EXPECT_EQ(stmix.at(6), 106);
    EXPECT_EQ(stmix.at(7), 111);
    EXPECT_EQ(bar->barPositions(View_ToolBar::kGroupStereo), (QVector<int>{147, 152}));
    EXPECT_EQ(bar->barPositions(View_ToolBar::kGroupMono), (QVector<int>{159}));
    EXPECT_EQ(bar->barPositions(View_ToolBar::kGroupMonitor), (QVector<int>{167, 172}));
    EXPECT_EQ(bar->barPositions(View_ToolBar::kGroupMatrix), (QVector<int>{184, 191, 198, 205}));

    // Heights from the scales; past the table the last step; over above 126.
    const ZORVAN::MeterStyle& mono = ZORVAN::Widget_Meter::getMeterScale(1);
    // The count is unsigned: with an empty table, positionCount - 1 would wrap to a huge index in
    // the lines below.
    ASSERT_GT(mono.positionCount, 0u);
    EXPECT_EQ(View_ToolBar::barHeight(0, false), mono.positions[0]);
    // Level 126 has its own step only if the table has at least 127 entries; with a shorter one
    // the expected height is that of the last entry.
    EXPECT_EQ(View_ToolBar::barHeight(126, false), mono.positions[std::min(126u, mono.positionCount - 1)]);
    EXPECT_EQ(View_ToolBar::barHeight(255, false), mono.positions[mono.positionCount - 1]);
    // A level below zero gives no bar at all rather than the first entry of the scale.
    EXPECT_EQ(View_ToolBar::barHeight(-3, true), 0);
    EXPECT_FALSE(View_ToolBar::isOverLevel(126));
    EXPECT_TRUE(View_ToolBar::isOverLevel(127));

    // Metering point 1 takes the ids of point 23; the monitor always 23; a
    // setting outside 0 to 2 names no point.
    write("/Setup/Meter:0/Output:0/Point:0", HVariant(std::int32_t(1)));
    EXPECT_EQ(bar->meterId(View_ToolBar::kGroupMix), ZORVAN::ZorvanMeterPool::getMeterId(5, 23));
    EXPECT_EQ(bar->meterId(View_ToolBar::kGroupMatrix), ZORVAN::ZorvanMeterPool::getMeterId(10, 23));
    write("/Setup/Meter:0/Output:0/Point:0", HVariant(std::int32_t(0)));
    EXPECT_EQ(bar->meterId(View_ToolBar::kGroupMix), ZORVAN::ZorvanMeterPool::getMeterId(5, 4));
    // Checked while the setting is 0, where the Mix group uses point 4. With setting 1 both groups
    // would use 23, and the check could not tell a fixed point from one that follows the setting.
    EXPECT_EQ(bar->meterId(View_ToolBar::kGroupMonitor), ZORVAN::ZorvanMeterPool::getMeterId(9, 23));
    for (int setting : {3, 4, -1}) {
        EXPECT_EQ(View_ToolBar::meteringPointOf(setting), -1) << setting;
    }
    EXPECT_EQ(View_ToolBar::meteringPointOf(2), 25);
}

TEST_F(ToolBar, TabsOpenTheirScreensUnlessLockedOrSetByTheScreens)
{
    // The press only has to change the tab parameter for the screen to follow: further down, plain
    // writes to that parameter are expected to be judged by the same rules.
    press(bar->tabButton(2));
    EXPECT_EQ(read(kTab), 2);
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_ServiceMeter"));
    // Pressing the selected tab again closes its screen.
    press(bar->tabButton(2));
    EXPECT_EQ(read(kTab), 0);
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    // A tab the screens set themselves opens nothing; a tab without a
    // registered screen opens nothing either.
    write(kTab, HVariant(std::int32_t(5)), View_ToolBar::kOwnTabTag);
    // Gives an opening time to happen before the layer is checked; without it an empty layer would
    // prove little.
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_TRUE(ZgTest::viewLogs()[QStringLiteral("View_ServiceMonitor")].opened.empty());
    write(kTab, HVariant(std::int32_t(3)));
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    // Back to no tab, so that the 0 read after the refused press means that the press changed
    // nothing.
    write(kTab, HVariant(std::int32_t(0)));
    // The console's lock refuses a tab press with the login warning.
    write("/Volatile/ConsoleLock:0/Lock:0", HVariant(std::int32_t(1)));
    press(bar->tabButton(6));
    EXPECT_EQ(read(kTab), 0);
    EXPECT_EQ(warnings->count("WMID_LOGIN_ERROR"), 1);
    EXPECT_EQ(warnings->texts["WMID_LOGIN_ERROR"], "Operation ignored, you are not logged-in.");
    write("/Volatile/ConsoleLock:0/Lock:0", HVariant(std::int32_t(0)));
    // The same button works once the lock is off, which shows that the lock refused it and not a
    // missing screen.
    press(bar->tabButton(6));
    EXPECT_EQ(read(kTab), 6);
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingMenu"));
}

TEST_F(ToolBar, ALockedUserLevelRefusesEveryTab)
{
    MMSFUNC::installUserLevelImplsForQZ();
    // The length 7 is the six letters of "digest" and the terminating NUL. The password has to be
    // in the memory before initialize(), after which the console is expected to be locked.
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/Account/Password", HVariant("digest", 7), {0, 0, 0, 0}), 0u);
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    ASSERT_TRUE(ZORVAN::ZorvanUserLevel::isConsoleLocked());
    // This test never writes the lock parameter itself: the refusal comes by way of the user
    // level, with the same warning.
    press(bar->tabButton(1));
    EXPECT_EQ(read(kTab), 0);
    EXPECT_EQ(warnings->count("WMID_LOGIN_ERROR"), 1);
    EXPECT_TRUE(layerView("LayerService").isEmpty());
}

TEST_F(ToolBar, TheCpuLoadIsWrittenFromZeroToAHundredAndNoSampleWritesNothing)
{
    ZORVAN::ZorvanCpuLoadSampler* cpu = bar->cpuSampler();
    ASSERT_NE(cpu, nullptr);
    // A marker value in tenths of a percent, shown as 42. It still being there after a run shows
    // that the run wrote nothing.
    write(kCpuLoad, HVariant(std::int32_t(420)));
    cpu->setPath(writeStat("cpu  100 0 50 800 50 0 0 0 0 0\ncpu0 1 2 3 4 5\n"));
    // The first reading has no earlier one to be compared with, so it gives -1, but it is kept as
    // the start of the next interval.
    EXPECT_EQ(bar->runCpuSampler(), -1);
    EXPECT_EQ(read(kCpuLoad), 420);
    EXPECT_EQ(bar->areaContent(), View_ToolBar::AreaContent::CpuLoad);
    EXPECT_EQ(bar->areaText(), QStringLiteral("CPU:  42"));
    writeStat("cpu  130 0 60 950 60 0 0 0 0 0\n");
    // Since the first reading the fields grew by 30, 0, 10, 150 and 10, together 200. Only the
    // fourth counts as idle, so 50 of 200 are load: 25 percent, written as 250. Counting the fifth
    // as idle too would give 20.
    EXPECT_EQ(bar->runCpuSampler(), 25);
    EXPECT_EQ(read(kCpuLoad), 250);
    EXPECT_EQ(bar->areaText(), QStringLiteral("CPU:  25"));
    // An interval of idle time only: a load of 0, written.
    writeStat("cpu  130 0 60 1950 60 0 0 0 0 0\n");
    // Only the fourth field moved, by 1000, so the load is 0 of 1000. A real 0 is written, unlike
    // the -1 of a run without a result.
    EXPECT_EQ(bar->runCpuSampler(), 0);
    EXPECT_EQ(read(kCpuLoad), 0);
    EXPECT_EQ(bar->areaText(), QStringLiteral("CPU:   0"));
    // Nothing moved, counters going back, damaged lines, a missing file:
    // nothing is written.
    write(kCpuLoad, HVariant(std::int32_t(420)));
    // The first line repeats the reading before it, so the interval has a total of 0 and no load
    // can be divided out of it. In the second the first field falls from 130 to 120.
    for (const QByteArray& line :
         {QByteArray("cpu  130 0 60 1950 60\n"), QByteArray("cpu  120 0 60 1950 60\n"), QByteArray("cpu 1 2 x 4 5\n"),
          QByteArray("cpu  1 2 3 4\n"), QByteArray("cpu0 1 2 3 4 5\n"), QByteArray()}) {
        SCOPED_TRACE(line.toStdString());
        writeStat(line);
        EXPECT_EQ(bar->runCpuSampler(), -1);
        EXPECT_EQ(read(kCpuLoad), 420);
    }
    cpu->setPath(m_dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(bar->runCpuSampler(), -1);
    EXPECT_EQ(bar->runCpuSampler(), -1);
    EXPECT_EQ(read(kCpuLoad), 420);
    // The area shows the parameter, not the sampler's own result: 420 was written by the test and
    // appears as 42 though the sampler has just failed.
    EXPECT_EQ(bar->areaText(), QStringLiteral("CPU:  42"));
}

TEST(CpuStatLine, ReadsTheNumbersWhateverTheSpacingAndRefusesTheRest)
{
    struct Row {
        const char* name;
        // A QByteArray keeps its length, which the row with a NUL inside needs: its 14 bytes would
        // end after the seventh if taken as a C string.
        QByteArray line;
        bool valid;
    };
    // A line needs the label "cpu" and at least five unsigned decimal numbers, each of which fits
    // 64 bits: 18446744073709551615 is the largest accepted, and one more is refused.
    const Row rows[] = {
        {"two spaces", "cpu  1 2 3 4 5 6 7", true},
        {"one space", "cpu 1 2 3 4 5", true},
        {"tabs and trailing spaces", "cpu\t1\t 2 3  4 5   \r\n", true},
        {"leading space", "  cpu 1 2 3 4 5", true},
        {"four fields", "cpu 1 2 3 4", false},
        {"a letter", "cpu 1 2 3 4 5 x", false},
        {"a sign", "cpu 1 -2 3 4 5", false},
        {"too large", "cpu 1 2 3 4 18446744073709551616", false},
        {"the largest", "cpu 1 2 3 4 18446744073709551615", true},
        {"another label", "intr 1 2 3 4 5", false},
        {"a core", "cpu7 1 2 3 4 5", false},
        {"nothing", "", false},
        {"only the second line counts", "\ncpu 1 2 3 4 5", false},
        {"a NUL", QByteArray("cpu 1 2\0 3 4 5", 14), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZORVAN::CpuStatSample s;
        EXPECT_EQ(ZORVAN::parseCpuStatLine(r.line.constData(), static_cast<std::size_t>(r.line.size()), &s), r.valid);
        // The flag in the sample must agree with the return value, since cpuLoadBetween is handed
        // samples alone and has only that to go by.
        EXPECT_EQ(s.valid, r.valid);
    }
    ZORVAN::CpuStatSample a;
    ZORVAN::CpuStatSample b;
    ASSERT_TRUE(ZORVAN::parseCpuStatLine("cpu 0 0 0 0 0", 13, &a));
    ASSERT_TRUE(ZORVAN::parseCpuStatLine("cpu 18446744073709551615 0 0 18446744073709551615 0", 51, &b));
    // The two fields at the 64-bit maximum add up to more than 64 bits hold. Half of the growth is
    // idle, so the load is 50; a total that wrapped around would give something else.
    EXPECT_EQ(ZORVAN::cpuLoadBetween(a, b), 50);
    EXPECT_EQ(ZORVAN::cpuLoadBetween(b, a), -1);
    EXPECT_EQ(ZORVAN::cpuLoadBetween(ZORVAN::CpuStatSample(), b), -1);
}

TEST_F(ToolBar, TheAreaShowsAMessageTheLoadOrTheUser)
{
    struct Row {
        const char* name;
        const char* address;
        std::int32_t value;
        const char* text;
    };
    const Row rows[] = {
        {"cue", "/Volatile/Cue:0/ActiveCategory:0", 2, "CUE"},
        {"oscillator", "/Volatile/Oscillator:0/On:0", 1, "Oscillator"},
        {"quick config", "/Status/QuickConfig:0/Patching:0", 1, "Quick Config"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        write(r.address, HVariant(r.value));
        EXPECT_EQ(bar->areaContent(), View_ToolBar::AreaContent::Message);
        EXPECT_EQ(bar->areaText().toStdString(), r.text);
        // Clears the message before the next row, so that each text is seen with its own cause
        // alone and the load returns after the last one.
        write(r.address, HVariant(std::int32_t(0)));
    }
    EXPECT_EQ(bar->currentMessage(), -1);
    EXPECT_EQ(bar->areaContent(), View_ToolBar::AreaContent::CpuLoad);
    // The USB storage's states stop at 2: no access message.
    write("/Status/USBStorage:0/ConnectStatus:0", HVariant(std::int32_t(2)));
    EXPECT_EQ(bar->currentMessage(), -1);
}

TEST_F(EditorToolBar, TheEditorHasNoRecorderNoUsbMessageAndShowsTheUser)
{
    EXPECT_EQ(bar->cpuSampler(), nullptr);
    EXPECT_FALSE(bar->tabButton(4)->isEnabled());
    EXPECT_FALSE(bar->tabButton(7)->clickable());
    write("/Status/USBStorage:0/ConnectStatus:0", HVariant(std::int32_t(3)));
    write("/Status/QuickConfig:0/Patching:0", HVariant(std::int32_t(1)));
    // Patching at 1 showed "Quick Config" on the console in the test above; in the editor it gives
    // no message, and neither does the storage state 3.
    EXPECT_EQ(bar->currentMessage(), -1);
    EXPECT_EQ(bar->areaContent(), View_ToolBar::AreaContent::Account);
    EXPECT_EQ(bar->areaText(), QStringLiteral("Administrator"));
    // The length counts the NUL after the three letters. The name is stored before the index moves
    // to account 2, so it is there when the area looks it up.
    write("/Security/UserAccount:0/QZ:0/Account:2/UserName:0", HVariant("Mia", 4));
    write("/StaticSetup/UserAccount:0/CurrentUserIndex:0", HVariant(std::int32_t(2)));
    EXPECT_EQ(bar->areaText(), QStringLiteral("Mia"));
    // The console's lock parameter does not refuse tabs in the editor.
    write("/Volatile/ConsoleLock:0/Lock:0", HVariant(std::int32_t(1)));
    press(bar->tabButton(1));
    EXPECT_EQ(read(kTab), 1);
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_ServiceScene"));
}

}  // namespace
