// The diagnostic screen over QZ6 memory, driven by presses on its buttons
// and its pop-ups' buttons: the Start page's groups with their defaults, the
// Main page's ALL/CLEAR/PLAY/STOP, the measurement set-ups and judgments sent
// to a stand-in "Diag" thread, the memory initialisation asked of a
// stand-in "DeviceControl", the fader drive check and calibration through
// the progress parameter, and bad input.
#include "views_test_support.h"

#include "Diag/tests/diag_stand_in_thread.h"

#include "Diag/DiagTestTables.h"
#include "Diag/View_Diag.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include "AbstractThread.h"
#include "comctrl_DiagCommands.h"
#include "ThreadMessage.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ZORVAN::View_Diag;

using DiagTest::Received;
using DiagTest::StandInThread;

// Runs the real screen in a console over parameter memory. The helpers press buttons by panel and
// tag and read the parameters back, so the tests judge by what was written and not by the screen's
// inner state alone.
class DiagScreen : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* h = new UIWidgets::DefaultViewHolder<View_Diag>(gui.get(), "LayerDiag", "View_Diag", true);
        ASSERT_EQ(gui->addViewHolder(h), 0u);
        show();
    }
    void TearDown() override
    {
        ZvTest::ConsoleTest::TearDown();
        // The product kind and the model are held outside the fixture and some tests change them.
        // Without this reset the next test would start as another console.
        ZORVAN::setDiagProductKind(0);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    // Gives null if the view was not created or is of another type, so the tests check the result
    // before using it.
    View_Diag* openDiag()
    {
        open("View_Diag");
        settle();
        UIWidgets::ViewHolder* h = gui->viewHolder(QStringLiteral("View_Diag"));
        return h != nullptr ? dynamic_cast<View_Diag*>(h->view()) : nullptr;
    }
    // Null if the panel has no such tag or the widget there is no button. Tests use this to show
    // that a button is absent.
    UIWidgets::PAButton* buttonOf(View_Diag* v, std::uint32_t panel, std::uint32_t tag)
    {
        return qobject_cast<UIWidgets::PAButton*>(v->widgetOf(panel, tag));
    }
    void press(UIWidgets::PAButton* b)
    {
        ASSERT_NE(b, nullptr);
        // Events sent by QTest go straight to the widget, so this keeps a test from pressing a
        // button on a page that is not showing.
        ASSERT_TRUE(b->isVisible()) << b->tag();
        QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        (void)gui->onMemoryChangedEvent();
        // Lets the effects of the press finish, so that the next read or press works on the new
        // state.
        settle();
    }
    // Panel 0 is the tool bar and the pages follow it, so page p is panel 1 + p.
    void press(View_Diag* v, std::uint32_t page, std::uint32_t tag) { press(buttonOf(v, 1 + page, tag)); }
    // The tool bar's Close button is there on every page the tests close, and what it does depends
    // on the page.
    void pressClose(View_Diag* v) { press(buttonOf(v, 0, 4)); }
    std::int64_t value(const QString& address) { return read(address.toLatin1().constData()); }
    std::int64_t target(std::uint32_t id) { return value(QStringLiteral("/Diagnostics/Command:%1/Target:0").arg(id)); }
    std::int64_t category(std::uint32_t c)
    {
        return value(QStringLiteral("/Diagnostics/Control:0/TargetCategory:%1").arg(c));
    }
    std::int64_t progress() { return read("/Volatile/FaderCalib:0/Progress:0"); }
    std::int64_t transport() { return read("/Diagnostics/Control:0/Transport:0"); }
    std::int64_t currentCategory() { return read("/ConsoleStatus/GUI:0/View_Diag:0/CurrentCategory:0"); }
};

TEST_F(DiagScreen, BuildsItsPanelsAndShowsOnlyTheStartPage)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    for (std::uint32_t i = 0; i < View_Diag::kPanelCount; ++i) {
        ASSERT_NE(v->panel(i), nullptr) << i;
        // With the Start page as page 0, panels 0 and 1 are the tool bar and that page. The others
        // exist from the beginning but stay hidden.
        EXPECT_EQ(v->panel(i)->isVisible(), i <= 1) << i;
    }
    EXPECT_EQ(v->parameterName(View_Diag::kTransportSlot), QStringLiteral("/Diagnostics/Control:0/Transport:0"));
    EXPECT_NE(v->modelData(View_Diag::kTransportSlot), nullptr);
    EXPECT_EQ(v->productKind(), 1);
    EXPECT_NE(buttonOf(v, 1, 3), nullptr);  // HACOM on a console
    EXPECT_TRUE(v->messagePopup()->isHidden());
    EXPECT_TRUE(v->confirmPopup()->isHidden());
    EXPECT_TRUE(v->judgmentPopup()->isHidden());
}

