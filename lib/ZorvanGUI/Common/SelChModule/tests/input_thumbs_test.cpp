// The input rules, the input and input-patch thumbnails, the gain finder
// and the head-amp block of the input panel.
#include "views_test_support.h"

#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAssign.h"
#include "SelChModule/Widget_ModuleThumbInput.h"
#include "SelChModule/ZorvanPortMapping.h"

#include "Widget_ChBar.h"
#include "Widget_Meter.h"
#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace ZORVAN;
using ThumbsTest::encoderTurn;
using ZvTest::ConsoleTest;


// These rules are plain functions of the patch source, the channel and a status value, so the test
// calls them directly, without a screen or console memory. The last argument of the head-amp rules
// says what a value with no binding counts as.
TEST(ThumbsInputRules, SourcesHeadAmpsAndThePortMacro)
{
    // Only 0 and 1 name their own source; any other raw value checked here, negative or far too
    // large, falls to 2, the slot.
    for (std::int32_t raw : {2, 3, 7, -1, 255}) {
        EXPECT_EQ(inputSourceOf(raw), 2) << raw;
    }
    EXPECT_EQ(inputSourceOf(0), 0);
    EXPECT_EQ(inputSourceOf(1), 1);

    const ZorvanChInfo in0(3, 0);
    const ZorvanChInfo st0(5, 0);
    const ZorvanChInfo st1(5, 1);
    const ZorvanChInfo st2(5, 2);
    // The first member tells a value that was really read from one that has no binding. A read 0
    // and a missing value must stay apart, because the fallback argument applies to the missing
    // one only.
    const InputRuleValue off{true, 0};
    const InputRuleValue unbound{};
    // Slot source: the first stereo input always has a controllable head amp.
    for (const ZorvanChInfo& c : {st0, st1}) {
        // Both sides of the first stereo input pass although the enable value reads 0 and the
        // fallback is false, and a virtual flag of 1 is ignored for them.
        EXPECT_TRUE(inputHasHeadAmp(2, c, off, false));
        EXPECT_TRUE(inputCanControlHeadAmp(2, c, off, false));
        EXPECT_FALSE(inputIsVirtualPort(2, c, {true, 1}));
    }
    // The value is bound and reads 0, so the fallback of true does not help: it stands in for a
    // missing value and never overrides one that was read.
    EXPECT_FALSE(inputHasHeadAmp(2, st2, off, true));
    EXPECT_TRUE(inputHasHeadAmp(2, in0, unbound, true));   // thumbnails: unbound counts as enabled
    EXPECT_FALSE(inputHasHeadAmp(2, in0, unbound, false)); // input base: as 0
    EXPECT_FALSE(inputCanControlHeadAmp(2, in0, off, true));
    EXPECT_TRUE(inputCanControlHeadAmp(2, in0, unbound, true));
    EXPECT_FALSE(inputCanControlHeadAmp(2, in0, unbound, false));
    EXPECT_TRUE(inputIsVirtualPort(2, in0, {true, 1}));
    // The virtual flag counts for the slot source alone; the same channel and the same flag give
    // false for the built-in source.
    EXPECT_FALSE(inputIsVirtualPort(0, in0, {true, 1}));
    // Built-in: mono inputs have a head amp, stereo inputs do not; USB none.
    EXPECT_TRUE(inputHasHeadAmp(0, in0, off, false));
    // Built-in and USB are settled by source and channel, not by the status value: the stereo
    // input stays without a head amp under a true fallback, and USB stays without one even with a
    // bound 1.
    EXPECT_FALSE(inputHasHeadAmp(0, st0, off, true));
    EXPECT_FALSE(inputHasHeadAmp(1, in0, {true, 1}, true));

    EXPECT_EQ(inputPortAddress(0, in0), QStringLiteral("/Processing/BuiltIn:0/InputPort:0"));
    // The second block of inputs follows the 32 ports of the first, so index 1 of type 4 lands on
    // port 32 + 1 = 33.
    EXPECT_EQ(inputPortAddress(2, ZorvanChInfo(4, 1)), QStringLiteral("/Processing/Slot:0/InputPort:33"));
    // An empty address means that there is no port to bind, either because the source has none
    // (USB) or because the channel has none (type 9).
    EXPECT_EQ(inputPortAddress(1, in0), QString());
    EXPECT_EQ(inputPortAddress(2, ZorvanChInfo(9, 0)), QString());

    QString a = QStringLiteral("/Status/Slot:0/#INPUTPORT/Virtual:0");
    // The string is expanded in place and the return value tells whether that happened. Stereo
    // inputs start at slot port 60, so index 2 becomes 60 + 2 = 62.
    EXPECT_TRUE(expandInputPortMacro(a, st2));
    EXPECT_EQ(a, QStringLiteral("/Status/Slot:0/InputPort:62/Virtual:0"));
    // A channel without slot port leaves the address unbindable, never
    // "InputPort:-1".
    QString b = QStringLiteral("/Status/Slot:0/#INPUTPORT/Virtual:0");
    EXPECT_FALSE(expandInputPortMacro(b, ZorvanChInfo(9, 0)));
    EXPECT_EQ(b, QStringLiteral("/Status/Slot:0/#INPUTPORT/Virtual:0"));
}

