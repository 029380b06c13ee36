// The bases of the main-layer screens: the selected channel they follow, the
// "#SEL_CH" macro, the navigation strip beside a page, and the page that
// fits a newly selected channel.

#include "main_screens_test_support.h"

#include "Main/View_AbstractNavigation.h"
#include "Main/View_AbstractSelCh.h"
#include "Main/View_SelChNavigation.h"
#include "ZorvanGUIResources.h"

namespace {

using MainTest::MainScreenTest;
using ZORVAN::ZorvanChInfo;

constexpr const char* kSelectedCH = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kModule = "/ConsoleStatus/GUI:0/Module:0";

using MainTest::TestPage;

class ViewBases : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // These pages are real TestPage views whose bound addresses and counters the tests read.
        // The screens below are only recorded, which is enough to see what was opened or notified,
        // and with which arguments.
        for (const char* page : {"View_SelChInput", "View_SelChEQ", "View_SelChGEQ", "View_SelChFx",
                                 "View_SelChSendFrom", "View_SelChMember"}) {
            screen->add<TestPage>("LayerMain", page);
        }
        screen->record("LayerMain", "View_SelChEmpty");
        screen->record("LayerNavigation", "View_SelChNavigation");
        screen->record("LayerChView", "View_ChView");
        screen->record("LayerLibrary", "View_ServiceLibrary");
        screen->record("LayerIncoming", "View_KeyboardChAttribute");
        show();
    }
    TestPage* page(const char* name) { return screen->view<TestPage>(name); }
};

TEST(SelChMacro, NamesTheSelectedChannelOrNothing)
{
    // This test has no fixture, so it brings up the QZ6 memory itself and keeps it for as long as
    // channels are turned into addresses.
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};
    struct Row {
        const char* name;
        ZorvanChInfo channel;
        const char* macro;
        std::string expanded;
    };
    const Row rows[] = {
        {"second input block", ZorvanChInfo(ZorvanChInfo::kInput2, 3), "#SEL_CH/Fader:0/Level:0",
         "/Mixing/InputChannel:35/Fader:0/Level:0"},
        {"monitor", ZorvanChInfo(ZorvanChInfo::kMonitor, 0), "#SEL_CH/Level:0/Level:0",
         "/Setup/Monitor:0/Level:0/Level:0"},
        {"twice", ZorvanChInfo(ZorvanChInfo::kMix, 2), "#SEL_CH/A #SEL_CH/B", "/Mixing/Mix:2/A /Mixing/Mix:2/B"},
        {"lower case stays", ZorvanChInfo(ZorvanChInfo::kMix, 2), "#sel_ch/Fader:0", "#sel_ch/Fader:0"},
        {"no channel", ZorvanChInfo(), "#SEL_CH/Fader:0/Level:0", "/Fader:0/Level:0"},
        {"invalid record", ZorvanChInfo(ZorvanChInfo::kInvalidCode), "#SEL_CH/Fader:0/Level:0",
         std::string("??") + "/Fader:0/Level:0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QString text = QLatin1String(r.macro);
        ZORVAN::expandSelectedChannelMacro(text, r.channel);
        EXPECT_EQ(text.toStdString(), r.expanded);
    }
}

TEST_F(ViewBases, APageBindsTheSelectedChannelOrNothing)
{
    // The second block continues the numbering.
    select(ZorvanChInfo(ZorvanChInfo::kInput2, 3));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    TestPage* eq = page("View_SelChEQ");
    ASSERT_NE(eq, nullptr);
    // Address 1 was written with the macro and follows the channel; address 0 is the
    // selected-channel parameter itself, the same for any channel.
    EXPECT_EQ(eq->boundAddress(1).toStdString(), "/Mixing/InputChannel:35/Fader:0/Level:0");
    EXPECT_EQ(eq->boundAddress(0).toStdString(), kSelectedCH);
    QString text = QStringLiteral("#SEL_CH/On:0");
    EXPECT_TRUE(eq->expandAddress(nullptr, text));
    EXPECT_EQ(text.toStdString(), "/Mixing/InputChannel:35/On:0");
    // Opened without a valid channel, the page binds nothing and gives way
    // to the empty page right after.
    ASSERT_EQ(close("LayerMain"), 0u);
    write(kSelectedCH, HVariant(ZorvanChInfo::kInvalidCode));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    // Read before settle(): the open itself succeeds and the page stands for a moment with nothing
    // bound. The change to the empty page comes only afterwards.
    EXPECT_TRUE(eq->boundAddress(1).isEmpty());
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEmpty"));
}