TEST_F(DiagScreen, TotalAppliesTheGroupDefaultsAndClearsEveryResult)
{
    // Every result is given the same value other than zero first, so a result that was cleared can
    // be told from one that was not touched.
    for (std::uint32_t id = 0; id <= 100; ++id) {
        write(QStringLiteral("/Diagnostics/Command:%1/Result:0").arg(id).toLatin1().constData(),
              HVariant(std::int32_t(7)));
    }
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 1);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kMain));
    EXPECT_TRUE(v->panel(1 + View_Diag::kMain)->isVisible());
    EXPECT_FALSE(v->panel(1 + View_Diag::kStart)->isVisible());
    // The group's table gives categories different start values, and this takes one example each
    // of 2, 1 and 0.
    EXPECT_EQ(category(0), 2);
    EXPECT_EQ(category(2), 1);
    EXPECT_EQ(category(6), 0);
    // Commands 10 and 12 show that a default can be off for one command and on for another.
    EXPECT_EQ(target(10), 1);
    EXPECT_EQ(target(12), 0);
    EXPECT_EQ(target(53), 1);
    EXPECT_EQ(target(62), 1);
    // Every command of the console's categories; the rack's own panels (63
    // to 65, 80, 81, 84) are none of them and keep their results.
    int cleared = 0;
    for (std::uint32_t c = 0; c < ZORVAN::kDiagCategoryCount; ++c) {
        for (std::uint32_t k = 0; k < ZORVAN::diagCategoryCommandCount(c); ++k) {
            // The ids come from the category tables and not from counting up, because the
            // categories leave gaps in the range.
            const std::uint32_t id = ZORVAN::diagCommandId(c, k);
            EXPECT_EQ(value(QStringLiteral("/Diagnostics/Command:%1/Result:0").arg(id)), 0) << id;
            ++cleared;
        }
    }
    // Ids 0 to 100 make 101 commands, and without the six rack ones 95 remain.
    EXPECT_EQ(cleared, 95);
    EXPECT_EQ(value(QStringLiteral("/Diagnostics/Command:63/Result:0")), 7);
    EXPECT_EQ(value(QStringLiteral("/Diagnostics/Command:100/Result:0")), 0);
    // The other boards cannot be chosen while this one runs.
    EXPECT_FALSE(buttonOf(v, 1, 2)->clickable());
    EXPECT_TRUE(buttonOf(v, 1, 1)->clickable());
}

// On QZ6 the test above finds commands 53 and 62 both selected. QZ4 loses 62 and QZ2 loses both,
// while 51 stays on for either model.
TEST_F(DiagScreen, TotalLeavesOutTheChannelStripsTheProductLacks)
{
    struct Case {
        std::uint32_t model;
        std::int64_t chName3, swFd84;
    };
    const Case cases[] = {{ZORVAN::ZorvanProductInfo::kModelQZ2, 0, 0}, {ZORVAN::ZorvanProductInfo::kModelQZ4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The model has to be set before the view is built, because the product kind is checked
        // right after construction.
        ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().setModel(c.model), 0u);
        UIWidgets::ViewInfo info(QStringLiteral("LayerDiag"), QStringLiteral("View_Diag"));
        // The view is built directly, without the GUI system opening it, so the test itself must
        // supply the models and the page. The info object is declared first and so outlives the
        // view.
        View_Diag view(&info, nullptr);
        EXPECT_EQ(view.productKind(), static_cast<std::int32_t>(c.model));
        (void)view.setModels(gui->modelCollection(), gui->expressionCollection());
        (void)view.setDiagPage(View_Diag::kMain, 0, 0);
        ASSERT_EQ(view.applyGroupTargets(), 0u);
        EXPECT_EQ(target(53), c.chName3);
        EXPECT_EQ(target(62), c.swFd84);
        EXPECT_EQ(target(51), 1);
        // Other groups ignore the product kind.
        (void)view.setDiagPage(View_Diag::kMain, 1, 0);
        ASSERT_EQ(view.applyGroupTargets(), 0u);
        // Command 54 is selected in group 1 even for QZ2, so the product filter must stay limited
        // to the Total group.
        EXPECT_EQ(target(54), 1);
    }
}

