// The editor strips and their parts on the QZ6 memory: the level entry
// expression, meter scale, name plates, strips (addresses, meters, writes
// with their change tag), the strip unit, and the editor fader banks.

#include "frame_test_support.h"

#include "ZorvanMeterTicker.h"

#include "Strip/expr_EditorLevelExpression.h"
#include "Strip/faderbank_EditorFaderBank.h"
#include "Strip/widget_EditorChNamePlate.h"
#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripMeter.h"
#include "Strip/widget_EditorChStripSlider.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Strip/widget_EditorLabelTextBox.h"

#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Widget_FaderOnButton.h"
#include "Widget_ScrollBar.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"

#include "ModelCoreCollection.h"
#include "faderbank_DCAChList.h"
#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QLineEdit>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>
#include <set>

namespace {

using ZORVAN::ZorvanChInfo;

// ---------------------------------------------------------------------------
// Level entry expression

Expression::ParameterAttributes levelAttributes()
{
    // Levels are stored as whole hundredths: with a scaling of 100 the maximum 1000 reads as
    // 10.00. The minimum, -32768, lies far below the lowest level that is written with its own
    // digits and stands apart as the bottom mark.
    Expression::ParameterAttributes a;
    a.minimum = HVariant(static_cast<std::int32_t>(-32768));
    a.maximum = HVariant(static_cast<std::int32_t>(1000));
    a.scaling = 100;
    return a;
}

TEST(FrameLevelExpression, MinimumShowsAsMinus140AndTypedTextsAreTruncated)
{
    const Expression::EditorLevelExpression& e = Expression::EditorLevelExpression::instance();
    const Expression::ParameterAttributes a = levelAttributes();
    struct Shown {
        std::int32_t value;
        const char* text;
    };
    // From -10000 down a single decimal is shown, and digits are cut rather than rounded: -13805
    // is -138.05 and shows as -138.0. The minimum is not divided by 100, which would give -327.68,
    // but shows as -140.0.
    for (const Shown& s : {Shown{0, "0.00"}, Shown{1000, "10.00"}, Shown{-950, "-9.50"}, Shown{-10000, "-100.0"},
                           Shown{-13805, "-138.0"}, Shown{-32768, "-140.0"}}) {
        SCOPED_TRACE(s.text);
        char buffer[16] = {};
        unsigned length = 0;
        ASSERT_EQ(e.toText(buffer, &length, sizeof buffer, HVariant(s.value), a, 0), 0u);
        EXPECT_STREQ(buffer, s.text);
        // The reported length counts the closing zero byte, so "0.00" gives 5.
        EXPECT_EQ(length, std::strlen(s.text) + 1);
    }
    // The buffer and the length start with values that cannot pass for a result, so the checks
    // prove that toText wrote both. "0.00" would fit into seven bytes, yet the call gives an empty
    // text with length 0 and still returns 0: a caller has to look at the length, not at the
    // result alone, to notice a buffer that was too small.
    char small[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    unsigned length = 99;
    EXPECT_EQ(e.toText(small, &length, sizeof small, HVariant(static_cast<std::int32_t>(0)), a, 0), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(small[0], '\0');
    // A null buffer, unlike a small one, is reported as an error code.
    EXPECT_EQ(e.toText(nullptr, &length, 16, HVariant(static_cast<std::int32_t>(0)), a, 0), 0x80000007u);

    struct Typed {
        const char* text;
        std::int32_t stored;
    };
    // Typed numbers go the other way. Below -138 everything falls to the minimum, so -138.5 and
    // -139 are stored as -32768 while -138 itself stays -13800. Digits beyond the second decimal
    // are dropped towards zero (-137.995 gives -13799), 12 is held at the maximum of 1000, and
    // blanks round the number do no harm.
    for (const Typed& t : {Typed{"-138.5", -32768}, Typed{"-140", -32768}, Typed{"-200", -32768},
                           Typed{"-139", -32768}, Typed{"-138", -13800}, Typed{"-137.995", -13799},
                           Typed{"12", 1000}, Typed{" -5 ", -500}}) {
        SCOPED_TRACE(t.text);
        HVariant out;
        ASSERT_EQ(e.fromText(out, t.text, static_cast<unsigned>(std::strlen(t.text)), a), 0u);
        EXPECT_EQ(out.toInt(), t.stored);
    }
    // The 7 is a mark: a text that is no number must return the error and leave the caller's value
    // as it was.
    HVariant untouched(static_cast<std::int32_t>(7));
    EXPECT_EQ(e.fromText(untouched, "abc", 3, a), 0x80000003u);
    EXPECT_EQ(untouched.toInt(), 7);
}

TEST(FrameChangeTags, LetterCodesAreUnsignedBytesForAll48Strips)
{
    // The codes run from 97 for strip 0 to 144 (0x90) for strip 47, and the way back must give the
    // same strip for each of them.
    for (std::uint32_t strip = 0; strip < 48; ++strip) {
        const std::uint8_t code = ZORVAN::indexToLetter(strip);
        EXPECT_EQ(code, 97u + strip);
        EXPECT_EQ(ZORVAN::letterToIndex(code), static_cast<std::int32_t>(strip));
    }
    // Strip 31 onwards lies above 0x7F, where a signed character would turn
    // negative and compare wrongly.
    EXPECT_EQ(ZORVAN::indexToLetter(31), 0x80);
    // Both directions refuse the first value past the end. Strip 48 gets code 0, which no strip
    // uses, and 0x91, which is 97 + 48, gives -1.
    EXPECT_EQ(ZORVAN::indexToLetter(48), 0);
    EXPECT_EQ(ZORVAN::letterToIndex(0x91), -1);
}

// ---------------------------------------------------------------------------
// Meter scale

using FrameMeterScale = FrameTest::EditorFixture;

TEST_F(FrameMeterScale, StepsMarksAndColourBar)
{
    using M = ZORVAN::Widget_EditorChStripMeter;
    // The scale starts above level 65: level 66 lights the first step and level 126 the 49th. The
    // 61 levels between 65 and 126 share 49 steps, so a step is not the same thing as a level.
    EXPECT_EQ(M::scaleSteps(0), 0);
    EXPECT_EQ(M::scaleSteps(65), 0);
    EXPECT_EQ(M::scaleSteps(66), 1);
    EXPECT_EQ(M::scaleSteps(126), 49);
    // With a height of 100, a higher level gives a larger position. Levels 0 and 127 both give the
    // full height back, so 0 does not continue the run of the values above it.
    EXPECT_EQ(M::meterScalePosition(100, 6), 13);
    EXPECT_EQ(M::meterScalePosition(100, 60), 96);
    EXPECT_EQ(M::meterScalePosition(100, 0), 100);
    EXPECT_EQ(M::meterScalePosition(100, 127), 100);

    // Type 25 reads no bank: nothing lit, nothing to repaint, hidden or not.
    M meter(nullptr, 25, 23, 0);
    // Bank 81 is what an accessor holds when there is nothing to read. The repaint test further
    // down checks that its meter has a different bank before it stores levels.
    EXPECT_EQ(meter.accessor().bank, 81u);
    EXPECT_EQ(meter.accessor().getRawLevel(), 0u);
    ASSERT_EQ(meter.resizeMeter(3, 55), 0u);
    EXPECT_EQ(meter.colourBar().size(), QSize(3, 55));
    EXPECT_FALSE(meter.needsRepaint());
    meter.setShown(true);
    EXPECT_FALSE(meter.needsRepaint());
}

// ---------------------------------------------------------------------------
// Strips on the memory

class FrameStrip : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        // The strip's pictures come from the resource tree.
        ASSERT_EQ(pictures.result, 0u);
        // The order counts: the base fixture makes the GUI system, and the host is then given that
        // system's models and expressions. The host has to have them before a test builds strips
        // on it.
        FrameTest::EditorFixture::SetUp();
        host = std::make_unique<UIWidgets::PABase>();
        (void)host->setModels(&gui->models(), &gui->expressions());
        host->resize(400, 220);
        host->show();
    }
    void TearDown() override
    {
        // The host holds pointers into the GUI system's models, and its strips observe them, so
        // the host and all its children must be gone before the base fixture takes the GUI system
        // down.
        host.reset();
        FrameTest::EditorFixture::TearDown();
    }
    FrameTest::FramePictures pictures;
    // Builds one strip on the host and places it to the right of the one before; 52 is the width
    // of a strip, so strips of the same test do not overlap. The host owns the strip as its Qt
    // parent and deletes it in TearDown, so a test must not delete it. The channel goes in as its
    // encoded number, which is how the strip takes it.
    ZORVAN::Widget_EditorChStrip* strip(const ZorvanChInfo& channel, bool master = false)
    {
        auto* s = new ZORVAN::Widget_EditorChStrip(host.get(), channel.encode(), master);
        s->move(next, 0);
        next += 52;
        s->show();
        return s;
    }
    // The value and change tag of a parameter, read through the GUI model.
    std::int32_t readTagged(const char* address, std::uint8_t* tag)
    {
        // The lookup hands out a reference that has to be given back with release(), so the value
        // and the tag are read before that. When the address is not found, a failure is recorded,
        // 0 is returned and the caller's tag stays as it was.
        ModelFramework::IModelData* data = nullptr;
        if (hlib_failed(gui->models().getModelDataByPath(&data, address,
                                                         static_cast<unsigned>(std::strlen(address)))) ||
            data == nullptr) {
            ADD_FAILURE() << address;
            return 0;
        }
        unsigned char writer = 0;
        const HVariant v = data->getValue(false, &writer, nullptr);
        (void)data->release();
        *tag = writer;
        return v.toInt();
    }
    static QString resolved(UIWidgets::PAWidget* w, std::uint32_t slot)
    {
        return w->slot(slot) != nullptr ? w->slot(slot)->resolvedAddress() : QString();
    }
    std::unique_ptr<UIWidgets::PABase> host;
    int next = 0;
};

TEST_F(FrameStrip, StripWithoutChannelHasNoPlateNoOverlayAndRefusesFocus)
{
    ZORVAN::Widget_EditorChStrip* s = strip(ZorvanChInfo(ZorvanChInfo::kNone, -1));
    EXPECT_FALSE(s->hasChannel());
    EXPECT_NE(s->onButton(), nullptr);
    EXPECT_NE(s->valueBox(), nullptr);
    EXPECT_NE(s->fader(), nullptr);
    EXPECT_NE(s->cueButton(), nullptr);
    EXPECT_EQ(s->namePlate(), nullptr);
    EXPECT_EQ(s->focusOverlay(), nullptr);
    ASSERT_NE(s->placeholder(), nullptr);
    EXPECT_EQ(s->placeholder()->objectName(), QStringLiteral("ChStripNamePlate"));
    // The CUE key is there to hold its place but has no states to step through.
    EXPECT_EQ(s->cueButton()->stateCount(), 0);
    // Every part keeps its place, so that the row keeps its rhythm: drawn as
    // the strip draws it, the place shows exactly the ON key's off face
    // without its word, the blank level box, the fader's ground (no groove,
    // bar, knob or meter) and the empty CUE and plate pictures.
    (void)s->refreshStrip();
    // All five parts must be present and not hidden. isHidden() looks at the part's own flag and
    // does not depend on whether the window is on the screen.
    for (QWidget* part : {static_cast<QWidget*>(s->onButton()), static_cast<QWidget*>(s->valueBox()),
                          static_cast<QWidget*>(s->fader()), static_cast<QWidget*>(s->cueButton()),
                          static_cast<QWidget*>(s->placeholder())}) {
        EXPECT_FALSE(part->isHidden()) << part->objectName().toStdString();
    }
    // Both on the same black ground: some faces are translucent.
    QImage drawn(s->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::black);
    // The strip is drawn as a whole, the sheet of expected faces piece by piece at the geometry
    // the parts have. The gaps between the parts stay black on both, so the comparison also
    // catches anything drawn outside the five places.
    s->render(&drawn);
    QImage wells(s->size(), QImage::Format_ARGB32);
    wells.fill(Qt::black);
    {
        QPainter p(&wells);
        const struct {
            QWidget* part;
            int type;
            const char* picture;
        } places[] = {
            {s->onButton(), 2, ":/Editor/ChStrip/On/chstrip_bt_ch_off"},
            {s->valueBox(), 2, ":/Editor/ChStrip/Value/chstrip_bt_value"},
            {s->fader(), 3, ":/Editor/ChStrip/Slider/chstrip_slider_bg"},
            {s->cueButton(), 2, ":/Editor/ChStrip/Cue/chstrip_bt_cue_noassign"},
            {s->placeholder(), 2, ":/Editor/ChStrip/ChPlate/chstrip_chplate_bg_noassign"},
        };
        for (const auto& place : places) {
            // A picture that cannot be loaded ends the test here with its path, instead of
            // appearing later as a bare count of differing pixels.
            ASSERT_FALSE(UIWidgets::pixmapSize(QLatin1String(place.picture)).isEmpty()) << place.picture;
            (void)UIWidgets::drawBackground(p, place.part->geometry(), place.type, QLatin1String(place.picture));
        }
    }
    // Differing pixels are counted and checked once, so that a wrong face gives one failure with
    // its size and not one failure for each pixel.
    int differ = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            differ += drawn.pixel(x, y) != wells.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels of the empty place that are not its parts' empty faces";
    // A code that names no channel gives the same empty strip.
    ZORVAN::Widget_EditorChStrip bad(host.get(), 0xFF000000u, false);
    EXPECT_FALSE(bad.hasChannel());
    EXPECT_EQ(bad.namePlate(), nullptr);
    // A new Qt event counts as accepted, so finding it not accepted afterwards proves that the
    // strip refused the focus itself. The consumed flag must still be set, which marks the event
    // as dealt with.
    QFocusEvent in(QEvent::FocusIn);
    bool consumed = true;
    s->childWidgetFocusEvent(*s->fader(), in, consumed);
    EXPECT_FALSE(in.isAccepted());
    EXPECT_TRUE(consumed);
}

// The fader's ground lies even across the whole fader: an empty place shows
// one ground from edge to edge, a channel's fader the same ground wherever
// its groove, bar, meters, name and knob leave it bare, at any height.
TEST_F(FrameStrip, TheFadersGroundIsEvenAcrossThePlace)
{
    ZORVAN::Widget_EditorChStrip* empty = strip(ZorvanChInfo(ZorvanChInfo::kNone, -1));
    ZORVAN::Widget_EditorChStrip* dca = strip(ZorvanChInfo(ZorvanChInfo::kDCA, 1));
    ASSERT_EQ(empty->refreshStrip(), 0u);
    ASSERT_EQ(dca->refreshStrip(), 0u);
    const auto groundOf = [](QWidget* fader) {
        QImage drawn(fader->size(), QImage::Format_ARGB32);
        // Magenta lies behind the fader so that a spot the fader leaves unpainted stands out from
        // its painted ground instead of looking like the row's black.
        drawn.fill(Qt::magenta);
        fader->render(&drawn);
        return drawn;
    };
    // The reference colour is taken anew at each height from the middle of the empty fader, then
    // used for the channel's fader at the same height. Resizing between the drawings shows that
    // the ground is not fitted to one height alone.
    for (const int height : {82, 140}) {
        SCOPED_TRACE(height);
        empty->fader()->resize(empty->fader()->width(), height);
        const QImage ground = groundOf(empty->fader());
        const QRgb colour = ground.pixel(ground.width() / 2, ground.height() / 2);
        EXPECT_NE(qAlpha(colour), 0);
        EXPECT_NE(colour, QColor(Qt::black).rgb()) << "the ground is to be seen on the strip row's black";
        int uneven = 0;
        for (int y = 0; y < ground.height(); ++y) {
            for (int x = 0; x < ground.width(); ++x) {
                uneven += ground.pixel(x, y) != colour ? 1 : 0;
            }
        }
        EXPECT_EQ(uneven, 0) << "pixels of the empty place's fader area off its one ground";
        // A DCA fader (no meter shown) over the same ground: its left and
        // right columns, clear of the knob's travel and the name, are bare.
        dca->fader()->resize(dca->fader()->width(), height);
        const QImage fader = groundOf(dca->fader());
        // These three columns run the full height, so a ground that shades from top to bottom, or
        // an edge line at either side, would be counted here.
        for (const int x : {0, 1, fader.width() - 1}) {
            int off = 0;
            for (int y = 0; y < fader.height(); ++y) {
                off += fader.pixel(x, y) != colour ? 1 : 0;
            }
            EXPECT_EQ(off, 0) << "column " << x;
        }
    }
}

TEST_F(FrameStrip, SendsOnFaderMacrosAddressTheSendToTheTarget)
{
    ZORVAN::Widget_EditorChStrip* input = strip(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    ZORVAN::Widget_EditorChStrip* dca = strip(ZorvanChInfo(ZorvanChInfo::kDCA, 2));
    struct Case {
        std::uint8_t target;
        const char* input;
        const char* dca;
    };
    // Target numbers start at 1 for the first mix, with 0 for no send: 3 is ToMix:2. The stereo
    // mixes start at 9 and are named by their left side in steps of two, so 10 is ToStMix:2, and
    // the effects start at 15, so 16 is ToFX:1. The DCA strip has no send and keeps its own fader
    // address for every target here.
    const Case cases[] = {
        {0, "/Mixing/InputChannel:5/Fader:0/Level:0", "/Mixing/DCA:2/Fader:0/Level:0"},
        {3, "/Mixing/InputChannel:5/ToMix:2/Level:0", "/Mixing/DCA:2/Fader:0/Level:0"},
        {10, "/Mixing/InputChannel:5/ToStMix:2/Level:0", "/Mixing/DCA:2/Fader:0/Level:0"},
        {16, "/Mixing/InputChannel:5/ToFX:1/Level:0", "/Mixing/DCA:2/Fader:0/Level:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(c.target));
        ASSERT_EQ(input->refreshStrip(), 0u);
        ASSERT_EQ(dca->refreshStrip(), 0u);
        // The fader keeps asking for the macro address, whatever the target is; the strip that
        // owns it turns the macro into a real path.
        EXPECT_EQ(input->fader()->slot(0)->requestedAddress(), QStringLiteral("#FADER/Level:0"));
        // expandAddress rewrites the string it is given, so each call needs a fresh copy of the
        // macro.
        QString a = QStringLiteral("#FADER/Level:0");
        (void)input->expandAddress(input->fader(), a);
        EXPECT_EQ(a, QLatin1String(c.input));
        QString d = QStringLiteral("#FADER/Level:0");
        (void)dca->expandAddress(dca->fader(), d);
        EXPECT_EQ(d, QLatin1String(c.dca));
        EXPECT_EQ(input->fader()->modelData(0) != nullptr, true);
    }
    // These are the same target numbers read from the other side, as the bus that receives the
    // send: 12 is (12 - 9) * 2 = StMix:6, and 15 is the first effect's return. Target 0 is no bus
    // and gives an empty name.
    EXPECT_EQ(ZORVAN::Widget_EditorChStrip::sendSourceElement(12), QStringLiteral("StMix:6"));
    EXPECT_EQ(ZORVAN::Widget_EditorChStrip::sendSourceElement(15), QStringLiteral("FxRtnChannel:0"));
    EXPECT_EQ(ZORVAN::Widget_EditorChStrip::sendSourceElement(0), QString());
    EXPECT_EQ(ZORVAN::Widget_EditorChStrip::sendElement(ZorvanChInfo(ZorvanChInfo::kGroup, 0), 1),
              QStringLiteral("ToMix:0"));
    // 17 lies one past the last effect target, so there is no element to address and the name is
    // empty.
    EXPECT_EQ(ZORVAN::Widget_EditorChStrip::sendElement(ZorvanChInfo(ZorvanChInfo::kInput, 0), 17), QString());
}

TEST_F(FrameStrip, DragWheelAndTypedLevelCarryTheStripsChangeTag)
{
    // Strip 40 of the bank: 'a' + 40 = 0x89, above the signed range of a char.
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(0)));
    ZORVAN::Widget_EditorChStrip* s = strip(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    const std::uint8_t code = ZORVAN::indexToLetter(40);
    ASSERT_EQ(code, 0x89);
    // The code is set before the first action, because each write made through the strip is to
    // carry it as its change tag. The three ways of changing the level below must all do so.
    s->setPositionCode(code);
    ASSERT_EQ(s->refreshStrip(), 0u);
    const char* level = "/Mixing/InputChannel:3/Fader:0/Level:0";
    write(level, HVariant(static_cast<std::int32_t>(-32768)));
    std::uint8_t tag = 0;

    // Drag: press, then a vertical move starts dragging at once.
    ZORVAN::Widget_EditorChStripSlider* f = s->fader();
    ASSERT_TRUE(f->isEnabled());
    // The press lands near the fader's foot while the level is at its minimum, and the twelve
    // moves of five pixels go upwards. Widget coordinates grow downwards, which is why dy is
    // subtracted.
    const QPoint from(20, f->height() - 5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &press);
    for (int dy = 5; dy <= 60; dy += 5) {
        // Qt gives a move no button of its own and lists the held left button in the buttons mask;
        // the release is the reverse, with the left button named and none held. A move with an
        // empty mask would look like plain hovering and not like a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(0, dy)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from - QPoint(0, 60)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(f, &release);
    const std::int32_t dragged = readTagged(level, &tag);
    // The check asks for a rise and not for an exact level, since the level reached depends on the
    // fader's height.
    EXPECT_GT(dragged, -32768);
    EXPECT_EQ(tag, code);

    // One wheel step (an encoder step of the focus widget).
    write(level, HVariant(static_cast<std::int32_t>(-1000)));
    UIWidgets::HUIEncoderEvent step(UIWidgets::PanelId(0), 1, 1, false);
    QApplication::sendEvent(f, &step);
    // The level was put back to -1000 just before, so a higher value can only come from the step.
    EXPECT_GT(readTagged(level, &tag), -1000);
    EXPECT_EQ(tag, code);

    // A typed level.
    write(level, HVariant(static_cast<std::int32_t>(-1000)));
    ASSERT_EQ(s->valueBox()->openEditor(), 0u);
    // The line edit is fetched after the editor has been opened, and the same pointer is used
    // again after the second opening below. The box must therefore keep its editor alive between
    // openings.
    QLineEdit* line = s->valueBox()->editor()->editor();
    EXPECT_EQ(line->text(), QStringLiteral("-10.00"));
    line->setText(QStringLiteral("-12.5"));
    // The Return key commits the typed text: -12.5 times the scaling of 100 is stored as -1250.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(readTagged(level, &tag), -1250);
    EXPECT_EQ(tag, code);

    // The minimum shows as -140.0 in the entry field.
    write(level, HVariant(static_cast<std::int32_t>(-32768)));
    ASSERT_EQ(s->valueBox()->openEditor(), 0u);
    EXPECT_EQ(line->text(), QStringLiteral("-140.0"));
}

TEST_F(FrameStrip, PlateSelectsTheChannelButNotForTheMonitor)
{
    ZORVAN::Widget_EditorChStrip* s = strip(ZorvanChInfo(ZorvanChInfo::kInput, 7));
    ZORVAN::Widget_EditorChStrip* monitor = strip(ZorvanChInfo(ZorvanChInfo::kMonitor, 0));
    const char* selected = "/ConsoleSetup/Common:0/SelectedCH:0";
    s->setPositionCode(ZORVAN::indexToLetter(7));
    // The selected channel is remembered first, because the monitor check has to show that nothing
    // changed, whatever was selected at the start.
    const std::int32_t before = read(selected);
    ASSERT_NE(monitor->namePlate(), nullptr);
    // The plate's release handler is called directly, without a mouse event, so the refusal must
    // sit in the handler itself and not in a disabled plate.
    monitor->releaseEditorChNamePlate(monitor->namePlate());
    EXPECT_EQ(read(selected), before);
    // The monitor's fader has no meter objects to ask for, so code that walks the meters must
    // allow for null. A DCA is different: its meters exist and are merely not shown.
    EXPECT_EQ(monitor->fader()->meter(0), nullptr);
    EXPECT_FALSE(monitor->cueButton()->isEnabled());

    ASSERT_NE(s->namePlate(), nullptr);
    QTest::mouseClick(s->namePlate(), Qt::LeftButton);
    std::uint8_t tag = 0;
    // readTagged returns a signed number while a channel's code is unsigned, so the cast keeps the
    // comparison on the same bits.
    EXPECT_EQ(static_cast<std::uint32_t>(readTagged(selected, &tag)), ZorvanChInfo(ZorvanChInfo::kInput, 7).encode());
    EXPECT_EQ(tag, ZORVAN::indexToLetter(7));
    // The model already holds the new selection at this point; the strip's own selected state is
    // checked after the pending notices have been delivered.
    deliver();
    EXPECT_TRUE(s->isSelected());
}

// The focus frame of a selected strip is a line two pixels wide round the
// strip's edges; the fader's upright name, whatever letters it has, keeps
// clear of it: its letters stay right of the knob and end before the
// frame's band along the right edge.
TEST_F(FrameStrip, FadersNameKeepsClearOfTheFocusFrame)
{
    const int kFrameBand = ZORVAN::Widget_EditorChStripSlider::kFrameBand;
    ZORVAN::Widget_EditorChStrip* s = strip(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    ZORVAN::Widget_EditorChStripSlider* f = s->fader();
    // The fader must start at the strip's left edge and be just as wide, or the columns found in
    // the fader's picture could not be compared with the strip's width below.
    ASSERT_EQ(f->x(), 0);
    ASSERT_EQ(f->width(), s->width());
    const auto rendered = [f] {
        QImage image(f->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        f->render(&image);
        return image;
    };
    for (const char* name : {"Snare", "Gtr jpq", "WWMMgy", "Keys Lg", "|[]{}"}) {
        SCOPED_TRACE(name);
        // The fader is drawn once with an empty name and once with the name. Groove, knob and
        // scale are the same in both pictures and cancel out, so the differing pixels are the
        // letters alone.
        write("/Mixing/InputChannel:4/Label:0/Name:0", HVariant("", 0));
        const QImage without = rendered();
        write("/Mixing/InputChannel:4/Label:0/Name:0", HVariant(name, static_cast<int>(std::strlen(name))));
        const QImage with = rendered();
        QRect ink;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    // Uniting one-pixel rectangles grows the box round all the ink; the first
                    // pixel replaces the empty rectangle.
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), f->nameColumn().left());
        // QRect::right() is the last column inside the rectangle, so a strict less-than keeps that
        // column out of the frame's band. The same holds for bottom() in the next check.
        EXPECT_LT(ink.right(), s->width() - kFrameBand);
        EXPECT_LT(ink.bottom(), f->height() - kFrameBand);
        // Across the column the letters show whole: as tall as their own ink
        // (a pixel of the anti-aliased rim aside), "g" and "y" included.
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(
            ZORVAN::Widget_EditorChStripSlider::kNameFont));
        // The name is drawn upright, so the height of its letters runs across the picture. Ink
        // narrower than the font's tight height by more than a pixel would mean that letters were
        // cut at the side of their column.
        EXPECT_GE(ink.width(), metrics.tightBoundingRect(QString::fromLatin1(name)).height() - 1);
    }
}

TEST_F(FrameStrip, MetersFollowPairingAndTheSecondInputBlockCountsOn)
{
    ZORVAN::Widget_EditorChStrip* second = strip(ZorvanChInfo(ZorvanChInfo::kInput2, 3));
    ZORVAN::Widget_EditorChStrip* stereo = strip(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    ZORVAN::Widget_EditorChStrip* dca = strip(ZorvanChInfo(ZorvanChInfo::kDCA, 0));
    ASSERT_EQ(second->refreshStrip(), 0u);
    ASSERT_EQ(stereo->refreshStrip(), 0u);
    ASSERT_EQ(dca->refreshStrip(), 0u);

    ZORVAN::Widget_EditorChStripMeter* mono = second->fader()->meter(0);
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(mono->isShown());
    EXPECT_FALSE(second->fader()->meter(1)->isShown());
    // The second input block continues the meter elements after the 32 of the first: 32 + 3 gives
    // 35.
    EXPECT_EQ(mono->accessor().element, 35u);

    // A stereo input pair: left and right meters, no mono meter.
    EXPECT_FALSE(stereo->fader()->meter(0)->isShown());
    EXPECT_TRUE(stereo->fader()->meter(1)->isShown());
    EXPECT_TRUE(stereo->fader()->meter(2)->isShown());
    // The left side uses the pair's own index and the right side the one after it.
    EXPECT_EQ(stereo->fader()->meter(1)->accessor().element, 0u);
    EXPECT_EQ(stereo->fader()->meter(2)->accessor().element, 1u);

    // DCA: meters made, none shown.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(dca->fader()->meter(i), nullptr);
        EXPECT_FALSE(dca->fader()->meter(i)->isShown());
    }
    // Metering point 1: input side 23, an effect return 6.
    EXPECT_EQ(ZORVAN::Widget_EditorChStripSlider::meteringPoint(ZorvanChInfo(ZorvanChInfo::kInput, 0), 0, true, 1),
              23);
    EXPECT_EQ(ZORVAN::Widget_EditorChStripSlider::meteringPoint(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), 2, true, 1),
              6);
    // The two mix calls differ in the third argument alone, and it turns the result from 4 into
    // 27.
    EXPECT_EQ(ZORVAN::Widget_EditorChStripSlider::meteringPoint(ZorvanChInfo(ZorvanChInfo::kMix, 0), 5, true, 0), 4);
    EXPECT_EQ(ZORVAN::Widget_EditorChStripSlider::meteringPoint(ZorvanChInfo(ZorvanChInfo::kMix, 0), 5, false, 0),
              27);
}

TEST_F(FrameStrip, MeterDataRepaintsOnlyTheChangedMeterWithoutTheName)
{
    // The channel needs a name, or the name paint count below would prove nothing.
    write("/Mixing/InputChannel:6/Label:0/Name:0", HVariant("Bass", 16));
    ZORVAN::Widget_EditorChStrip* s = strip(ZorvanChInfo(ZorvanChInfo::kInput, 6));
    ASSERT_EQ(s->refreshStrip(), 0u);
    ZORVAN::Widget_EditorChStripSlider* f = s->fader();
    ZORVAN::Widget_EditorChStripMeter* m = f->meter(0);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->isShown());
    QPixmap canvas(f->size());
    f->render(&canvas);
    // This is the count after one full drawing. It serves as the base line: later drawings limited
    // to the meter must leave it where it is.
    const int names = f->namePaintCount();
    EXPECT_GT(names, 0);
    EXPECT_FALSE(m->needsRepaint());

    ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
    const std::uint32_t bank = m->accessor().bank;
    ASSERT_NE(bank, 81u);
    const std::uint8_t level = 120;
    // A single byte is stored for element 6, the meter of Input 6. The meter notices by comparing
    // the pool with what it drew last, so it asks for a repaint before anything has been
    // refreshed.
    ASSERT_EQ(pool.storeBlock(bank, 6, &level, 1, 0), 0u);
    EXPECT_TRUE(m->needsRepaint());
    ASSERT_EQ(s->refreshMeters(), 0u);
    // refreshMeters gathers the areas of the changed meters, and here that is exactly one meter's
    // rectangle. Drawing with this region as the clip brings the meter up to date and clears its
    // wish for a repaint.
    EXPECT_EQ(f->meterRegion(), QRegion(m->geometry()));
    f->render(&canvas, QPoint(), f->meterRegion());
    EXPECT_EQ(m->lastLevel(), 120);
    EXPECT_FALSE(m->needsRepaint());
    EXPECT_EQ(f->namePaintCount(), names);

