/*
 * Draws the console slider in its styles and turns encoder steps and focus changes into moves and
 * a pulsing decoration. The style number picks the path: paintBackground draws groove, pan overlay
 * or nominal mark, and paintKnob places the knob through consoleKnobRect and adds the focus look.
 * Gaining focus starts the focusPulse timeline, whose ticks schedule repaints; each paint reads
 * knobAlpha or panAlpha from its current value. Style 0 leaves the knob to the framework slider
 * and ignores focus events, so it never pulses.
 */
#include "Widget_Slider.h"

#include "gui_Painting.h"

#include <QFocusEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace ZORVAN {

namespace {

// Pictures are looked up by path at each paint; the resource cache keeps
// the decoded ones, so a paint does not decode them again.
const QPixmap& zslPicture(const char* path)
{
    // Static, because the function hands out a reference that must outlive the call. It is shared
    // by all lookups, so use a result before asking for the next picture.
    static QPixmap scratch;
    const QString p = QLatin1String(path);
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    const QPixmap& cached = cache.pixmap(scratch, p);
    // Getting scratch back with a picture in it means the picture was loaded but is not in the
    // cache yet: it is added and looked up again, so that later paints find it there.
    if (&cached == &scratch && !scratch.isNull()) {
        (void)cache.addPixmap(p, true);
        return cache.pixmap(scratch, p);
    }
    return cached;
}

}  // namespace

Widget_Slider::Widget_Slider(QWidget* parent, int holdTime, int sliderStyle)
    : UIWidgets::PASlider2(parent, holdTime), style(sliderStyle), focusPulse(new QTimeLine(2000, this))
{
    // A tick every 100 ms gives about 20 repaints per two-second pulse. Loop count 0 repeats until
    // stop().
    focusPulse->setUpdateInterval(100);
    focusPulse->setLoopCount(0);
    // 0 to 1 and back to 0 once per period.
    QEasingCurve sine;
    // At x = 0.25 the sine is 0 and the curve gives 0.5; at x = 0.5 it gives 1. Equal ends let the
    // loop restart without a jump.
    sine.setCustomType([](qreal x) { return (std::sin(x * 2.0 * M_PI - M_PI / 2.0) + 1.0) / 2.0; });
    focusPulse->setEasingCurve(sine);
    (void)connect(focusPulse, &QTimeLine::valueChanged, this, [this](qreal) { update(); });
}

Widget_Slider::~Widget_Slider() = default;

// Both alphas stay between 0.3 and 1, so the decoration never vanishes, and they run in opposite
// phase: at pulse value 0 the knob decoration has 0.3 and the pan overlay 1.
qreal Widget_Slider::knobAlpha() const { return 0.3 + 0.7 * focusPulse->currentValue(); }
qreal Widget_Slider::panAlpha() const { return 0.3 + 0.7 * (1.0 - focusPulse->currentValue()); }

QRect Widget_Slider::consoleKnobRect() const
{
    const int W = width();
    const int H = height();
    const int kw = knobVisible ? knobWidth : 0;
    const int kh = knobVisible ? knobHeight : 0;
    const int p = position();
    // Style 6 stands 10 pixels from the left edge whatever the orientation, and its nominal mark
    // is shifted by the same 10; change both together.
    if (style == 6) {
        return QRect(10, H - kh - p, kw, kh);
    }
    if (orientation() == 2) {
        return QRect((W - kw + 1) / 2, H - kh - p, kw, kh);
    }
    if (orientation() == 1) {
        return QRect(p, (H - kh + 1) / 2, kw, kh);
    }
    return QRect();
}

int Widget_Slider::nominalPosition() const
{
    ModelFramework::IModelData* data = boundData();
    if (!hasNominal(data)) {
        return -1;
    }
    // The number of places the knob can take: a groove of 100 with a knob of 20 has 81, from 0 to
    // 80.
    const int N = orientation() == 1 ? width() - knobWidth + 1 : height() - knobHeight + 1;
    int n = valueMapper.nominalIndex(data, boundExpression(), N);
    if (direction == 4) {
        n = N - n;
    }
    return n;
}

