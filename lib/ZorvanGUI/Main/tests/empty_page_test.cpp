// The empty selected-channel page: where it stands, what it shows and that
// it records no module.

#include "main_screens_test_support.h"

#include "Main/View_SelChEmpty.h"
#include "ZorvanGUIResources.h"

#include <QImage>

namespace {

using ZORVAN::ZorvanChInfo;

// The page is opened for three channel codes in turn, one of them default-built, and must look and
// behave the same for each. The fixture shows it with a recorded navigation view, and the test
// then compares geometry, title, module memory and drawn pixels.
class EmptyPage : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<ZORVAN::View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        screen->record("LayerNavigation", "View_SelChNavigation");
        show();
    }
};

TEST_F(EmptyPage, StandsRightOfTheStripForEveryChannelAndRecordsNothing)
{
    for (const ZorvanChInfo& channel :
         {ZorvanChInfo(ZorvanChInfo::kMonitor, 0), ZorvanChInfo(ZorvanChInfo::kInput, 4), ZorvanChInfo()}) {
        SCOPED_TRACE(channel.getText(ZorvanChInfo::kStyleNumber));
        select(channel);
        // The 5 is a marker: if opening the page recorded a module, the value would change or turn
        // up as some kind's last module.
        write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(5)));
        ASSERT_EQ(open("View_SelChEmpty"), 0u);
        auto* page = screen->view<ZORVAN::View_SelChEmpty>("View_SelChEmpty");
        ASSERT_NE(page, nullptr);
        // The right and bottom edges fall at 104 + 696 = 800 and 46 + 434 = 480.
        EXPECT_EQ(page->geometry(), QRect(104, 46, 696, 434));
        QString title;
        EXPECT_EQ(page->title(title), 0u);
        EXPECT_EQ(title, QStringLiteral("View_SelChEmpty"));
        EXPECT_FALSE(page->isChannelView());
        EXPECT_EQ(page->moduleId(), ZORVAN::kNoModuleId);
        // Nothing is recorded and nothing opens after it.
        settle();
        EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEmpty"));
        EXPECT_EQ(read("/ConsoleStatus/GUI:0/Module:0"), 5);
        for (int kind = 0; kind <= ZorvanChInfo::kMatrix; ++kind) {
            EXPECT_NE(gui->getLastModule(kind), 5);
        }
        // Black, with its line of text in the middle.
        const QImage shot = page->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::black));
        bool lit = false;
        // Scans the middle row, 434 / 2 = 217, until one pixel is clearly brighter than black.
        for (int x = 200; x < 500 && !lit; ++x) {
            lit = QColor(shot.pixel(x, 217)).lightness() > 60;
        }
        EXPECT_TRUE(lit);
        // Closed so that the next channel starts with a fresh open.
        ASSERT_EQ(close("LayerMain"), 0u);
    }
}

}  // namespace