    // Over: bit 7 reads as level 127; drawn full with the over mark.
    const std::uint8_t over = 0x80 | 100;
    // The byte is 0x80 | 100 = 228. The over bit outweighs the level below it, so the meter
    // records 127 and not 100.
    ASSERT_EQ(pool.storeBlock(bank, 6, &over, 1, 0), 0u);
    ASSERT_EQ(s->refreshMeters(), 0u);
    f->render(&canvas, QPoint(), f->meterRegion());
    EXPECT_EQ(m->lastLevel(), 127);
    EXPECT_EQ(m->accessor().getLevel(), 0u);
    const std::uint8_t quiet = 0;
    ASSERT_EQ(pool.storeBlock(bank, 6, &quiet, 1, 0), 0u);
    f->render(&canvas);
    // This is the counter-check: a drawing without a clip does paint the name, so the unchanged
    // count above came from the limited region and not from a counter that stands still.
    EXPECT_GT(f->namePaintCount(), names);
}

TEST_F(FrameStrip, PairingAnInputSwitchesBetweenOneAndTwoMetersAndRedrawsTheBackground)
{
    const char* relation = "/Mixing/InputChannel:10/Signal:0/Relation:0";
    write(relation, HVariant(static_cast<std::uint8_t>(0)));
    ZORVAN::Widget_EditorChStrip* s = strip(ZorvanChInfo(ZorvanChInfo::kInput, 10));
    ASSERT_EQ(s->refreshStrip(), 0u);
    ZORVAN::Widget_EditorChStripSlider* f = s->fader();
    EXPECT_TRUE(f->meter(0)->isShown());
    EXPECT_FALSE(f->meter(1)->isShown());
    QPixmap canvas(f->size());
    f->render(&canvas);
    // The full drawing above has filled the cached background. It must be fresh here, or the stale
    // mark after the pairing could be left over from before.
    EXPECT_FALSE(f->backgroundStale());

    // Paired (left of 10 and 11): the relation parameter's change sets up
    // two meters and marks the cached background.
    write(relation, HVariant(static_cast<std::uint8_t>(128)));
    // No refresh is called after the write, so the strip has to change its meters in answer to the
    // parameter's notice.
    EXPECT_FALSE(f->meter(0)->isShown());
    EXPECT_TRUE(f->meter(1)->isShown());
    EXPECT_TRUE(f->meter(2)->isShown());
    // The pair reads its two neighbouring elements, 10 for the left meter and 11 for the right.
    EXPECT_EQ(f->meter(1)->accessor().element, 10u);
    EXPECT_EQ(f->meter(2)->accessor().element, 11u);
    EXPECT_TRUE(f->backgroundStale());
}

