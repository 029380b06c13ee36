// The navigation strip beside the selected-channel pages: its slide, the
// bar of the selected channel, the scroll offset it keeps and the state it
// leaves for the overview.

#include "main_screens_test_support.h"

#include "Main/View_SelChNavigation.h"
#include "Widget_ChBar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPropertyAnimation>

namespace {

using MainTest::TestPage;
using ZORVAN::View_SelChNavigation;
using ZORVAN::ZorvanChInfo;

class NavigationStrip : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        for (const char* p : {"View_SelChInput", "View_SelChEQ", "View_SelChSendFrom"}) {
            screen->add<TestPage>("LayerMain", p);
        }
        screen->record("LayerMain", "View_SelChEmpty");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->record("LayerMain", "View_Overview");
        screen->record("LayerChView", "View_ChView");
        show();
    }
    View_SelChNavigation* strip() { return screen->view<View_SelChNavigation>("View_SelChNavigation"); }
    bool slideDone()
    {
        View_SelChNavigation* s = strip();
        return s != nullptr && QTest::qWaitFor(
                                   [s] { return s->slideAnimation()->state() == QAbstractAnimation::Stopped; }, 20000);
    }
    QVariant overviewProperty(const char* key)
    {
        return infoOf("View_Overview")->property(QLatin1String(key));
    }
};

TEST_F(NavigationStrip, SlidesInFromTheLeftAndStandsWithItsBar)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(3)));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    View_SelChNavigation* s = strip();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->slideAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(s->slideAnimation()->startValue().toPoint(), QPoint(-104, 46));
    EXPECT_EQ(s->slideAnimation()->duration(), 400);
    ASSERT_TRUE(slideDone());
    EXPECT_EQ(s->pos(), QPoint(0, 46));
    EXPECT_EQ(s->size(), QSize(104, 434));
    ASSERT_NE(s->chBar(), nullptr);
    EXPECT_EQ(s->chBar()->pos(), QPoint(7, 0));
    EXPECT_EQ(s->chBar()->barType(), 1);
    EXPECT_TRUE(s->chBar()->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 2)));
    // The EQ page's thumbnail is the marked one.
    ZORVAN::Widget_AbstractModuleThumb* eq = s->chBar()->thumbOfModule(3);
    ASSERT_NE(eq, nullptr);
    EXPECT_TRUE(eq->isBlinking());

    // Opening it again while it stands completes at once.
    QVariantMap again{{QStringLiteral("ViewType"), QVariant::fromValue(View_SelChNavigation::kBesideModulePage)}};
    EXPECT_EQ(s->onOpen(QRect(0, 46, 104, 434), again), 0u);
    EXPECT_EQ(s->slideAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(s->pos(), QPoint(0, 46));

    // Closing slides it out; a second close while that runs answers at once.
    EXPECT_EQ(s->onClose(), 10u);
    EXPECT_EQ(s->onClose(), 0u);
    ASSERT_TRUE(slideDone());
    EXPECT_EQ(s->pos(), QPoint(-104, 46));
    EXPECT_EQ(s->onClose(), 0u);
}

TEST_F(NavigationStrip, KeepsTheScrollWithinAKindAndStartsAnotherKindAtTheTop)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    ASSERT_TRUE(slideDone());
    ZORVAN::Widget_ChBar* bar = strip()->chBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(strip()->isBarLocked());
    bar->setOffsetValue(100, false);
    ASSERT_EQ(bar->scrollOffset(), 100);
    // The overview learns the offset and the channel as the bar scrolls.
    EXPECT_EQ(overviewProperty("_ChBarScroll").toInt(), 100);
    EXPECT_TRUE(overviewProperty("_ChInfo").value<ZorvanChInfo>().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0)));

    select(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    ASSERT_NE(strip()->chBar(), bar);
    EXPECT_TRUE(strip()->chBar()->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 5)));
    EXPECT_EQ(strip()->chBar()->scrollOffset(), 100);
    EXPECT_TRUE(overviewProperty("_ChInfo").value<ZorvanChInfo>().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 5)));

    // A Mix has an EQ page too: the page stays, the bar of another kind
    // starts at the top.
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    ASSERT_NE(strip()->chBar(), nullptr);
    EXPECT_TRUE(strip()->chBar()->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kMix, 0)));
    EXPECT_EQ(strip()->chBar()->scrollOffset(), 0);

    // A page notifies the strip that stands: its scroll stays. The page
    // that opens the strip places the bar at its scroll argument.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    strip()->chBar()->setOffsetValue(30, false);
    ASSERT_EQ(open("View_SelChInput", {{QStringLiteral("_ScrollVertical"), 60}}), 0u);
    EXPECT_EQ(strip()->chBar()->scrollOffset(), 30);
    ASSERT_EQ(close("LayerNavigation"), 0u);
    ASSERT_EQ(open("View_SelChInput", {{QStringLiteral("_ScrollVertical"), 60}}), 0u);
    EXPECT_EQ(strip()->chBar()->scrollOffset(), 60);
    // A module change moves the mark.
    write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(16)));
    EXPECT_TRUE(strip()->chBar()->thumbOfModule(16)->isBlinking());
    EXPECT_FALSE(strip()->chBar()->thumbOfModule(0)->isBlinking());
}

