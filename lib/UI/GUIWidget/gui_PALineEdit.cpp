/*
 * Wraps a child QLineEdit and watches it through an event filter, which sees the child's events
 * before the child does. Mouse events become press, release, hold and drag signals, for which the
 * filter shares m_pressed, m_held and the hold timer with timerEvent. Parameter text reaches the
 * field through showParameterText, and Return sends the typed text the other way and reads the
 * result back. Keyboard focus decides who owns the shown text: while the editor has it, model
 * changes leave the text alone.
 */
#include "gui_PALineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimerEvent>

namespace UIWidgets {

PALineEdit::PALineEdit(QWidget* parent) : PAWidget(parent), m_edit(new QLineEdit(this))
{
    m_edit->setFrame(false);
    m_edit->setGeometry(rect());
    // Input-method composition is switched off through Qt's own attribute.
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edit->setAttribute(Qt::WA_AcceptTouchEvents, true);
    QPalette palette = m_edit->palette();
    // A transparent base colour lets whatever lies behind the field show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    m_edit->show();
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &PALineEdit::textChangedEvent);
    setDebuggable(false);
}

// The editor is a child and is deleted only in the base destructor, when this part of the object
// is already gone, so the filter is detached first.
PALineEdit::~PALineEdit()
{
    m_edit->removeEventFilter(this);
    stopHoldTimer();
}

QString PALineEdit::text() const
{
    return m_edit->text();
}

// The editor shows the text in either case. When linked, the text also goes to the parameter and
// the mapper's result is returned; without a slot the mapper gets null for data and expression.
HResult PALineEdit::setText(QString text)
{
    m_edit->setText(text);
    if (linked) {
        return m_valueMapper.setText(slotCount() > 0 ? modelData(0) : nullptr,
                                     slotCount() > 0 ? slot(0)->expression() : nullptr, text);
    }
    return 0;
}

void PALineEdit::setAlignment(Qt::Alignment alignment)
{
    m_edit->setAlignment(alignment);
}

Qt::Alignment PALineEdit::alignment() const
{
    return m_edit->alignment();
}

void PALineEdit::setEchoMode(QLineEdit::EchoMode mode)
{
    m_edit->setEchoMode(mode);
}

void PALineEdit::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

void PALineEdit::setSelection(int start, int length)
{
    m_edit->setSelection(start, length);
}

void PALineEdit::setValidator(const QValidator* validator)
{
    m_edit->setValidator(validator);
}

HResult PALineEdit::focusEditor()
{
    m_edit->setFocus();
    return 0;
}

// Remembers the widget that gets the focus back on Return. A further call is ignored until the
// editor loses focus, which clears the pointer, so the first caller stays the target.
void PALineEdit::editStart(PAWidget& widget)
{
    if (m_returnFocus != nullptr) {
        return;
    }
    m_edit->setFocus();
    m_edit->selectAll();
    m_returnFocus = &widget;
}

void PALineEdit::textChangedEvent(QString text)
{
    Q_EMIT textChanged(text);
}

// Only slot 0 of a linked field is accepted. With the focus in the editor the call succeeds but
// changes nothing, so that typing is not overwritten.
HResult PALineEdit::modelValueChangedEvent(std::uint32_t slotIndex, ModelFramework::IModelData& /*data*/)
{
    if (!linked || slotIndex != 0) {
        return 0x80000004u;
    }
    if (m_edit->hasFocus()) {
        return 0;
    }
    showParameterText();
    return 0;
}

void PALineEdit::showParameterText()
{
    HVariant v;
    (void)value(v, 0);
    const char* s = v.toString();
    m_edit->setText(s != nullptr ? QString::fromUtf8(s) : QString());
    update();
}

void PALineEdit::showEvent(QShowEvent* /*event*/)
{
    // A linked field shows the parameter's text when it appears, unless the
    // user is typing in it.
    if (linked && slotCount() > 0 && modelData(0) != nullptr && !m_edit->hasFocus()) {
        showParameterText();
    }
}

void PALineEdit::stopHoldTimer()
{
    if (m_holdTimer != 0) {
        killTimer(m_holdTimer);
        m_holdTimer = 0;
    }
}

