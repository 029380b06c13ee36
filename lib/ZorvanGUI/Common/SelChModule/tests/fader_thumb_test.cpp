// The fader thumbnail over the QZ6 memory: its meters, the metering point,
// fades and the monitor fader, asserted on the memory it reads and writes.
#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "Widget_ChBar.h"
#include "Widget_FaderOnButton.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;

using FaderThumb = ThumbsTest::BarThumbTest;

// A single channel uses the right meter alone and leaves the left one null. One fader is moved
// through several kinds of channel, so setChInfo() also has to add and remove meters.
TEST_F(FaderThumb, FaderMetersOneChannelOnTheRightAndAPairLowerIndexLeft)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 4)), 0u);
    EXPECT_EQ(fader.leftMeter(), nullptr);
    ASSERT_NE(fader.rightMeter(), nullptr);
    EXPECT_EQ(fader.rightMeter()->accessor().element, 4u);
    // The meter region is exactly the one meter's rectangle, with no space reserved for the
    // missing left one.
    EXPECT_EQ(fader.meterRegion(), QRegion(fader.rightMeter()->geometry()));

    // A stereo input is a pair: 0 on the left, 1 on the right, from either.
    for (std::int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, index)), 0u);
        ASSERT_NE(fader.leftMeter(), nullptr);
        ASSERT_NE(fader.rightMeter(), nullptr);
        // Given index 1, the fader still has element 0 on the left, so the order comes from the
        // pair and not from the channel it was opened on.
        EXPECT_EQ(fader.leftMeter()->accessor().element, 0u);
        EXPECT_EQ(fader.rightMeter()->accessor().element, 1u);
        EXPECT_EQ(fader.leftMeter()->accessor().meterType, 1);
    }
    // The second input block counts on after the first.
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput2, 3)), 0u);
    ASSERT_NE(fader.rightMeter(), nullptr);
    EXPECT_EQ(fader.rightMeter()->accessor().element,
              static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount() + 3));
    // A DCA has no meter bank: no meters, an empty meter region.
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), 0u);
    EXPECT_EQ(fader.leftMeter(), nullptr);
    // The right meter existed for the channel before, so null here shows that it is taken away and
    // not merely left unset.
    EXPECT_EQ(fader.rightMeter(), nullptr);
    EXPECT_TRUE(fader.meterRegion().isEmpty());
}

TEST_F(FaderThumb, MeteringPointFollowsTheSettingAndFallsBackToTwentySeven)
{
    // The same setting gives different points by type: setting 1 is 23 for types 0 and 5 but 6 for
    // type 2. Without a bound setting, type 0 gives 27 even though setting 0 would give 2. Out of
    // range settings such as 10 also give 27, while unbound type 9, neither input nor output,
    // gives 23.
    const struct {
        std::int32_t type;
        bool input;
        bool output;
        bool bound;
        std::int32_t setting;
        std::int32_t point;
    } rows[] = {
        {0, true, false, true, 0, 2},   {0, true, false, true, 1, 23},  {0, true, false, true, 2, 25},
        {0, true, false, true, 3, 27},  {0, true, false, true, 10, 27}, {2, true, false, true, 1, 6},
        {5, false, true, true, 0, 4},   {5, false, true, true, 1, 23},  {9, false, false, false, 0, 23},
        {0, true, false, false, 0, 27}, {7, false, false, true, 0, 27},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Widget_ModuleThumbFader::meteringPoint(r.type, r.input, r.output, r.bound, r.setting), r.point)
            << r.type << " " << r.setting;
    }
}