TEST_F(FrameStrip, EffectSendTargetDisablesTheMasterSlotsEffectReturn)
{
    // 15 is the first effect's bus. It is set before the strips are built, so they meet the target
    // on their first refresh. An effect return cannot then be used as a send source here, in the
    // master place as well as in an ordinary one.
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(15)));
    ZORVAN::Widget_EditorChStrip* master = strip(ZorvanChInfo(ZorvanChInfo::kFxRtn, 4), true);
    ZORVAN::Widget_EditorChStrip* plain = strip(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0));
    ASSERT_EQ(master->refreshStrip(), 0u);
    ASSERT_EQ(plain->refreshStrip(), 0u);
    EXPECT_TRUE(master->fxReturnToFx());
    EXPECT_FALSE(master->fader()->isEnabled());
    EXPECT_FALSE(master->cueButton()->isEnabled());
    ASSERT_NE(master->namePlate(), nullptr);
    EXPECT_FALSE(master->namePlate()->isEnabled());
    // With its fader disabled the master place's level box shows the fixed text 0.00.
    EXPECT_EQ(master->valueBox()->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(plain->fxReturnToFx());
    EXPECT_FALSE(plain->fader()->isEnabled());
    EXPECT_EQ(plain->fader()->knobPath(), QStringLiteral(":/Editor/ChStrip/Slider/Knobs/slider_knob_wht"));
}

