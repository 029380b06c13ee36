// The DCA assign screen over real QZ4, QZ6, QZ-RACK and QZ2 memory: the
// channel buttons each model gets and where they stand, the rebinding when
// another DCA is chosen, the effect returns the model data does not have,
// a toggle in memory, and "Clear DCA" changing nothing.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingDCA.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingDCA;

// Zero-based index of the chosen DCA: 7 goes with the menu entry "Clear DCA8". Tests write it to
// choose a DCA from outside the screen and read it back to see what a click stored.
constexpr const char* kSdtSelected = "/ConsoleStatus/GUI:0/View_SettingDCA:0/SelectedDCA:0";

// Qt debug lines caught while a test runs.
QStringList& sdtMessages()
{
    // A Qt message handler is a plain function and carries no state, so the caught lines sit in
    // one static list. It outlives a test, so it has to be cleared before each capture.
    static QStringList messages;
    return messages;
}
// Keeps the text only, whatever the message type, and passes nothing on to the handler it
// replaced.
void sdtCatch(QtMsgType, const QMessageLogContext&, const QString& text) { sdtMessages() << text; }

// Tests on this class itself run on the model ModelPages supplies. The fixtures below change it by
// overriding modelName() and modelCode().
class DcaAssignScreen : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingDCA>("LayerService", "View_SettingDCA");
        show();
    }
    // A failed opening is recorded but does not stop the test, so callers check the returned
    // pointer with ASSERT_NE before using it.
    View_SettingDCA* open()
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingDCA"), QVariantMap(), false)));
        settle();
        deliver();
        settle();
        return screen->view<View_SettingDCA>("View_SettingDCA");
    }
    // Looks a button up by its exact face text. The result is null when no button has that text.
    UIWidgets::PAButton* channel(View_SettingDCA* view, const QString& text)
    {
        for (UIWidgets::PAButton* b : view->channelButtons()) {
            if (b->text() == text) {
                return b;
            }
        }
        return nullptr;
    }
};

// The name and the code stand for the same model, so the two overrides have to be changed
// together.
class DcaAssignScreenQZ4 : public DcaAssignScreen {
protected:
    const char* modelName() const override { return "QZ4"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ4; }
};
class DcaAssignScreenRack : public DcaAssignScreen {
protected:
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};
class DcaAssignScreenQZ2 : public DcaAssignScreen {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

TEST_F(DcaAssignScreenQZ4, FortyFourButtonsAndTheEighthDCA)
{
    // Written before the screen opens, so the first binding already has to use DCA index 7.
    writeInt(QLatin1String(kSdtSelected), 7);
    View_SettingDCA* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->channelButtons().size(), 44);
    // The positions fit rows of eight buttons, 85 pixels apart, starting at (10, 10). CH33 has
    // index 32, so row 4, column 0 gives (10, 350). FX RTN3 has index 42, so row 5, column 2 gives
    // (180, 435).
    EXPECT_EQ(channel(view, QStringLiteral("CH33"))->pos(), QPoint(10, 350));
    EXPECT_EQ(channel(view, QStringLiteral("FX RTN3"))->pos(), QPoint(180, 435));
    ASSERT_EQ(view->contextMenu()->item(0)->text, QStringLiteral("Clear DCA8"));
    // Effect return n uses channel 2 * (n - 1), so FX RTN2 is channel 2, while input n uses
    // channel n - 1, so CH40 is channel 39.
    EXPECT_EQ(bound(channel(view, QStringLiteral("FX RTN2"))), QStringLiteral("/Mixing/FxRtnChannel:2/DCAGroup:7/Assign:0"));
    EXPECT_EQ(bound(channel(view, QStringLiteral("CH40"))), QStringLiteral("/Mixing/InputChannel:39/DCAGroup:7/Assign:0"));
    EXPECT_TRUE(view->dcaButtons().at(7)->isOn());
    EXPECT_EQ(view->dcaButtons().size(), 8);
}