TEST(ThumbsGainFinder, SegmentsOfTheScale)
{
    struct Row {
        int level;
        int segment;
    };
    // The rows sit on both sides of the scale's edges: -61 is below it and gives -1, -60 opens
    // segment 0, -30 segment 1, -21 segment 2 and -9 segment 4. Moving an edge by one step there
    // breaks a row.
    for (const Row& r : {Row{-126, -1}, Row{-61, -1}, Row{-60, 0}, Row{-31, 0}, Row{-30, 1}, Row{-22, 1},
                         Row{-21, 2}, Row{-15, 3}, Row{-10, 3}, Row{-9, 4}, Row{0, 4}}) {
        EXPECT_EQ(Widget_GainFinder::segmentForLevel(r.level), r.segment) << r.level;
    }
}

class InputThumbTest : public ConsoleTest {
protected:
    // The base set-up has to run first, since the screen that takes the two views is used straight
    // after it.
    void SetUp() override
    {
        ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        screen->add("LayerMain", "View_SelChInput");
    }
    // The cast gives null when the bar has no input module or one of another class, so the tests
    // assert the result before they use it.
    Widget_ModuleThumbInput* inputOf(Widget_ChBar& bar)
    {
        return qobject_cast<Widget_ModuleThumbInput*>(bar.thumbOfModule(kModuleInput));
    }
};

// Having a head amp and being allowed to steer it are separate answers: the port's enable status
// gives the first, the remote control switch the second. Opacity, focus and encoder turns follow
// the second.
TEST_F(InputThumbTest, SlotHeadAmpWithoutRemoteControlIsDimmedUnfocusableAndIgnoresTurns)
{
    show();
    // All three values are in place before the bar is built: remote control off, a head amp
    // reported on slot port 4, and the channel patched to the slot. That yields a gain that is
    // shown but not steerable.
    write("/Setup/HAControl:0/On:0", HVariant(std::int32_t(0)));
    write("/Status/Slot:0/InputPort:4/HeadAmp:0/Enable:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:4/Patch:0/Select:0", HVariant(std::int32_t(2)));
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 4), 2);
    bar.show();
    Widget_ModuleThumbInput* in = inputOf(bar);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->inputSource(), 2);
    EXPECT_TRUE(in->hasHeadAmp());
    EXPECT_FALSE(in->canControlHeadAmp());
    EXPECT_FALSE(in->isFocusable());
    EXPECT_EQ(in->gainOpacity(), 0.3);
    in->setFocus();
    EXPECT_FALSE(in->hasFocus());
    EXPECT_EQ(in->parameterName(6), QStringLiteral("/Processing/Slot:0/InputPort:4/HeadAmp:0/Gain:0"));
    // The gain is read before the turn, so the comparison below holds whatever value the memory
    // starts with.
    const std::int32_t before = read("/Processing/Slot:0/InputPort:4/HeadAmp:0/Gain:0");
    UIWidgets::HUIEncoderEvent turn = encoderTurn(2);
    // A false result means that the event was not consumed; the gain check after it shows that
    // nothing was written on the way either.
    EXPECT_FALSE(in->panelEncoderEvent(&turn));
    EXPECT_EQ(read("/Processing/Slot:0/InputPort:4/HeadAmp:0/Gain:0"), before);

    // Switching the remote control on makes it steerable.
    write("/Setup/HAControl:0/On:0", HVariant(std::int32_t(1)));
    // The same thumbnail object follows the switch; neither the bar nor the channel is set again.
    EXPECT_TRUE(in->isFocusable());
    EXPECT_EQ(in->gainOpacity(), 1.0);
    ASSERT_EQ(in->takeFocus(), 0u);
    ASSERT_TRUE(in->hasFocus());
    EXPECT_TRUE(in->panelEncoderEvent(&turn));
    // The thumbnail's own write has to travel back to it as a memory change before the focus is
    // checked, because that returning change is what could take the focus away.
    settle();
    (void)gui->onMemoryChangedEvent();
    // One encoder step is worth 100 units of gain, so the turn of 2 adds 200.
    EXPECT_EQ(read("/Processing/Slot:0/InputPort:4/HeadAmp:0/Gain:0"), before + 200);
    EXPECT_TRUE(in->hasFocus());  // its own change keeps the focus for the next turn
    // Changes to +48V and gain that did not come from the encoder must leave the focus alone as
    // well.
    write("/Processing/Slot:0/InputPort:4/HeadAmp:0/48V:0", HVariant(std::int32_t(1)));
    write("/Processing/Slot:0/InputPort:4/HeadAmp:0/Gain:0", HVariant(std::int32_t(1000)));
    EXPECT_TRUE(in->hasFocus());

    // The first stereo input stays controllable with the switch off.
    write("/Setup/HAControl:0/On:0", HVariant(std::int32_t(0)));
    // Only the patch source is written for these two channels, no enable status for their ports,
    // because the rule grants the first stereo pair a head amp without asking for one.
    for (std::int32_t i : {0, 1}) {
        write(QStringLiteral("/Mixing/StInChannel:%1/Patch:0/Select:0").arg(i).toLatin1().constData(),
              HVariant(std::int32_t(2)));
        Widget_ChBar st(screen->window.rootWidget(), ZorvanChInfo(5, i), 2);
        Widget_ModuleThumbInput* s = inputOf(st);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->hasHeadAmp()) << i;
        EXPECT_TRUE(s->isFocusable()) << i;
    }
}

