// The simple confirmations on the console screen: what each one asks and
// what its OK writes, and what arguments they cannot use do.

#include "Main/tests/main_screens_test_support.h"

#include "Confirmation/View_ConfirmCompOneKnob.h"
#include "Confirmation/View_ConfirmEQOneKnob.h"
#include "Confirmation/View_ConfirmInput.h"
#include "Confirmation/View_ConfirmPhantomMaster.h"
#include "Confirmation/View_ConfirmProgressBarSaveLoad.h"
#include "Confirmation/View_ConfirmReturnDefaultChSetting.h"
#include "Confirmation/View_ConfirmWarning.h"
#include "SelChModule/Widget_SelChModuleComp.h"
#include "SelChModule/tests/selch_panel_test_support.h"

#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "wmsg_WarningManager.h"
#include "zv_qt_wait.h"

#include <QPointer>
#include <QPropertyAnimation>

namespace {

using ZORVAN::View_AbstractConfirmation;
using ZORVAN::ZorvanChInfo;

// Registers the dialogs under test on one layer over a recorded overview. The tests open them by
// name with a map of arguments, press a button and read the console memory back.
class SimpleConfirmations : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<ZORVAN::View_ConfirmPhantomMaster>("LayerConfirmation", "View_ConfirmPhantomMaster", false);
        screen->add<ZORVAN::View_ConfirmCompOneKnob>("LayerConfirmation", "View_ConfirmCompOneKnob", false);
        screen->add<ZORVAN::View_ConfirmEQOneKnob>("LayerConfirmation", "View_ConfirmEQOneKnob", false);
        screen->add<ZORVAN::View_ConfirmReturnDefaultChSetting>("LayerConfirmation",
                                                                "View_ConfirmReturnDefaultChSetting", false);
        screen->add<ZORVAN::View_ConfirmInput>("LayerConfirmation", "View_ConfirmInput", false);
        screen->add<ZORVAN::View_ConfirmWarning>("LayerConfirmation", "View_ConfirmWarning", true);
        screen->add<ZORVAN::View_ConfirmProgressBarSaveLoad>("LayerConfirmation", "View_ConfirmProgressBarSaveLoad",
                                                             false);
        screen->record("LayerMain", "View_Overview");
        show();
    }
    void TearDown() override
    {
        (void)ZORVAN::ZorvanUserLevel::finalize();
        // The refusal test installs user-level implementations that would otherwise stay in force
        // for later tests. Clearing them here also covers a test that stopped early at a failed
        // assertion.
        MMSFUNC::setUserLevelImplMaker(nullptr);
        MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        MainScreenTest::TearDown();
    }
    // Opens a view by name and gives it as its own type. Failures are recorded without ending the
    // test, so the result can still be null.
    template <class T>
    T* openDialog(const char* name, const QVariantMap& args = QVariantMap())
    {
        EXPECT_EQ(open(name, args), 0u) << name;
        T* dialog = screen->view<T>(name);
        EXPECT_NE(dialog, nullptr) << name;
        return dialog;
    }
};

TEST_F(SimpleConfirmations, PhantomMasterOkSwitchesItOverCancelLeavesIt)
{
    const char* master = "/Setup/PhantomMaster:0/On:0";
    // Both starting values are tried because OK inverts the switch and does not just turn it on: 0
    // becomes 1 and 1 becomes 0.
    for (std::int32_t start : {0, 1}) {
        SCOPED_TRACE(start);
        write(master, HVariant(start));
        auto* d = openDialog<ZORVAN::View_ConfirmPhantomMaster>("View_ConfirmPhantomMaster");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->message(), QStringLiteral("Are you sure you want to change +48V Phantom Master?"));
        EXPECT_EQ(d->buttonMode(), 1);
        pressAndWait(d->okButton());
        EXPECT_EQ(read(master), start == 0 ? 1 : 0);
    }
    // Starts from a known 1 for the cancel, so an inverted value would read 0.
    write(master, HVariant(std::int32_t(1)));
    auto* d = openDialog<ZORVAN::View_ConfirmPhantomMaster>("View_ConfirmPhantomMaster");
    pressAndWait(d->cancelButton());
    EXPECT_EQ(read(master), 1);
}