// While a fade runs, the slider and the label are bound to the fade's target level. An edit is
// written there and copied to the channel's own level, so the two agree when the fade ends.
TEST_F(FaderThumb, DuringAFadeTheFaderEditsTheTargetAndCopiesItToTheLevel)
{
    show();
    auto b = bar(ZorvanChInfo::kInput, 6);
    b->show();
    auto* fader = thumb<Widget_ModuleThumbFader>(*b, kModuleFader);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->slider()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/InputChannel:6/Fader:0/Level:0"));
    EXPECT_TRUE(fader->cueButton()->isVisibleTo(fader));
    EXPECT_EQ(fader->cueButton()->slot(0)->resolvedAddress(), QStringLiteral("/Volatile/Cue:0/InputChannel:6/On:0"));
    set("InputChannel/Fader/Level", -1000, {6, 0});

    // The target level is written before the on flag, so a value is already there when the fader
    // changes over to that address.
    write("/ConsoleStatus/Fading:0/InputChannel:6/Level:0", HVariant(std::int32_t(-500)));
    write("/ConsoleStatus/Fading:0/InputChannel:6/On:0", HVariant(std::int32_t(1)));
    ASSERT_TRUE(fader->isFading());
    EXPECT_EQ(fader->slider()->slot(0)->resolvedAddress(),
              QStringLiteral("/ConsoleStatus/Fading:0/InputChannel:6/Level:0"));
    EXPECT_EQ(fader->label()->slot(0)->resolvedAddress(), fader->slider()->slot(0)->resolvedAddress());
    ASSERT_EQ(fader->takeFocus(), 0u);
    UIWidgets::HUIEncoderEvent ev(UIWidgets::PanelId(kThbKnob), 3, 1, false);
    (void)QCoreApplication::sendEvent(fader->slider(), &ev);
    const std::int32_t target = read("/ConsoleStatus/Fading:0/InputChannel:6/Level:0");
    // Only a change from -500 is required, as the size of an encoder step is not fixed here. The
    // next check is the strict one: the channel level, -1000 until now, must equal the new target.
    EXPECT_NE(target, -500);
    EXPECT_EQ(read("/Mixing/InputChannel:6/Fader:0/Level:0"), target);

    write("/ConsoleStatus/Fading:0/InputChannel:6/On:0", HVariant(std::int32_t(0)));
    EXPECT_FALSE(fader->isFading());
    // Clearing the flag must bind the slider back to the channel, or later edits would go to a
    // fade that is no longer running.
    EXPECT_EQ(fader->slider()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/InputChannel:6/Fader:0/Level:0"));
}

// The part of w that Qt paints inside top (in top's coordinates): its
// rectangle cut by every parent's rectangle and mask on the way up.
QRect paintedIn(const QWidget* w, const QWidget* top)
{
    // The rectangle starts in w's own coordinates and is moved into the parent's on each pass, so
    // on return it is expressed in top's coordinates.
    QRect r(QPoint(0, 0), w->size());
    for (const QWidget* at = w; at != top && at != nullptr; at = at->parentWidget()) {
        // In Qt an empty mask means that no mask is set; cutting by it would wrongly make the
        // widget invisible. The mask is in the widget's own coordinates, so it has to be applied
        // before the move below.
        if (!at->mask().isEmpty()) {
            r &= at->mask().boundingRect();
        }
        r.translate(at->pos());
        if (at->parentWidget() != nullptr) {
            // The parent's rectangle is in the parent's coordinates, so this cut must come after
            // the translation.
            r &= at->parentWidget()->rect();
        }
    }
    return r;
}

// The thumbnails scroll behind a name plate that stays in place. For each kind of channel the bar
// is scrolled in small steps, and the painted part of each visible key is compared with the plate.
TEST_F(FaderThumb, NoKeyScrolledDownToTheNamePlateShowsUnderIt)
{
    show();
    const std::int32_t kinds[] = {ZorvanChInfo::kInput, ZorvanChInfo::kStIn,  ZorvanChInfo::kFxRtn,
                                  ZorvanChInfo::kDCA,   ZorvanChInfo::kGroup, ZorvanChInfo::kMix,
                                  ZorvanChInfo::kStMix, ZorvanChInfo::kMonitor, ZorvanChInfo::kMono,
                                  ZorvanChInfo::kStereo, ZorvanChInfo::kMatrix};
    for (std::int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        auto b = bar(kind, 0);
        ASSERT_EQ(b->placeFaderThumb(), 0u);
        b->show();
        // An empty name matches any object name, so the plate is found by its type among the bar's
        // direct children. Its geometry is therefore in the bar's coordinates, the same ones
        // paintedIn() returns.
        auto* plateThumb = b->findChild<Widget_ModuleThumbChNamePlate*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(plateThumb, nullptr);
        const QRect plate = plateThumb->geometry();
        auto* fader = thumb<Widget_ModuleThumbFader>(*b, kModuleFader);
        ASSERT_NE(fader, nullptr);
        auto* on = fader->findChild<Widget_FaderOnButton*>();
        ASSERT_NE(on, nullptr);
        // Every offset from the top to the fader section: the keys of the
        // thumbnails (the fader's ON and CUE among them) end at the plate.
        const int overflow = std::max(0, b->contentOverflow());
        // The limit goes 6 past the overflow so that the last pass always lands on the very end.
        // With an overflow of 20 the offsets are 0, 6, 12, 18 and 24, and the last is cut to 20.
        for (int offset = 0; offset <= overflow + 6; offset += 6) {
            b->setOffsetValue(std::min(offset, overflow));
            for (UIWidgets::PAButton* key : b->barBase()->findChildren<UIWidgets::PAButton*>()) {
                // Thumbnails are buttons themselves and would be found here too. They are skipped
                // along with hidden keys, as the rule concerns the keys inside them.
                if (qobject_cast<Widget_AbstractModuleThumb*>(key) != nullptr || !key->isVisibleTo(b.get())) {
                    continue;
                }
                const QRect shown = paintedIn(key, b.get());
                EXPECT_FALSE(shown.intersects(plate))
                    << "offset " << b->scrollOffset() << ": " << key->metaObject()->className() << " '"
                    << key->text().toStdString() << "' shows at " << shown.y() << ".." << shown.bottom();
            }
        }
        // At the fader section the ON key shows whole above the plate.
        b->setOffsetValue(overflow);
        // The full size is required here because the loop alone would also pass if the keys were
        // cut away completely.
        EXPECT_EQ(paintedIn(on, b.get()).size(), on->size());
    }
}

TEST_F(FaderThumb, MonitorFaderHasNoCueNoFadeAndEditsTheMonitorLevel)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kMonitor, 0)), 0u);
    // The fader itself is never shown, so the button is asked whether it would be visible within
    // the fader; isVisible() would be false for any child.
    EXPECT_FALSE(fader.cueButton()->isVisibleTo(&fader));
    // An empty fade target address is how a channel without fades is recognised, so nothing can
    // switch the slider away from the monitor level.
    EXPECT_TRUE(fader.fadeTargetAddress().isEmpty());
    EXPECT_EQ(fader.faderAddress(), QStringLiteral("/Setup/Monitor:0/Level:0/Level:0"));
    EXPECT_EQ(fader.slider()->slot(0)->resolvedAddress(), QStringLiteral("/Setup/Monitor:0/Level:0/Level:0"));
    EXPECT_FALSE(fader.isFading());
    QPixmap picture(fader.size());
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the picture is read back. The pixmap was filled
        // with black, so a black pixel at (1, 1) shows that no frame was drawn there.
        QPainter painter(&picture);
        EXPECT_EQ(fader.paintFrame(painter), 0u);  // no frame of its own
    }
    EXPECT_EQ(picture.toImage().pixelColor(1, 1), QColor(Qt::black));
}

}  // namespace
