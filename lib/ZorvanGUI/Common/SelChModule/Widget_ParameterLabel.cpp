#include "Widget_ParameterLabel.h"

#include "gui_Painting.h"

#include <QFontMetrics>
#include <QMetaMethod>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace ZORVAN {

namespace {

constexpr const char* kParamLabelFocusFrame = ":/ModuleThumb/thumb_frame_focus";

const QColor& paramLabelCaptionColour()
{
    static const QColor colour(QStringLiteral("#bebebe"));
    return colour;
}

const QColor& paramLabelValueColour()
{
    static const QColor colour(Qt::white);
    return colour;
}

// Rectangles from inclusive corners (left, top, right, bottom).
QRect paramLabelRect(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

}  // namespace

// Not valid (kind -1, index -1) until the panel gives a channel.
Widget_ParameterLabel::Widget_ParameterLabel(QWidget* parent)
    : Widget_FocusableLabel(parent), m_chInfo(ZorvanChInfo::kInvalidCode)
{
    // The focusable label takes over its parent's addresses; this label
    // starts without any (each taken-over slot is emptied), the panel binds
    // slot 0.
    for (std::uint32_t slot = 0; slot < slotCount(); ++slot) {
        (void)setParameterName(QStringLiteral(""), slot, false);
    }
    (void)setValueDisplay(0);
    setObjectName(QStringLiteral("Widget_ParameterLabel"));
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QLatin1String(kParamLabelFocusFrame), true);
}

Widget_ParameterLabel::~Widget_ParameterLabel() = default;

HResult Widget_ParameterLabel::setChInfo(const ZorvanChInfo& channel)
{
    m_chInfo = channel;
    (void)refreshParameters(true);
    return 0;
}

bool Widget_ParameterLabel::expandAddress(QObject* /*origin*/, QString& address)
{
    if (address.contains(QLatin1String("#SEL_CH")) && m_chInfo.isValid()) {
        address.replace(QStringLiteral("#SEL_CH"),
                        QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleAddress)));
    }
    return true;
}

QString Widget_ParameterLabel::valueText() const
{
    ModelFramework::IModelData* data = slotCount() > 0 ? modelData(0) : nullptr;
    if (data == nullptr) {
        return QString();
    }
    QString out;
    (void)m_mapper.text(data, expression(0), out, valueFormat());
    return out;
}

bool Widget_ParameterLabel::wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step)
{
    // An owner that takes the label's encoder turns decides what they mean.
    static const QMetaMethod taken = QMetaMethod::fromSignal(&UIWidgets::PAWidget::delegatePanelEncoderEvent);
    if (control != this || isSignalConnected(taken)) {
        return false;
    }
    step = UIWidgets::WheelStep();
    step.data = slotCount() > 0 ? modelData(0) : nullptr;
    step.expression = step.data != nullptr ? expression(0) : nullptr;
    step.stepMode = fine ? 1 : 2;
    step.formatFlags = valueFormat();
    return true;
}

qreal Widget_ParameterLabel::contentOpacity() const
{
    const bool bound = slotCount() > 0 && modelData(0) != nullptr;
    return isEnabled() && bound ? 1.0 : 0.3;
}

void Widget_ParameterLabel::paintEvent(QPaintEvent* event)
{
    if (event == nullptr) {
        return;
    }
    QPainter painter(this);
    const qreal o = painter.opacity();
    painter.setOpacity(o * contentOpacity());
    // The caption runs to the label's last column: a long one ("RELEASE")
    // keeps a pixel clear of its right edge.
    (void)UIWidgets::drawText(painter, paramLabelRect(2, 3, std::max(51, width() - 1), 14), text(), 1,
                              paramLabelCaptionColour(), 129, -1);
    // A value with its unit ("296ms") may be wider than the column: it
    // shrinks to fit rather than run out of the label.
    const QRect valueRect = paramLabelRect(0, 15, 49, 36);
    const QString value = valueText();
    // Its letters (ink and advance alike) keep a pixel clear of the column's
    // left end, so that a value as wide as the column does not touch it.
    const auto tooWide = [&valueRect, &value](const QFont& f) {
        const QFontMetrics metrics(f);
        return metrics.horizontalAdvance(value) > valueRect.width() - 1 ||
               metrics.boundingRect(value).width() > valueRect.width() - 1;
    };
    QFont font = UIWidgets::GUIResourceCache::instance().font(11);
    if (!tooWide(font)) {
        (void)UIWidgets::drawText(painter, valueRect, value, 11, paramLabelValueColour(), 130, -1);
    } else {
        for (int step = 0; step < 8 && tooWide(font); ++step) {
            if (font.pixelSize() > 0) {
                font.setPixelSize(font.pixelSize() - 1);
            } else {
                font.setPointSizeF(font.pointSizeF() - 0.75);
            }
        }
        painter.save();
        painter.setFont(font);
        painter.setPen(paramLabelValueColour());
        painter.drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter, value);
        painter.restore();
    }
    if (hasFocus()) {
        painter.setOpacity(focusOpacity(pulse().currentValue()) * o);
        (void)UIWidgets::drawHorizontalThreePatch(painter, rect(), QLatin1String(kParamLabelFocusFrame), 15, 15);
    }
    painter.setOpacity(o);
}

}  // namespace ZORVAN