TEST_F(ViewBases, OpeningArgumentsSettleTheSelectedChannel)
{
    select(ZorvanChInfo(ZorvanChInfo::kMix, 1));
    struct Row {
        const char* name;
        QVariant code;
        QVariant factor;
        std::uint32_t expected;
        unsigned tag;
    };
    const std::uint32_t input5 = ZorvanChInfo(ZorvanChInfo::kInput, 5).encode();
    const std::uint32_t mix1 = ZorvanChInfo(ZorvanChInfo::kMix, 1).encode();
    // The tag is the factor cut to one byte: 0x1234 + 0x0100 is 0x1334, which leaves 0x34. The
    // kind sits from bit 26 upwards, so 15 shifted by 26 is a code of kind 15. Refused codes keep
    // Mix 1, and their factor 7 must not show up as a tag.
    const Row rows[] = {
        {"valid code, factor's low byte is the tag", input5, 0x1234u + 0x0100u, input5, 0x34},
        {"invalid code changes nothing", 0x40000000u, 7u, mix1, 0},
        {"kind 15 is no channel", 15u << 26, 7u, mix1, 0},
        {"text is no code", QStringLiteral("abc"), 7u, mix1, 0},
        {"absent factor is tag 0", ZorvanChInfo(ZorvanChInfo::kMix, 3).encode(), QVariant(),
         ZorvanChInfo(ZorvanChInfo::kMix, 3).encode(), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Tag 0x55 marks this write. If opening the page wrote the same channel again, the value
        // would look right but the tag would have changed.
        select(ZorvanChInfo(ZorvanChInfo::kMix, 1), 0x55);
        QVariantMap args{{QStringLiteral("_SelectedChannel"), r.code}};
        // Leaves the key out altogether; an invalid QVariant stored under it would be a different
        // case.
        if (r.factor.isValid()) {
            args.insert(QStringLiteral("_Factor"), r.factor);
        }
        ASSERT_EQ(open("View_SelChEQ", args), 0u);
        ModelFramework::IModelData* data = nullptr;
        // Goes to the model data directly because the test needs the writer's tag along with the
        // value. The reference obtained here is given back by release() below.
        ASSERT_EQ(gui->models().getModelDataByPath(&data, kSelectedCH, static_cast<unsigned>(std::strlen(kSelectedCH))),
                  0u);
        unsigned char writer = 0;
        const std::uint32_t value = static_cast<std::uint32_t>(data->getValue(false, &writer).toInt());
        (void)data->release();
        EXPECT_EQ(value, r.expected);
        // For the rows that end on Mix 1 the tag column is not used: the writer has to be still
        // the 0x55 from the start of the row.
        EXPECT_EQ(writer, r.expected == mix1 ? 0x55 : r.tag);
        EXPECT_EQ(page("View_SelChEQ")->selectedChannel().encode(), r.expected);
        ASSERT_EQ(close("LayerMain"), 0u);
    }
}

TEST_F(ViewBases, APageRecordsItsModuleOrGivesWayToTheEmptyPage)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    EXPECT_EQ(gui->getLastModule(ZorvanChInfo::kInput), 3);
    // The strip opened beside it with the page's arguments and "ViewType" 0.
    ZgTest::ViewLog& strip = ZgTest::viewLogs()[QStringLiteral("View_SelChNavigation")];
    ASSERT_EQ(strip.opened.size(), 1u);
    EXPECT_EQ(ZORVAN::View_SelChNavigation::viewTypeOf(strip.opened[0].value(QStringLiteral("ViewType"))),
              ZORVAN::View_SelChNavigation::kBesideModulePage);
    // The argument must carry the registered enum type. A plain int 0 could pass the value check
    // above but fails here.
    EXPECT_EQ(strip.opened[0].value(QStringLiteral("ViewType")).userType(),
              qMetaTypeId<ZORVAN::View_SelChNavigation::VIEWTYPE>());
    // "ViewType" is added to the strip's copy of the arguments only; the page gets its own without
    // it.
    EXPECT_FALSE(page("View_SelChEQ")->opened.back().contains(QStringLiteral("ViewType")));
    // A second page notifies the strip that stands.
    ASSERT_EQ(open("View_SelChInput", {{QStringLiteral("_Mode"), 4}}), 0u);
    // Still one opening: the strip is kept between pages and learns of the new arguments by
    // notification.
    EXPECT_EQ(strip.opened.size(), 1u);
    ASSERT_EQ(strip.notified.size(), 1u);
    EXPECT_EQ(strip.notified[0].value(QStringLiteral("_Mode")).toInt(), 4);
    // Input channels have no graphic EQ: the empty page follows, the last
    // module of the kind stays the input page.
    ASSERT_EQ(open("View_SelChGEQ"), 0u);
    // Before settle() the graphic EQ page is still on the layer; it is replaced in a later step,
    // not refused at opening.
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChGEQ"));
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEmpty"));
    // The value went from 3 for the EQ page to 0 for the input page. The graphic EQ page, module 4
    // on a Mix, must not have been recorded for a kind that lacks it.
    EXPECT_EQ(gui->getLastModule(ZorvanChInfo::kInput), 0);
}

