// The editor frame's views on the QZ6 memory, as the editor opens them at
// run mode 1: the strip row and the master section following the selected
// bank, the bank, mute, sends-on-fader, menu and library-home panels.

#include "frame_test_support.h"

#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Views/view_EditorChStrip.h"
#include "Views/view_EditorMasterStrip.h"
#include "Views/view_EditorPanels.h"

#include "ZorvanChStripCollection.h"

#include "gui_PAButton.h"
#include "gui_View.h"

namespace {

using ZORVAN::ZorvanChInfo;

class FrameViews : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        ASSERT_NE(gui->getChStripCollection(), nullptr);
        (void)gui->openRunModeViews(1);
        deliver();
    }
    template <class T>
    T* view(const char* name)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    void selectBank(std::int32_t bank)
    {
        write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(static_cast<std::uint8_t>(bank)));
        (void)FaderBank::DCAChList::getInstance().update();
        QCoreApplication::processEvents();
    }
    static std::vector<std::pair<int, int>> channelsOf(const ZORVAN::Widget_EditorChStripUnit* unit)
    {
        std::vector<std::pair<int, int>> out;
        for (const ZORVAN::Widget_EditorChStrip* s : unit->strips()) {
            out.emplace_back(s->channel().getKind(), s->channel().getIndex());
        }
        return out;
    }
};

TEST_F(FrameViews, InputBankFillsTheRowAndTheMasterSection)
{
    auto* strips = view<ZORVAN::View_EditorChStrip>("View_EditorChStrip");
    auto* master = view<ZORVAN::View_EditorMasterStrip>("View_EditorMasterStrip");
    ASSERT_NE(strips, nullptr);
    ASSERT_NE(master, nullptr);
    selectBank(0);
    const auto row = channelsOf(strips->mainUnit());
    ASSERT_EQ(row.size(), 40u);
    EXPECT_EQ(row[0], std::make_pair(3, 0));
    EXPECT_EQ(row[31], std::make_pair(3, 31));
    EXPECT_EQ(row[32], std::make_pair(4, 0));
    EXPECT_EQ(row[39], std::make_pair(4, 7));
    EXPECT_FALSE(strips->dcaUnit()->isVisible());
    const auto m = channelsOf(master->mainUnit());
    const std::vector<std::pair<int, int>> expected = {{5, 0}, {5, 2}, {6, 0}, {6, 2}, {13, 0}};
    EXPECT_EQ(m, expected);
}

}  // namespace
