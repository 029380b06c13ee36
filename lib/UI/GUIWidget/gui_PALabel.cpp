/*
 * Paints three passive widgets: a plain background, a label and a framed container. The label
 * shows either the formatted value of slot 0, its own text, or a picture when that text is a
 * resource path. The container draws its picture first, then the title, then an outline that
 * leaves a gap for the title. Setters of the first two only store, so a change shows at the next
 * repaint, while the container's setters ask for one themselves.
 */
#include "gui_PALabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

namespace UIWidgets {

namespace {

// True for text starting with ":/", the prefix of Qt resources: ":/a.png" matches, "a:/b" does
// not. The expression is static, so it is built once and not on each paint.
bool isResourcePath(const QString& text)
{
    static const QRegularExpression resource(QStringLiteral("^:/.*"));
    return resource.match(text).hasMatch();
}

}  // namespace

PABase::PABase(QWidget* parent) : PAWidget(parent)
{
    m_face.face.backgroundType = 2;
    // A display widget must not take keyboard focus from the controls.
    setFocusPolicy(Qt::NoFocus);
}

HResult PABase::setBackground(const HVariant& value, std::int32_t backgroundType, const char* background)
{
    m_face.value = value;
    m_face.face.backgroundType = backgroundType;
    m_face.face.background = background;
    return 0;
}

void PABase::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!isEnabled()) {
        // Set before the drawing, so the whole content of a disabled widget is dimmed.
        painter.setOpacity(0.3);
    }
    (void)drawBackground(painter, rect(), m_face.face.backgroundType, QString::fromUtf8(m_face.face.background));
}

// ---------------------------------------------------------------------------

PALabel::PALabel(QWidget* parent) : PAWidget(parent)
{
    m_backgroundFace.face.backgroundType = 2;
    setFocusPolicy(Qt::NoFocus);
}

HResult PALabel::setValueDisplay(std::uint32_t on)
{
    m_valueDisplay = on != 0;
    return 0;
}

HResult PALabel::setBackground(const HVariant& value, std::int32_t backgroundType, const char* background)
{
    m_backgroundFace.value = value;
    m_backgroundFace.face.backgroundType = backgroundType;
    m_backgroundFace.face.background = background;
    return 0;
}

HResult PALabel::setFontId(std::int32_t id)
{
    m_fontId = id;
    return 0;
}

HResult PALabel::setTextColor(const QColor& color)
{
    m_textColor = color;
    return 0;
}

HResult PALabel::setAlignment(int alignment)
{
    m_alignment = alignment;
    return 0;
}

HResult PALabel::setText(const QString& text)
{
    m_text = text;
    return 0;
}

HResult PALabel::setValueFormat(int format)
{
    // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
    m_valueFormat = static_cast<std::uint16_t>(format);
    return 0;
}

QString PALabel::displayText() const
{
    // Value display wins over the stored text. Without slots the mapper gets null for data and
    // expression, and its result code is dropped, so the text is whatever it left in out.
    if (m_valueDisplay) {
        QString out;
        (void)m_valueMapper.text(slotCount() > 0 ? modelData(0) : nullptr, slotCount() > 0 ? expression(0) : nullptr,
                                 out, m_valueFormat);
        return out;
    }
    // A resource path yields an empty string, since paintEvent() shows the picture and the path
    // itself should not be read by users.
    return isResourcePath(m_text) ? QString() : m_text;
}

void PALabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setOpacity(0.3);
    }
    (void)drawBackground(painter, rect(), m_backgroundFace.face.backgroundType,
                         QString::fromUtf8(m_backgroundFace.face.background));
    if (!m_valueDisplay && isResourcePath(m_text)) {
        QPixmap scratch;
        const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, m_text);
        // Drawn at its own size in the centre: 40 pixels in a width of 100 start at 30. A larger
        // picture gets a negative offset and is cut equally on both sides.
        painter.drawPixmap(QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2), picture);
        return;
    }
    const QString text = displayText();
    if (!text.isEmpty()) {
        (void)drawText(painter, rect(), text, m_fontId, m_textColor, m_alignment, -1);
    }
}