TEST_F(ViewBases, AnotherChannelRebindsThePageOrOpensTheRememberedOne)
{
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    ASSERT_EQ(open("View_SelChGEQ"), 0u);
    TestPage* geq = page("View_SelChGEQ");
    ASSERT_NE(geq, nullptr);
    EXPECT_EQ(gui->getLastModule(ZorvanChInfo::kMix), 4);
    // Another Mix keeps the page and rebinds it.
    select(ZorvanChInfo(ZorvanChInfo::kMix, 5));
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChGEQ"));
    // The same page object now has the address of Mix 5, without having been opened again.
    EXPECT_EQ(geq->boundAddress(1).toStdString(), "/Mixing/Mix:5/Fader:0/Level:0");
    struct Row {
        const char* name;
        ZorvanChInfo channel;
        const char* view;
        std::int32_t module;
        int fxKind;  // -1: no "_FxKind"
    };
    const Row rows[] = {
        {"FX return 1: the effect page of FX kind 3", ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), "View_SelChFx", 8, 3},
        {"the monitor remembers nothing", ZorvanChInfo(ZorvanChInfo::kMonitor, 0), "View_SelChEmpty",
         ZORVAN::kNoModuleId, -1},
        {"a DCA: its member page", ZorvanChInfo(ZorvanChInfo::kDCA, 2), "View_SelChMember", 1, -1},
        {"input: the input page", ZorvanChInfo(ZorvanChInfo::kInput, 9), "View_SelChInput", 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a Mix on its graphic EQ page, so that the selection that follows is
        // always a change of kind. The Mix is selected before the page opens, as the page takes
        // its channel at opening.
        select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
        ASSERT_EQ(open("View_SelChGEQ"), 0u);
        select(r.channel);
        settle();
        EXPECT_EQ(layerView("LayerMain").toStdString(), r.view);
        EXPECT_EQ(read(kModule), r.module);
        // Only the effect page takes "_FxKind"; rows with -1 skip the check. back() is the latest
        // opening, the one this selection caused.
        if (r.fxKind >= 0) {
            TestPage* fx = page("View_SelChFx");
            ASSERT_NE(fx, nullptr);
            EXPECT_EQ(fx->opened.back().value(QStringLiteral("_FxKind")).toInt(), r.fxKind);
        }
    }
}

TEST_F(ViewBases, TheChannelViewCoversAPageThatStillFollows)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    TestPage* eq = page("View_SelChEQ");
    ASSERT_EQ(open("View_ChView"), 0u);
    // The counters run on for the life of the page, so the test compares against the value just
    // before the selection.
    const int skipped = eq->skipped;
    select(ZorvanChInfo(ZorvanChInfo::kInput, 7));
    EXPECT_EQ(eq->skipped, skipped + 1);
    // A covered page counts the change as skipped and yet binds channel 7, so it is already right
    // when the channel view closes.
    EXPECT_EQ(eq->boundAddress(1).toStdString(), "/Mixing/InputChannel:7/Fader:0/Level:0");
    ASSERT_EQ(close("LayerChView"), 0u);
    const int followed = eq->followed;
    select(ZorvanChInfo(ZorvanChInfo::kInput, 8));
    // With the cover gone, the next channel counts as followed again.
    EXPECT_EQ(eq->followed, followed + 1);
}

TEST_F(ViewBases, ABookmarkOpeningClosesTheCoveringLayers)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    // A tab is set beforehand so that its return to 0 below can be seen to come from the bookmark.
    write("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0", HVariant(std::int32_t(2)));
    for (const char* v : {"View_ServiceLibrary", "View_KeyboardChAttribute", "View_ChView"}) {
        ASSERT_EQ(open(v), 0u) << v;
    }
    // The reason in the arguments is what sets this opening apart: in the test above, the page and
    // the channel view stand together.
    ASSERT_EQ(open("View_SelChEQ", {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}}), 0u);
    settle();
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
    EXPECT_TRUE(layerView("LayerChView").isEmpty());
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0"), 0);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEQ"));
}

}  // namespace