TEST_F(FrameStrip, NamePlatesShowChipIconAndShortName)
{
    // The plate lives on the stack with the host as its parent. It leaves the host's children when
    // the test body ends, which is before TearDown deletes the host, so it is not deleted twice.
    ZORVAN::Widget_EditorChNamePlate strip0(host.get(), ZorvanChInfo(ZorvanChInfo::kInput, 0), 0, 300);
    write("/Mixing/InputChannel:0/Label:0/Color:0", HVariant("", 16));
    // A channel without a colour gets the gray chip, not an empty path.
    EXPECT_EQ(strip0.chipPath(), QStringLiteral(":/Editor/ChStrip/ChPlate/ChColor/chstrip_chcolor_gray"));
    write("/Mixing/InputChannel:0/Label:0/Color:0", HVariant("Blue", 16));
    write("/Mixing/InputChannel:0/Label:0/Icon:0", HVariant("Hi-Hat", 16));
    EXPECT_EQ(strip0.chipPath(), QStringLiteral(":/Editor/ChStrip/ChPlate/ChColor/chstrip_chcolor_blue"));
    EXPECT_EQ(strip0.iconPath(), QStringLiteral(":/Editor/ChStrip/ChPlate/ChIcons/chstrip_chicon_hihat"));
    write("/Mixing/InputChannel:0/Label:0/Icon:0", HVariant("Nothing", 16));
    // An icon name that is not known leaves the path empty, so that no missing picture is asked
    // for.
    EXPECT_EQ(strip0.iconPath(), QString());
    EXPECT_TRUE(strip0.hasCache());

    // These two plates show the same channel and differ in their third argument: 0 gives the
    // strip's plate with kind and number, 1 a plate with the number alone, which has a fixed size
    // of 144 by 30 and keeps no cached picture.
    ZORVAN::Widget_EditorChNamePlate mixStrip(host.get(), ZorvanChInfo(ZorvanChInfo::kMix, 0), 0, 300);
    ZORVAN::Widget_EditorChNamePlate mixSends(host.get(), ZorvanChInfo(ZorvanChInfo::kMix, 0), 1, 0);
    EXPECT_EQ(mixStrip.shortName(), QStringLiteral("AUX 1"));
    EXPECT_EQ(mixSends.shortName(), QStringLiteral("1"));
    EXPECT_EQ(mixSends.size(), QSize(144, 30));
    EXPECT_FALSE(mixSends.hasCache());

    // The monitor's chip and icon are fixed: they come out right with no parent and no label
    // written.
    ZORVAN::Widget_EditorChNamePlate monitor(nullptr, ZorvanChInfo(ZorvanChInfo::kMonitor, 0), 0, 300);
    EXPECT_EQ(monitor.chipPath(), QStringLiteral(":/Editor/ChStrip/ChPlate/ChColor/chstrip_chcolor_purple"));
    EXPECT_EQ(monitor.iconPath(), QStringLiteral(":/Editor/ChStrip/ChPlate/ChIcons/chstrip_chicon_blank"));

    struct Word {
        const char* name;
        const char* word;
    };
    // The file words cannot be had by lowering the letters alone: punctuation goes, DynamicMic
    // loses its ending, and ArrowRight keeps a capital in arrowR. The lookup minds the case, and a
    // name it does not know, such as "kick", gives an empty word.
    for (const Word& w : {Word{"In-Ear", "inear"}, Word{"Perc.", "perc"}, Word{"DynamicMic", "dynamic"},
                          Word{"ArrowRight", "arrowR"}, Word{"kick", ""}}) {
        EXPECT_EQ(ZORVAN::Widget_EditorChNamePlate::iconFileWord(QLatin1String(w.name)), QLatin1String(w.word));
    }
    // 3 is no plate type, so the plate stays without a chip path and without a cache but can still
    // be built and asked.
    ZORVAN::Widget_EditorChNamePlate bad(nullptr, ZorvanChInfo(ZorvanChInfo::kInput, 0), 3, 0);
    EXPECT_EQ(bad.chipPath(), QString());
    EXPECT_FALSE(bad.hasCache());
}