TEST_F(DiagScreen, HacomSelectsHaGainFourOnly)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 3);
    EXPECT_EQ(currentCategory(), 14);
    // Of the category's commands 88 to 91 only the last is selected: the loop expects 0, 0, 0 and
    // 1.
    for (std::uint32_t id = 88; id <= 91; ++id) {
        EXPECT_EQ(target(id), id == 91 ? 1 : 0) << id;
    }
}

// Steps through CLEAR, ALL and DEFAULT on the Total group and compares memory with the same tables
// the screen uses, so a change of a table needs no change of the CLEAR part.
TEST_F(DiagScreen, ClearAllAndDefaultWriteTheOfferedCategoriesAndTargets)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 1);
    press(v, View_Diag::kMain, 3);  // CLEAR
    for (std::uint32_t c = 0; c < 15; ++c) {
        const ZORVAN::DiagGroupEntry* e = ZORVAN::diagGroupCategory(0, c);
        // CLEAR switches the targets off but leaves an enabled category at 1, not at 0.
        EXPECT_EQ(category(c), e->enabled ? 1 : 0) << c;
        const ZORVAN::DiagCommandTarget* t = ZORVAN::diagCommandTargets(c, 0);
        for (std::uint32_t k = 0; k < ZORVAN::diagCategoryCommandCount(c); ++k) {
            // Commands the group does not offer are passed over: the buttons do not write them, so
            // their value says nothing here.
            if (t[k].offered != 0) {
                EXPECT_EQ(target(ZORVAN::diagCommandId(c, k)), 0) << c << "/" << k;
            }
        }
    }
    press(v, View_Diag::kMain, 2);  // ALL
    // ALL raises the category from 1 to 2 and DEFAULT brings it back to 1.
    EXPECT_EQ(category(2), 2);
    EXPECT_EQ(target(12), 1);
    EXPECT_EQ(target(15), 0);  // not offered by Total: untouched
    press(v, View_Diag::kMain, 5);  // DEFAULT
    EXPECT_EQ(category(2), 1);
    EXPECT_EQ(target(12), 0);
    EXPECT_EQ(target(10), 1);
}

TEST_F(DiagScreen, PlayPauseResumeAndStop)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 1);
    // The 5 is a marker: STOP while already stopped must leave it, and the first PLAY must put it
    // back to 0.
    write("/ConsoleStatus/GUI:0/View_Diag:0/CurrentCategory:0", HVariant(std::uint32_t(5)));
    press(v, View_Diag::kMain, 7);  // STOP at 0 writes nothing
    EXPECT_EQ(transport(), 0);
    EXPECT_EQ(currentCategory(), 5);
    press(v, View_Diag::kMain, 6);
    EXPECT_EQ(transport(), 1);
    EXPECT_EQ(currentCategory(), 0);
    // One button does three things depending on the state: from 0 it starts with 1, from 1 it
    // pauses with 2, and from 2 it resumes with 1.
    press(v, View_Diag::kMain, 6);
    EXPECT_EQ(transport(), 2);
    press(v, View_Diag::kMain, 6);
    EXPECT_EQ(transport(), 1);
    press(v, View_Diag::kMain, 7);
    EXPECT_EQ(transport(), 0);
}

TEST_F(DiagScreen, CategoryButtonOpensItsSubPageAndCloseReturns)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 1);
    // Category buttons are tagged from 21 upwards, so 31 is category 10.
    press(v, View_Diag::kMain, 21 + 10);  // ALL LED
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kSub));
    EXPECT_EQ(currentCategory(), 10);
    // Entering a category selects its first command, here 66.
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/View_Diag:0/CurrentCommand:0"), 66);
    // Row 2 toggles the Target of RED_LEDS (68).
    write("/Diagnostics/Command:68/Target:0", HVariant(std::uint32_t(0)));
    // Row buttons are tagged from 51 upwards. Tag 53 is row 2, and 66 + 2 gives command 68.
    press(v, View_Diag::kSub, 53);
    EXPECT_EQ(target(68), 1);
    EXPECT_FALSE(v->widgetOf(1 + View_Diag::kSub, 51 + 6)->isVisible());  // six records only
    // Close goes back one page at a time: from the sub-page to Main, then from Main to Start.
    pressClose(v);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kMain));
    pressClose(v);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kStart));
}