TEST_F(SimpleConfirmations, OneKnobDialogsWriteTheirTargets)
{
    const char* comp = "/Mixing/InputChannel:3/Comp:0/Bank:0/OneKnob:0/On:0";
    write(comp, HVariant(std::int32_t(0)));
    // The compressor dialog takes its target address from _ModelAdrs and writes 1 there on OK.
    auto* c = openDialog<ZORVAN::View_ConfirmCompOneKnob>("View_ConfirmCompOneKnob",
                                                           {{QStringLiteral("_ModelAdrs"), QLatin1String(comp)}});
    EXPECT_EQ(c->message(), QStringLiteral("Set to 1-knob COMP Mode?"));
    pressAndWait(c->okButton());
    EXPECT_EQ(read(comp), 1);
    // Without a target, OK writes nothing and still closes.
    write(comp, HVariant(std::int32_t(0)));
    // The map is not empty, it just lacks _ModelAdrs, so the dialog opens with no address to write
    // to.
    c = openDialog<ZORVAN::View_ConfirmCompOneKnob>("View_ConfirmCompOneKnob", {{QStringLiteral("_Other"), 1}});
    pressAndWait(c->okButton());
    EXPECT_EQ(read(comp), 0);

    const char* mode = "/Mixing/InputChannel:3/PEQ:0/Bank:0/OneKnob:0/Mode:0";
    writeText(mode, "Vocal");
    // The EQ dialog takes both address and value as arguments. The value serves twice: as the word
    // in the question and as the text written on OK.
    auto* e = openDialog<ZORVAN::View_ConfirmEQOneKnob>(
        "View_ConfirmEQOneKnob",
        {{QStringLiteral("_MmsAddress"), QLatin1String(mode)}, {QStringLiteral("_Value"), QStringLiteral("Loudness")}});
    EXPECT_EQ(e->message(), QStringLiteral("Set to 1-knob Loudness Mode?"));
    pressAndWait(e->okButton());
    EXPECT_EQ(readText(mode), QStringLiteral("Loudness"));
    // An address that resolves nowhere is skipped.
    e = openDialog<ZORVAN::View_ConfirmEQOneKnob>(
        "View_ConfirmEQOneKnob",
        {{QStringLiteral("_MmsAddress"), QStringLiteral("/Mixing/Nowhere:0/Mode:0")}, {QStringLiteral("_Value"), 5}});
    pressAndWait(e->okButton());
    // The earlier target keeps its text, so the failed address did not make the dialog fall back
    // on the previous one.
    EXPECT_EQ(readText(mode), QStringLiteral("Loudness"));
}

