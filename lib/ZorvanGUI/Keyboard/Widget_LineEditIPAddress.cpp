/*
 * Presents four small line edits in one frame as a single address box: dotted text is split across
 * them on the way in and joined again on the way out. The key handler carries the cursor from one
 * octet to its neighbour, and a focus change, release or key press updates two flags.
 * m_focusInside tells whether the focus is already within the box, and m_entering marks the time
 * between its arrival and the first release or key. That is how the first click selects an octet
 * while later clicks place the cursor.
 */
#include "Widget_LineEditIPAddress.h"

#include "Widget_LineEdit.h"
#include "Widget_PopupEditMenu.h"

#include "gui_PAButton.h"
#include "gui_PALineEdit.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegExpValidator>

namespace ZORVAN {

namespace {

constexpr int kZipOctetWidth = 40;
constexpr int kZipOctetHeight = 25;
constexpr int kZipOctetStep = 45;
// Three steps of 45 plus one field of 40 make 175, and the 5 pixels between fields hold the dot. A
// change to the width or the step has to be carried over here.
constexpr int kZipOctetsWidth = 175;

}  // namespace

Widget_LineEditIPAddress::Widget_LineEditIPAddress(QWidget* parent, const QRect& rect, int fontId, bool withClear)
    : UIWidgets::PAWidget(parent)
{
    setObjectName(QStringLiteral("Widget_LineEditIPAddress"));
    (void)setOpaque(false);
    setFocusPolicy(Qt::StrongFocus);
    setClickable(true);
    setGeometry(rect);
    const int w = rect.width();
    const int h = rect.height();
    int room = w;
    if (withClear) {
        m_clearButton = createTextBoxClearButton(this, 105);
        if (m_clearButton != nullptr) {
            room = w - m_clearButton->width();
            m_clearButton->move(w - m_clearButton->width() - 9, (h - 1) / 2 - m_clearButton->height() / 2);
            (void)connect(m_clearButton, &UIWidgets::PAButton::released, this,
                          &Widget_LineEditIPAddress::releaseButtonClear);
            m_clearButton->setFocusPolicy(Qt::StrongFocus);
            (void)connect(m_clearButton, &UIWidgets::PAWidget::delegateFocusEvent, this,
                          &Widget_LineEditIPAddress::focusEvent);
        }
    }
    // One validator serves all the octets and is owned by the box. It accepts 0 to 255 without
    // leading zeros: "25" passes, "256" and "01" do not. An octet can still be emptied while
    // typing.
    m_validator = new QRegExpValidator(
        QRegExp(QStringLiteral("^([1-9]?[0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])"), Qt::CaseSensitive, QRegExp::RegExp),
        this);
    // Centres the row in the space beside the clear button: a 300 wide box with a 28 wide button
    // leaves 272, so the octets start at 48, 93, 138 and 183.
    const int x0 = (room - kZipOctetsWidth) / 2;
    for (int i = 0; i < kOctetCount; ++i) {
        auto* e = new UIWidgets::PALineEdit(this);
        e->setObjectName(QStringLiteral("LineEdit"));
        e->setTag(static_cast<std::uint32_t>(101 + i));
        e->setGeometry(x0 + kZipOctetStep * i, 10, kZipOctetWidth, kZipOctetHeight);
        e->setFocusPolicy(Qt::StrongFocus);
        e->setClickable(true);
        e->setDebuggable(false);
        e->linked = false;
        (void)e->setOpaque(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setValidator(m_validator);
        (void)connect(e, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEditIPAddress::focusEvent);
        (void)connect(e, &UIWidgets::PALineEdit::pressed, this, &Widget_LineEditIPAddress::pressedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::released, this, &Widget_LineEditIPAddress::releasedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::holdReleased, this, &Widget_LineEditIPAddress::holdReleasedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::dragReleased, this, &Widget_LineEditIPAddress::dragReleasedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::keyPress, this, &Widget_LineEditIPAddress::keyPressLineEditEvent);
        (void)connect(e, &UIWidgets::PALineEdit::textChanged, this, &Widget_LineEditIPAddress::textChangedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::focusIn, this, &Widget_LineEditIPAddress::focusInLineEdit);
        (void)connect(e, &UIWidgets::PALineEdit::focusOut, this, &Widget_LineEditIPAddress::focusOutLineEdit);
        // The list order is the address order; splitting, joining and cursor moves all rely on it.
        m_octets.append(e);
    }
    (void)connect(this, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEditIPAddress::focusEvent);
    (void)setFontId(fontId);
    (void)setTextColor(Qt::white);
}

Widget_LineEditIPAddress::~Widget_LineEditIPAddress() { delete m_popup.data(); }

UIWidgets::PALineEdit* Widget_LineEditIPAddress::octet(int index) const
{
    // An index outside the list gives null, so callers have to check the result.
    return index >= 0 && index < m_octets.size() ? m_octets.at(index) : nullptr;
}

HResult Widget_LineEditIPAddress::setText(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != kOctetCount) {
        parts = QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    }
    for (int i = 0; i < kOctetCount && i < m_octets.size(); ++i) {
        bool ok = false;
        const int v = parts.at(i).toInt(&ok, 10);
        // Written back in plain decimal: "010" would read as octal 8 to
        // some address parsers down the line.
        (void)m_octets.at(i)->setText(ok && v >= 0 && v <= 255 ? QString::number(v) : QStringLiteral("0"));
    }
    return 0;
}

QString Widget_LineEditIPAddress::text() const
{
    QStringList parts;
    for (const UIWidgets::PALineEdit* e : m_octets) {
        const QString t = e->text();
        parts.append(t.isEmpty() ? QStringLiteral("0") : t);
    }
    return parts.join(QLatin1Char('.'));
}

bool Widget_LineEditIPAddress::isComplete() const
{
    for (const UIWidgets::PALineEdit* e : m_octets) {
        if (e->text().isEmpty()) {
            return false;
        }
    }
    // A box without octets counts as incomplete.
    return !m_octets.isEmpty();
}

HResult Widget_LineEditIPAddress::setSelection(int start, int length)
{
    // The same range goes to each octet separately; it is not a range over the joined address.
    for (UIWidgets::PALineEdit* e : m_octets) {
        e->setSelection(start, length);
    }
    return 0;
}

HResult Widget_LineEditIPAddress::setTextColor(const QColor& color)
{
    // Kept because paintEvent draws the dots itself and has to match the octets; m_fontId is kept
    // for the same reason.
    m_textColor = color;
    for (UIWidgets::PALineEdit* e : m_octets) {
        QPalette palette = e->editor()->palette();
        palette.setColor(QPalette::All, QPalette::Text, color);
        e->editor()->setPalette(palette);
    }
    return 0;
}

HResult Widget_LineEditIPAddress::setFontId(int fontId)
{
    m_fontId = fontId;
    const QFont font = UIWidgets::GUIResourceCache::instance().font(fontId);
    for (UIWidgets::PALineEdit* e : m_octets) {
        e->editor()->setFont(font);
    }
    return 0;
}

// Does not look at which widget reported the focus: the frame, the clear button and the octets are
// all connected here, and a focus-in leads to the first octet.
void Widget_LineEditIPAddress::focusEvent(UIWidgets::PAWidget&, QFocusEvent& event, bool&)
{
    if (event.type() == QEvent::FocusIn && !m_octets.isEmpty()) {
        // Coming into the box selects the first octet: typing replaces it.
        (void)m_octets.first()->focusEditor();
        m_octets.first()->editor()->selectAll();
    }
    repaintParentPAWidget(this);
}

void Widget_LineEditIPAddress::releaseButtonClear(UIWidgets::PAButton*)
{
    // Empties all the octets before the focus goes to the first one, so a new address can be typed
    // from the front.
    for (UIWidgets::PALineEdit* e : m_octets) {
        (void)e->setText(QString());
        e->setSelection(0, 0);
    }
    if (!m_octets.isEmpty()) {
        (void)m_octets.first()->focusEditor();
    }
}

void Widget_LineEditIPAddress::pressedLineEdit(UIWidgets::PALineEdit* lineEdit)
{
    if (lineEdit != nullptr) {
        (void)lineEdit->focusEditor();
    }
    repaintParentPAWidget(this);
}

// Both gestures pass the touch point's height as well, unlike Widget_LineEdit, and store the
// pop-up through the same pointer.
void Widget_LineEditIPAddress::holdReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point)
{
    (void)Widget_PopupEditMenu::openFor(this, lineEdit, point.x(), point.y(), true, &m_popup);
}

