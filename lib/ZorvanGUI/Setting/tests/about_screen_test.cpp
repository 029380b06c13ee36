// The about screen over real memory: the card row from the card status
// record, the page chosen by "_TabPage", the version rows in debug state
// (the PNC row by model, the MAINCOM sheet), the corner gesture that
// switches "DebugState" and its breaking off (also by closing the screen),
// and the licence page drawing only the lines in view.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingAbout.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "AbstractThread.h"
#include "ThreadRepository.h"
#include "ZorvanLicences.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"

#include <QImage>
#include <QPainter>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::CSlotSetupUiInfo_QB48K;
using ZORVAN::View_SettingAbout;

// The MAINCOM sheet of the test: the product information has no setter.
class AboutWithSheet : public View_SettingAbout {
public:
    AboutWithSheet(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingAbout(info, parent) {}

protected:
    // DebugStateShowsEveryVersionRow expects "1A2B hex", so the suffix has to come from the view
    // and not from this text.
    QString mainComSheet() const override { return QStringLiteral("1A2B"); }
};

// Runs the about screen in the model-pages harness. Tests open it by name, find its widgets by
// object name, and see its effect in the model, the bridge's pending record and the view's own
// accessors.
class AboutScreen : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        // The bridge's pending record, where the screen commits the state.
        TMS::TMSMutex mutex("AboutInfo");
        // The mutex is declared before the record attached to it and is therefore destroyed after
        // it. The record is attached and defined before the bridge copies it.
        TMS::SystemInfo info;
        ASSERT_EQ(info.attach(&mutex), 0u);
        ASSERT_EQ(info.define(ZvTest::testInfo(), 4), 0u);
        ASSERT_EQ(bridge->copyPendingSystemInfo(info), 0u);
        // The card status sits in a singleton that outlives each test, so it is reset here and
        // again in TearDown; otherwise a card type set by one test would reach the next.
        CSlotSetupUiInfo_QB48K::getInstance().reset();
        // The subclass is registered under the real view's name, so openAbout gets the version
        // with the fixed sheet text.
        screen->add<AboutWithSheet>("LayerService", "View_SettingAbout");
        screen->record("LayerService", "View_SettingMenu");
        show();
    }
    void TearDown() override
    {
        CSlotSetupUiInfo_QB48K::getInstance().reset();
        ModelPages::TearDown();
    }
    View_SettingAbout* openAbout(const QVariantMap& args = QVariantMap())
    {
        // EXPECT rather than ASSERT, because the fatal gtest macros need a function returning
        // void. Callers that use the view check it for null themselves.
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingAbout"), args, false)));
        settle();
        return screen->view<View_SettingAbout>("View_SettingAbout");
    }
    // Sets the state through the bridge instead of the corner gesture, then calls the change
    // handler directly so that the open screen is up to date when this returns.
    void setDebug(bool on)
    {
        std::vector<TMS::SystemInfoChange> changes{{"DebugState", 0, HVariant(std::uint32_t(on ? 1 : 0))}};
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
        settle();
    }
    bool debugState() { return View_SettingAbout::getDebugState(); }
    // What the screen committed to the bridge, before the bridge's thread
    // publishes it.
    int committedDebugState()
    {
        HVariant v;
        // The result -1 means that no value could be read, which keeps it apart from a stored 0
        // for off.
        if (hlib_failed(bridge->getPendingSystemInfo().get(&v, "DebugState", 0)) || !v.isValid()) {
            return -1;
        }
        return v.toInt();
    }
    QString labelText(View_SettingAbout* view, const char* name)
    {
        auto* label = view->findChild<UIWidgets::PALabel*>(QLatin1String(name));
        // A missing label yields a text that no test expects, so the comparison fails with a
        // readable message instead of a null dereference.
        return label != nullptr ? label->text() : QStringLiteral("<missing>");
    }
    static void mouse(QWidget* w, QEvent::Type type)
    {
        // The second button argument is the state after the event, so on a release the left button
        // is no longer in it. sendEvent delivers synchronously, and the handler has run when this
        // returns.
        QMouseEvent ev(type, QPointF(10, 10), w->mapToGlobal(QPoint(10, 10)), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
    QWidget* corner(View_SettingAbout* view, const char* name) { return view->findChild<QWidget*>(QLatin1String(name)); }
};

// The same fixture under the rack model, for the row that reads a different version item there.
class AboutScreenRack : public AboutScreen {
protected:
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

TEST_F(AboutScreen, CardRowFromTheCardStatus)
{
    struct Case {
        std::int32_t type;
        const char* text;
    };
    // Each version word is printed from its lowest byte up: 0x0102030A gives 10.3.2.1. The third
    // word shows three bytes only, so 0xFF0A0B0C gives 12.11.10 and its top byte 0xFF must not
    // appear.
    auto& card = *CSlotSetupUiInfo_QB48K::getInstance().consoleStatus();
    (void)card.setVersion1(0x0102030Au);
    (void)card.setVersion2(0u);
    (void)card.setVersion3(0xFF0A0B0Cu);
    // Types 2 and 0 must give the no-card text although the version words set above are still
    // there.
    for (const Case& c : {Case{1, "10.3.2.1   0.0.0.0   12.11.10"}, Case{2, "No Card Inserted"},
                          Case{0, "No Card Inserted"}}) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(card.setCardType(c.type), 0u);
        EXPECT_EQ(View_SettingAbout::danteVersionText(), QLatin1String(c.text));
        View_SettingAbout* view = openAbout();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(labelText(view, "about_version_dante"), QLatin1String(c.text));
        // Closing the layer makes the next round open the screen anew with the next card type.
        ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
        settle();
    }
}

TEST_F(AboutScreen, TabPageChoosesThePage)
{
    struct Case {
        QVariant tab;
        int page;
        const char* title;
    };
    // A number and a text holding a number both choose the page; a text that is no number and a
    // missing argument both fall back to page 0.
    for (const Case& c : {Case{QVariant(1), 1, "LICENCE"}, Case{QVariant(QStringLiteral("two")), 0, "VERSION"},
                          Case{QVariant(), 0, "VERSION"}, Case{QVariant(QStringLiteral("1")), 1, "LICENCE"}}) {
        SCOPED_TRACE(c.title);
        QVariantMap args;
        // An invalid QVariant marks the case in which the key is left out altogether, not passed
        // with an empty value.
        if (c.tab.isValid()) {
            args.insert(QStringLiteral("_TabPage"), c.tab);
        }
        View_SettingAbout* view = openAbout(args);
        ASSERT_NE(view, nullptr);
        // The chosen page has to agree everywhere it can be seen: in the model parameter, the
        // title, the page widgets and the saved state. The state uses the same key that openAbout
        // passes in.
        EXPECT_EQ(read(QStringLiteral("/ConsoleStatus/GUI:0/View_SettingAbout:0/Tab:0/Page:0")), c.page);
        QString title;
        EXPECT_EQ(view->title(title), 0u);
        EXPECT_EQ(title, QLatin1String(c.title));
        EXPECT_EQ(view->shownPage(), c.page == 1 ? view->licencePage() : view->versionPage());
        EXPECT_EQ(view->licencePage()->isVisible(), c.page == 1);
        EXPECT_EQ(view->versionPage()->isVisible(), c.page == 0);
        QVariantMap state;
        EXPECT_EQ(view->saveState(state), 0u);
        EXPECT_EQ(state.value(QStringLiteral("_TabPage")).toInt(), c.page);
        ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
        settle();
    }
}

TEST_F(AboutScreen, DebugStateShowsEveryVersionRow)
{
    View_SettingAbout* view = openAbout();
    ASSERT_NE(view, nullptr);
    auto* boot = view->findChild<UIWidgets::PALabel*>(QStringLiteral("about_version_label_boot"));
    ASSERT_NE(boot, nullptr);
    // Outside the debug state the boot row is hidden, while the system row and the corner button
    // are visible.
    EXPECT_FALSE(boot->isVisible());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("about_version_system"))->isVisible());
    EXPECT_TRUE(corner(view, "modeButtonL")->isVisible());
    setDebug(true);
    ASSERT_TRUE(debugState());
    // Checks whatever labels the version page holds, so a row added later without a text or left
    // hidden fails here too.
    for (UIWidgets::PALabel* label : view->versionPage()->findChildren<UIWidgets::PALabel*>()) {
        SCOPED_TRACE(label->tag());
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(label->text().isEmpty());
    }
    // Item 12 belongs to this fixture's model; AboutScreenRack checks the same label against item
    // 13.
    std::string pnc;
    (void)ZORVAN::ZorvanProductInfo::getInstance().getVersionText(12, &pnc);
    EXPECT_EQ(labelText(view, "about_version_pnc"), QString::fromStdString(pnc));
    EXPECT_EQ(labelText(view, "about_version_maincon"), QStringLiteral("1A2B hex"));
    std::string main;
    (void)ZORVAN::ZorvanProductInfo::getInstance().getVersionText(0, &main);
    EXPECT_EQ(labelText(view, "about_version_main"), QString::fromStdString(main));
    // The open screen has to hide the row again by itself, without being closed and reopened.
    setDebug(false);
    EXPECT_FALSE(boot->isVisible());
}

