// The confirmations about the selected channel on the console screen: they
// close without acting when the channel, the scene, the project or a main
// page changes.

#include "views_test_support.h"

#include "Confirmation/View_AbstractConfirmationSelCh.h"

#include <gtest/gtest.h>

namespace {

// A minimal dialog on the shared base class. It only counts how often it was answered, which tells
// a close with an answer from one without.
class SelChProbe : public ZORVAN::View_AbstractConfirmationSelCh {
public:
    SelChProbe(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_AbstractConfirmationSelCh(info, parent) {}
    HResult onDone() override
    {
        ++acted;
        return closeSelf();
    }
    // Static because the view holder creates the views: the count can be read without a view
    // pointer and outlives a closed view. SetUp puts it back to 0 for each test.
    static int acted;
};
int SelChProbe::acted = 0;

// Registers the probe under the name of the EQ one-knob dialog, so opening that name here gives a
// SelChProbe.
class SelChConfirmation : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<SelChProbe>(gui.get(), "LayerConfirmation",
                                                                               "View_ConfirmEQOneKnob", false));
        show();
        SelChProbe::acted = 0;
    }
    void openIt()
    {
        open("View_ConfirmEQOneKnob");
        ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmEQOneKnob"));
    }
    // Returns as soon as the layer is empty; the 20 seconds are only the limit after which it
    // gives false.
    bool closedSoon()
    {
        return QTest::qWaitFor([&] { return layerView("LayerConfirmation").isEmpty(); }, 20000);
    }
    // Builds the notification that a page on the given layer has changed.
    QVariantMap page(const char* layer)
    {
        return QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_PageChanged")},
                           {QStringLiteral("_LayerName"), QLatin1String(layer)}};
    }
};

TEST_F(SelChConfirmation, AnotherSelectedChannelClosesItUnanswered)
{
    openIt();
    // One more than the current value, so the write is a change whatever channel was selected
    // before.
    write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(static_cast<std::int32_t>(read("/ConsoleSetup/Common:0/SelectedCH:0") + 1)));
    EXPECT_TRUE(closedSoon());
    EXPECT_EQ(SelChProbe::acted, 0);
}

TEST_F(SelChConfirmation, RecallProjectAndMainPagesCloseItOtherPagesNot)
{
    struct Row {
        const char* name;
        QVariantMap args;
        bool closes;
    };
    const Row rows[] = {
        {"navigation page", page("LayerNavigation"), false},
        {"tool bar page", page("LayerToolBar"), false},
        {"confirmation page", page("LayerConfirmation"), false},
        {"main page", page("LayerMain"), true},
        {"library page", page("LayerLibrary"), true},
        {"scene recalled", QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_Recalled")}}, true},
        {"project loaded", QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_ProjectChanged")}},
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        openIt();
        // Fetched again after every opening, because a row that closed the dialog may have taken
        // its view along.
        auto* view = dynamic_cast<SelChProbe*>(gui->viewHolder(QStringLiteral("View_ConfirmEQOneKnob"))->view());
        ASSERT_NE(view, nullptr);
        // The rows are const, so the call gets a copy of its own.
        QVariantMap args = r.args;
        // The result is 0 whether the notification closes the dialog or not; only the layer tells
        // the two apart.
        EXPECT_EQ(view->onNotify(args), 0u);
        if (r.closes) {
            EXPECT_TRUE(closedSoon());
        } else {
            settle();
            EXPECT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmEQOneKnob"));
            // Still open after a page it ignores, so it is closed by hand and the next row starts
            // from an empty layer.
            close("LayerConfirmation");
        }
    }
    EXPECT_EQ(SelChProbe::acted, 0);
}

TEST_F(SelChConfirmation, HiddenItIgnoresNotifications)
{
    // Built directly and never shown, so the recall that closes an open dialog finds a hidden one.
    UIWidgets::ViewInfo info(QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmInput"));
    SelChProbe hidden(&info, &screen->window);
    QVariantMap recalled{{QStringLiteral("_NotificationType"), QStringLiteral("_Recalled")}};
    // A hidden view answers 8, where the shown one answered 0 to the same notification.
    EXPECT_EQ(hidden.onNotify(recalled), 8u);
    // Close acts as OK.
    openIt();
    auto* view = dynamic_cast<SelChProbe*>(gui->viewHolder(QStringLiteral("View_ConfirmEQOneKnob"))->view());
    ASSERT_NE(view, nullptr);
    // The close button runs onDone as OK would, so the count goes to 1.
    view->done(view->closeButton());
    EXPECT_EQ(SelChProbe::acted, 1);
    EXPECT_TRUE(closedSoon());
}

}  // namespace