// ---------------------------------------------------------------------------

PAContainer::PAContainer(QWidget* parent) : PAWidget(parent) {}

void PAContainer::setBackground(const QPixmap& picture)
{
    m_background = picture;
    m_backgroundSize = picture.size();
    update();
}

void PAContainer::setBGType(BGType mode)
{
    m_backgroundMode = mode;
    update();
}

void PAContainer::setTitle(const QStringList& title)
{
    m_title = title;
    update();
}

void PAContainer::setOutLine(bool on)
{
    m_outline = on;
    update();
}

void PAContainer::setLineWidth(uint width)
{
    m_lineWidth = width;
    update();
}

// Moves the lines inwards so that a thick pen is not cut at the widget's edge. Odd widths are
// rounded up first: 1 and 2 give 0, 3 and 4 give 1, 5 gives 2. A pen of 3 centred on pixel 1
// covers pixels 0 to 2.
int PAContainer::frameInset(uint lineWidth)
{
    if (lineWidth == 0) {
        return 0;
    }
    const uint even = (lineWidth % 2 == 1) ? lineWidth + 1 : lineWidth;
    return static_cast<int>(even / 2) - 1;
}

void PAContainer::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int W = width();
    const int H = height();
    if (!m_background.isNull()) {
        switch (m_backgroundMode) {
        case None:
            // Keeps the picture's own size and centres it; Elastic stretches it to the widget
            // without keeping its proportions.
            painter.drawPixmap(QRect(QPoint((W - m_backgroundSize.width()) / 2, (H - m_backgroundSize.height()) / 2),
                                     m_backgroundSize),
                               m_background);
            break;
        case Elastic:
            painter.drawPixmap(rect(), m_background);
            break;
        case Repeat:
            painter.drawTiledPixmap(rect(), m_background);
            break;
        }
    }
    int titleHeight = 0;
    if (!m_title.isEmpty()) {
        // A painter on a widget starts with the widget's font, so these measures fit the text
        // drawn below.
        const QFontMetrics metrics(font());
        QString longest;
        for (const QString& line : m_title) {
            // Longest by number of characters; the first of equal lines is kept.
            if (line.size() > longest.size()) {
                longest = line;
            }
        }
        const int textWidth = metrics.horizontalAdvance(longest);
        titleHeight = metrics.height() * m_title.size();
        // Kept for the outline below, which breaks its top line around this rectangle.
        m_titleRect = QRect(W / 2 - textWidth / 2, 0, textWidth, titleHeight);
        painter.setPen(m_titleColor);
        painter.drawText(m_titleRect, Qt::AlignCenter, m_title.join(QLatin1Char('\n')));
    }
    if (!m_outline) {
        return;
    }
    // The outline shares the title's colour. Qt draws a pen of width 0 one pixel wide, so a zero
    // width still shows a line.
    painter.setPen(QPen(m_titleColor, static_cast<int>(m_lineWidth)));
    const int w = frameInset(m_lineWidth);
    painter.drawLine(0, H - 1 - w, W, H - 1 - w);
    if (m_title.isEmpty()) {
        painter.drawLine(w, 0, w, H);
        painter.drawLine(W - 1 - w, 0, W - 1 - w, H);
        // Two halves meeting in the middle, since there is no title to leave room for.
        painter.drawLine(0, w, W / 2, w);
        painter.drawLine(W, w, W / 2, w);
    } else {
        const int h = titleHeight;
        // With a title the frame starts at half the title's height, so its top line runs level
        // with the middle of the text: two lines of 20 pixels put it at 20.
        painter.drawLine(w, h / 2, w, H);
        painter.drawLine(W - 1 - w, h / 2, W - 1 - w, H);
        // Leaves 15 pixels beside the text. For W = 200 and a text width of 60 the rectangle spans
        // 70 to 129, so the line runs from 0 to 55 and from 200 back to 144.
        painter.drawLine(0, h / 2, m_titleRect.left() - 15, h / 2);
        painter.drawLine(W, h / 2, m_titleRect.right() + 15, h / 2);
    }
}

}  // namespace UIWidgets