TEST_F(AboutScreenRack, PncRowReadsItsOwnItemOnTheRack)
{
    View_SettingAbout* view = openAbout();
    ASSERT_NE(view, nullptr);
    setDebug(true);
    std::string pnc;
    (void)ZORVAN::ZorvanProductInfo::getInstance().getVersionText(13, &pnc);
    EXPECT_EQ(labelText(view, "about_version_pnc"), QString::fromStdString(pnc));
}

TEST_F(AboutScreen, BothCornersHeldToggleTheDebugStateOnce)
{
    View_SettingAbout* view = openAbout();
    ASSERT_NE(view, nullptr);
    // The gesture toggles, so the wait for a committed 1 below makes sense only when the state
    // starts off.
    ASSERT_FALSE(debugState());
    QWidget* left = corner(view, "modeButtonL");
    QWidget* right = corner(view, "modeButtonR");
    mouse(left, QEvent::MouseButtonPress);
    // One corner alone must not start the timer; the second press does.
    EXPECT_FALSE(view->isGestureTimerRunning());
    mouse(right, QEvent::MouseButtonPress);
    EXPECT_TRUE(view->isGestureTimerRunning());
    // The real timer runs here, so the test polls for up to 10 seconds. It looks at the pending
    // record, which is written before the bridge's thread publishes the state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return committedDebugState() == 1; }, 10000));
    // Held on: the gesture is spent until both are released and pressed again.
    EXPECT_FALSE(view->isGestureTimerRunning());
    EXPECT_EQ(view->heldModeButtons(), 0);
    // Firing has cleared the held state to 0, so a new press on the right corner counts as one
    // corner, although the left was never released.
    mouse(right, QEvent::MouseButtonPress);
    EXPECT_FALSE(view->isGestureTimerRunning());
    mouse(left, QEvent::MouseButtonRelease);
    mouse(right, QEvent::MouseButtonRelease);
    // The corners' own handling never runs: they stay off.
    EXPECT_FALSE(qobject_cast<UIWidgets::PAButton*>(left)->isOn());
}