TEST_F(DcaAssignScreenQZ4, EffectReturnsTheDataDoesNotHaveStayUnbound)
{
    writeInt(QLatin1String(kSdtSelected), 7);
    View_SettingDCA* view = open();
    ASSERT_NE(view, nullptr);
    for (const char* name : {"FX RTN3", "FX RTN4"}) {
        SCOPED_TRACE(name);
        UIWidgets::PAButton* b = channel(view, QLatin1String(name));
        ASSERT_NE(b, nullptr);
        // The button is there and has an address, but no data stands behind it.
        EXPECT_EQ(b->modelData(0), nullptr);
        EXPECT_EQ(b->state(), -1);  // drawn with its first face at 0.3
        const QString expanded = std::strcmp(name, "FX RTN3") == 0 ? QStringLiteral("FxRtnChannel:4")
                                                                   : QStringLiteral("FxRtnChannel:6");
        // expandAddress() rewrites the string in place, so the check reads the string and the
        // return value is dropped. FX RTN3 expands to channel 4 and FX RTN4 to channel 6.
        QString address = b->parameterName(0);
        (void)view->expandAddress(b, address);
        EXPECT_TRUE(address.contains(expanded)) << address.toStdString();
        // This row stands at y 435 in the scrolled area, so the list is moved before the click.
        view->channelScroll()->setOffsetValue(260);
        settle();
        click(b);
        deliver();
        EXPECT_EQ(b->modelData(0), nullptr);
    }
    // Nothing written beyond the model's effect returns.
    for (int fx = 0; fx < 4; ++fx) {
        // Channels 0 to 3 have to stay 0, which shows that the clicks did not land on a
        // neighbouring return.
        EXPECT_EQ(read(QStringLiteral("/Mixing/FxRtnChannel:%1/DCAGroup:7/Assign:0").arg(fx)), 0) << fx;
    }
}

TEST_F(DcaAssignScreen, ChoosingAnotherDCARebindsEveryButton)
{
    View_SettingDCA* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->channelButtons().size(), 44);
    // Position 4 is DCA5, so the stored index is 4 while the menu text shows 5.
    click(view->dcaButtons().at(4));
    deliver();
    settle();
    EXPECT_EQ(read(QLatin1String(kSdtSelected)), 4);
    EXPECT_EQ(view->contextMenu()->item(0)->text, QStringLiteral("Clear DCA5"));
    for (UIWidgets::PAButton* b : view->channelButtons()) {
        // Buttons without model data have no binding to compare and are passed over.
        if (b->modelData(0) != nullptr) {
            EXPECT_TRUE(bound(b).contains(QLatin1String("/DCAGroup:4/"))) << bound(b).toStdString();
        }
    }
    // The second change comes from memory instead of a click, so the buttons have to follow the
    // parameter itself.
    writeInt(QLatin1String(kSdtSelected), 7);
    settle();
    UIWidgets::PAButton* ch12 = channel(view, QStringLiteral("CH12"));
    ASSERT_NE(ch12, nullptr);
    const QString address = QStringLiteral("/Mixing/InputChannel:11/DCAGroup:7/Assign:0");
    EXPECT_EQ(bound(ch12), address);
    // The toggle check below needs a known start value of 0.
    ASSERT_EQ(read(address), 0);
    click(ch12);
    deliver();
    EXPECT_EQ(read(address), 1);
    // Group 4 was bound a moment ago. A button that had kept its old binding would have written
    // here.
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:11/DCAGroup:4/Assign:0")), 0);
    EXPECT_TRUE(ch12->isOn());
}

TEST_F(DcaAssignScreen, ClearDCALogsItsLineAndChangesNothing)
{
    writeInt(QLatin1String(kSdtSelected), 7);
    // Set to 1 beforehand, because a clear that really took effect would show as 0 at the end.
    writeInt(QStringLiteral("/Mixing/InputChannel:3/DCAGroup:7/Assign:0"), 1);
    View_SettingDCA* view = open();
    ASSERT_NE(view, nullptr);
    sdtMessages().clear();
    // The handler is installed around the invoke alone, so lines from opening the screen are not
    // counted, and it is put back before the checks run.
    const QtMessageHandler previous = qInstallMessageHandler(&sdtCatch);
    Q_EMIT view->contextMenu()->item(0)->invoke();
    qInstallMessageHandler(previous);
    ASSERT_EQ(sdtMessages().size(), 1);
    EXPECT_EQ(sdtMessages().front(), QStringLiteral("View_SettingDCA ContextMenu <Clear DCA8>"));
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:3/DCAGroup:7/Assign:0")), 1);
}

TEST_F(DcaAssignScreenRack, ThirtySixButtons)
{
    View_SettingDCA* view = open();
    ASSERT_NE(view, nullptr);
    // 32 inputs and 4 effect returns. The last one has index 35, so row 4, column 3 of the same
    // grid gives (265, 350).
    ASSERT_EQ(view->channelButtons().size(), 36);
    EXPECT_EQ(view->channelButtons().last()->text(), QStringLiteral("FX RTN4"));
    EXPECT_EQ(view->channelButtons().last()->pos(), QPoint(265, 350));
}

TEST_F(DcaAssignScreenQZ2, ThirtyTwoInputsOnly)
{
    View_SettingDCA* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->channelButtons().size(), 32);
    EXPECT_EQ(view->channelButtons().first()->text(), QStringLiteral("CH1"));
    // With CH32 as the last of 32 buttons, this model gets no effect return buttons.
    EXPECT_EQ(view->channelButtons().last()->text(), QStringLiteral("CH32"));
}

}  // namespace