// Plate names too wide for the 50-pixel strip plate are shortened by whole
// parts, never cut inside a word or number.
TEST_F(FrameStrip, PlateNamesTooWideLoseBlanksThenTheirKindNeverHalfAWord)
{
    // Names that fit stay as they are.
    for (const ZorvanChInfo& c : {ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kDCA, 7),
                                  ZorvanChInfo(ZorvanChInfo::kGroup, 2), ZorvanChInfo(ZorvanChInfo::kMonitor, 0),
                                  ZorvanChInfo(ZorvanChInfo::kInput2, 7), ZorvanChInfo(ZorvanChInfo::kMono, 0)}) {
        ZORVAN::Widget_EditorChNamePlate plate(nullptr, c, 0, 300);
        SCOPED_TRACE(plate.shortName().toStdString());
        // This is the condition for the check after it: only a name that fits into 50 pixels in
        // font 1 has to come back unchanged. A wider font would stop the test here and not blame
        // the shortening.
        ASSERT_TRUE(UIWidgets::textFits(plate.shortName(), 1, 50));
        EXPECT_EQ(plate.fittedShortName(), plate.shortName());
    }
    // Stereo mixes: "AUX 9/10" and up keep every digit of both numbers.
    for (int i = 0; i < 12; i += 2) {
        ZORVAN::Widget_EditorChNamePlate plate(nullptr, ZorvanChInfo(ZorvanChInfo::kStMix, i), 0, 300);
        const QString shown = plate.fittedShortName();
        SCOPED_TRACE(plate.shortName().toStdString());
        EXPECT_FALSE(shown.contains(QLatin1String("..")));
        EXPECT_TRUE(UIWidgets::textFits(shown, 1, 50));
        // The pairs follow the eight single mixes, so index 0 is 9/10, index 2 is 11/12 and index
        // 10 is 19/20. The check looks at the end of the text, so a kind left in front of the
        // numbers is allowed.
        const QString numbers = QStringLiteral("%1/%2").arg(9 + i).arg(10 + i);
        EXPECT_TRUE(shown.endsWith(numbers)) << shown.toStdString();
    }
}

