// The ducker and leveler pages of the stereo inputs over real QZ6 memory:
// the fixed stereo inputs they edit whatever is selected, the dB texts of
// their labels, the source button that writes nothing, and the sliders.

#include "model_pages_test_support.h"

#include "Main/View_SelChDucker.h"
#include "Main/View_SelChLeveler.h"
#include "Widget_CompCurve.h"
#include "Widget_GateCurve.h"
#include "zorvangui_scenes_overlaps.h"

#include <climits>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SelChDucker;
using ZORVAN::View_SelChLeveler;
using ZORVAN::ZorvanChInfo;

// Raw levels are hundredths of a decibel, while the floor is given in whole decibels. Levels under
// the floor read as minus infinity.
TEST(DynamicsLevelText, WholeDecibelsTowardZeroAndInfinityBelowTheFloor)
{
    struct Row {
        std::int32_t raw;
        std::int32_t floor;
        const char* text;
    };
    // Division drops the fraction toward zero: -990 gives -9 and not -10, and -3049 gives -30.
    // With a floor of -69, -6900 still shows its number while -7000 is already below. INT32_MIN as
    // the floor switches infinity off, and the extreme raw values show that nothing overflows.
    const Row rows[] = {{-990, INT32_MIN, "-9dB"},   {-2050, INT32_MIN, "-20dB"}, {-3049, -69, "-30dB"},
                        {-6900, -69, "-69dB"},      {-7000, -69, "-oodB"},      {-7100, -69, "-oodB"},
                        {350, INT32_MIN, "3dB"},    {-350, INT32_MIN, "-3dB"},  {-1250, INT32_MIN, "-12dB"},
                        {INT32_MIN, -69, "-oodB"}, {INT32_MAX, INT32_MIN, "21474836dB"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(ZORVAN::dynamicsLevelText(r.raw, r.floor), QLatin1String(r.text));
    }
}

class StInDynamicsPages : public ModelPages {
protected:
    // Both pages go on the same screen, since the last test opens one after the other.
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChDucker>("LayerMain", "View_SelChDucker");
        screen->add<View_SelChLeveler>("LayerMain", "View_SelChLeveler");
        recordTheRest();
        show();
    }
};