// Covers a whole measurement: the request goes to the thread, the pop-up holds the screen, and
// BREAK both answers the thread and frees the screen.
TEST_F(DiagScreen, MeasurementSendsItsCommandAndBreakRepliesToIt)
{
    StandInThread diag;
    ASSERT_TRUE(diag.run("Diag"));
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 8);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kMeasure));
    press(v, View_Diag::kMeasure, 5);
    ASSERT_TRUE(diag.waitCount(1));
    const Received sent = diag.received().at(0);
    EXPECT_EQ(sent.commandId, 0x10000000);
    EXPECT_EQ(sent.commandName, "STIN");
    EXPECT_EQ(sent.sequenceNo, 0);
    // Close is disabled while the measurement runs, so the page cannot be left before BREAK has
    // been answered. It is enabled again at the end.
    EXPECT_FALSE(v->widgetOf(0, 4)->isEnabled());
    ZORVAN::Widget_DiagPopupMessage* popup = v->messagePopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"))->text(),
              QStringLiteral("[STIN]\nST IN 1-2 -> OMNI OUT 1-4"));
    auto* breakButton = popup->findChild<UIWidgets::PAButton*>(QStringLiteral("Button1"));
    ASSERT_NE(breakButton, nullptr);
    EXPECT_EQ(breakButton->text(), QStringLiteral("BREAK"));
    press(breakButton);
    // waitCount() goes by the total received, so the reply is the second message.
    ASSERT_TRUE(diag.waitCount(2));
    const Received reply = diag.received().at(1);
    EXPECT_EQ(reply.commandId, DeviceControl::DIAG_MSG_REPLY);
    EXPECT_EQ(reply.commandName, "STIN");
    // The request went out with sequence number 0, but the reply to BREAK carries -1.
    EXPECT_EQ(reply.sequenceNo, -1);
    EXPECT_EQ(reply.result, 1);
    EXPECT_TRUE(v->widgetOf(0, 4)->isEnabled());
    EXPECT_EQ(v->answerFlag(), 1u);
}

TEST_F(DiagScreen, JudgmentsReplyWithTheirSequenceNumbers)
{
    StandInThread diag;
    ASSERT_TRUE(diag.run("Diag"));
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    struct Case {
        std::uint32_t id;
        const char* button;
        std::int32_t sequenceNo, result;
    };
    // Command 50 answers with sequence number 0, while 49 and 66 answer with -1. Whether the
    // button was "Pass" or "Fail" affects the result alone.
    const Case cases[] = {{49, "Pass", -1, 1}, {50, "Pass", 0, 1}, {66, "Fail", -1, 0}};
    std::size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(v->showJudgment(c.id), 0u);
        press(v->judgmentPopup()->findChild<UIWidgets::PAButton*>(QLatin1String(c.button)));
        // The thread keeps all its messages, so the expected number grows by one with each case
        // and back() is the newest.
        ASSERT_TRUE(diag.waitCount(++n));
        const Received r = diag.received().back();
        EXPECT_EQ(r.commandName, DeviceControl::diagGetCommandName(static_cast<std::int32_t>(c.id)));
        EXPECT_EQ(r.sequenceNo, c.sequenceNo);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(v->stepState(), 4u);
    }
    // Command 100 is the last one, so 101 is the first id that must be refused.
    EXPECT_EQ(v->showJudgment(101), 0x80000000u);
}