TEST_F(SimpleConfirmations, ResetToDefaultAsksReportsAndRefreshesTheAskingScreen)
{
    const char* time = "/Mixing/Matrix:1/Delay:0/Time:0";
    // Any value other than 0 would do; the reset must bring it back to 0.
    write(time, HVariant(std::int32_t(20000)));
    // Three arguments work together: the view to refresh afterwards, the channel in its encoded
    // form, and the copy type that selects which block is reset. Type 17 is the delay.
    auto* d = openDialog<ZORVAN::View_ConfirmReturnDefaultChSetting>(
        "View_ConfirmReturnDefaultChSetting",
        {{QStringLiteral("_ViewName"), QStringLiteral("View_Overview")},
         {QStringLiteral("_ChInfoData"), ZorvanChInfo(ZorvanChInfo::kMatrix, 1).encode()},
         {QStringLiteral("_CopyType"), 17u}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Reset DELAY to Default?"));
    // The asking screen is opened after the dialog and on another layer. The dialog must survive
    // that, since OK is pressed only afterwards.
    ASSERT_EQ(open("View_Overview"), 0u);
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmReturnDefaultChSetting"));
    // Taken just before OK, because opening the overview may itself have counted as a refresh.
    const int refreshed = ZgTest::viewLogs()[QStringLiteral("View_Overview")].refreshed;
    pressAndWait(d->okButton());
    EXPECT_EQ(read(time), 0);
    EXPECT_EQ(warnings->texts["WMID_MENU_DEFAULT"], "DELAY Parameters Reset");
    EXPECT_GT(ZgTest::viewLogs()[QStringLiteral("View_Overview")].refreshed, refreshed);

    struct Row {
        std::uint32_t type;
        const char* subject;
    };
    const ZorvanChInfo input(ZorvanChInfo::kInput, 4);
    // Type 1 has no word of its own; its subject is the number text of the channel. The other
    // types name their block whatever the channel is.
    const Row rows[] = {{1, nullptr}, {5, "EQ"}, {6, "Gate"}, {7, "Comp"}, {10, "FX"}, {11, "GEQ"}, {17, "DELAY"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const QString expected = r.subject != nullptr ? QLatin1String(r.subject)
                                                      : QString::fromStdString(input.getText(ZorvanChInfo::kStyleNumber));
        EXPECT_EQ(ZORVAN::View_ConfirmReturnDefaultChSetting::subjectOf(r.type, input), expected);
    }
}

TEST_F(SimpleConfirmations, ResetToDefaultWithArgumentsItCannotUseOnlyCloses)
{
    const char* gain = "/Mixing/InputChannel:0/PEQ:0/Bank:0/BandL:0/Gain:0";
    // A gain that a reset would have changed; each row must leave it at 600.
    write(gain, HVariant(std::int32_t(600)));
    const std::uint32_t input0 = ZorvanChInfo(ZorvanChInfo::kInput, 0).encode();
    struct Row {
        const char* name;
        QVariantMap args;
    };
    const QString name = QStringLiteral("View_Overview");
    // Each row spoils one argument and keeps the other two usable: the view name left out, two
    // channel codes that give no usable channel, a copy type the dialog does not handle, and a
    // copy type given as text.
    const Row rows[] = {
        {"no view name", {{QStringLiteral("_ChInfoData"), input0}, {QStringLiteral("_CopyType"), 5u}}},
        {"no channel", {{QStringLiteral("_ViewName"), name}, {QStringLiteral("_ChInfoData"), 0x40000000u},
                        {QStringLiteral("_CopyType"), 5u}}},
        {"kind 15", {{QStringLiteral("_ViewName"), name}, {QStringLiteral("_ChInfoData"), 15u << 26},
                     {QStringLiteral("_CopyType"), 5u}}},
        {"copy type 2", {{QStringLiteral("_ViewName"), name}, {QStringLiteral("_ChInfoData"), input0},
                         {QStringLiteral("_CopyType"), 2u}}},
        {"copy type as text", {{QStringLiteral("_ViewName"), name}, {QStringLiteral("_ChInfoData"), input0},
                               {QStringLiteral("_CopyType"), QStringLiteral("EQ")}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Unlike the scene dialog, which refuses to open, this one opens and marks itself
        // unusable. It then keeps its placeholder message and offers Close in place of OK and
        // Cancel.
        auto* d = openDialog<ZORVAN::View_ConfirmReturnDefaultChSetting>("View_ConfirmReturnDefaultChSetting", r.args);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->isUsable());
        EXPECT_EQ(d->buttonMode(), 0);
        EXPECT_EQ(d->message(), QStringLiteral("Message....."));
        EXPECT_TRUE(d->closeButton()->isVisible());
        EXPECT_FALSE(d->okButton()->isVisible());
        pressAndWait(d->closeButton());
        EXPECT_EQ(read(gain), 600);
    }
    // Neither success nor failure is reported: a dialog that cannot be used only closes.
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);
    EXPECT_EQ(warnings->count("WMID_MENU_DEFAULT"), 0);
}

TEST_F(SimpleConfirmations, InputSourceOfARunOfChannels)
{
    // One run of channels as the dialog gets it, the question it must show, and the channels it
    // must have written. A negative value means that the result inside the run is not compared.
    struct Row {
        const char* name;
        QVariant start;
        QVariant count;
        QVariant select;
        const char* message;
        int first;
        int last;  // written from first to last
        std::int32_t value;
    };
    // Arguments count from 0 and the message from 1: start 8 with count 8 asks about CH9-16 and
    // writes channels 8 to 15. Start 36 with count 8 still asks about CH37-44, but only 36 to 39
    // exist to be written. Texts count as 0 for both start and count, which gives CH1-0 and an
    // empty run, so last is -1.
    const Row rows[] = {
        {"CH9-16 SLOT", 8, 8, 2, "Change Input Source?\nCH9-16 All SLOT", 8, 15, 2},
        {"the second block", 32, 8, 1, "Change Input Source?\nCH33-40 All USB", 32, 39, 1},
        {"past the last channel", 36, 8, 0, "Change Input Source?\nCH37-44 All INPUT", 36, 39, 0},
        {"select 7 is SLOT too", 0, 1, 7, "Change Input Source?\nCH1-1 All SLOT", 0, 0, -1},
        {"texts are no numbers", QStringLiteral("x"), QStringLiteral("y"), 1, "Change Input Source?\nCH1-0 All USB", 0,
         -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // All 40 inputs are set again for every row, so what an earlier row wrote cannot pass for
        // the result of this one.
        for (int n = 0; n < 40; ++n) {
            const QByteArray a = QStringLiteral("/Mixing/InputChannel:%1/Patch:0/Select:0").arg(n).toLatin1();
            write(a.constData(), HVariant(std::int32_t(1)));
        }
        // Channel 0 differs from the rest on purpose: the row with texts selects 1, and a stray
        // write to channel 0 would otherwise not show.
        write("/Mixing/InputChannel:0/Patch:0/Select:0", HVariant(std::int32_t(0)));
        auto* d = openDialog<ZORVAN::View_ConfirmInput>(
            "View_ConfirmInput",
            {{QStringLiteral("_StartCh"), r.start}, {QStringLiteral("_ChNumber"), r.count}, {QStringLiteral("_Select"), r.select}});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->message().toStdString(), r.message);
        pressAndWait(d->okButton());
        for (int n = 0; n < 40; ++n) {
            const QByteArray a = QStringLiteral("/Mixing/InputChannel:%1/Patch:0/Select:0").arg(n).toLatin1();
            const bool inRun = n >= r.first && n <= r.last;
            // Inside the run the selected source is expected; outside it the starting values, 0
            // for channel 0 and 1 for the others.
            if (inRun && r.value >= 0) {
                EXPECT_EQ(read(a.constData()), r.value) << n;
            } else if (!inRun) {
                EXPECT_EQ(read(a.constData()), n == 0 ? 0 : 1) << n;
            }
        }
    }
    // One report for each of the five rows, the empty run included.
    EXPECT_EQ(warnings->count("WMID_GENERIC_DONE"), 5);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 0);
}

TEST_F(SimpleConfirmations, InputSourceRefusalsAreReportedOnceAndTheOthersWritten)
{
    // Comes before initialize, so the user level is set up with these implementations in place.
    MMSFUNC::installUserLevelImplsForQZ();
    // The current user may not patch input channel 3.
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(std::uint32_t(0)),
                         {0, 0, 0, 3, 0}),
              0u);
    // Called once the restriction is in memory, so it holds from the start.
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    // All six start at 0, so a 1 afterwards proves a write.
    for (int n = 0; n < 6; ++n) {
        const QByteArray a = QStringLiteral("/Mixing/InputChannel:%1/Patch:0/Select:0").arg(n).toLatin1();
        write(a.constData(), HVariant(std::int32_t(0)));
    }
    auto* d = openDialog<ZORVAN::View_ConfirmInput>(
        "View_ConfirmInput", {{QStringLiteral("_StartCh"), 0}, {QStringLiteral("_ChNumber"), 6}, {QStringLiteral("_Select"), 1}});
    pressAndWait(d->okButton());
    for (int n = 0; n < 6; ++n) {
        const QByteArray a = QStringLiteral("/Mixing/InputChannel:%1/Patch:0/Select:0").arg(n).toLatin1();
        // The refusal at channel 3 does not end the loop in the dialog: channels 4 and 5 behind it
        // are written too.
        EXPECT_EQ(read(a.constData()), n == 3 ? 0 : 1) << n;
    }
    // A refusal replaces the done message instead of adding to it, so the user sees a single
    // report for the whole run.
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(warnings->count("WMID_GENERIC_DONE"), 0);
}