TEST_F(AboutScreen, ReleasingACornerOrClosingBreaksTheGestureOff)
{
    View_SettingAbout* view = openAbout();
    ASSERT_NE(view, nullptr);
    QWidget* left = corner(view, "modeButtonL");
    QWidget* right = corner(view, "modeButtonR");
    mouse(left, QEvent::MouseButtonPress);
    mouse(right, QEvent::MouseButtonPress);
    ASSERT_TRUE(view->isGestureTimerRunning());
    mouse(left, QEvent::MouseButtonRelease);
    EXPECT_FALSE(view->isGestureTimerRunning());
    // The value is 2 with a single corner held, so it is a mask in which 2 stands for the right
    // corner, not a count.
    EXPECT_EQ(view->heldModeButtons(), 2);
    // Held again, then the screen closes under the fingers.
    mouse(left, QEvent::MouseButtonPress);
    // Only the left corner was pressed again; the right one still counts as held, so the timer
    // restarts.
    ASSERT_TRUE(view->isGestureTimerRunning());
    ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
    settle();
    EXPECT_FALSE(view->isGestureTimerRunning());
    EXPECT_EQ(view->heldModeButtons(), 0);
    // Compared with "not 1" rather than 0, because committedDebugState gives -1 when the record
    // holds no value.
    EXPECT_NE(committedDebugState(), 1);
    // Reopened, a single corner starts nothing.
    ASSERT_EQ(openAbout(), view);
    // Reopening returns the same view object, so a left corner still remembered from before the
    // close would complete the gesture with this press.
    mouse(right, QEvent::MouseButtonPress);
    EXPECT_FALSE(view->isGestureTimerRunning());
}