void Widget_Slider::paintNominalMark(QPainter& painter)
{
    if (style == 7 || !nominalMark) {
        return;
    }
    const int n = nominalPosition();
    if (n < 0) {
        return;
    }
    const bool vertical = orientation() != 1;
    // The mark lies where the knob's centre would be at position n. With height 200, knob height
    // 40 and n = 60 it is at 200 - (20 + 60) = 120, the middle of the knob consoleKnobRect puts at
    // 100 to 140.
    const QPointF mark = vertical ? QPointF(0, height() - (knobHeight / 2.0 + n)) : QPointF(knobWidth / 2.0 + n, 0);
    if (style == 6) {
        painter.drawPixmap(QPointF(mark.x() + 10, mark.y()), zslPicture(":/Editor/ChStrip/Slider/chstrip_slider_nominal"));
        return;
    }
    const QPixmap& image = zslPicture(vertical ? ":/Common/Slider/sld_nominal_v_bg" : ":/Common/Slider/sld_nominal_h_bg");
    if (vertical) {
        painter.drawPixmap(QPointF(mark.x(), mark.y() - image.height() / 2), image);
    } else {
        painter.drawPixmap(QPointF(mark.x() - image.width() / 2, mark.y()), image);
    }
}

void Widget_Slider::paintBackground(QPainter& painter)
{
    if (style == 3 || style == 4) {
        if (balance) {
            // The framework paints the groove from grooveFace, so the balance picture is put there
            // for this one call and the slider's own face is restored afterwards.
            const UIWidgets::FaceStyle saved = grooveFace;
            grooveFace.backgroundType = 2;
            grooveFace.background = style == 4 ? ":/Common/ChNamePlate/cnp_withpan_pan_bg_bal" : ":/Common/Pan/pan_bg_bal";
            UIWidgets::PASlider2::paintBackground(painter);
            grooveFace = saved;
        } else {
            UIWidgets::PASlider2::paintBackground(painter);
        }
        if (hasFocus()) {
            const qreal opacity = painter.opacity();
            // Multiplied with the painter's opacity, so that a slider drawn half transparent keeps
            // a half transparent overlay.
            painter.setOpacity(opacity * panAlpha());
            const QPixmap& overlay =
                zslPicture(style == 4 ? ":/Common/ChNamePlate/cnp_withpan_pan_focus" : ":/Common/Pan/pan_focus");
            if (overlay.isNull()) {
                painter.fillRect(rect(), Qt::magenta);
            } else {
                painter.drawPixmap(0, 0, overlay);
            }
            painter.setOpacity(opacity);
        }
        return;
    }
    UIWidgets::PASlider2::paintBackground(painter);
    paintNominalMark(painter);
}

void Widget_Slider::paintKnobFace(QPainter& painter, const QRect& r)
{
    (void)UIWidgets::drawFace(painter, r, knobTextFlags, knobText, knobFace, isHandled());
}