// The stereo mixes of the OUTPUT bank read alike: each plate shows its
// pair's numbers with room at either end of the plate ("9/10" beside
// "11/12"), none its kind and numbers edge to edge ("AUX9/10").
TEST_F(FrameStrip, StereoMixPlatesReadAlikeWithRoomAtTheirEnds)
{
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(1));
    for (int i = 0; i < 12; i += 2) {
        ZORVAN::Widget_EditorChNamePlate plate(nullptr, ZorvanChInfo(ZorvanChInfo::kStMix, i), 0, 300);
        SCOPED_TRACE(plate.shortName().toStdString());
        const QString shown = plate.fittedShortName();
        // Here the match is exact, so the kind must be gone even from 9/10, the shortest of them,
        // which might fit beside it. Otherwise that plate would read differently from its
        // neighbours.
        EXPECT_EQ(shown, QStringLiteral("%1/%2").arg(9 + i).arg(10 + i));
        const QRect place = plate.shortNameRect();
        const QRect ink = metrics.boundingRect(place, Qt::AlignCenter, shown);
        // boundingRect gives where the centred text starts, tightBoundingRect the true extent of
        // the letters counted from that start. Shifting the second by the first gives the columns
        // really inked; rows are not compared, so the shift down is 0.
        const QRect letters = metrics.tightBoundingRect(shown).translated(ink.left(), 0);
        EXPECT_GE(letters.left(), place.left() + 2) << letters.left();
        EXPECT_LE(letters.right(), place.right() - 2) << letters.right();
    }
}

// The rows of an image that hold ink (alpha), as a range; empty for none.
std::pair<int, int> inkRows(const QImage& image)
{
    // Both start at -1, and top still holding -1 means that no ink was found; callers check for
    // that first. The rows are inclusive: ink on rows 12 to 19 gives {12, 19}.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An alpha of 40 or less is taken as the faint rim of anti-aliasing and does not
            // count. One inked pixel settles a row, hence the break, and each later row moves the
            // bottom down.
            if (qAlpha(image.pixel(x, y)) > 40) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

// The short name at the foot of a strip's plate is drawn whole inside the
// plate, clear of the plate's frame (its lowest rows), and the plate lies
// inside its strip: the words of the
// strip row's bottom line are never cut by the row's edge.
TEST_F(FrameStrip, PlateNameStandsWholeInsideThePlateAndItsStrip)
{
    for (const ZorvanChInfo& c : {ZorvanChInfo(ZorvanChInfo::kInput, 0), ZorvanChInfo(ZorvanChInfo::kInput, 15),
                                  ZorvanChInfo(ZorvanChInfo::kStIn, 0), ZorvanChInfo(ZorvanChInfo::kFxRtn, 0),
                                  ZorvanChInfo(ZorvanChInfo::kStereo, 0), ZorvanChInfo(ZorvanChInfo::kMix, 0)}) {
        ZORVAN::Widget_EditorChStrip* s = strip(c);
        // The search stays with the strip's direct children, so the plate found has a position in
        // the strip's own coordinates, as the containment check needs.
        auto* plate = s->findChild<ZORVAN::Widget_EditorChNamePlate*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(plate, nullptr);
        SCOPED_TRACE(plate->fittedShortName().toStdString());
        EXPECT_TRUE(s->rect().contains(plate->geometry())) << plate->y() << "+" << plate->height();
        // The words alone, laid out as the plate lays them out, on a sheet
        // taller than the plate: where their ink falls.
        QImage sheet(plate->width(), plate->height() + 20, QImage::Format_ARGB32);
        // The sheet must start transparent, because inkRows tells ink by its alpha. The 20 extra
        // rows let words that run over the plate's foot be seen, where a sheet of the plate's
        // height would cut them off unnoticed.
        sheet.fill(Qt::transparent);
        {
            QPainter painter(&sheet);
            (void)UIWidgets::drawText(painter, plate->shortNameRect(), plate->fittedShortName(),
                                      plate->shortNameFont(), Qt::white, Qt::AlignCenter);
        }
        const std::pair<int, int> ink = inkRows(sheet);
        ASSERT_GE(ink.first, 0);
        // The plate's last row is height - 1, so ink ending at height - 5 leaves four rows free
        // for the frame.
        EXPECT_LE(ink.second, plate->height() - 5) << "the words touch or cross the plate's frame";
        // The ink's rows are inclusive, hence the + 1 for the height. The shift by the plate's
        // position turns plate coordinates into strip coordinates.
        const QRect inStrip = QRect(0, ink.first, plate->width(), ink.second - ink.first + 1)
                                  .translated(plate->pos());
        EXPECT_TRUE(s->rect().contains(inStrip));
    }
}

// ---------------------------------------------------------------------------
// Strip unit

TEST_F(FrameStrip, UnitPlacesPagesAndUpdatesInPlaceWithoutShowingAStripTwice)
{
    // Strips are 52 wide and stand in pages of eight with a gap of 8 between pages: 40 * 52 + 4 *
    // 8 + 2 * 10 = 2132. Five strips fill no page and have no gap, so they take 260. Place 8 opens
    // the second page at 10 + 8 * 52 + 8 = 434.
    EXPECT_EQ(ZORVAN::Widget_EditorChStripUnit::contentWidth(40, 10), 2132);
    EXPECT_EQ(ZORVAN::Widget_EditorChStripUnit::contentWidth(40, 0), 2112);
    EXPECT_EQ(ZORVAN::Widget_EditorChStripUnit::contentWidth(5, 0), 260);
    EXPECT_EQ(ZORVAN::Widget_EditorChStripUnit::placeRect(8, 10, 200).x(), 434);

    // Wide enough for two pages and both 10-pixel margins.
    auto unit = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(host.get(), true);
    unit->setGeometry(0, 0, 860, 220);
    unit->show();
    // The count is taken before any list is set. It must stay the same through both lists of 40,
    // which shows that the unit puts new channels into strips it has already built.
    const int built = unit->builtCount();
    std::vector<ZORVAN::EditorStripEntry> a;
    for (int i = 0; i < 40; ++i) {
        // From place 32 on, Input 0 is a filler that the next loop replaces with the second input
        // block. Without that the list would hold the same channel more than once.
        a.push_back({ZorvanChInfo(ZorvanChInfo::kInput, i < 32 ? i : 0), ZORVAN::indexToLetter(i)});
    }
    for (int i = 32; i < 40; ++i) {
        a[static_cast<std::size_t>(i)].channel = ZorvanChInfo(ZorvanChInfo::kInput2, i - 32);
    }
    ASSERT_EQ(unit->setStrips(a), 0u);
    EXPECT_EQ(unit->strips().size(), 40u);
    EXPECT_EQ(unit->content()->width(), 2132);
    EXPECT_EQ(unit->strips()[8]->x(), 434);
    EXPECT_TRUE(unit->meterTicker()->isActive());
    EXPECT_EQ(unit->builtCount(), built);

    // Another 40-channel list: Input 30 moves to place 2.
    std::vector<ZORVAN::EditorStripEntry> b = a;
    // The swap moves the position codes along with the channels, so place 2 is given its own code
    // back. Place 30 then takes a DCA, and Input 2 is no longer in the list.
    std::swap(b[2], b[30]);
    b[2].positionCode = ZORVAN::indexToLetter(2);
    b[30].channel = ZorvanChInfo(ZorvanChInfo::kDCA, 0);
    ASSERT_EQ(unit->setStrips(b), 0u);
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < unit->strips().size(); ++i) {
        const ZorvanChInfo& c = unit->strips()[i]->channel();
        EXPECT_EQ(c.getKind(), b[i].channel.getKind()) << i;
        EXPECT_EQ(c.getIndex(), b[i].channel.getIndex()) << i;
        // insert() reports false for a pair that is already in the set, so a strip still showing
        // its former channel beside the new one is caught even when the count of strips is right.
        EXPECT_TRUE(seen.insert({c.getKind(), c.getIndex()}).second) << "shown twice at " << i;
        EXPECT_EQ(unit->strips()[i]->positionCode(), b[i].positionCode);
        EXPECT_TRUE(unit->strips()[i]->isVisible());
    }
    EXPECT_EQ(unit->builtCount(), built);

    // Selecting a channel on page 3 scrolls to it.
    write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 17).encode()));
    // A page is 8 * 52 + 8 = 424 wide. Place 17 lies on the page with index 17 / 8 = 2, which
    // starts at 2 * 424 = 848.
    EXPECT_EQ(unit->scrollArea()->offsetValue(), 848);

    // A rebuild to fewer strips parks the rest.
    ASSERT_EQ(unit->setStrips(std::vector<ZORVAN::EditorStripEntry>(a.begin(), a.begin() + 5)), 0u);
    EXPECT_EQ(unit->strips().size(), 5u);
    // Five strips fit into the width, so the offset of the former page must go back to 0, or the
    // row would show empty ground. The scroll bar has nothing left to do.
    EXPECT_EQ(unit->scrollArea()->offsetValue(), 0);
    EXPECT_FALSE(unit->scrollBar()->isVisible());
}

