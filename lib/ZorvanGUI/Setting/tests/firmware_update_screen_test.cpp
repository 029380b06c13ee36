// The card firmware update screen's handlers: the widgets shown and enabled
// per state, the status text and progress bar, the file and lock messages,
// the state messages with their gate, and what update, cancel and close
// do with the start and abort requests. The screen's widget table is built
// by the factory into a test view on "LayerDiag".
#include "View_UpdateFirmwares.h"

#include "Main/tests/model_pages_test_support.h"
#include "UserAccountLevelLooks.h"

#include "ZorvanUpdateAccessor.h"
#include "ZorvanWidgetFactory.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PASlider2.h"
#include "gui_Painting.h"
#include "gui_ViewCourse.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ZORVAN::View_UpdateFirmwares;

// The real screen with its widget pointers filled in and its requests recorded. The handlers under
// test are the inherited ones. Only sendUpdateRequest() is overridden, and it still calls the base
// version.
class FirmwareView : public View_UpdateFirmwares {
public:
    FirmwareView(UIWidgets::ViewInfo* info, QWidget* parent) : View_UpdateFirmwares(info, parent)
    {
        // The factory has to build the table first, because the lookups below search the created
        // children by object name. A name that is not found leaves a null pointer, which SetUp()
        // checks for the widgets the tests depend on.
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, ZORVAN::UserAccountLevelLooks::firmwareUpdateTable());
        messageLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelMessage_Slot"));
        secondWidget = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelQB48K_Slot"));
        statusLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelUpdating_Slot"));
        progressBar = findChild<UIWidgets::PASlider2*>(QStringLiteral("ProgressBar_Slot"));
        updateButton = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonUpdate"));
        cancelButton = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonCancel"));
    }
    // What was asked of the slot-control thread, and whether the screen was
    // still open then.
    struct Request {
        // True asks for the update to start, false asks for an abort.
        bool start;
        // Taken at the moment of the request, which lets a test tell whether closing came before
        // or after it.
        bool open;
    };
    // Grows with each request, so tests clear it before the action they want to count.
    std::vector<Request> requests;
    // Set by the fixture once the screen is open. While it is empty, a request is recorded as made
    // with the screen closed.
    std::function<bool()> isOpen;

protected:
    HResult sendUpdateRequest(bool start) override
    {
        // Recorded before the base call, so the open flag cannot be affected by anything the base
        // version does.
        requests.push_back({start, isOpen && isOpen()});
        return View_UpdateFirmwares::sendUpdateRequest(start);
    }
};

class FirmwareUpdateScreen : public ModelPagesTest::ModelPages {
protected:
    // The order matters: the layer is added before a view is registered on it, and the accessor is
    // set before the view opens. The file name and the open check are filled in last, on the
    // finished view.
    void SetUp() override
    {
        ModelPages::SetUp();
        // The view is registered on "LayerDiag" below, so the fixture makes that layer itself and
        // adds it to the course first.
        m_diag = std::make_unique<UIWidgets::ViewLayer>();
        (void)m_diag->init(QStringLiteral("LayerDiag"), QString(), 0, 0, 800, 480);
        (void)screen->course.addLayer(m_diag.get());
        screen->add<FirmwareView>("LayerDiag", "View_UpdateFirmwares");
        // Openings of the confirmation view are logged with their arguments, which is how the
        // message tests read what was shown.
        screen->record("LayerConfirmation", "View_ConfirmUpdateFirmware", false);
        // The accessor is handed over by address and belongs to this fixture, so TearDown() has to
        // take it out again.
        ASSERT_TRUE(ZORVAN::setUpdateAccessor(View_UpdateFirmwares::kUpdateTargetCard, &m_card));
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_UpdateFirmwares"), QVariantMap(), false)));
        settle();
        view = screen->view<FirmwareView>("View_UpdateFirmwares");
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->messageLabel, nullptr);
        ASSERT_NE(view->statusLabel, nullptr);
        ASSERT_NE(view->progressBar, nullptr);
        ASSERT_NE(view->updateButton, nullptr);
        ASSERT_NE(view->cancelButton, nullptr);
        view->fileName = QStringLiteral("qb48k.dnt");
        // Asks the layer which view it shows, so the answer is the state at the time of the call
        // and not at set-up.
        view->isOpen = [this] { return layerView("LayerDiag") == QStringLiteral("View_UpdateFirmwares"); };
    }
    // The registered pointer refers to m_card, a member of this fixture, so it is replaced by null
    // before the fixture is destroyed.
    void TearDown() override
    {
        (void)ZORVAN::setUpdateAccessor(View_UpdateFirmwares::kUpdateTargetCard, nullptr);
        ModelPages::TearDown();
    }
    QString message() const { return view->messageLabel->text(); }

    FirmwareView* view = nullptr;

