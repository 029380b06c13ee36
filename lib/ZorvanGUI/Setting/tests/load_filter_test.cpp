// The load-filter screen's handlers: the selection its boxes and mode make,
// when Load is enabled, and what Load stores, opens and reports.
#include "View_SettingLoadFilter.h"

#include "Main/tests/model_pages_test_support.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"

#include <gtest/gtest.h>

namespace {

using ZORVAN::View_SettingLoadFilter;
using MMSFUNC::LoadItemSelectorForQZ;

// The screen as its owner would set it up: the table built, the check
// slots bound, the Load button known.
class LoadFilterView : public View_SettingLoadFilter {
public:
    // The table is built before the Load button is looked up, since findChild() searches the
    // children that exist at that moment.
    LoadFilterView(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingLoadFilter(info, parent)
    {
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, widgetTable());
        loadButton = findChild<UIWidgets::PAButton*>(QStringLiteral("Load"));
    }
};

class LoadFilterTest : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<LoadFilterView>("LayerIncoming", "View_SettingLoadFilter");
        screen->record("LayerConfirmation", "View_ConfirmProgressBarSaveLoad", false);
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingLoadFilter"), QVariantMap(), false)));
        settle();
        view = screen->view<LoadFilterView>("View_SettingLoadFilter");
        ASSERT_NE(view, nullptr);
        // A result of 0 means success. The slots are bound after opening and before any test uses
        // the boxes.
        ASSERT_EQ(view->bindCheckSlots(), 0u);
        ASSERT_NE(view->loadButton, nullptr);
    }
    // The result is null both when no child has the tag and when the child found is not a
    // PAButton.
    UIWidgets::PAButton* box(std::int32_t tag)
    {
        return qobject_cast<UIWidgets::PAButton*>(view->findChildByTag(static_cast<std::uint32_t>(tag), 0xFFFFFFFFu));
    }
    // Unchecks the nine boxes first and then checks the given ones, so nothing carries over from
    // an earlier case, and an empty list means none. A failed ASSERT in here leaves this helper
    // only, not the calling test.
    void check(std::initializer_list<std::int32_t> tags)
    {
        for (std::int32_t t : {11, 12, 13, 14, 15, 16, 17, 20, 21}) {
            ASSERT_NE(box(t), nullptr) << t;
            (void)box(t)->setState(0, false);
        }
        for (std::int32_t t : tags) {
            (void)box(t)->setState(1, false);
        }
    }
    // 1 is the custom mode and 0 is "all". It is written to memory, where the handlers have to
    // pick it up.
    void mode(std::int32_t m)
    {
        writeInt(QStringLiteral("/ConsoleStatus/GUI:0/View_SettingLoadFilter:0/SelectMode:0"), m);
    }
    // Collects the indexes in rising order, so the expected lists in the cases have to be sorted
    // as well.
    std::vector<std::uint32_t> selected(const LoadItemSelectorForQZ& s)
    {
        std::vector<std::uint32_t> items;
        for (std::uint32_t i = 0; i < LoadItemSelectorForQZ::kItemCount; ++i) {
            if (s.isItemSelected(i)) {
                items.push_back(i);
            }
        }
        return items;
    }
    LoadFilterView* view = nullptr;
};

TEST_F(LoadFilterTest, TheBoxesAndTheModeMakeTheSelection)
{
    // Box 14 gives item 3 and box 13 gives item 2, while boxes 15 to 17 together give items 10 to
    // 12. Box 21 gives no item and sets the override flag instead. Mode 0 adds item 14 to whatever
    // is checked, so boxes 13 and 21 yield items 2 and 14 with the override on.
    struct Case {
        const char* name;
        std::int32_t mode;
        std::vector<std::int32_t> boxes;
        std::vector<std::uint32_t> items;
        bool overrides;
    };
    const Case cases[] = {
        {"custom, library B", 1, {14}, {3}, false},
        {"custom, override only", 1, {21}, {}, true},
        {"custom, scenes and accounts", 1, {11, 12, 20}, {0, 1, 13}, false},
        {"custom, setup items", 1, {15, 16, 17}, {10, 11, 12}, false},
        {"all", 0, {}, {14}, false},
        {"all with a box", 0, {13, 21}, {2, 14}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.mode);
        check({});
        for (std::int32_t t : c.boxes) {
            (void)box(t)->setState(1, false);
        }
        // A new selection for each case, so items from the one before cannot remain in it.
        LoadItemSelectorForQZ selection;
        view->buildSelection(selection);
        EXPECT_EQ(selected(selection), c.items);
        EXPECT_EQ(selection.getOverrides(), c.overrides);
    }
}

TEST_F(LoadFilterTest, LoadIsEnabledForAllOrWhenABoxOtherThanTheOverrideIsChecked)
{
    // In custom mode box 21 alone leaves Load disabled, which agrees with the test above, where it
    // selects no item. Mode 0 enables Load with nothing checked.
    struct Case {
        const char* name;
        std::int32_t mode;
        std::vector<std::int32_t> boxes;
        bool enabled;
    };
    const Case cases[] = {{"custom, nothing", 1, {}, false},   {"custom, override only", 1, {21}, false},
                          {"custom, scene A", 1, {11}, true},  {"all, nothing", 0, {}, true},
                          {"custom, accounts", 1, {20}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.mode);
        check({});
        for (std::int32_t t : c.boxes) {
            (void)box(t)->setState(1, false);
        }
        // The handler works out the Load button from the mode and the boxes, so it has to cope
        // without a sender.
        view->releaseButtonCheck(nullptr);
        EXPECT_EQ(view->loadButton->isEnabled(), c.enabled);
    }
    // A disabled box counts as not there.
    mode(1);
    check({11});
    // The box stays checked and is only disabled, so the result differs from the "scene A" case
    // for that reason alone.
    box(11)->setEnabled(false);
    view->releaseButtonCheck(nullptr);
    EXPECT_FALSE(view->loadButton->isEnabled());
}

TEST_F(LoadFilterTest, LoadStoresTheBoxesAndAFailedLoadSaysSoAndTakesTheProgressAway)
{
    mode(1);
    // Box 14 is stored as Library:1 and box 21 as the override flag. Box 11 was left unchecked, so
    // Scene:0 has to read 0.
    check({14, 21});
    view->releaseButtonLoad(view->loadButton);
    settle();
    deliver();
    EXPECT_EQ(read(QStringLiteral("/ConsoleStatus/GUI:0/View_SettingLoadFilter:0/On:0/Library:1")), 1);
    EXPECT_EQ(read(QStringLiteral("/ConsoleStatus/GUI:0/View_SettingLoadFilter:0/On:0/Scene:0")), 0);
    EXPECT_EQ(read(QStringLiteral("/ConsoleStatus/GUI:0/View_SettingLoadFilter:0/OverrideSceneLibraryes:0")), 1);
    // The stored row names no file: the load is refused.
    ASSERT_EQ(log("View_ConfirmProgressBarSaveLoad").opened.size(), 1u);
    EXPECT_EQ(log("View_ConfirmProgressBarSaveLoad").opened.back().value(QStringLiteral("_Message")).toString(),
              QStringLiteral("Loading..."));
    // One failure gives exactly one warning.
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    // The filter screen closes too, even though the load failed.
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
}

}  // namespace