TEST_F(InputThumbTest, DigitalGainStepsWithoutHeadAmpAndMetersReadTheSecondBlockAfterTheFirst)
{
    write("/Mixing/InputChannel:1/Patch:0/Select:0", HVariant(std::int32_t(1)));  // USB: no head amp
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 1), 2);
    Widget_ModuleThumbInput* in = inputOf(bar);
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->hasHeadAmp());
    UIWidgets::HUIEncoderEvent turn = encoderTurn(-3);
    EXPECT_TRUE(in->panelEncoderEvent(&turn));
    // Without a head amp the turn goes to the channel's digital gain instead of a port's gain: 3
    // steps down at 100 each give -300 from a start of 0.
    EXPECT_EQ(read("/Mixing/InputChannel:1/Input:0/Gain:0"), -300);

    Widget_ChBar second(screen->window.rootWidget(), ZorvanChInfo(4, 2), 2);
    Widget_ModuleThumbInput* in2 = inputOf(second);
    ASSERT_NE(in2, nullptr);
    ASSERT_NE(in2->meter(), nullptr);
    // The meter element counts on across the blocks, 32 + 2 = 34, while the meter point stays the
    // channel's index within its own block, 2.
    EXPECT_EQ(in2->meter()->accessor().element, 34u);
    EXPECT_EQ(in2->meter()->accessor().meterPoint, 2);

    // A channel without a slot port leaves the port's status unbound.
    Widget_ModuleThumbInput loose(screen->window.rootWidget(), 1);
    (void)loose.setChInfo(ZorvanChInfo(9, 0));
    EXPECT_EQ(loose.modelData(4), nullptr);
    EXPECT_EQ(loose.modelData(5), nullptr);
    EXPECT_EQ(loose.meter(), nullptr);
}