TEST_F(SimpleConfirmations, WarningIconsByLevelAndOneCloseButton)
{
    struct Row {
        QVariant level;
        int icon;
    };
    // Levels 0 and 2 have icons of their own. Everything else gets icon 1: the 1 itself, the
    // out-of-range 5, a text, and no level at all.
    const Row rows[] = {{0, 0}, {2, 2}, {5, 1}, {QVariant(), 1}, {QStringLiteral("x"), 1}, {1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level.toString().toStdString());
        QVariantMap args{{QStringLiteral("_Message"), QStringLiteral("Fan Stopped!")}};
        // An invalid QVariant stands for leaving the argument out, which is not the same as
        // passing an empty one.
        if (r.level.isValid()) {
            args.insert(QStringLiteral("_Level"), r.level);
        }
        auto* d = openDialog<ZORVAN::View_ConfirmWarning>("View_ConfirmWarning", args);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->titleIcon(), r.icon);
        EXPECT_EQ(d->message(), QStringLiteral("Fan Stopped!"));
        EXPECT_EQ(d->buttonMode(), 0);
        EXPECT_TRUE(d->closeButton()->isVisible());
        EXPECT_FALSE(d->okButton()->isVisible());
        pressAndWait(d->closeButton());
    }
}

// The user's acknowledgement takes the alert away at once: a poll while the
// dialog slides out (a strip message came meanwhile) does not bring it back.
TEST_F(SimpleConfirmations, AnAcknowledgedAlertStaysAwayWhileItSlidesOut)
{
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    ASSERT_EQ(WMSG::showWarning("WMID_FILE_NO_STORAGE_ERROR"), 0u);
    // The warning reaches the screen through this poll, after which the dialog can be looked up.
    ASSERT_EQ(gui->pollWarnings(), 0u);
    auto* d = screen->view<ZORVAN::View_ConfirmWarning>("View_ConfirmWarning");
    ASSERT_NE(d, nullptr);
    // Waits for both the widget and the layer, so the click below meets a dialog that is really
    // up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d->isVisible() && layerView("LayerConfirmation") == QLatin1String("View_ConfirmWarning"); },
        20000));
    EXPECT_EQ(d->message(), QStringLiteral("Storage Not Found!"));
    // A plain click instead of pressAndWait: the steps that follow must run while the dialog is
    // still sliding out.
    QTest::mouseClick(d->closeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(WMSG::showWarning("WMID_FILE_SAVE_ABORT"), 0u);
    // The poll that must not bring the acknowledged alert back, although it finds a new message to
    // handle.
    ASSERT_EQ(gui->pollWarnings(), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }, 20000));
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    char id[40] = {};
    // A result other than 0 means there is no current alert. The buffer starts zeroed, so it can
    // be printed if the check fails.
    EXPECT_NE(manager.getCurrentAlertId(id, sizeof id), 0u) << id;
}