TEST_F(NavigationStrip, BesideTheSelectedChannelOverviewTheBarStartsAtTheTopAndLeavesNoScroll)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_EQ(open("View_SelChNavigation",
                   {{QStringLiteral("ViewType"), QVariant::fromValue(View_SelChNavigation::kBesideSelChView)}}),
              0u);
    ASSERT_TRUE(slideDone());
    ZORVAN::Widget_ChBar* bar = strip()->chBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(strip()->viewType(), View_SelChNavigation::kBesideSelChView);
    EXPECT_EQ(bar->barType(), 3);
    EXPECT_EQ(bar->scrollArea().offsetValue(), 0);
    bar->setOffsetValue(40, false);
    EXPECT_FALSE(overviewProperty("_ChBarScroll").isValid());
    EXPECT_TRUE(overviewProperty("_ChInfo").value<ZorvanChInfo>().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0)));
    // A type that is no number, or a number other than 1, is the page type.
    for (const QVariant& v : {QVariant(QStringLiteral("x")), QVariant(7), QVariant()}) {
        EXPECT_EQ(View_SelChNavigation::viewTypeOf(v), View_SelChNavigation::kBesideModulePage);
    }
    EXPECT_EQ(View_SelChNavigation::viewTypeOf(QVariant(1)), View_SelChNavigation::kBesideSelChView);
}

// Switching between the page bar and the overview bar of one channel shows
// the bar built before again (hidden meanwhile, its marks cleared); another
// channel gets a bar of its own and the kept one goes.
TEST_F(NavigationStrip, SwitchingTypeBackShowsTheBarBuiltBefore)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(3)));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    ASSERT_TRUE(slideDone());
    QPointer<ZORVAN::Widget_ChBar> pageBar = strip()->chBar();
    ASSERT_FALSE(pageBar.isNull());
    const auto switchTo = [this](View_SelChNavigation::VIEWTYPE type) {
        QVariantMap args{{QStringLiteral("ViewType"), QVariant::fromValue(type)}};
        return strip()->onNotify(args);
    };
    ASSERT_EQ(switchTo(View_SelChNavigation::kBesideSelChView), 0u);
    QPointer<ZORVAN::Widget_ChBar> overviewBar = strip()->chBar();
    ASSERT_FALSE(overviewBar.isNull());
    EXPECT_NE(overviewBar.data(), pageBar.data());
    EXPECT_EQ(overviewBar->barType(), 3);
    EXPECT_TRUE(overviewBar->isVisible());
    EXPECT_TRUE(pageBar->isHidden());

    ASSERT_EQ(switchTo(View_SelChNavigation::kBesideModulePage), 0u);
    EXPECT_EQ(strip()->chBar(), pageBar.data());
    EXPECT_EQ(pageBar->barType(), 1);
    EXPECT_TRUE(pageBar->isVisible());
    EXPECT_TRUE(overviewBar->isHidden());
    EXPECT_EQ(pageBar->pos(), QPoint(7, 0));
    EXPECT_TRUE(pageBar->thumbOfModule(3)->isBlinking());
    // The overview learns the page bar's scroll again as it scrolls.
    pageBar->setOffsetValue(40, false);
    EXPECT_EQ(overviewProperty("_ChBarScroll").toInt(), pageBar->scrollOffset());
    ASSERT_EQ(switchTo(View_SelChNavigation::kBesideSelChView), 0u);
    EXPECT_EQ(strip()->chBar(), overviewBar.data());

    select(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    ASSERT_NE(strip()->chBar(), nullptr);
    EXPECT_TRUE(strip()->chBar()->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 5)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pageBar.isNull());
    EXPECT_TRUE(overviewBar.isNull());
}

TEST_F(NavigationStrip, AMonoBarFitsAndDoesNotScroll)
{
    select(ZorvanChInfo(ZorvanChInfo::kMono, 0));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    settle();
    ASSERT_NE(strip()->chBar(), nullptr);
    EXPECT_TRUE(strip()->chBar()->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kMono, 0)));
    EXPECT_TRUE(strip()->isBarLocked());
    strip()->chBar()->setOffsetValue(50, false);
    EXPECT_EQ(strip()->chBar()->scrollOffset(), 0);
}

TEST_F(NavigationStrip, UnderTheChannelViewItWaitsForItsNextRefresh)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    ZORVAN::Widget_ChBar* bar = strip()->chBar();
    ASSERT_EQ(open("View_ChView"), 0u);
    select(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    EXPECT_EQ(strip()->chBar(), bar);
    ASSERT_EQ(close("LayerChView"), 0u);
    ASSERT_EQ(gui->refreshView(QStringLiteral("View_SelChNavigation"), false), 0u);
    EXPECT_TRUE(strip()->chBar()->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 3)));
}

}  // namespace