TEST_F(DiagScreen, InitializeAsksConfirmsAndPostsTheRequest)
{
    StandInThread deviceControl;
    ASSERT_TRUE(deviceControl.run("DeviceControl"));
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 7);
    ZORVAN::Widget_DiagPopupConfirm* popup = v->confirmPopup();
    ASSERT_TRUE(popup->isVisible());
    auto* message = popup->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"));
    EXPECT_EQ(message->text(), QStringLiteral("Initializing all memories?"));
    press(popup->findChild<UIWidgets::PAButton*>(QStringLiteral("Ok")));
    EXPECT_EQ(message->text(), QStringLiteral("Processing..."));
    // The pop-up stays up and locked from here on. It is the notification at the end that removes
    // it, not the sending of the request.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->findChild<UIWidgets::PAButton*>(QStringLiteral("Ok"))->isEnabled());
    EXPECT_FALSE(popup->findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel"))->isEnabled());
    ASSERT_TRUE(deviceControl.waitCount(1));
    EXPECT_EQ(deviceControl.received().at(0).commandName, "Initialize");
    EXPECT_EQ(deviceControl.received().at(0).target, "All");
    // The initialisation's end takes the pop-up away.
    QVariantMap done{{QStringLiteral("_View_Event"), QStringLiteral("InitializeAllMemories")}};
    // The event arrives as an ordinary view notification, told apart by its "_View_Event" entry.
    ASSERT_EQ(gui->notifyView(done, QStringLiteral("LayerDiag"), QStringLiteral("View_Diag"), false), 0u);
    EXPECT_TRUE(popup->isHidden());
}

// Progress carries requests from the screen and states from the other side in one parameter. The
// test plays the other side by writing the states itself.
TEST_F(DiagScreen, FaderDriveCheckRequestsAndDuty)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 9);
    EXPECT_EQ(progress(), 211);
    // The request 211 still stands unanswered, so the button must not overwrite it with a new one.
    press(v, View_Diag::kFaderIQC, 1);  // not ready: nothing
    EXPECT_EQ(progress(), 211);
    // With 7 in the parameter the same button is accepted, and its press writes 213.
    write("/Volatile/FaderCalib:0/Progress:0", HVariant(std::uint32_t(7)));
    press(v, View_Diag::kFaderIQC, 1);
    EXPECT_EQ(progress(), 213);
    // The duty is written afresh, so the cases do not build on each other: button 2 leaves 50 as
    // it is, and button 4 then takes 50 to 35.
    write("/Volatile/FaderCalib:0/DriveDutyForIQC:0", HVariant(std::uint32_t(50)));
    press(v, View_Diag::kFaderIQC, 2);
    EXPECT_EQ(read("/Volatile/FaderCalib:0/DriveDutyForIQC:0"), 50);
    press(v, View_Diag::kFaderIQC, 4);
    EXPECT_EQ(read("/Volatile/FaderCalib:0/DriveDutyForIQC:0"), 35);
    write("/Volatile/FaderCalib:0/DriveDutyForIQC:0", HVariant(std::uint32_t(25)));
    press(v, View_Diag::kFaderIQC, 3);
    EXPECT_EQ(read("/Volatile/FaderCalib:0/DriveDutyForIQC:0"), 25);
    pressClose(v);
    // Leaving the page writes a request of its own before Start is shown again.
    EXPECT_EQ(progress(), 250);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kStart));
}

// What a button writes depends on the state as well as on the button: button 2 writes 201 in state
// 15 but 91 in state 12.
TEST_F(DiagScreen, FaderCalibrationWritesTheRequestOfItsState)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    press(v, View_Diag::kStart, 10);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kFaderCalib));
    EXPECT_EQ(progress(), 1);
    struct Case {
        std::uint32_t state, tag;
        std::int64_t written;
    };
    const Case cases[] = {{8, 1, 61}, {15, 3, 2}, {15, 2, 201}, {12, 2, 91}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.tag));
        write("/Volatile/FaderCalib:0/Progress:0", HVariant(c.state));
        // Brings the buttons in line with the state just written. Without it the press would meet
        // the buttons of the state before.
        v->refreshView();
        press(v, View_Diag::kFaderCalib, c.tag);
        EXPECT_EQ(progress(), c.written);
    }
    // In state 3 the START button is disabled and nothing is written.
    write("/Volatile/FaderCalib:0/Progress:0", HVariant(std::uint32_t(3)));
    v->refreshView();
    EXPECT_FALSE(buttonOf(v, 1 + View_Diag::kFaderCalib, 1)->isEnabled());
    // Calls the handler directly, past the disabled button, to show that the handler checks the
    // state itself.
    v->pressBaseFaderCalibButton(buttonOf(v, 1 + View_Diag::kFaderCalib, 1));
    EXPECT_EQ(progress(), 3);
    // The fader labels reach fader 32 and the stereo fader 0.
    EXPECT_NE(v->widgetOf(1 + View_Diag::kFaderCalib, 35)->modelData(0), nullptr);
    write("/Calibration/FaderCalib:0/Fader:32/Selected:0", HVariant(std::uint32_t(1)));
    EXPECT_EQ(read("/Calibration/FaderCalib:0/Fader:32/Selected:0"), 1);
    pressClose(v);
    // Close writes 205 on this page, while the drive check page writes 250.
    EXPECT_EQ(progress(), 205);
}