TEST_F(SimpleConfirmations, ASelectedChannelDialogClosesUnansweredOnAnotherChannel)
{
    const char* comp = "/Mixing/InputChannel:3/Comp:0/Bank:0/OneKnob:0/On:0";
    write(comp, HVariant(std::int32_t(0)));
    // Selected before opening, so the change to channel 4 is the one the dialog sees.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    (void)openDialog<ZORVAN::View_ConfirmCompOneKnob>("View_ConfirmCompOneKnob",
                                                      {{QStringLiteral("_ModelAdrs"), QLatin1String(comp)}});
    select(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    // Closing is not an answer: the one-knob switch stays off.
    EXPECT_EQ(read(comp), 0);
}

// Goes the whole way from the button on the compressor panel through the dialog to the memory and
// back to the panel.
TEST_F(SimpleConfirmations, TheCompressorPanelOpensTheRealDialogWhoseOkSwitchesOneKnobOn)
{
    auto* holder = new UIWidgets::DefaultViewHolder<PanelsTest::PanelHostView>(gui.get(), "LayerMain",
                                                                                "View_SelChView", true);
    ASSERT_EQ(gui->addViewHolder(holder), 0u);
    ASSERT_EQ(open("View_SelChView"), 0u);
    auto* host = dynamic_cast<PanelsTest::PanelHostView*>(holder->view());
    ASSERT_NE(host, nullptr);
    auto* comp = host->add(new ZORVAN::Widget_SelChModuleComp(host));
    host->show();
    const char* oneKnob = "/Mixing/InputChannel:0/Comp:0/Bank:0/OneKnob:0/On:0";
    write(oneKnob, HVariant(std::int32_t(0)));
    // The selection and the panel's own channel are both set to input 0, the channel whose switch
    // is read below.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_TRUE(comp->isVisible());
    QTest::mouseClick(comp->oneKnobButton(), Qt::LeftButton);
    // Delivers what the click set off, then settles, so that the dialog is on its layer when it is
    // looked up.
    deliver();
    settle();
    auto* d = screen->view<ZORVAN::View_ConfirmCompOneKnob>("View_ConfirmCompOneKnob");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmCompOneKnob"));
    // The click only asks; the switch is still off until OK.
    EXPECT_EQ(read(oneKnob), 0);
    pressAndWait(d->okButton());
    EXPECT_EQ(read(oneKnob), 1);
    // The panel takes the new state over from memory without being told by the test.
    EXPECT_TRUE(comp->isOneKnob());
}