// Without a GUI bridge thread the state reads off and cannot be set.
TEST(AboutDebugState, WithoutTheBridge)
{
    // No fixture is used here. The missing bridge is asserted first, since the two results below
    // are meant for that condition alone.
    TMS::AbstractThread* none = TMS::findThread("GUIBridge");
    ASSERT_TRUE(none == nullptr || none->isNull());
    EXPECT_FALSE(View_SettingAbout::getDebugState());
    EXPECT_EQ(View_SettingAbout::setDebugState(true), 0x80000000u);
}

// The licence page draws the lines in view only: headings 26 and text lines
// 16 pixels high, separators as a line.
TEST(AboutLicenceLayout, DrawsOnlyTheLinesInView)
{
    const QByteArray text = "##* TITLE\nfirst\nsecond\nthird\n##--\n";
    // t is the scroll offset of the content and H the height of the view. In kinds, 0 is a text
    // line, 1 a heading and 2 a separator.
    struct Case {
        int t;
        int H;
        std::vector<int> kinds;
        std::vector<int> tops;
    };
    const Case cases[] = {
        // Everything in view: heading 10-35, lines 36, 52, 68, separator 84.
        {0, 290, {1, 0, 0, 0, 2}, {10, 36, 52, 68, 84}},
        // Scrolled by 40: the heading (10-35) lies above; "first" (36-51) is
        // partly in view.
        {-40, 290, {0, 0, 0, 2}, {36, 52, 68, 84}},
        // A view 50 high: the heading and "first" (starts at 36 < 50).
        {0, 50, {1, 0}, {10, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        std::vector<View_SettingAbout::LicenceLine> drawn;
        bool runPast = false;
        (void)View_SettingAbout::drawLicenseText(nullptr, text, 10, c.t, c.H, 709, &drawn, &runPast);
        ASSERT_EQ(drawn.size(), c.kinds.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(static_cast<int>(drawn[i].kind), c.kinds[i]) << i;
            // Tops are content coordinates and do not move with t: "first" is at 36 both
            // unscrolled and scrolled by 40.
            EXPECT_EQ(drawn[i].top, c.tops[i]) << i;
            EXPECT_EQ(drawn[i].height, drawn[i].kind == View_SettingAbout::kText ? 16 : 26) << i;
        }
        // Only the view 50 high stops before the end of the text; the other two cases reach the
        // separator.
        EXPECT_EQ(runPast, c.H == 50);
    }
    // The heading is shown without its marker.
    std::vector<View_SettingAbout::LicenceLine> drawn;
    (void)View_SettingAbout::drawLicenseText(nullptr, text, 10, 0, 290, 709, &drawn, nullptr);
    EXPECT_EQ(drawn.front().text, QByteArray("TITLE"));
}

TEST(AboutLicenceLayout, SeparatorIsAGreyLine)
{
    QImage image(760, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter has a block of its own, so it has finished with the image before the pixels
        // are read.
        QPainter painter(&image);
        std::vector<View_SettingAbout::LicenceLine> drawn;
        (void)View_SettingAbout::drawLicenseText(&painter, QByteArray("##--\n"), 10, 0, 60, 709, &drawn, nullptr);
        ASSERT_EQ(drawn.size(), 1u);
    }
    // The separator starts at 10 and is 26 high, so its line lies in the middle at 10 + 13 = 23.
    // Row 20, still inside the separator, stays black and shows that the line is thin.
    EXPECT_EQ(image.pixelColor(300, 23), QColor(QStringLiteral("#484848")));
    EXPECT_EQ(image.pixelColor(300, 20), QColor(Qt::black));
    // The edge is the 709 passed above, so the line ends near 609 and 620 is already beyond it.
    EXPECT_EQ(image.pixelColor(620, 23), QColor(Qt::black));  // ends 100 pixels before the edge
}

// Lines too long for the 256-character window and a text without its final
// separator fall back without harm.
TEST(AboutLicenceLayout, LongLinesAndMissingSeparators)
{
    const QByteArray longLine = QByteArray(300, 'x') + "\nnext\n";
    std::vector<View_SettingAbout::LicenceLine> drawn;
    const int bottom = View_SettingAbout::drawLicenseText(nullptr, longLine, 0, 0, 1000, 709, &drawn, nullptr);
    ASSERT_EQ(drawn.size(), 1u);  // no line feed within 256: the rest is one line
    EXPECT_EQ(bottom, 15);
    drawn.clear();
    const QList<QByteArray> texts = {QByteArray("##* A\none"), QByteArray("two\n##--\n")};
    // The second text takes the returned row as its start, which is why its first line lies 15 and
    // not 16 below the line before it.
    drawn = View_SettingAbout::paintLicence(nullptr, texts, 0, 1000, 710);
    // Heading, "one", "two" and the separator: a last line without a line feed is still drawn.
    ASSERT_EQ(drawn.size(), 4u);
    // The second text starts on the last row of the first.
    EXPECT_EQ(drawn[2].top, drawn[1].top + 15);
}

TEST_F(AboutScreen, LicencePageScrolledHalfWayDrawsAScreenful)
{
    View_SettingAbout* view = openAbout({{QStringLiteral("_TabPage"), 1}});
    ASSERT_NE(view, nullptr);
    UIWidgets::PAScrollArea* area = view->licenceScrollArea();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->content(), nullptr);
    EXPECT_EQ(area->content()->height(), View_SettingAbout::kLicenceContentHeight);
    area->setOffsetValue(6000);
    settle();
    (void)area->content()->grab();
    // grab() paints the content synchronously, so the list holds the lines of exactly this paint.
    const auto& lines = view->lastLicenceLines();
    ASSERT_FALSE(lines.empty());
    // The lines that fit at 16 pixels each, plus one cut off at the top and one at the bottom: an
    // area 320 high allows 320 / 16 + 2 = 22.
    EXPECT_LE(lines.size(), static_cast<std::size_t>(area->height() / 16 + 2));
    // Once scrolled, the content lies above its viewport and y() is negative, the part t plays in
    // drawLicenseText.
    const int t = area->content()->y();
    for (const auto& line : lines) {
        // A line counts as in view when at least one of its rows is: its last row is not above 0
        // and its first row is above the lower edge.
        EXPECT_GE(t + line.top + line.height - 1, 0);
        EXPECT_LT(t + line.top, area->height());
    }
}

}  // namespace