void Widget_LineEditIPAddress::dragReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point)
{
    (void)Widget_PopupEditMenu::openFor(this, lineEdit, point.x(), point.y(), false, &m_popup);
}

void Widget_LineEditIPAddress::pressedEvent(UIWidgets::PALineEdit*)
{
    Q_EMIT pressed(this);
    repaintParentPAWidget(this);
}

void Widget_LineEditIPAddress::releasedEvent(UIWidgets::PALineEdit* lineEdit)
{
    // A click that brings the focus into the box selects the octet clicked,
    // so typing replaces the address shown; later clicks place the cursor.
    if (m_entering && lineEdit != nullptr) {
        lineEdit->editor()->selectAll();
    }
    m_entering = false;
    Q_EMIT released(this);
}

void Widget_LineEditIPAddress::keyPressLineEditEvent(UIWidgets::PALineEdit* lineEdit, QKeyEvent* event)
{
    // A key press ends the entering phase, so a release that follows it keeps the cursor where it
    // is.
    m_entering = false;
    // A null or foreign line edit gives -1, which also protects the use of lineEdit below.
    const int i = m_octets.indexOf(lineEdit);
    if (i >= 0 && event != nullptr) {
        QLineEdit* edit = lineEdit->editor();
        const int key = event->key();
        // A fully selected octet counts as being at its end wherever the cursor stands. With "168"
        // selected, "." moves on; with the cursor after the "1" and nothing selected, it does not.
        const bool atEnd = edit->cursorPosition() == edit->text().size() ||
                           (edit->hasSelectedText() && edit->selectedText() == edit->text());
        // The digit itself is not inserted here; selecting the "0" lets the key replace it, so
        // typing 7 gives "7" and not "07".
        if (key >= Qt::Key_0 && key <= Qt::Key_9 && edit->text() == QLatin1String("0") && !edit->hasSelectedText()) {
            // A lone "0" (the pre-filled or cleared-to value) is typed over:
            // a leading zero is never valid, so the digit takes its place.
            edit->selectAll();
        } else if (key == Qt::Key_Period && atEnd && i + 1 < m_octets.size()) {
            // "." goes to the next octet with its text selected, so typing
            // a whole address replaces the one shown.
            UIWidgets::PALineEdit* next = m_octets.at(i + 1);
            (void)next->focusEditor();
            next->editor()->selectAll();
        } else if (key == Qt::Key_Right && edit->cursorPosition() == edit->text().size() && i + 1 < m_octets.size()) {
            // Right at the end of an octet goes to the start of the next one, as if the address
            // were one text. In the last octet nothing moves.
            UIWidgets::PALineEdit* next = m_octets.at(i + 1);
            next->editor()->setCursorPosition(0);
            (void)next->focusEditor();
        } else if (key == Qt::Key_Left && edit->cursorPosition() == 0 && i > 0) {
            // The mirror of Right: from the start of an octet the cursor lands behind the last
            // digit of the one before, at position 2 for "10".
            UIWidgets::PALineEdit* previous = m_octets.at(i - 1);
            previous->editor()->setCursorPosition(previous->editor()->text().size());
            (void)previous->focusEditor();
        }
    }
    // Sent whatever happened above, even with a null event, so receivers have to check the
    // pointer.
    Q_EMIT keyPress(this, event);
}