// A row given more room than its whole pages (a maximised window) shows no
// strip cut at its right edge: it ends after the last whole strip and its
// margin; the rows of the usual window keep their whole width.
TEST_F(FrameStrip, AWideRowEndsAfterItsLastWholeStrip)
{
    std::vector<ZORVAN::EditorStripEntry> list;
    for (int i = 0; i < 32; ++i) {
        list.push_back({ZorvanChInfo(ZorvanChInfo::kInput, i), ZORVAN::indexToLetter(i)});
    }
    auto unit = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(host.get(), true);
    unit->show();
    ASSERT_EQ(unit->setStrips(list), 0u);
    const struct {
        int width;
        int shown;
    } cases[] = {{841, 841}, {860, 858}, {1481, 1438}, {1100, 1066}, {1290, 1282}};
    // At 860, with margins of 10, the sixteenth strip ends at 850 and the next would start at 858,
    // so the row ends there. At 1481, 27 strips end at 1438, just where strip 27 starts, and that
    // one would need 1490. At 841 the full width stays: without margins sixteen strips end at 840.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        unit->setGeometry(0, 0, c.width, 220);
        EXPECT_EQ(unit->scrollArea()->width(), c.shown);
        const int end = unit->scrollArea()->width();
        for (ZORVAN::Widget_EditorChStrip* strip : unit->strips()) {
            // This is the part of the strip that lies between 0 and the row's right end. The outer
            // max turns the negative result for a strip wholly outside into 0, so the value is
            // either 0, the whole width, or the sign of a cut strip.
            const int inside = std::max(0, std::min(strip->x() + strip->width(), end) - std::max(strip->x(), 0));
            EXPECT_TRUE(inside == 0 || inside == strip->width()) << "strip at " << strip->x() << " shows " << inside;
        }
    }
}

TEST_F(FrameStrip, ShortReleaseSettlesOnTheNearestPageALongOneSnapsOrFlings)
{
    auto unit = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(host.get(), false);
    unit->setGeometry(0, 0, 400, 220);
    unit->show();
    std::vector<ZORVAN::EditorStripEntry> list;
    for (int i = 0; i < 32; ++i) {
        list.push_back({ZorvanChInfo(ZorvanChInfo::kInput, i), ZORVAN::indexToLetter(static_cast<std::uint32_t>(i))});
    }
    ASSERT_EQ(unit->setStrips(list), 0u);
    UIWidgets::PAScrollArea* area = unit->scrollArea();
    // Each drag starts at 300 and moves left to 260 in steps of ten. The release point alone
    // differs, so the jump from the last move to the release decides how the row settles: 30
    // pixels for 230, 60 pixels for 200.
    auto drag = [&](int releaseX) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        for (int x : {290, 280, 270, 260}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(releaseX, 100), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(area, &release);
    };
    drag(230);  // 30 pixels after the last move: no fling, the nearest page
    // The offset and the end of the animation are checked together, because a moving row can pass
    // over a page start without resting there. The row was drawn 70 pixels at most, far less than
    // half of a 424 page, so the nearest page is the first.
    EXPECT_TRUE(EdTest::waitFor([&] { return area->offsetValue() == 0 && !area->isAnimating(); }, 20000))
        << area->offsetValue();

    drag(200);  // 60 pixels: the common release snaps to a page
    // Any page start will do here: a multiple of 424 includes 0. The first drag has come to rest
    // by now, so this one starts from a settled row.
    EXPECT_TRUE(EdTest::waitFor([&] { return area->offsetValue() % 424 == 0 && !area->isAnimating(); }, 20000))
        << area->offsetValue();
}

// ---------------------------------------------------------------------------
// Fader banks

class FrameBanks : public FrameTest::EditorFixture {
protected:
    ZORVAN::ZorvanChStripCollection* strips()
    {
        return dynamic_cast<ZORVAN::ZorvanChStripCollection*>(gui->getChStripCollection());
    }
    // Reads a whole bank as pairs of kind and index, so that rows can be compared with plain
    // numbers. An empty place reads as {0, -1}. The channel is made anew for each strip, so
    // nothing is carried over from the strip before.
    std::vector<std::pair<int, int>> bank(std::int32_t id)
    {
        std::vector<std::pair<int, int>> out;
        for (std::uint32_t i = 0; i < strips()->getStripCount(id); ++i) {
            ZorvanChInfo c;
            (void)strips()->getBankChannel(&c, id, i);
            out.emplace_back(c.getKind(), c.getIndex());
        }
        return out;
    }
};

// The editor's GUI system hands its models back to the process-wide DCA
// member list when it goes, so that the next GUI system's are observed.
TEST_F(FrameBanks, TheDCAMembersFollowTheNextGUISystemOnceTheFirstHasGone)
{
    FaderBank::DCAChList& list = FaderBank::DCAChList::getInstance();
    ModelFramework::ModelCoreCollection next;
    // The list takes one collection at a time and refuses a second while the first is still set,
    // so the GUI system has to give its own back before the next can be observed.
    EXPECT_EQ(list.setModelDataCollection(&next), 0x80000000u);  // the fixture's GUI system has it
    gui->onCloseLastWindow();
    gui.reset();
    ASSERT_EQ(list.setModelDataCollection(&next), 0u);
    // The collection is a local object while the list lives as long as the process. It must be
    // given back here, or the list would keep a pointer to an object that has gone.
    EXPECT_EQ(list.releaseModelDataCollection(&next), 0u);
}

TEST_F(FrameBanks, QZ6InputBankAndTheTargetOnTheLastStrip)
{
    // The cast gives null if the GUI system holds another kind of collection; bank() uses the
    // pointer without looking, so the test stops here in that case.
    ASSERT_NE(strips(), nullptr);
    const auto input = bank(0);
    ASSERT_EQ(input.size(), 48u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(input[static_cast<std::size_t>(i)], std::make_pair(3, i));
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(input[static_cast<std::size_t>(32 + i)], std::make_pair(4, i));
    }
    // The kinds are 5 for StIn, 6 for FxRtn and 13 for the master. Stereo channels are named by
    // their left side, hence index 2 for the second pair.
    const std::vector<std::pair<int, int>> tail = {{5, 0}, {5, 2}, {6, 0}, {6, 2}, {0, -1}, {0, -1}, {0, -1}, {13, 0}};
    const std::vector<std::pair<int, int>> last8(input.begin() + 40, input.end());
    EXPECT_EQ(last8, tail);
    EXPECT_EQ(bank(2).size(), 32u);
    EXPECT_EQ(bank(3).size(), 40u);
    EXPECT_EQ(bank(4).size(), 40u);

    struct Case {
        std::uint8_t target;
        std::pair<int, int> last;
    };
    // Target 3 puts mix 2 on the last strip and 12 the stereo mix (12 - 9) * 2 = 6. Target 15 is
    // an effect bus and leaves the place empty, and 0 brings the master back.
    for (const Case& c : {Case{3, {9, 2}}, Case{12, {10, 6}}, Case{15, {0, -1}}, Case{0, {13, 0}}}) {
        SCOPED_TRACE(c.target);
        write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(c.target));
        // A bank follows the target while selected and takes it when selected.
        for (std::int32_t id : {0, 2, 3, 4}) {
            write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(static_cast<std::uint8_t>(id)));
            EXPECT_EQ(bank(id).back(), c.last) << id;
        }
    }
    // This bank stands outside the collection and is told of the target by a direct call. 17 is
    // past the last target; the call still succeeds and leaves the last strip empty.
    ZORVAN::ZorvanEditorFaderBankInput plain;
    ASSERT_EQ(plain.onSendsOnFaderTargetBusChanged(17), 0u);
    ZorvanChInfo last;
    (void)plain.getChannel(&last, plain.getCount() - 1);
    EXPECT_EQ(last.getKind(), ZorvanChInfo::kNone);
    EXPECT_FALSE(plain.isDynamicStrip(0));
}