// Qt timers repeat, so the hold timer is stopped at its first tick. It only sets m_held; the
// signal waits for the mouse release.
void PALineEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_holdTimer) {
        stopHoldTimer();
        m_held = true;
        return;
    }
    PAWidget::timerEvent(event);
}

// The editor is in no layout, so its size has to follow by hand.
void PALineEdit::resizeEvent(QResizeEvent* /*event*/)
{
    m_edit->setGeometry(rect());
}

// Returning true keeps an event from the editor. Most branches only emit signals and fall through,
// so the editor still handles the event itself.
bool PALineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit) {
        return PAWidget::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut) {
        m_returnFocus = nullptr;
        Q_EMIT focusOut(this);
    } else if (type == QEvent::MouseButtonRelease) {
        // A release counts only after a press seen here. Selected text wins over a hold: pressing
        // for 700 ms while dragging out a selection gives dragReleased, not holdReleased.
        if (m_pressed) {
            const QPoint point = m_edit->mapTo(this, static_cast<QMouseEvent*>(event)->pos());
            if (m_edit->hasSelectedText()) {
                Q_EMIT dragReleased(this, point);
            } else if (m_held) {
                Q_EMIT holdReleased(this, point);
            } else {
                Q_EMIT released(this);
            }
            m_pressed = false;
            m_held = false;
            stopHoldTimer();
        }
    } else if (type == QEvent::FocusIn) {
        Q_EMIT focusIn(this);
    } else if (type == QEvent::MouseButtonPress) {
        Q_EMIT pressed(this);
        m_pressed = true;
        m_held = false;
        // Clears an old selection, so that text found selected at the release stems from this
        // gesture.
        m_edit->deselect();
        stopHoldTimer();
        m_holdTimer = startTimer(500, Qt::CoarseTimer);
    } else if (type == QEvent::MouseMove) {
        // Keeps the move from a read-only editor, so no selection is dragged out; being ignored,
        // the event goes on to the parent widget.
        if (m_pressed && m_edit->isReadOnly()) {
            event->ignore();
            return true;
        }
    } else if (type == PanelEventTypes::get().encoder) {
        // Only the sign of delta counts: -3 gives one step left. The key events sent here pass
        // through this filter again, so keyPress is emitted for them too.
        auto* enc = static_cast<HUIEncoderEvent*>(event);
        const int key = enc->delta < 0 ? Qt::Key_Left : Qt::Key_Right;
        const Qt::KeyboardModifiers mods = selectionMode ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(m_edit, &press);
        QApplication::sendEvent(m_edit, &release);
        return true;
    } else if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Emitted before Return is handled, so receivers run before the parameter is written.
        Q_EMIT keyPress(this, key);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (linked && slotCount() > 0) {
                ModelFramework::IModelData* data = modelData(0);
                Expression::IExpression* expr = slot(0)->expression();
                // Writes the text, then reads it back through the same expression, so the field
                // ends up showing the parameter's value and not the raw typing.
                if (data != nullptr && expr != nullptr) {
                    (void)m_valueMapper.setText(data, expr, m_edit->text());
                    QString shown;
                    (void)m_valueMapper.text(data, expr, shown, 1);
                    m_edit->setText(shown);
                } else if (data != nullptr) {
                    // A plain text parameter without a value expression takes
                    // the text as it is.
                    const QByteArray bytes = m_edit->text().toUtf8();
                    (void)data->setValue(HVariant(bytes.constData(), bytes.size()), 0);
                    HVariant v = data->getValue();
                    const char* s = v.toString();
                    m_edit->setText(s != nullptr ? QString::fromUtf8(s) : QString());
                }
            }
            // Moving the focus away brings a FocusOut to the editor, which clears m_returnFocus.
            if (m_returnFocus != nullptr) {
                m_returnFocus->setFocus();
            }
            // Return stops here, so QLineEdit does not emit its own returnPressed for it.
            return true;
        }
    }
    return PAWidget::eventFilter(watched, event);
}

}  // namespace UIWidgets