// The meters that the thumbnails paint into their pictures stand upright:
// their lit lengths, made for the bar's height, rise from its bottom and a
// full level fills exactly the bar.
TEST_F(InputThumbTest, ThumbnailMetersRiseUpTheirBars)
{
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    // The two head-amp thumbnails get no channel here; the geometry of their meters is there from
    // construction, and that is all this test measures.
    Widget_ModuleThumbHAGain left(screen->window.rootWidget(), 0);
    Widget_ModuleThumbHAGain right(screen->window.rootWidget(), 1);
    struct Thumb {
        const char* name;
        QWidget* widget;
    };
    for (const Thumb t : {Thumb{"input", inputOf(bar)}, Thumb{"automixer", bar.thumbOfModule(kModuleAutoMixer)},
                          Thumb{"head-amp gain, left", &left}, Thumb{"head-amp gain, right", &right}}) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(t.widget, nullptr);
        // The search goes through all levels of children, so meters nested inside other widgets
        // are found too. The list must not be empty, or the loop below would pass without checking
        // anything.
        const QList<Widget_Meter*> meters = t.widget->findChildren<Widget_Meter*>();
        ASSERT_FALSE(meters.isEmpty());
        for (Widget_Meter* meter : meters) {
            if (Widget_Meter::getMeterScale(meter->styleIndex()).positions == nullptr) {
                continue;  // a lamp, not a bar
            }
            const QRect lane = meter->meterRect(meter->rect());
            // Level 126 is the top of the meter's range, so its lit rectangle has to equal the bar
            // exactly, neither a pixel short nor one over.
            const QRect full = meter->levelRect(lane, 126);
            EXPECT_EQ(full, lane);
            // Level 111 lies 15 steps under the top. The lit part must keep the bar's width and
            // bottom edge and be shorter, which means that the missing part is at the upper end.
            const QRect half = meter->levelRect(lane, 111);
            EXPECT_EQ(half.width(), lane.width());
            EXPECT_LT(half.height(), lane.height());
            EXPECT_GT(half.height(), 0);
            EXPECT_EQ(half.bottom(), lane.bottom());
        }
    }
}

// The head-amp thumbnail's level meter paints inside its own column: its
// faces are pictures of the whole thumbnail's size, and drawn whole from the
// meter's corner they covered the gain's value beside it.
TEST_F(InputThumbTest, HeadAmpMeterPaintsOnlyInsideItsColumn)
{
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));  // the meter's faces are pictures
    // Source 0 is the built-in one, for which a mono input has a head amp, so the thumbnail has a
    // level to show.
    write("/Mixing/InputChannel:2/Patch:0/Select:0", HVariant(std::int32_t(0)));
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        Widget_ModuleThumbHAGain thumb(screen->window.rootWidget(), variant);
        (void)thumb.setChInfo(ZorvanChInfo(3, 2));
        ASSERT_NE(thumb.levelMeter(), nullptr);
        // This is the column in the coordinates of the meter's parent, not the meter's own, which
        // would start at 0, 0.
        const QRect column = thumb.levelMeter()->geometry();
        // The picture starts fully transparent, so a pixel with any alpha afterwards can only come
        // from the meters.
        QImage image(thumb.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&image);
            ASSERT_EQ(thumb.paintMeters(painter), 0u);
        }
        // Each pixel goes to exactly one of the two counters. The inside count must be above 0 as
        // well, otherwise a meter that draws nothing would pass the outside check.
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool painted = qAlpha(image.pixel(x, y)) != 0;
                (column.contains(x, y) ? inside : outside) += painted ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}

// The input meters light an over lamp above their bars: both of its
// pictures are there, for the thumbnail's meter and the head-amp
// thumbnails' meters alike.
TEST_F(InputThumbTest, OverLampsOfTheInputMetersHaveTheirPictures)
{
    // The pictures are looked up as files further down, and those paths exist only once the
    // resources are registered.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    Widget_ModuleThumbHAGain left(screen->window.rootWidget(), 0);
    Widget_ModuleThumbHAGain right(screen->window.rootWidget(), 1);
    int lamps = 0;
    const QWidget* thumbs[] = {inputOf(bar), &left, &right};
    for (const QWidget* thumb : thumbs) {
        ASSERT_NE(thumb, nullptr);
        for (Widget_Meter* meter : thumb->findChildren<Widget_Meter*>()) {
            for (const QString& picture : {meter->overOnImage(), meter->overOffImage()}) {
                // A meter without an over lamp has empty picture names; these are skipped and not
                // counted, so they cannot make up the total below.
                if (!picture.isEmpty()) {
                    ++lamps;
                    EXPECT_TRUE(QFileInfo(picture).isFile()) << picture.toStdString();
                }
            }
        }
    }
    // Three thumbnails with a lit and an unlit picture each give 3 x 2 = 6 as the least number.
    // The check also catches the case where all names are empty and nothing was tested.
    EXPECT_GE(lamps, 6);
}

