// The selected channel's graphic-EQ page on the QZ6 memory with the
// editor's layers: GEQ on fader from the opening arguments and released
// after closing, the views of other layers that cover the page and the
// Shift lamp, the channel without a graphic EQ, sends on fader and the
// editor, which has no GEQ on fader.
#include "selch_pages_test_support.h"
#include "zv_qt_wait.h"

#include "Main/View_SelChGEQ.h"
#include "Widget_Slider.h"

#include "ZorvanProductInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace ZORVAN;

// The page tests set this parameter by hand as well as reading it, so a 1 found here may come from
// write() and not from the page.
constexpr const char* kGpgGeqOnFader = "/ConsoleSetup/Common:0/GEQOnFader:0/On:0";
constexpr const char* kGpgShiftLamp = "/ConsoleStatus/PanelLEDState:0/Shift:0";
constexpr const char* kGpgTargetBus = "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0";

// Each test reaches the page through openOn(), which leaves it in `page`. Later openings in a test
// go through gui->openView() or open() and keep using that pointer.
class GeqPage : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because the next lines already use `screen`.
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChGEQ>("LayerMain", "View_SelChGEQ");
        recordPagesBut({"View_SelChGEQ"});
        // Not persistent, unlike the page itself; the covering test opens it on a second layer
        // above the page.
        screen->record("LayerIncoming", "View_KeyboardMuteGroupName", false);
        show();
    }
    // Selects the channel before opening, so that the page opens with it already selected. The
    // result is null when the view is missing or of another class, which callers check. The
    // opening is tested with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    View_SelChGEQ* openOn(const ZorvanChInfo& ch, const QVariantMap& args = QVariantMap())
    {
        select(ch);
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChGEQ"), args, false)));
        settle();
        page = screen->view<View_SelChGEQ>("View_SelChGEQ");
        return page;
    }
    // Null until openOn() has run. It is also read while another page is in front, which relies on
    // add() registering the view as persistent by default.
    View_SelChGEQ* page = nullptr;
};

TEST_F(GeqPage, OpeningArgumentsSwitchGeqOnFaderAndClosingReleasesItLater)
{
    const QVariantMap on{{QStringLiteral("_GEQOnFader"), true}};
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 0), on), nullptr);
    EXPECT_EQ(read(kGpgGeqOnFader), 1);
    EXPECT_TRUE(page->panel().isVisible());
    EXPECT_EQ(page->panel().channel().encode(), ZorvanChInfo(ZorvanChInfo::kMix, 0).encode());
    QVariantMap state;
    // The saved state has to carry the flag under the same key as the opening argument.
    ASSERT_EQ(page->saveState(state), 0u);
    EXPECT_TRUE(state.value(QStringLiteral("_GEQOnFader")).toBool());

    // Closing releases it 50 ms later; an opening in between keeps it on.
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    // At this point the release is only scheduled: it is pending while the parameter still reads
    // 1.
    EXPECT_TRUE(page->releasePending());
    EXPECT_EQ(read(kGpgGeqOnFader), 1);
    // Reopening with the flag has to cancel the pending release, not merely write 1 again after
    // it.
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChGEQ"), on, false)));
    EXPECT_FALSE(page->releasePending());
    // Past the time the release would have come.
    ASSERT_TRUE(zvWaitPastTimers(2 * ZORVAN::View_SelChGEQ::kReleaseDelayMs));
    // Delivered before the read, so that a write from a timer that was not cancelled would show.
    deliver();
    EXPECT_EQ(read(kGpgGeqOnFader), 1);

    ASSERT_EQ(open("View_SelChEQ"), 0u);
    // Waits for the condition and not for a fixed time; the 20 s are only a ceiling for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->releasePending(); }, 20000));
    deliver();
    EXPECT_EQ(read(kGpgGeqOnFader), 0);

    // Opening without the argument switches it off at once.
    write(kGpgGeqOnFader, HVariant(std::int32_t(1)));
    // The parameter was set to 1 by hand because the step before left it at 0. No wait follows, so
    // the 0 read below cannot depend on the 50 ms delay.
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChGEQ"), QVariantMap(), false)));
    deliver();
    EXPECT_EQ(read(kGpgGeqOnFader), 0);
}

TEST_F(GeqPage, CoveringViewsSwitchTheShiftLampOffUntilTheLastOneCloses)
{
    const QVariantMap on{{QStringLiteral("_GEQOnFader"), true}};
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 2), on), nullptr);
    ASSERT_TRUE(page->isPanelActive());
    Widget_Slider* band = page->panel().bandSlider(3);
    ASSERT_NE(band, nullptr);
    ASSERT_NE(band->modelData(0), nullptr);
    // The address is taken from what the slider is bound to, so the test does not repeat the
    // layout of the bands.
    const QString gain = QLatin1String(band->modelData(0)->getAddress());
    write(gain.toLatin1().constData(), HVariant(std::int32_t(60)));
    band->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(page->panel().updateShiftLed(false), 0u);
    deliver();
    // The lamp must be lit first, or the zeros read later would prove nothing.
    ASSERT_EQ(read(kGpgShiftLamp), 1);

    // A confirmation keeps GEQ on fader, only the lamp goes off.
    ASSERT_EQ(open("View_ConfirmReturnDefaultChSetting"), 0u);
    settle();
    EXPECT_FALSE(page->isPanelActive());
    EXPECT_EQ(read(kGpgShiftLamp), 0);
    EXPECT_EQ(read(kGpgGeqOnFader), 1);
    EXPECT_EQ(page->coveringViews(), QStringList{QStringLiteral("View_ConfirmReturnDefaultChSetting")});

    // A keyboard above it as well switches GEQ on fader off; closing one of
    // the two keeps the panel inactive.
    ASSERT_EQ(open("View_KeyboardMuteGroupName"), 0u);
    settle();
    EXPECT_EQ(read(kGpgGeqOnFader), 0);
    EXPECT_EQ(page->coveringViews().size(), 2);
    // close() takes the layer, not the view: this closes the keyboard and leaves the confirmation
    // as the one remaining cover.
    ASSERT_EQ(close("LayerIncoming"), 0u);
    settle();
    EXPECT_FALSE(page->isPanelActive());
    EXPECT_EQ(read(kGpgShiftLamp), 0);
    // The event is sent in any case, as it is the left operand. The check fails only if the key
    // press is accepted and the panel is active afterwards, so an ignored event passes too.
    EXPECT_FALSE(sendPanel(page, 7) && page->isPanelActive());

    // Focus goes back to the band before the last cover closes, the same state in which the lamp
    // was lit at the start.
    band->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(close("LayerConfirmation"), 0u);
    settle();
    EXPECT_TRUE(page->isPanelActive());
    EXPECT_TRUE(page->coveringViews().isEmpty());
    EXPECT_EQ(read(kGpgShiftLamp), 1);
}

