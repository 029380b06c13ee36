/*
 * Builds a line edit that carries a painted magnifying glass and a painted cross in two child side
 * widgets and keeps its text out from under them. When a side's layout asks for a new layout, the
 * side emits sizeHintChanged, and updateTextMargins then derives the text margins from both size
 * hints and places the sides. A resize takes the same path after the glass has been fitted to the
 * new height. The margins are read from the layouts, so the sides and their spacing must exist
 * before the first update.
 */
#include "ZorvanEditorSearchLineEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace ZORVAN {

namespace {

// Reduced to two values, so that callers need just one test.
Qt::LayoutDirection zeslDirection(const QWidget* widget)
{
    return widget->layoutDirection() == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace

// ---------------------------------------------------------------------------

ZorvanEditorSideWidget::ZorvanEditorSideWidget(QWidget* parent) : QWidget(parent) {}

ZorvanEditorSideWidget::~ZorvanEditorSideWidget() = default;

bool ZorvanEditorSideWidget::event(QEvent* event)
{
    // Qt sends LayoutRequest when something in the side's layout is added, hidden or resized,
    // which is when the edit's margins may be out of date.
    if (event->type() == QEvent::LayoutRequest) {
        Q_EMIT sizeHintChanged();
    }
    return QWidget::event(event);
}

ZorvanEditorSearchImage::ZorvanEditorSearchImage(QLineEdit* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchButton"));
    // Without its own cursor, a child of the line edit would show the edit's text cursor.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

ZorvanEditorSearchImage::~ZorvanEditorSearchImage() = default;

void ZorvanEditorSearchImage::paintEvent(QPaintEvent*)
{
    // All sizes follow the height. At 25 pixels the circle is 10 wide with its corner at (7, 6),
    // so its centre is (12, 11).
    const int h = height();
    const int side = 2 * (h / 5);
    const QRectF circle(h / 3 - 1, h / 4, side, side);
    QPainterPath path;
    path.addEllipse(circle);
    // The handle from the circle's lower right (300 degrees).
    const double angle = 300.0 * M_PI / 180.0;
    // The sine is subtracted because y grows downwards: at 300 degrees it is negative, so the
    // point lies below the centre, in the example at about (14.5, 15.3).
    const QPointF start(circle.center().x() + circle.width() / 2.0 * std::cos(angle),
                        circle.center().y() - circle.height() / 2.0 * std::sin(angle));
    // The handle runs down and right by a seventh of the height, but stops two pixels short of the
    // widget's width so that the pen is not cut off.
    const QPointF end(qMin(width() - 2, h / 7 + static_cast<int>(start.x())), h / 7 + start.y());
    path.moveTo(start);
    path.lineTo(end);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::darkGray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

ZorvanEditorClearButton::ZorvanEditorClearButton(QLineEdit* parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // The button has no size hint of its own, so this minimum is what gives the layout a width for
    // it.
    setMinimumSize(22, 22);
}

ZorvanEditorClearButton::~ZorvanEditorClearButton() = default;

void ZorvanEditorClearButton::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    // The inset of the cross from each edge: 22 pixels give 8, so the strokes run between 8 and
    // 14.
    const int c = (2 * w) / 5;
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(c, c, w - c, h - c);
    painter.drawLine(c, h - c, w - c, c);
}

// ---------------------------------------------------------------------------

ZorvanEditorSearchLineEdit::ZorvanEditorSearchLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // Updates stay off until the end of the constructor, so that no half-built state is painted.
    setUpdatesEnabled(false);
    leftSide = new ZorvanEditorSideWidget(this);
    leftSide->resize(0, 0);
    leftLayout = new QHBoxLayout(leftSide);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setDirection(zeslDirection(this) == Qt::RightToLeft ? QBoxLayout::RightToLeft
                                                                    : QBoxLayout::LeftToRight);
    // The left side thereby takes its layout's size by itself; the right side gets its geometry
    // from layoutSideWidgets.
    leftLayout->setSizeConstraint(QLayout::SetFixedSize);

    rightSide = new ZorvanEditorSideWidget(this);
    rightSide->resize(0, 0);
    rightLayout = new QHBoxLayout(rightSide);
    // A horizontal layout is already mirrored inside a right-to-left widget, so this second
    // reversal puts the spacer back on the left and the button at the right edge.
    rightLayout->setDirection(zeslDirection(this) == Qt::RightToLeft ? QBoxLayout::RightToLeft
                                                                     : QBoxLayout::LeftToRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // The spacer stays item 0 and pushes the button to the far end, which is why widgets are
    // inserted at index 1 below.
    rightLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // updateTextMargins reads this spacing, so it is set before the first call.
    leftLayout->setSpacing(3);
    rightLayout->setSpacing(3);
    updateTextMargins();
    connect(leftSide, &ZorvanEditorSideWidget::sizeHintChanged, this, &ZorvanEditorSearchLineEdit::updateTextMargins);
    connect(rightSide, &ZorvanEditorSideWidget::sizeHintChanged, this,
            &ZorvanEditorSearchLineEdit::updateTextMargins);

    searchImage = new ZorvanEditorSearchImage(this);
    sizeSearchImage();
    updateTextMargins();
    searchImage->show();
    if (zeslDirection(this) == Qt::RightToLeft) {
        rightLayout->insertWidget(1, searchImage);
    } else {
        leftLayout->addWidget(searchImage);
    }

    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);

    // No member holds the button; adding it to a layout makes that side widget its Qt parent,
    // which deletes it.
    auto* clear = new ZorvanEditorClearButton(this);
    connect(clear, &QAbstractButton::clicked, this, &ZorvanEditorSearchLineEdit::clearText);
    sizeSearchImage();
    updateTextMargins();
    clear->show();
    if (zeslDirection(this) == Qt::RightToLeft) {
        leftLayout->addWidget(clear);
    } else {
        rightLayout->insertWidget(1, clear);
    }
    updateTextMargins();
    setUpdatesEnabled(true);
}

ZorvanEditorSearchLineEdit::~ZorvanEditorSearchLineEdit() = default;

void ZorvanEditorSearchLineEdit::sizeSearchImage()
{
    const int h = height();
    // Dividing first makes the width a multiple of four: a height of 27 gives 20.
    const QSize size((h / 5) * 4, h);
    searchImage->setMinimumSize(size);
    searchImage->resize(size);
}

void ZorvanEditorSearchLineEdit::updateTextMargins()
{
    const int s = rightLayout->spacing();
    const int left = leftSide->sizeHint().width();
    const int right = rightSide->sizeHint().width();
    // One spacing before and one after the side: a glass of 20 with spacing 3 gives a margin of
    // 26. An empty side takes no margin.
    setTextMargins(left > 0 ? left + 2 * s : 0, 0, right > 0 ? right + 2 * s : 0, 0);
    layoutSideWidgets();
}

void ZorvanEditorSearchLineEdit::layoutSideWidgets()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int s = rightLayout->spacing();
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(s, 0, -s, 0);
    const int middle = (contents.top() + contents.bottom()) / 2;
    if (leftLayout->count() > 0) {
        // Until its layout has run, the left side still has the width 0 from the constructor, so
        // the hint stands in for its height.
        const int h = leftSide->width() == 0 ? leftSide->sizeHint().height() : leftSide->height();
        leftSide->move(contents.left(), middle - h / 2);
    }
    const int leftWidth = leftSide->sizeHint().width();
    const int x = leftWidth > 0 ? leftWidth + 2 * s : 0;
    const int h = rightSide->sizeHint().height();
    // The right side spans all that the left one leaves free. QRect::right() is the last pixel
    // inside, hence the + 1: from x 26 to 190 the width is 165.
    rightSide->setGeometry(x, middle - h / 2, contents.right() - x + 1, h);
}

void ZorvanEditorSearchLineEdit::clearText()
{
    // clear() by itself does not emit returnPressed, so a search bound to that signal would not
    // run.
    clear();
    Q_EMIT returnPressed();
}

bool ZorvanEditorSearchLineEdit::event(QEvent* event)
{
    // The layouts are null until the constructor has made them; an event before that just goes on
    // to the base class.
    if (event->type() == QEvent::LayoutDirectionChange && leftLayout != nullptr && rightLayout != nullptr) {
        const QBoxLayout::Direction direction =
            zeslDirection(this) == Qt::RightToLeft ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight;
        leftLayout->setDirection(direction);
        rightLayout->setDirection(direction);
    }
    return QLineEdit::event(event);
}

void ZorvanEditorSearchLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Emitted ahead of the base class, whose handling of the key emits returnPressed, so that
        // slots of editingFinished run first.
        Q_EMIT editingFinished();
    }
    QLineEdit::keyPressEvent(event);
}

void ZorvanEditorSearchLineEdit::paintEvent(QPaintEvent* event) { QLineEdit::paintEvent(event); }

void ZorvanEditorSearchLineEdit::resizeEvent(QResizeEvent* event)
{
    // The glass comes first, because the margins are computed from the size hint that its new
    // minimum size changes.
    sizeSearchImage();
    updateTextMargins();
    layoutSideWidgets();
    QWidget::resizeEvent(event);
}

}  // namespace ZORVAN