void Widget_Slider::paintKnob(QPainter& painter)
{
    if (style == 0) {
        UIWidgets::PASlider2::paintKnob(painter);
        return;
    }
    // Handled before the visibility test: a hidden knob of style 6 still comes here, with a
    // rectangle of zero size.
    if (style == 6) {
        paintKnobFace(painter, consoleKnobRect());
        return;
    }
    if (!knobVisible) {
        return;
    }
    const QRect r = consoleKnobRect();
    const bool focused = hasFocus();
    // Undone by restore() at the end, which also puts back the opacity that the first branch below
    // leaves changed.
    painter.save();
    const qreal opacity = painter.opacity();
    switch (style) {
    case 1:
    case 5:
        if (focused && knobFace.backgroundType == 1) {
            // Face first, then the pulsing colour over it; the next branch works the other way
            // round, with the decoration underneath.
            paintKnobFace(painter, r);
            painter.setOpacity(opacity * knobAlpha());
            painter.fillRect(r, Qt::magenta);
        } else if (focused) {
            // The focus picture is a knob in its focus frame, drawn for a
            // square knob: stretched with its corners kept to the face's
            // rectangle and the frame's width around it, so that the frame
            // rings the face of a knob of any size (a wide knob of a
            // horizontal slider too) instead of peeking out under it. A
            // face picture (type 2) is drawn at its own size from the
            // knob's corner, which may differ from the knob's rectangle.
            QRect face = r;
            if (knobFace.backgroundType == 2 && knobFace.background != nullptr) {
                const QSize size = UIWidgets::pixmapSize(QString::fromUtf8(knobFace.background));
                if (!size.isEmpty()) {
                    face = QRect(r.topLeft(), size);
                }
            }
            // Only the frame pulses; the face is drawn on top at the full opacity. With
            // kFocusFrame 2, a face of 30 by 40 gets a frame picture of 34 by 44.
            painter.setOpacity(opacity * knobAlpha());
            (void)UIWidgets::drawNinePatch(painter,
                                           face.adjusted(-kFocusFrame, -kFocusFrame, kFocusFrame, kFocusFrame),
                                           zslPicture(":/Common/Slider/sld_knob_focus"), 6, 6, 6, 6);
            painter.setOpacity(opacity);
            paintKnobFace(painter, r);
        } else {
            paintKnobFace(painter, r);
        }
        break;
    case 2:
        if (focused) {
            painter.setOpacity(opacity * knobAlpha());
            // The receiver paints with this painter, its pulse opacity already set, so it must be
            // connected directly: the painter is gone after this paint. The face then covers what
            // was drawn.
            Q_EMIT paintSliderFocusKnob(*this, painter, r);
            painter.setOpacity(opacity);
        }
        paintKnobFace(painter, r);
        break;
    case 7:
        if (focused) {
            painter.setOpacity(opacity * knobAlpha());
            painter.drawPixmap(r.topLeft(), zslPicture(":/Common/Slider/fader_knob_focus"));
            painter.setOpacity(opacity);
        }
        paintKnobFace(painter, r);
        break;
    case 3:
    case 4: {
        // Value 0 selects the centre picture, any other value the off-centre one.
        const bool centre = intValue(0) == 0;
        const int mid = (r.left() + r.right()) / 2;
        if (style == 3) {
            painter.drawPixmap(mid - 1, r.top(),
                               zslPicture(centre ? ":/Common/Pan/pan_knob_center" : ":/Common/Pan/pan_knob_value"));
        } else {
            painter.drawPixmap(mid - 2, r.top() - 7,
                               zslPicture(centre ? ":/Common/ChNamePlate/cnp_withpan_pan_green"
                                                 : ":/Common/ChNamePlate/cnp_withpan_pan_orange"));
        }
        // The value text is centred across the whole slider, not over the knob. A balance slider
        // shows none.
        if (!balance) {
            QString text;
            (void)valueMapper.text(boundData(), boundExpression(), text, 1);
            (void)UIWidgets::drawText(painter, rect(), text, 1, style == 3 ? QColor(Qt::white) : QColor(Qt::black),
                                      Qt::AlignTop | Qt::AlignHCenter);
        }
        break;
    }
    default:
        break;
    }
    painter.restore();
}

bool Widget_Slider::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    // A reported speed of 0 counts as 1. With encoderReverse in bar mode 4 the two reversals
    // cancel: delta 3 goes in as -3 and is applied as 3.
    const int speed = event->speed == 0 ? 1 : event->speed;
    const int mode = event->shift ? 1 : 2;
    // stepBy reverses the delta in bar mode 4 and always signals the move.
    (void)stepBy(encoderReverse ? -event->delta : event->delta, speed, mode, true, kEncoderWriteFlags);
    update();
    return true;
}

void Widget_Slider::focusInEvent(QFocusEvent* event)
{
    if (style == 0) {
        event->ignore();
        return;
    }
    // Starting a running timeline has no effect, so it is stopped and rewound first; each focus
    // then begins at pulse value 0.
    focusPulse->stop();
    focusPulse->setCurrentTime(0);
    focusPulse->start();
    Q_EMIT focuced(*this, true);
    update();
}

void Widget_Slider::focusOutEvent(QFocusEvent* event)
{
    if (style == 0) {
        event->ignore();
        return;
    }
    // Ends the periodic repaints; the update below paints once more without the decoration.
    focusPulse->stop();
    Q_EMIT focuced(*this, false);
    update();
}

}  // namespace ZORVAN
