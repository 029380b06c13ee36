// What the GUI system tells its views when the screen or the selected
// channel changes: the FX page state passed on after a channel change, and
// the pull-down lists and edit pop-ups hidden below a view that opens.
#include "views_test_support.h"

#include "Keyboard/Widget_PopupEditMenu.h"
#include "Widget_PopupMenu.h"
#include "ZorvanChInfo.h"

#include <utility>
#include <vector>

namespace {

using namespace ZORVAN;
using ZvTest::ConsoleTest;

constexpr const char* kVsSelected = "/ConsoleSetup/Common:0/SelectedCH:0";

class ViewStates : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        screen->add("LayerIncoming", "View_FxSelectType");
        screen->add("LayerService", "View_ServiceMeter");
        screen->add("LayerConfirmation", "View_ConfirmWarning");
    }
};

TEST_F(ViewStates, AChannelChangePassesTheFxPageStateOfTheNewChannelLast)
{
    open("View_Overview");
    open("View_FxSelectType");
    struct Row {
        const char* name;
        std::uint32_t channel;
        bool first;
        bool second;
    };
    const Row rows[] = {
        {"FX return 1", ZorvanChInfo(ZorvanChInfo::kFxRtn, 1).encode(), true, false},
        {"FX return 3", ZorvanChInfo(ZorvanChInfo::kFxRtn, 3).encode(), false, true},
        {"input", ZorvanChInfo(ZorvanChInfo::kInput, 0).encode(), false, false},
        {"FX return 0", ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode(), true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui->fxViewsShown.clear();
        write(kVsSelected, HVariant(r.channel));
        // The view-state update and then the state once more: the last two
        // calls are what the FX pages keep.
        const std::vector<std::pair<int, bool>>& calls = gui->fxViewsShown;
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], std::make_pair(0, r.first));
        EXPECT_EQ(calls.back(), std::make_pair(1, r.second));
    }
}

TEST_F(ViewStates, OpeningAViewHidesTheEditPopUpsAndListsOfTheViewsUnderIt)
{
    show();
    open("View_Overview");
    open("View_ServiceMeter");
    ZvTest::ConsoleView* overview = screen->view("View_Overview");
    ZvTest::ConsoleView* meter = screen->view("View_ServiceMeter");
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(meter, nullptr);
    // A text box's edit pop-up on the service screen, one nested deeper on
    // the main screen, and a pull-down list beside it.
    auto* edit = new Widget_PopupEditMenu(meter, 300, 200, nullptr, true);
    auto* holder = new QWidget(overview);
    auto* nestedEdit = new Widget_PopupEditMenu(overview, 300, 200, nullptr, false);
    nestedEdit->setParent(holder);
    auto* list = new Widget_PopupMenu(overview, QRect(0, 0, 200, 200), QStringList{"x"}, 0);
    edit->show();
    nestedEdit->show();
    (void)list->popup(false);
    ASSERT_FALSE(edit->isHidden());
    ASSERT_FALSE(nestedEdit->isHidden());
    ASSERT_FALSE(list->isHidden());

    open("View_FxSelectType");  // "LayerIncoming", above both
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(nestedEdit->isHidden());
    EXPECT_TRUE(list->isHidden());

    // A pop-up of a view above the one that opens stays.
    close("LayerIncoming");
    edit->show();
    open("View_Overview");
    EXPECT_FALSE(edit->isHidden());
}

}  // namespace