void Widget_LineEditIPAddress::textChangedEvent(const QString& text) { Q_EMIT textChanged(text); }

void Widget_LineEditIPAddress::focusInLineEdit(UIWidgets::PALineEdit*)
{
    // Reads m_focusInside before the next line sets it. Coming from outside gives true; moving
    // from one octet to another gives false, because focusOutLineEdit left m_focusInside set.
    m_entering = !m_focusInside;
    m_focusInside = true;
    Q_EMIT focusIn(this);
    update();
}

void Widget_LineEditIPAddress::focusOutLineEdit(UIWidgets::PALineEdit*)
{
    // The application's focus widget is already the one taking the focus.
    QWidget* next = QApplication::focusWidget();
    // With no focus widget at all, as when the application loses the focus, the box counts as
    // left, and coming back is a new entry that selects again.
    m_focusInside = next != nullptr && isAncestorOf(next);
    m_entering = false;
    update();
    // The pop-up belongs to the octet being edited, so it is hidden even when the focus just moves
    // to a neighbour.
    if (m_popup != nullptr) {
        m_popup->hide();
    }
}

void Widget_LineEditIPAddress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    (void)UIWidgets::drawBackground(p, rect(), 3,
                                    hasFocusWithin(this) ? QStringLiteral(":/Common/TextBox/textbox_bg_selected")
                                                         : QStringLiteral(":/Common/TextBox/textbox_bg"));
    // Stops one short of the end, so four octets get three dots. Each dot starts at its octet's
    // right edge: an octet at x 48 puts it at 87, in the gap before the next one at 93. The
    // rectangle reaches further, but the text is aligned left.
    for (int i = 0; i + 1 < m_octets.size(); ++i) {
        const QRect g = m_octets.at(i)->geometry();
        (void)UIWidgets::drawText(p, QRect(g.right(), g.top(), g.width(), g.height()), QStringLiteral("."), m_fontId,
                                  m_textColor, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

}  // namespace ZORVAN