TEST_F(FrameBanks, NoModelKnownUsesTheQZ6Rows)
{
    ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    // The product information is shared by the whole process, so the model set here reaches every
    // bank built below. The source is written to the QZ6 custom bank before the banks are made, so
    // reading it back as strip 0 proves which model's parameters were used.
    ASSERT_EQ(product.setModel(ZORVAN::ZorvanProductInfo::kModelUnknown), 0u);
    write("/ConsoleSetup/FaderBank:0/CustomBankQZ6:0/ChStrip:0/Source:0",
          HVariant(ZorvanChInfo(ZorvanChInfo::kMix, 3).encode()));
    ZORVAN::ZorvanEditorFaderBankInput input;
    ZORVAN::ZorvanEditorFaderBankGroup group;
    ZORVAN::ZorvanEditorFaderBankCustom custom;
    EXPECT_EQ(input.getCount(), 48u);
    EXPECT_EQ(group.getCount(), 40u);
    ZorvanChInfo first;
    (void)custom.getChannel(&first, 0);
    EXPECT_EQ(first.getKind(), ZorvanChInfo::kMix);
    EXPECT_EQ(first.getIndex(), 3);
    // The model has to be put back, or tests that run later would meet an unknown one. The checks
    // in between are EXPECT and not ASSERT, so a failing one does not leave the test before this
    // line.
    ASSERT_EQ(product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6), 0u);
}

TEST_F(FrameBanks, GroupAndCustomBanksTakeTheSelectedDCAsMembers)
{
    // DCA 0 with two members; three wildcard sources and one bad code.
    write("/Mixing/InputChannel:4/DCAGroup:0/Assign:0", HVariant(static_cast<std::uint32_t>(1)));
    // An Assign value of 1 puts the channel into DCA 0. Two members against three wildcards leave
    // one wildcard without a channel, which is the case checked below.
    write("/Mixing/InputChannel:9/DCAGroup:0/Assign:0", HVariant(static_cast<std::uint32_t>(1)));
    // The wildcard is the kind kRollOut with index -1, written in the same encoding as a real
    // channel.
    const std::uint32_t wildcard = ZorvanChInfo(ZorvanChInfo::kRollOut, -1).encode();
    for (int i = 0; i < 3; ++i) {
        const std::string a = "/ConsoleSetup/FaderBank:0/CustomBankQZ6:0/ChStrip:" + std::to_string(i) + "/Source:0";
        write(a.c_str(), HVariant(wildcard));
    }
    write("/ConsoleSetup/FaderBank:0/CustomBankQZ6:0/ChStrip:3/Source:0",
          HVariant(ZorvanChInfo(ZorvanChInfo::kMix, 1).encode()));
    // This code names no channel at all, so its strip has to come out empty without disturbing the
    // others.
    write("/ConsoleSetup/FaderBank:0/CustomBankQZ6:0/ChStrip:4/Source:0", HVariant(static_cast<std::uint32_t>(0xFFu << 24)));
    (void)FaderBank::DCAChList::getInstance().update();

    // Before a DCA is selected the member strips are empty.
    EXPECT_EQ(bank(3)[0], std::make_pair(0, -1));
    EXPECT_EQ(bank(4)[0], std::make_pair(0, -1));
    // Of the group bank's 40 strips the first 40 - 16 = 24 are for members. The DCA masters start
    // at strip 24 and are there whether or not a DCA has been selected.
    EXPECT_EQ(bank(3)[24], std::make_pair(7, 0));

    write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(static_cast<std::uint8_t>(4)));
    write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(ZorvanChInfo(ZorvanChInfo::kDCA, 0).encode()));
    const auto custom = bank(4);
    // The wildcards take the members in channel order: strip 0 gets Input 4, strip 1 Input 9, and
    // strip 2 finds none left. Strip 3 keeps its own fixed source, so running out of members does
    // not move what follows.
    EXPECT_EQ(custom[0], std::make_pair(3, 4));
    EXPECT_EQ(custom[1], std::make_pair(3, 9));
    EXPECT_EQ(custom[2], std::make_pair(0, -1));
    EXPECT_EQ(custom[3], std::make_pair(9, 1));
    EXPECT_EQ(custom[4], std::make_pair(0, -1));

    write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(static_cast<std::uint8_t>(3)));
    const auto group = bank(3);
    // The DCA was selected while the custom bank was up and is not selected again here. The group
    // bank still shows its members, without any wildcard to ask for them.
    EXPECT_EQ(group[0], std::make_pair(3, 4));
    EXPECT_EQ(group[1], std::make_pair(3, 9));
    EXPECT_EQ(group[2], std::make_pair(0, -1));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(group[static_cast<std::size_t>(24 + i)], std::make_pair(7, i));
    }
}

// A press on the GROUP key selects the bank and nothing else: the selected
// channel stays as it was (so nothing is sent to a console that follows the
// editor's selection), and the member strips show the members of the DCA
// chosen last, empty places before any was chosen.
TEST_F(FrameBanks, TheGroupKeyKeepsTheSelectedChannel)
{
    write("/Mixing/InputChannel:6/DCAGroup:0/Assign:0", HVariant(static_cast<std::uint32_t>(1)));
    (void)FaderBank::DCAChList::getInstance().update();
    const char* const bankKey = "/ConsoleSetup/FaderBank:0/SelectedBank:0";
    const char* const selected = "/ConsoleSetup/Common:0/SelectedCH:0";
    // The code is made signed because read() returns a signed number, and the two are compared
    // directly.
    const auto code = [](std::int32_t kind, std::int32_t index) {
        return static_cast<std::int32_t>(ZorvanChInfo(kind, index).encode());
    };
    struct Step {
        const char* name;
        std::int32_t dcaChosen;     // chosen in the bank before (-1: none yet)
        std::int32_t selectBefore;  // selected on the input bank before the press
        std::pair<int, int> firstMember;
    };
    // The steps build on each other and must stay in this order: once a DCA has been chosen it is
    // remembered, so the case with none comes first. The names count from 1 and the numbers from
    // 0, so DCA 3 is index 2. It has no members and gives an empty first strip, while DCA 0 has
    // Input 6, which reads as {3, 6}.
    const Step steps[] = {
        {"first press, CH 1 selected", -1, code(ZorvanChInfo::kInput, 0), {0, -1}},
        {"DCA 3 chosen before, CH 2 selected", 2, code(ZorvanChInfo::kInput, 1), {0, -1}},
        {"DCA 1 chosen before, its member CH 7 selected", 0, code(ZorvanChInfo::kInput, 6), {3, 6}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.dcaChosen >= 0) {
            write(bankKey, HVariant(static_cast<std::uint8_t>(3)));
            write(selected, HVariant(static_cast<std::uint32_t>(code(ZorvanChInfo::kDCA, step.dcaChosen))));
        }
        // Going to the input bank and selecting a channel there sets the scene; the second write
        // of the bank is the key press under test. The plain channel selected in between must not
        // make the bank forget the DCA.
        write(bankKey, HVariant(static_cast<std::uint8_t>(0)));
        write(selected, HVariant(static_cast<std::uint32_t>(step.selectBefore)));
        write(bankKey, HVariant(static_cast<std::uint8_t>(3)));
        EXPECT_EQ(read(selected), step.selectBefore);
        const auto group = bank(3);
        ASSERT_EQ(group.size(), 40u);
        EXPECT_EQ(group[0], step.firstMember);
        // No step has more than one member, so the other 23 member strips must be empty. A member
        // left over from the step before would show up here or in strip 0.
        for (std::size_t i = 1; i < 24; ++i) {
            EXPECT_EQ(group[i], std::make_pair(0, -1)) << i;
        }
        EXPECT_EQ(group[24], std::make_pair(7, 0));
    }
}

}  // namespace