private:
    ZORVAN::ZorvanUpdateAccessor m_card{View_UpdateFirmwares::kUpdateTargetCard};
    // The course receives a raw pointer from get(), so ownership stays here and the layer lives on
    // until after TearDown().
    std::unique_ptr<UIWidgets::ViewLayer> m_diag;
};

TEST_F(FirmwareUpdateScreen, StatusTextFollowsTheStateAndTheProgress)
{
    struct Case {
        std::int32_t state;
        std::uint32_t done;
        std::uint32_t total;
        const char* text;
        float ratio;
    };
    // 7 of 8 is 87.5 and rounds to 88%. A total of 0 gives 0 without a division, and 9 of 8 is
    // held at 100%. State 4 reads "Done" while its bar stays at 1/8. States 2 and 5 give no text
    // and ratio 0 whatever the counts are. The last row would go wrong if the percentage were
    // multiplied out in 32 bits.
    const Case cases[] = {
        {3, 7, 8, "Updating...  88%", 0.875f},  {3, 0, 0, "Updating...   0%", 0.0f},
        {3, 9, 8, "Updating... 100%", 1.0f},    {3, 8, 8, "Updating... 100%", 1.0f},
        {7, 1, 3, "Updating...  33%", 1.0f / 3}, {4, 1, 8, "Updating... Done", 0.125f},
        {2, 7, 8, "", 0.0f},                     {5, 8, 8, "", 0.0f},
        {3, 0xFFFFFFFFu, 0xFFFFFFFFu, "Updating... 100%", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view->state = c.state;
        view->doneCount = c.done;
        view->totalCount = c.total;
        view->refreshWidgets();
        EXPECT_EQ(view->statusLabel->text(), QLatin1String(c.text));
        EXPECT_FLOAT_EQ(view->progressRatio(), c.ratio);
        // The bar position is the ratio times the travel length, rounded to the nearest step: with
        // a travel of 200, a ratio of 0.875 would give 175.
        EXPECT_EQ(view->progressBar->position(),
                  static_cast<int>(std::lround(view->progressBar->travelLength() * static_cast<double>(c.ratio))));
    }
}

TEST_F(FirmwareUpdateScreen, EachStateShowsAndEnablesItsWidgets)
{
    // The status text and bar take turns with the update button: states 3, 4 and 7 show the
    // former, the others the latter. Update is enabled in state 2 with an unlocked card only. A
    // locked card leaves cancel enabled, and the message is disabled in state 0 only.
    struct Case {
        std::int32_t state;
        bool locked;
        bool statusShown;
        bool updateShown;
        bool updateEnabled;
        bool cancelEnabled;
        bool messageEnabled;
    };
    // In state 3 the cancel button follows the accessor, which is not busy.
    const Case cases[] = {
        {0, false, false, true, false, false, false}, {1, false, false, true, false, false, true},
        {2, false, false, true, true, true, true},     {2, true, false, true, false, true, true},
        {3, false, true, false, false, true, true},    {4, false, true, false, false, false, true},
        {5, false, false, true, false, false, true},   {6, false, false, true, false, false, true},
        {7, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        view->state = c.state;
        view->cardLocked = c.locked;
        view->refreshWidgets();
        // isHidden() tells whether the widget itself was hidden. isVisible() would also depend on
        // its parents being shown.
        EXPECT_FALSE(view->messageLabel->isHidden());
        EXPECT_EQ(view->messageLabel->isEnabled(), c.messageEnabled);
        EXPECT_EQ(!view->statusLabel->isHidden(), c.statusShown);
        EXPECT_EQ(!view->progressBar->isHidden(), c.statusShown);
        EXPECT_EQ(!view->updateButton->isHidden(), c.updateShown);
        EXPECT_EQ(view->updateButton->isEnabled(), c.updateEnabled);
        EXPECT_FALSE(view->cancelButton->isHidden());
        EXPECT_EQ(view->cancelButton->isEnabled(), c.cancelEnabled);
    }
}

TEST_F(FirmwareUpdateScreen, ALockedCardShowsTheLockMessageAndALongFileNameIsElided)
{
    view->state = 2;
    // The lock replaces the file message and disables the update button, though state 2 would
    // otherwise allow an update.
    view->cardLocked = true;
    view->refreshWidgets();
    EXPECT_TRUE(message().startsWith(QStringLiteral("QB48-K card is locked.\n")));
    EXPECT_FALSE(view->updateButton->isEnabled());
    // While updating the lock is not shown.
    view->state = 3;
    view->refreshWidgets();
    EXPECT_TRUE(message().startsWith(QStringLiteral("QB48-K update file found.\n\"qb48k.dnt\"\n")));
    // 200 wide letters cannot fit the label, which forces the name to be shortened.
    view->fileName = QString(200, QLatin1Char('W')) + QStringLiteral(".dnt");
    view->state = 2;
    view->cardLocked = false;
    view->refreshWidgets();
    // The expected name comes from the same helper. The 10 and 325 have to match what the screen
    // passes, or the exact comparison below fails.
    const QString elided = UIWidgets::elideText(view->fileName, 10, 325, QStringLiteral("..."));
    // Shows that the name really was cut. Otherwise the comparison could pass on an unshortened
    // name.
    EXPECT_TRUE(elided.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(UIWidgets::textFits(elided, 10, 325));
    EXPECT_EQ(message(), QStringLiteral("QB48-K update file found.\n\"%1\"\nTo update, touch the update button.\n"
                                        "The update may take up to 15 minutes.")
                             .arg(elided));
    // Without its label the handler has to return the failure code instead of using the null
    // pointer. This comes last because the view has no message label from here on.
    view->messageLabel = nullptr;
    EXPECT_EQ(view->showFileMessage(false), 0x80000000u);
}

TEST_F(FirmwareUpdateScreen, StateMessagesOpenWithinTheirGate)
{
    // State 4 opens its message with gate 0 but not with gate 3, so the gate alone can hold a
    // message back. States 0 and 2 have no message even with gate 0. State 6 is the only one that
    // moves on, to state 1.
    struct Case {
        std::int32_t state;
        std::int32_t gate;
        const char* begins;  // null: no message
        bool buttonNone;
        std::int32_t stateAfter;
    };
    const Case cases[] = {
        {6, 3, "Error Occurred During QB48-K Firmware Update.\nPlease Try Again.", false, 1},
        {4, 0, "Update Finished.", true, 4},
        {5, 5, "Update Canceled.", true, 5},
        {7, 7, "Error Occurred During QB48-K Firmware Update.\nPlease Restart", true, 7},
        {4, 3, nullptr, false, 4},
        {0, 0, nullptr, false, 0},
        {2, 0, nullptr, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The log keeps growing over the cases, so each case is judged by the difference from this
        // count.
        const std::size_t before = log("View_ConfirmUpdateFirmware").opened.size();
        view->state = c.state;
        view->messageGate = c.gate;
        view->showStateMessage();
        settle();
        EXPECT_EQ(view->state, c.stateAfter);
        const auto& opened = log("View_ConfirmUpdateFirmware").opened;
        ASSERT_EQ(opened.size(), before + (c.begins != nullptr ? 1 : 0));
        if (c.begins != nullptr) {
            EXPECT_TRUE(opened.back().value(QStringLiteral("_Message")).toString().startsWith(QLatin1String(c.begins)));
            EXPECT_EQ(opened.back().value(QStringLiteral("_Size")).toString(), QStringLiteral("Wide"));
            // For state 6 the "_Type" argument has to be absent altogether, not merely different.
            EXPECT_EQ(opened.back().contains(QStringLiteral("_Type")), c.buttonNone);
            if (c.buttonNone) {
                EXPECT_EQ(opened.back().value(QStringLiteral("_Type")).toString(), QStringLiteral("ButtonNone"));
            }
        }
        (void)gui->closeView(QStringLiteral("LayerConfirmation"), QString(), false);
        // The confirmation layer is emptied between cases, so an earlier message cannot stand in
        // the way of the next one.
        settle();
    }
}

TEST_F(FirmwareUpdateScreen, UpdateStartsAndCancelAbortsOrClosesOrResets)
{
    // Cancel has four outcomes. In state 3 it aborts, goes to state 5 and stays open. With
    // resetOnCancel in state 2 it returns to state 0 and sends nothing. With keepOpen it aborts as
    // in state 3. With neither flag it closes the screen, then aborts, and the state stays 2.
    struct Case {
        const char* name;
        std::int32_t state;
        bool resetOnCancel;
        bool keepOpen;
        std::int32_t stateAfter;
        bool aborts;
        bool closes;
    };
    const Case cases[] = {
        {"cancel while updating", 3, false, false, 5, true, false},
        {"cancel with reset", 2, true, false, 0, false, false},
        {"cancel kept open", 2, false, true, 5, true, false},
        {"cancel closes first", 2, false, false, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens the screen again if an earlier case closed it, so the cases do not depend on their
        // order.
        if (layerView("LayerDiag").isEmpty()) {
            ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_UpdateFirmwares"), QVariantMap(), false)));
            settle();
        }
        ASSERT_EQ(layerView("LayerDiag"), QStringLiteral("View_UpdateFirmwares"));
        view->requests.clear();
        view->state = c.state;
        view->resetOnCancel = c.resetOnCancel;
        view->keepOpen = c.keepOpen;
        view->onCancel();
        settle();
        // The view is read here even after its layer was emptied, so the view object has to
        // outlive the closing.
        EXPECT_EQ(view->state, c.stateAfter);
        EXPECT_EQ(layerView("LayerDiag").isEmpty(), c.closes);
        // Checked with ASSERT because back() on an empty vector is undefined.
        ASSERT_EQ(view->requests.size(), c.aborts ? 1u : 0u);
        if (c.aborts) {
            EXPECT_FALSE(view->requests.back().start);
            // Closing comes before the abort.
            EXPECT_EQ(view->requests.back().open, !c.closes);
        }
    }
    // The last case above closes the screen, so it has to be opened again before the update is
    // tried.
    if (layerView("LayerDiag").isEmpty()) {
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_UpdateFirmwares"), QVariantMap(), false)));
        settle();
    }
    view->requests.clear();
    view->state = 2;
    // Starts the update from state 2: the state becomes 3 and one start request goes out.
    // refreshWidgets() is not called here, so the handler itself has to swap the button for the
    // status text.
    view->onDone();
    EXPECT_EQ(view->state, 3);
    EXPECT_FALSE(view->statusLabel->isHidden());
    EXPECT_TRUE(view->updateButton->isHidden());
    ASSERT_EQ(view->requests.size(), 1u);
    EXPECT_TRUE(view->requests.back().start);
}

}  // namespace
