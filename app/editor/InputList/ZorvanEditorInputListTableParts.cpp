/*
 * Provides the small widgets around the input list's tables: the stereo-link icon, the header and
 * the title label. The icon reports a parameter change by signal and gets the resulting state back
 * through refreshLink. The header paints its sections itself and leaves out the text where a title
 * label stands over them, which it learns from dynamic properties on the labels among its
 * viewport's children. A press on a label is passed on as a column selection signal.
 */
#include "InputList/ZorvanEditorInputListTableParts.h"

#include "InputList/PeelParameterFacade.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace ZORVAN {

namespace {

// Loaded on first use and shared by the icons; a QPixmap at namespace scope would be built before
// the application object exists.
const QPixmap& ilpLinkPicture()
{
    static const QPixmap picture(QStringLiteral(":/Editor/InputList/link_on"));
    return picture;
}

}  // namespace

// ---- stereo-link icon ----

ZorvanEditorInputListStLinkIcon::ZorvanEditorInputListStLinkIcon(QWidget* parent) : QPushButton(parent)
{
    // Clicking the icon must not take the keyboard focus from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    setFlat(true);
}

// Unregistering keeps the facade from notifying an icon that is gone.
ZorvanEditorInputListStLinkIcon::~ZorvanEditorInputListStLinkIcon()
{
    (void)PEEL::PeelParameterFacade::instance().unregisterObserver(this);
}

// Accepts two valid channels only if second is the one that moveNext reaches from first; otherwise
// the old pair stays.
HResult ZorvanEditorInputListStLinkIcon::setChannels(const ZorvanChInfo& first, const ZorvanChInfo& second)
{
    if (!first.isValid() || !second.isValid()) {
        return 0x80000000u;
    }
    ZorvanChInfo next = first;
    (void)next.moveNext();
    if (!next.isSameChannel(second)) {
        return 0x80000000u;
    }
    m_first = first;
    m_second = second;
    return 0;
}

HResult ZorvanEditorInputListStLinkIcon::setMode(std::int32_t mode)
{
    if (mode < 0 || mode > 3) {
        return 0x80000000u;
    }
    m_mode = mode;
    update();
    return 0;
}

HResult ZorvanEditorInputListStLinkIcon::setRow(std::int32_t row)
{
    if (row < 0) {
        return 0x80000000u;
    }
    m_row = row;
    return 0;
}

// Mode 0 is left alone; any other mode becomes 1 when linked and 2 when not. The call is counted
// even if nothing changes.
void ZorvanEditorInputListStLinkIcon::refreshLink(bool linked, bool reveal)
{
    ++m_refreshCount;
    if (m_mode != 0) {
        const std::int32_t mode = linked ? 1 : 2;
        // Skipping an equal mode saves a repaint.
        if (mode != m_mode) {
            (void)setMode(mode);
        }
    }
    if (reveal) {
        if (isHidden()) {
            show();
        }
        // Raised on each reveal, shown before or not, so that it lies above its sibling widgets.
        raise();
    }
}

// The icon does not change its own mode here; it stays until refreshLink or setMode is called.
void ZorvanEditorInputListStLinkIcon::onParameterChanged(PEEL::ParameterAccessor) { Q_EMIT linkStatusChanged(); }

// The button's own painting is not called, so without a link nothing is drawn.
void ZorvanEditorInputListStLinkIcon::paintEvent(QPaintEvent*)
{
    if (!showsLink()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, ilpLinkPicture());
}

// ---- header ----

ZorvanEditorInputListTableHeader::ZorvanEditorInputListTableHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    // Fixed sections cannot be dragged to another width; widths change only from code.
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setSectionsClickable(true);
    setSectionsMovable(false);
    setAutoScroll(false);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void ZorvanEditorInputListTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (model() == nullptr || painter == nullptr) {
        return;
    }
    const QVariant background = model()->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole);
    const QVariant align = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole);
    const QVariant text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole);
    painter->save();
    if (background.isValid()) {
        painter->fillRect(rect, background.value<QBrush>());
    }
    painter->setPen(QPen(Qt::black));
    // drawRect reaches one pixel past the width and height. Shifted, a section at x 100 and 50
    // wide has its lines at 99 and 149, so neighbours share one line.
    painter->drawRect(rect.translated(-1, -1));
    // A full-height title box over the section says it instead.
    // Sections under another view (the frozen columns) leave it to that.
    bool covered = logicalIndex < property("coveredColumns").toInt();
    // A label counts only while visible and marked fullHeight, and both its end columns are
    // included: firstColumn 3 and lastColumn 5 silence sections 3, 4 and 5. Labels must therefore
    // be direct children of the viewport and carry these properties.
    for (const QObject* child : viewport()->children()) {
        const auto* label = qobject_cast<const ZorvanEditorInputListTableLabel*>(child);
        if (label != nullptr && label->isVisible() && label->property("fullHeight").toBool() &&
            label->property("firstColumn").toInt() <= logicalIndex &&
            logicalIndex <= label->property("lastColumn").toInt()) {
            covered = true;
        }
    }
    if (!covered && text.canConvert<QString>()) {
        const QVariant font = model()->headerData(logicalIndex, Qt::Horizontal, Qt::FontRole);
        if (font.canConvert<QFont>()) {
            painter->setFont(font.value<QFont>());
        }
        if (align.isValid()) {
            painter->drawText(rect, static_cast<int>(align.toUInt()), text.toString());
        } else {
            // Without an alignment from the model, the default text option places the text at the
            // left.
            painter->drawText(QRectF(rect), text.toString(), QTextOption());
        }
    }
    painter->restore();
}

// ---- title label ----

ZorvanEditorInputListTableLabel::ZorvanEditorInputListTableLabel(QWidget* parent) : QWidget(parent)
{
    m_font.setPointSize(14);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::NoFocus);
}

void ZorvanEditorInputListTableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    const QRect box(0, 0, width(), m_boxHeight);
    // The shift puts the left and top lines outside the widget, so only the right and bottom ones
    // show.
    painter.drawRect(box.translated(-1, -1));
    painter.setPen(QPen(Qt::black));
    painter.setFont(fittedFont());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, m_text);
}

// The result is kept in m_fittedFont and reused; a new font or box height has an effect only once
// that is emptied.
const QFont& ZorvanEditorInputListTableLabel::fittedFont()
{
    if (m_fittedFont) {
        return *m_fittedFont;
    }
    // A title in half the header's height steps down in size until its
    // letters, descenders too, stand within its box.
    QFont font = m_font;
    // At most eight steps are taken, so the default 14 points go no lower than 10, even if the box
    // would need less.
    for (int step = 0; step < 8 && QFontMetrics(font).ascent() + QFontMetrics(font).descent() > m_boxHeight;
         ++step) {
        // pixelSize() is -1 for a font set in points, which sends it to the half-point branch.
        if (font.pixelSize() > 0) {
            font.setPixelSize(font.pixelSize() - 1);
        } else if (font.pointSizeF() > 1.0) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            break;
        }
    }
    m_fittedFont = font;
    return *m_fittedFont;
}

// Any mouse button selects. The base handler ignores the event, so the press also reaches the
// parent widget.
void ZorvanEditorInputListTableLabel::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT columnsIsSelected(true);
    QWidget::mousePressEvent(event);
}

}  // namespace ZORVAN