TEST_F(DiagScreen, BadInputIsRefusedOrIgnored)
{
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    // Each call spoils one argument and keeps the others plausible, so a refusal can be traced to
    // the check for that argument.
    EXPECT_EQ(v->setDiagPage(6, 0, 0), 0x80000000u);
    EXPECT_EQ(v->setDiagPage(1, 6, 0), 0x80000000u);
    EXPECT_EQ(v->setDiagPage(1, 0, 16), 0x80000000u);
    EXPECT_EQ(v->selectDiagCategory(16), 0x80000000u);
    EXPECT_EQ(v->applyGroupCategories(6), 0x80000000u);
    EXPECT_EQ(v->setCommandTargets(0, 0, 3), 0x80000000u);
    EXPECT_EQ(v->setCommandTargets(16, 0, 0), 0x80000000u);
    EXPECT_EQ(v->setCategoryTargets(6, 0), 0x80000000u);
    // The address is well formed, but there is no command 500. The empty address after it covers
    // the other way a lookup can fail.
    EXPECT_EQ(v->writeDiagParameter(v, 1, QStringLiteral("/Diagnostics/Command:500/Target:0")), 0x80000000u);
    EXPECT_EQ(v->writeDiagParameter(v, 1, QString()), 0x80000000u);
    // None of the refused calls may have moved the screen.
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kStart));
    // Null buttons and unknown tags change nothing.
    v->pressBaseStartButton(nullptr);
    v->pressBaseMainButton(nullptr);
    v->pressBaseSubButton(nullptr);
    v->pressBaseMeasureButton(nullptr);
    v->pressBaseFaderIQCButton(nullptr);
    v->pressBaseFaderCalibButton(nullptr);
    v->pressedFaderIQCButton(nullptr);
    v->pressToolBarButton(nullptr);
    // This button belongs to no panel and its tag matches no case, so each handler must fall
    // through without acting.
    UIWidgets::PAButton stray(nullptr, 2);
    stray.setTag(99);
    v->pressBaseStartButton(&stray);
    v->pressBaseMeasureButton(&stray);
    v->pressBaseFaderCalibButton(&stray);
    v->slotPopupJudgmentResult(1, 5000);
    EXPECT_EQ(v->page(), static_cast<std::uint32_t>(View_Diag::kStart));
    // A judgment for an unknown command must not count as an answer.
    EXPECT_EQ(v->answerFlag(), 0u);
}

// The rack model's Start page: no HACOM, PNFDCOM or fader buttons, PLCOM
// for the panel board.
TEST_F(DiagScreen, RackStartPageOffersItsOwnBoards)
{
    // Model and product kind are two separate settings, and both must be in place before the
    // screen is opened, since they decide which buttons it builds.
    ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZRack), 0u);
    ZORVAN::setDiagProductKind(ZORVAN::kDiagRackProductKind);
    View_Diag* v = openDiag();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->productKind(), ZORVAN::kDiagRackProductKind);
    for (std::uint32_t tag : {3u, 4u, 9u, 10u}) {
        // The buttons are missing altogether and not just hidden, so code that looks them up by
        // tag must expect null on this model.
        EXPECT_EQ(buttonOf(v, 1, tag), nullptr) << tag;
    }
    ASSERT_NE(buttonOf(v, 1, 5), nullptr);
    EXPECT_EQ(buttonOf(v, 1, 5)->text(), QStringLiteral("PLCOM"));
    press(v, View_Diag::kStart, 5);
    EXPECT_EQ(v->group(), 2u);
    EXPECT_EQ(currentCategory(), 1);
    EXPECT_EQ(category(9), 2);
    // Commands 64 and 65 are among the rack's own panels, which the console's categories leave
    // out, so they can be selected only with the rack's tables.
    EXPECT_EQ(target(64), 1);
    EXPECT_EQ(target(65), 1);
}

}  // namespace