// What a key face shows, read from its pixels: the strokes of a lit red
// (+48V on), a lit orange (phase on) and a dim grey (either key off).
struct InputKeyPixels {
    int red = 0;
    int orange = 0;
    int grey = 0;
};

// Each pixel of the face is sorted by its colour channels into at most one counter; plate,
// background and anything else are not counted. The loops include right() and bottom(), since
// those belong to a QRect.
InputKeyPixels inputKeyPixels(const QImage& image, const QRect& face)
{
    InputKeyPixels n;
    for (int y = face.top(); y <= face.bottom(); ++y) {
        for (int x = face.left(); x <= face.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            const int r = c.red();
            const int g = c.green();
            const int b = c.blue();
            // Green parts the two lit colours at 120: a pixel of 230, 60, 40 counts as red, one of
            // 240, 150, 40 as orange.
            n.red += r > 200 && g < 120 && b < 110 ? 1 : 0;
            n.orange += r > 200 && g >= 120 && g < 190 && b < 90 ? 1 : 0;
            const int level = (r + g + b) / 3;
            // Grey means that neighbouring channels differ by less than 20 and the mean lies from
            // 105 to 190. A pixel of 140, 140, 145 has the mean 141 and counts; a dark plate or a
            // white stroke falls outside the range.
            n.grey += std::abs(r - g) < 20 && std::abs(g - b) < 20 && level >= 105 && level <= 190 ? 1 : 0;
        }
    }
    return n;
}