TEST_F(GeqPage, AChannelWithoutAGraphicEqHidesThePanelAndReleasesGeqOnFader)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kStereo, 0), {{QStringLiteral("_GEQOnFader"), true}}), nullptr);
    EXPECT_TRUE(page->panel().isVisible());
    EXPECT_EQ(read(kGpgGeqOnFader), 1);
    // Only the selection changes; the page stays open and has to follow it.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    settle();
    // isHidden() asks for the panel's own hidden flag. A false isVisible() could also come from a
    // hidden parent.
    EXPECT_TRUE(page->panel().isHidden());
    EXPECT_EQ(read(kGpgGeqOnFader), 0);
}

TEST_F(GeqPage, SendsOnFaderSwitchedOnReleasesGeqOnFaderAnotherBusDoesNot)
{
    // Starts from 0, so that the step to 3 counts as switching on, while the later step from 3 to
    // 4 only changes the bus.
    write(kGpgTargetBus, HVariant(std::int32_t(0)));
    const QVariantMap on{{QStringLiteral("_GEQOnFader"), true}};
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 0), on), nullptr);
    write(kGpgTargetBus, HVariant(std::int32_t(3)));
    EXPECT_EQ(read(kGpgGeqOnFader), 0);
    // Set again by hand, since the step before released it; otherwise the next check could not
    // tell a release from no change.
    write(kGpgGeqOnFader, HVariant(std::int32_t(1)));
    write(kGpgTargetBus, HVariant(std::int32_t(4)));
    EXPECT_EQ(read(kGpgGeqOnFader), 1);
    write(kGpgTargetBus, HVariant(std::int32_t(0)));
}

TEST_F(GeqPage, TitleRtaOffsetAndRecallSafeRequest)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 1)), nullptr);
    QString title;
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("GEQ"));
    write("/ConsoleSetup/Preference:0/RTA:0/Offset:0", HVariant(std::int32_t(-6)));
    // Compared with the value read back and not with -6, so the test holds whatever the parameter
    // makes of the written value.
    EXPECT_EQ(page->rtaOffset(), read("/ConsoleSetup/Preference:0/RTA:0/Offset:0"));
    screen->record("LayerService", "View_SettingRecallSafe", true);
    page->requestViewOpen(QStringLiteral("View_SettingRecallSafe"));
    // The request is posted, so the view is looked for only after the events have run.
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingRecallSafe"));
    const ZgTest::ViewLog& log = ZgTest::viewLogs()[QStringLiteral("View_SettingRecallSafe")];
    ASSERT_EQ(log.opened.size(), 1u);
    // The page has to hand its own channel on to the view it opens; the two are compared by their
    // encoded values.
    EXPECT_EQ(log.opened[0].value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>().encode(),
              ZorvanChInfo(ZorvanChInfo::kMix, 1).encode());
}

// The editor's application type, read from a settings file in a scratch
// working directory; the console type comes back after.
class GeqPageInEditor : public GeqPage {
protected:
    void SetUp() override
    {
        // Made before the base set-up, so that the GUI system and the page are created under the
        // editor's type.
        editor = std::make_unique<ZgTest::EditorApplication>(ZORVAN::ZorvanProductInfo::kModelQZ6);
        ASSERT_TRUE(editor->ok);
        GeqPage::SetUp();
    }
    void TearDown() override
    {
        // Opposite order to SetUp: the GUI goes while the editor's type still holds, and only then
        // is that type given up.
        GeqPage::TearDown();
        editor.reset();
    }
    std::unique_ptr<ZgTest::EditorApplication> editor;
};

TEST_F(GeqPageInEditor, OpeningWithGeqOnFaderWritesNothing)
{
    // A known 0 to start from. The same flag on the same channel gives 1 in the console test, so a
    // 0 afterwards means the page wrote nothing.
    write(kGpgGeqOnFader, HVariant(std::int32_t(0)));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 0), {{QStringLiteral("_GEQOnFader"), true},
                                                            {QStringLiteral("_FaderPage"), 1u},
                                                            {QStringLiteral("_StartBand"), 8u},
                                                            {QStringLiteral("_EndBand"), 15u}}),
              nullptr);
    EXPECT_EQ(read(kGpgGeqOnFader), 0);
    EXPECT_TRUE(page->panel().isVisible());
}

}  // namespace