TEST_F(StInDynamicsPages, DuckerEditsStereoInputTwoWhateverIsSelected)
{
    // The selections include another stereo input, a mono input and a Mix, so neither the number
    // nor the kind of the selected channel may leak into the addresses.
    for (const ZorvanChInfo& selected : {ZorvanChInfo(ZorvanChInfo::kStIn, 0), ZorvanChInfo(ZorvanChInfo::kStIn, 3),
                                         ZorvanChInfo(ZorvanChInfo::kInput, 5), ZorvanChInfo(ZorvanChInfo::kMix, 1)}) {
        SCOPED_TRACE(selected.getText(5));
        auto* page = openPage<View_SelChDucker>("View_SelChDucker", selected);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->duckerChannel(), ZorvanChInfo(ZorvanChInfo::kStIn, 2));
        EXPECT_EQ(bound(page->widgetByTag(0)), QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Threshold:0"));
        EXPECT_EQ(bound(page->widgetByTag(1)), QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Range:0"));
        EXPECT_EQ(bound(page->widgetByTag(9)), QStringLiteral("/Mixing/StInChannel:2/Ducker:0/On:0"));
        // The curve has the same threshold address as the slider, so both follow a single value in
        // memory.
        EXPECT_EQ(bound(page->curve(), 1), QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Threshold:0"));
        EXPECT_TRUE(page->widgetByTag(0)->isVisibleTo(page));
    }
}

TEST_F(StInDynamicsPages, DuckerLabelsAndSourceButton)
{
    // Stereo input 1 is selected on purpose while the values go to input 2, so the labels must
    // follow the fixed channel.
    auto* page = openPage<View_SelChDucker>("View_SelChDucker", ZorvanChInfo(ZorvanChInfo::kStIn, 1));
    ASSERT_NE(page, nullptr);
    writeInt(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Threshold:0"), -990);
    EXPECT_EQ(page->labelText(View_SelChDucker::kTagThresholdLabel), QStringLiteral("-9dB"));
    writeInt(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Range:0"), -3049);
    EXPECT_EQ(page->labelText(View_SelChDucker::kTagRangeLabel), QStringLiteral("-30dB"));
    // The range label has a floor: -7100 is -71 dB, below -69, so the text turns to infinity.
    writeInt(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Range:0"), -7100);
    EXPECT_EQ(page->labelText(View_SelChDucker::kTagRangeLabel), QStringLiteral("-oodB"));
    page->widgetByTag(View_SelChDucker::kTagRangeLabel)->repaint();
    const QString source = QStringLiteral("/Mixing/StInChannel:2/Ducker:0/KeyIn_QZ:0/Source:0");
    writeInt(source, 0x01050003);
    EXPECT_EQ(page->sourceText(), QStringLiteral("CH4"));
    // The key press must not change the source, so the value read after delivery has to equal the
    // one written before.
    click(page->widgetByTag(View_SelChDucker::kTagSource));
    deliver();
    EXPECT_EQ(read(source), 0x01050003);
    // The threshold slider moves the ducker of stereo input 2.
    writeInt(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Threshold:0"), -5000);
    drag(page->widgetByTag(0), 60);
    EXPECT_GT(read(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Threshold:0")), -5000);
}

TEST_F(StInDynamicsPages, LevelerEditsStereoInputZeroWithItsLabels)
{
    // Stereo input 3 is selected, yet the bindings have to name input 0, the one this page always
    // edits.
    auto* page = openPage<View_SelChLeveler>("View_SelChLeveler", ZorvanChInfo(ZorvanChInfo::kStIn, 3));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(bound(page->widgetByTag(0)), QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Threshold:0"));
    EXPECT_EQ(bound(page->widgetByTag(2)), QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Gain:0"));
    EXPECT_EQ(bound(page->curve(), ZORVAN::Widget_CompCurve::kSlotGain),
              QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Gain:0"));
    EXPECT_EQ(page->curve()->type(), ZORVAN::Widget_CompCurve::kLeveler);
    writeInt(QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Threshold:0"), -1250);
    EXPECT_EQ(page->labelText(View_SelChLeveler::kTagThresholdLabel), QStringLiteral("-12dB"));
    writeInt(QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Gain:0"), 350);
    EXPECT_EQ(page->labelText(View_SelChLeveler::kTagGainLabel), QStringLiteral("3dB"));
    // Gain still stands at 350 from the label check. Without this reset the comparison with 0
    // would pass even if the drag did nothing.
    writeInt(QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Gain:0"), 0);
    drag(page->widgetByTag(2), 60);
    EXPECT_GT(read(QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Gain:0")), 0);
    page->widgetByTag(View_SelChLeveler::kTagGainLabel)->repaint();
}

// The fader names above the sliders show their letters whole and
// uncovered on both pages (the tail of the "g" in "Range" was cut).
TEST_F(StInDynamicsPages, FaderNamesAreNeitherCutNorCovered)
{
    struct Page {
        const char* view;
        QStringList names;
    };
    // The names differ by page: both have a threshold, but the second slider is the range on one
    // and the gain on the other.
    for (const Page& p : {Page{"View_SelChDucker", {QStringLiteral("ThresholdName"), QStringLiteral("RangeName")}},
                          Page{"View_SelChLeveler", {QStringLiteral("ThresholdName"), QStringLiteral("GainName")}}}) {
        SCOPED_TRACE(p.view);
        // Opening through the shared base class lets one loop body serve both pages.
        auto* page = openPage<ZORVAN::View_AbstractSelCh>(p.view, ZorvanChInfo(ZorvanChInfo::kStIn, 2));
        ASSERT_NE(page, nullptr);
        // The check covers the whole window and may report other widgets too, so only findings
        // about the listed names count below.
        const QStringList findings = ZgSceneOverlaps::check(page->window());
        for (const QString& name : p.names) {
            SCOPED_TRACE(name.toStdString());
            // A missing label would produce no findings and pass unnoticed, so its existence is
            // required first.
            ASSERT_NE(page->findChild<QWidget*>(name), nullptr);
            for (const QString& f : findings) {
                // The quotes around the name make the match exact, so a finding about a widget
                // whose longer name merely contains it is not counted.
                EXPECT_FALSE(f.contains(QLatin1Char('\'') + name + QLatin1Char('\''))) << f.toStdString();
            }
        }
    }
}

}  // namespace