// The +48V and phase keys under an input's gain, on the bar's thumbnail and
// on both head-amp blocks of the input panel: each face carries its mark,
// lit in its colour when on and in dim grey when off; never an empty plate.
TEST_F(InputThumbTest, KeyFacesCarryTheirMarkLitWhenOnAndDimWhenOff)
{
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    show();
    write("/Mixing/InputChannel:2/Patch:0/Select:0", HVariant(std::int32_t(0)));
    // The +48V value belongs to the port, so its address comes from the port rule; the phase
    // belongs to the channel and is addressed there.
    const QByteArray phantom = inputPortAddress(0, ZorvanChInfo(3, 2)).toLatin1() + "/HeadAmp:0/48V:0";
    const char* const phase = "/Mixing/InputChannel:2/Input:0/Phase:0";
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    bar.show();
    Widget_ModuleThumbInput* thumb = inputOf(bar);
    ASSERT_NE(thumb, nullptr);
    Widget_InputBase left(screen->window.rootWidget(), 0);
    Widget_InputBase right(screen->window.rootWidget(), 1);
    for (Widget_InputBase* base : {&left, &right}) {
        ASSERT_EQ(base->setChInfo(ZorvanChInfo(3, 2)), 0u);
        base->show();
    }
    // The thumbnail and the panel blocks are different classes that each offer their own face
    // rectangle. Wrapping that call in a function object lets one loop check all of them.
    struct Place {
        const char* name;
        QWidget* widget;
        std::function<QRect(InputKey)> face;
    };
    const Place places[] = {
        {"channel bar thumbnail", thumb, [thumb](InputKey k) { return thumb->keyFaceRect(k); }},
        {"input panel, left block", &left, [&left](InputKey k) { return left.keyFaceRect(k); }},
        {"input panel, right block", &right, [&right](InputKey k) { return right.keyFaceRect(k); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // Both keys are written in each round, off first, so the lit state left by the previous
        // place is cleared before the next one is judged.
        for (const bool on : {false, true}) {
            SCOPED_TRACE(on ? "on" : "off");
            write(phantom.constData(), HVariant(std::int32_t(on ? 1 : 0)));
            write(phase, HVariant(std::int32_t(on ? 1 : 0)));
            settle();
            const QImage image = place.widget->grab().toImage();
            for (const InputKey key : {InputKey::kPhantom, InputKey::kPhase}) {
                SCOPED_TRACE(key == InputKey::kPhantom ? "+48V" : "phase");
                const QRect face = place.face(key);
                // The face must lie within the grabbed picture before its pixels are read, because
                // reading outside an image gives no valid colour.
                ASSERT_TRUE(image.rect().contains(face));
                const InputKeyPixels n = inputKeyPixels(image, face);
                // Each key is judged by its own lit colour, so a phase mark drawn in red would not
                // count as lit.
                const int lit = key == InputKey::kPhantom ? n.red : n.orange;
                if (on) {
                    EXPECT_GE(lit, 6) << "no lit mark";
                } else {
                    EXPECT_GE(n.grey, 6) << "no dim mark";
                    // While off, neither lit colour may appear at all, whereas the dim mark only
                    // needs six pixels to show that the face is not empty.
                    EXPECT_EQ(n.red + n.orange, 0) << "lit while off";
                }
            }
        }
    }
}

// The gain dial of the thumbnail: its whole travel is drawn at every gain,
// as a dim track under the lit arc, and the lit arc grows with the gain
// from nothing at the minimum; at 0 dB it is a short arc on the track, a
// little shorter than at +1 dB, not a mark standing alone.
TEST_F(InputThumbTest, GainDialShowsItsTrackAndALitArcThatGrowsWithTheGain)
{
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    show();
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    bar.show();
    Widget_ModuleThumbInput* thumb = inputOf(bar);
    ASSERT_NE(thumb, nullptr);
    // One way for the thumbnail to work: the patch source that brings it about and the gains to
    // walk through. The gains must rise, because each is compared with the one before it.
    struct Form {
        const char* name;
        std::int32_t select;
        std::vector<std::int32_t> gains;  // rising; the first is the minimum
    };
    // Gains are hundredths of a dB, so 100 is +1 dB and the head amp runs from -6 to +66 dB.
    // Source 0 gives the head amp, source 1 (USB) leaves the digital gain.
    const Form forms[] = {
        {"head amp", 0, {-600, 0, 100, 3000, 6600}},
        {"digital gain", 1, {-9600, -3000, -100, 0, 100, 2400}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        write("/Mixing/InputChannel:2/Patch:0/Select:0", HVariant(form.select));
        // The same thumbnail serves both forms, so the new source has to reach it before its
        // head-amp state and its dial are read.
        settle();
        const bool headAmp = form.select == 0;
        ASSERT_EQ(thumb->hasHeadAmp(), headAmp);
        const QByteArray gain = headAmp ? inputPortAddress(0, ZorvanChInfo(3, 2)).toLatin1() + "/HeadAmp:0/Gain:0"
                                        : QByteArray("/Mixing/InputChannel:2/Input:0/Gain:0");
        const QRect ring = thumb->dialRingRect();
        const QPointF centre = QRectF(ring).center();
        // A value of -1 marks the first gain of a form, which has no predecessor to compare with;
        // both counters start anew for each form.
        int litBefore = -1;
        int whiteBefore = -1;
        for (const std::int32_t g : form.gains) {
            SCOPED_TRACE(g);
            write(gain.constData(), HVariant(g));
            settle();
            const QImage image = thumb->grab().toImage();
            // Samples along the middle of the ring, every 10 degrees of its
            // travel (dial angle 35 to 325; 30 is the minimum, lower left).
            int drawn = 0;
            int lit = 0;
            int samples = 0;
            for (int angle = 35; angle <= 325; angle += 10) {
                // Dial angles run clockwise from the bottom, while cosine and sine count
                // anticlockwise from the right. Dial 30 becomes 240 degrees, the lower left, and
                // dial 180 becomes 90, the top. The sine is subtracted below because image rows
                // grow downwards.
                const double q = (270.0 - angle) * M_PI / 180.0;
                const QPoint at(qRound(centre.x() + ring.width() / 2.0 * std::cos(q)),
                                qRound(centre.y() - ring.height() / 2.0 * std::sin(q)));
                const QColor c = QColor::fromRgb(image.pixel(at));
                const int level = (c.red() + c.green() + c.blue()) / 3;
                // The two thresholds are nested: a lit sample of 200 or more also counts as drawn,
                // so drawn covers track and arc together.
                drawn += level >= 55 ? 1 : 0;
                lit += level >= 200 ? 1 : 0;
                ++samples;
            }
            // From 35 to 325 in steps of 10 there are 30 samples, and all of them must hit either
            // the track or the arc.
            EXPECT_EQ(drawn, samples) << "the track has gaps";
            // White pixels of the ring alone (the value's figures stand
            // inside it).
            int white = 0;
            // The stroke reaches beyond its middle line, so the box searched is 6 pixels larger on
            // each side than the ring's rectangle.
            const QRect box = ring.adjusted(-6, -6, 6, 6);
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    const double dx = (x - centre.x()) / (ring.width() / 2.0);
                    const double dy = (y - centre.y()) / (ring.height() / 2.0);
                    // The distance is scaled so that 1 is the middle of the ring. With a ring 40
                    // wide, a pixel 18 to the side has 0.9 and counts; one 10 to the side has 0.5,
                    // where the figures stand, and does not.
                    const double rho = std::sqrt(dx * dx + dy * dy);
                    const QColor c = QColor::fromRgb(image.pixel(x, y));
                    white += rho >= 0.8 && rho <= 1.25 && c.red() > 220 && c.green() > 220 && c.blue() > 220 ? 1 : 0;
                }
            }
            if (headAmp) {
                if (litBefore < 0) {
                    EXPECT_EQ(lit, 0) << "the minimum lights the dial";
                } else {
                    // Samples 10 degrees apart can miss a small step such as 0 to +1 dB, so their
                    // number may stay equal. The count of white pixels is fine enough to demand a
                    // real rise at each gain.
                    EXPECT_GE(lit, litBefore);
                    EXPECT_GT(white, whiteBefore) << "a higher gain lights no more of the dial";
                }
            }
            litBefore = lit;
            whiteBefore = white;
        }
    }
}

TEST_F(InputThumbTest, PatchLabelsAndIconsBySourceAndModel)
{
    Widget_ModuleThumbInputPatch p(screen->window.rootWidget());
    (void)p.setChInfo(ZorvanChInfo(5, 0));
    // The index picks the source's line: 0 is built-in, 1 USB. The first stereo input is named as
    // the playback pair there and has an icon of its own, while index 2 of the same type shows a
    // plain port number.
    EXPECT_EQ(p.labelText(1), QStringLiteral("Playback L"));
    EXPECT_EQ(p.iconPath(1), QStringLiteral(":/ChView/ChView_icon_USBiPad"));
    EXPECT_EQ(p.labelText(0), QStringLiteral("1L"));
    // Labels count from 1 where ports count from 0, so slot port 60 reads 61, just as input 5
    // reads 6 further down.
    EXPECT_EQ(p.labelText(7), QStringLiteral("61"));
    (void)p.setChInfo(ZorvanChInfo(5, 1));
    EXPECT_EQ(p.labelText(1), QStringLiteral("Playback R"));
    (void)p.setChInfo(ZorvanChInfo(5, 2));
    EXPECT_EQ(p.labelText(1), QStringLiteral("33"));
    EXPECT_EQ(p.iconPath(1), QStringLiteral(":/ChView/ChView_icon_host"));
    (void)p.setChInfo(ZorvanChInfo(3, 5));
    EXPECT_EQ(p.labelText(0), QStringLiteral("6"));
    EXPECT_EQ(p.iconPath(2), QStringLiteral(":/ChView/ChView_icon_slot"));
    (void)p.setChInfo(ZorvanChInfo(9, 0));
    EXPECT_EQ(p.iconPath(0), QString());
    EXPECT_EQ(p.labelText(0), QString());
    // A channel without ports has empty labels and icons, and painting it must still work.
    EXPECT_FALSE(p.grab().isNull());

    ZorvanProductInfo& info = ZorvanProductInfo::getInstance();
    // The product info is a single shared object, so the model is remembered here and put back at
    // the end; otherwise later tests would run as a rack.
    const std::uint32_t model = info.getModel(0);
    ASSERT_EQ(info.setModel(ZorvanProductInfo::kModelQZRack), 0u);
    (void)p.setChInfo(ZorvanChInfo(5, 1));
    EXPECT_EQ(p.labelText(0), QStringLiteral("ST IN R"));
    // On the rack model, channel 16 starts again at built-in port 0; with the former model
    // restored, the same channel maps to port 16.
    EXPECT_EQ(builtInInputPortOfChannel(3, 16), 0);
    ASSERT_EQ(info.setModel(model), 0u);
    EXPECT_EQ(builtInInputPortOfChannel(3, 16), 16);
}

TEST_F(InputThumbTest, GainFinderLightsTheSegmentOfThePoolLevelOrTheVirtualIndicator)
{
    Widget_GainFinder finder(screen->window.rootWidget(), 1);
    EXPECT_EQ(finder.size(), QSize(49, 41));
    ASSERT_EQ(finder.setChInfo(ZorvanChInfo(4, 1), true), 0u);
    EXPECT_EQ(finder.accessor().element, 33u);
    EXPECT_EQ(finder.accessor().meterPoint, 1);
    ASSERT_EQ(finder.start(), 0u);
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    // The bank must be a real one before the pool is written, since the level reaches the finder
    // through this bank and element 33.
    const std::uint32_t bank = finder.accessor().bank;
    ASSERT_NE(bank, static_cast<std::uint32_t>(METER_ID_NONE));
    for (int level : {-61, -30, -9}) {
        // The pool stores levels as unsigned bytes offset by 126: -61 is written as 65, -30 as 96
        // and -9 as 117, and the finder has to subtract the offset again.
        ASSERT_EQ(pool.setLevelValue(bank, 33, static_cast<std::uint8_t>(126 + level), false), 0u);
        EXPECT_EQ(finder.shownLevel(), level);
    }
    EXPECT_EQ(Widget_GainFinder::segmentForLevel(finder.shownLevel()), 4);
    EXPECT_FALSE(finder.grab().isNull());

    // The same finder now moves to another channel. Slot source and virtual flag are written
    // beforehand, so the indicator must show as soon as the channel is set.
    write("/Mixing/InputChannel:3/Patch:0/Select:0", HVariant(std::int32_t(2)));
    write("/Status/Slot:0/InputPort:3/Virtual:0", HVariant(std::int32_t(1)));
    ASSERT_EQ(finder.setChInfo(ZorvanChInfo(3, 3), false), 0u);
    EXPECT_EQ(finder.accessor().meterPoint, 3);
    EXPECT_TRUE(finder.showsVirtual());
}

TEST_F(InputThumbTest, InputBaseBindsThePortOfTheChannelAndSelectsItsGainThumbnail)
{
    show();
    write("/Mixing/StInChannel:2/Patch:0/Select:0", HVariant(std::int32_t(2)));
    Widget_InputBase base(screen->window.rootWidget(), 1);
    base.show();
    ASSERT_NE(base.haGain(), nullptr);
    ASSERT_EQ(base.setChInfo(ZorvanChInfo(5, 2)), 0u);
    // Stereo input 2 sits at slot port 60 + 2 = 62, and status and processing addresses must both
    // name that port.
    EXPECT_EQ(base.parameterName(3), QStringLiteral("/Status/Slot:0/InputPort:62/HeadAmp:0/Enable:0"));
    EXPECT_EQ(base.parameterName(4), QStringLiteral("/Processing/Slot:0/InputPort:62/HeadAmp:0/48V:0"));
    EXPECT_FALSE(base.hasHeadAmp());  // enable 0
    write("/Status/Slot:0/InputPort:62/HeadAmp:0/Enable:0", HVariant(std::int32_t(1)));
    // The block follows the enable status by itself; the channel is not set a second time.
    EXPECT_TRUE(base.hasHeadAmp());
    EXPECT_EQ(base.haGain()->parameterName(0), QStringLiteral("/Processing/Slot:0/InputPort:62/HeadAmp:0/Gain:0"));
    // The variant given to the constructor, 1, is handed on to the view that the gain thumbnail
    // opens.
    EXPECT_EQ(base.haGain()->viewArgs().value(QStringLiteral("_SelChLR")).toInt(), 1);
    ASSERT_EQ(base.setSelected(true), 0u);
    EXPECT_TRUE(base.isSelected());
    // Port 62 is outside the first stereo pair, so its head amp takes encoder turns only while
    // remote control is on. Without this write the turn below would be refused.
    write("/Setup/HAControl:0/On:0", HVariant(std::int32_t(1)));
    UIWidgets::HUIEncoderEvent turn = encoderTurn(1);
    EXPECT_TRUE(base.haGain()->panelEncoderEvent(&turn));
    EXPECT_EQ(read("/Processing/Slot:0/InputPort:62/HeadAmp:0/Gain:0"), 100);
    ASSERT_EQ(base.setSelected(false), 0u);
    EXPECT_FALSE(base.isSelected());
    EXPECT_FALSE(base.grab().isNull());

    // Variant 3 has no gain thumbnail, so there is nothing to select and the call must report
    // failure.
    Widget_InputBase none(screen->window.rootWidget(), 3);
    EXPECT_EQ(none.haGain(), nullptr);
    EXPECT_EQ(none.setSelected(true), 0x80000000u);
}

}  // namespace