// A completed save shows " Done." and closes a second later; a load started
// within that second opens the view again for itself while the save's panel
// slides out (on a busy machine the slide can outlast the second): the
// save's close must not take the load's progress and its Abort button away.
TEST_F(SimpleConfirmations, AProgressViewOpenedAgainWithinTheDoneSecondStaysForTheNewOperation)
{
    const char* name = "View_ConfirmProgressBarSaveLoad";
    auto* save = openDialog<ZORVAN::View_ConfirmProgressBarSaveLoad>(
        name, {{QStringLiteral("_Message"), QStringLiteral("Saving...")}});
    ASSERT_NE(save, nullptr);
    settle();
    // The final notification of a save: stopped, result 0, and 9 of 9 parts done. The same map
    // serves the load further down with only its type changed.
    QVariantMap done{{QStringLiteral("_NotificationType"), QStringLiteral("_ProgressSaveLoad")},
                     {QStringLiteral("_Type"), 1},
                     {QStringLiteral("_FileName"), QStringLiteral("a.qzf")},
                     {QStringLiteral("_Result"), 0},
                     {QStringLiteral("_IsStopped"), true},
                     {QStringLiteral("_Current"), 9u},
                     {QStringLiteral("_Max"), 9u}};
    ASSERT_EQ(save->onNotify(done), 0u);
    EXPECT_EQ(save->message(), QStringLiteral("Saving... Done."));

    auto* load = openDialog<ZORVAN::View_ConfirmProgressBarSaveLoad>(
        name, {{QStringLiteral("_Message"), QStringLiteral("Loading...")}});
    ASSERT_NE(load, nullptr);
    // The second opening has to give a new view; with the same one reused there would be no
    // leaving panel whose late close could do harm.
    ASSERT_NE(load, save);
    // The save's panel is held halfway down until its second has passed.
    QPointer<ZORVAN::View_ConfirmProgressBarSaveLoad> leaving(save);
    ASSERT_NE(save->slideAnimation(), nullptr);
    // Pausing keeps the old view alive, so its delayed close comes due while the load's view is
    // already on the layer. Without it the slide could end first and the case would not arise.
    save->slideAnimation()->pause();
    QPointer<ZORVAN::View_ConfirmProgressBarSaveLoad> kept(load);
    // 1500 ms is longer than the one second after which the save closes.
    ASSERT_TRUE(zvWaitPastTimers(1500));
    settle();
    // Checked first, because the lines below use the load's view directly.
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(layerView("LayerConfirmation"), QLatin1String(name));
    EXPECT_TRUE(load->isVisible());
    EXPECT_EQ(load->message(), QStringLiteral("Loading..."));
    ASSERT_NE(load->closeButton(), nullptr);
    EXPECT_TRUE(load->closeButton()->isEnabled());
    // Resumed only if the old view still exists; it must finish its slide so that the wait below
    // can see it deleted.
    if (!leaving.isNull()) {
        save->slideAnimation()->resume();
    }
    EXPECT_TRUE(QTest::qWaitFor([&leaving] { return leaving.isNull(); }, 20000));

    // The load's own end closes it as before.
    done[QStringLiteral("_Type")] = 0;
    // The load still closes on its own end, so the guard against the save's close has not switched
    // off its own.
    ASSERT_EQ(load->onNotify(done), 0u);
    EXPECT_EQ(load->message(), QStringLiteral("Loading... Done."));
    EXPECT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
}

}  // namespace
