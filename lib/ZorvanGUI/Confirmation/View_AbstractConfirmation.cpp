/*
 * Builds the confirmation panel and drives its slide and the path from a button press to the
 * closing of the view. One animation, m_slide, serves both ways: onOpen runs it forward and
 * onClose backward, and both drop its old connections first, so that only the latest request is
 * completed when it ends. A derived class calls this onOpen before it sets its own button mode and
 * message, because onOpen resets the mode and may replace the text. A press goes through cancel()
 * or done(), which block the buttons and then call the virtual onCancel or onDone.
 */
#include "View_AbstractConfirmation.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace ZORVAN {

namespace {

UIWidgets::PAButton* zacButton(QWidget* panel, const char* name, const char* text, const QRect& rect)
{
    // A push button (type 2). It is bound to no parameter: its face is its
    // own (state 0, the answer key's face), so that it is drawn in full and
    // not faded as a button whose parameter is missing.
    auto* b = new UIWidgets::PAButton(panel, 2, QLatin1String(text));
    b->setObjectName(QLatin1String(name));
    (void)b->setStateLinked(false);
    (void)b->setOpaque(false);
    b->setGeometry(rect);
    // 0x84 is Qt::AlignCenter: 0x80 centres the text vertically, 0x04 horizontally.
    b->setTextFlags(0x84);
    (void)b->addState(HVariant(static_cast<std::int32_t>(0)), 12, "#dadada", nullptr, nullptr, 2,
                      ":/Common/Confirmation/cfm_bt", ":/Common/Confirmation/cfm_bt_handled");
    (void)b->addState(HVariant(static_cast<std::int32_t>(1)), 12, "#181818", nullptr, nullptr, 2,
                      ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled");
    return b;
}

// Sets the slide going the other way from where it stands (state, read
// before the turn): a stopped one starts, a paused one goes on, a running
// one is restarted from its place in the new direction.
void zacTurnSlide(QAbstractAnimation* slide, QAbstractAnimation::Direction direction, QAbstractAnimation::State state)
{
    slide->setDirection(direction);
    if (state == QAbstractAnimation::Stopped) {
        slide->start();
    } else if (state == QAbstractAnimation::Paused) {
        slide->resume();
    } else {
        // Time runs back from where it was: a slide turned after 50 ms needs 50 ms, not the full
        // 200, to return.
        slide->pause();
        slide->resume();
    }
}

}  // namespace

View_AbstractConfirmation::View_AbstractConfirmation(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent)
{
    setFixedSize(800, 480);
    setObjectName(QStringLiteral("View_AbstractConfirmation"));
    setOpaque(false);
    m_panel = new UIWidgets::PABase(this);
    m_panel->setObjectName(QStringLiteral("Base"));
    m_panel->setGeometry(0, 0, 432, 211);
    (void)m_panel->setBackground(HVariant(static_cast<std::int32_t>(0)), 2, ":/Common/Confirmation/cfm_bg");
    // Cancel and OK leave 81 pixels on either side of the panel (231 + 120 = 351, 432 - 351 = 81)
    // and 30 between them.
    m_cancel = zacButton(m_panel, "CancelButton", "Cancel", QRect(81, 137, 120, 50));
    m_ok = zacButton(m_panel, "OKButton", "OK", QRect(231, 137, 120, 50));
    m_title = new UIWidgets::PALabel(m_panel);
    m_title->setObjectName(QStringLiteral("TitleLabel"));
    m_title->setGeometry(195, 23, 39, 39);
    // The labels have no background of their own: the panel shows through.
    (void)m_title->setBackground(HVariant(static_cast<std::int32_t>(0)), 0, nullptr);
    (void)m_title->setOpaque(false);
    // Close is centred (156 + 120 + 156 = 432) and so covers 45 pixels of Cancel and 45 of OK;
    // applyButtonMode keeps it from showing together with them.
    m_close = zacButton(m_panel, "CloseButton", "Close", QRect(156, 137, 120, 50));
    m_message = new UIWidgets::PALabel(m_panel);
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setGeometry(56, 69, 320, 54);
    (void)m_message->setBackground(HVariant(static_cast<std::int32_t>(0)), 0, nullptr);
    (void)m_message->setOpaque(false);
    (void)m_message->setFontId(12);
    (void)m_message->setTextColor(QColor(QStringLiteral("#dadada")));
    (void)m_message->setAlignment(0x1000 | Qt::AlignCenter);
    (void)m_message->setText(QStringLiteral("Message....."));
    (void)connect(m_cancel, &UIWidgets::PAButton::released, this,
                  static_cast<void (View_AbstractConfirmation::*)(UIWidgets::PAButton*)>(&View_AbstractConfirmation::cancel));
    (void)connect(m_close, &UIWidgets::PAButton::released, this,
                  static_cast<void (View_AbstractConfirmation::*)(UIWidgets::PAButton*)>(&View_AbstractConfirmation::done));
    (void)connect(m_ok, &UIWidgets::PAButton::released, this,
                  static_cast<void (View_AbstractConfirmation::*)(UIWidgets::PAButton*)>(&View_AbstractConfirmation::done));
    (void)setTitleIcon(1);
    // The animation writes the panel's pos, which is relative to this view. Its start and end
    // points are set at each opening.
    m_slide = new QPropertyAnimation(m_panel, QByteArrayLiteral("pos"), this);
    m_slide->setDuration(kSlideMs);
    // OutBack carries the panel a little past its end point and then back to it.
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.8);
    m_slide->setEasingCurve(curve);
}

View_AbstractConfirmation::~View_AbstractConfirmation()
{
    // A slide still under way ends here without completing anything.
    if (m_slide != nullptr) {
        (void)m_slide->disconnect();
        // Deleting the animation here also takes it out of this object's children, so that QObject
        // does not delete it a second time.
        delete m_slide;
        m_slide = nullptr;
    }
}

HResult View_AbstractConfirmation::onOpen(const QRect& rect, QVariantMap& args)
{
    setGeometry(rect);
    m_leaving = false;
    // Only the number is reset. The buttons themselves change when setButtonMode gets a different
    // mode or when onRefresh applies the current one.
    m_buttonMode = 0;
    const QVariant text = args.value(QStringLiteral("_Message"));
    // Without a "_Message" the label keeps the text it had.
    if (text.isValid()) {
        (void)setMessage(text.toString());
    }
    (void)setButtonsEnabled(true);
    // With the fixed size of 800 x 480 the panel rests at x = (800 - 432) / 2 = 184 and y = (480 -
    // 211) / 2 = 134, the half pixel being cut off.
    const int x = (width() - m_panel->width()) / 2;
    const int y = (height() - m_panel->height()) / 2;
    m_panel->move(x, y);

    // The panel comes up from below the screen.
    m_slide->setStartValue(QPoint(x, height()));
    m_slide->setEndValue(QPoint(x, y));
    (void)m_slide->disconnect();
    // The disconnect above also drops a pending closed, so a view opened again during its
    // slide-out does not go on to complete that closing.
    const QAbstractAnimation::State state = m_slide->state();
    if (m_slide->direction() == QAbstractAnimation::Backward) {
        // A slide-out under way or finished turns round.
        zacTurnSlide(m_slide, QAbstractAnimation::Forward, state);
    } else if (state == QAbstractAnimation::Running) {
        // The slide-in goes on, but this opening counts as complete now: opened is no longer
        // connected and will not follow.
        return 0;
    } else if (m_slide->currentTime() >= m_slide->duration()) {
        // Already in place.
        return 0;
    } else if (state == QAbstractAnimation::Paused) {
        m_slide->resume();
    } else {
        m_slide->start();
    }
    (void)connect(m_slide, &QAbstractAnimation::finished, this, &View_AbstractConfirmation::opened);
    return kLater;
}

HResult View_AbstractConfirmation::onRefresh()
{
    applyButtonMode();
    return 0;
}

HResult View_AbstractConfirmation::onNotify(QVariantMap&) { return 0; }

HResult View_AbstractConfirmation::onClose()
{
    // Set first, even if the close completes at once, so that closeSelf does nothing until onOpen
    // clears it.
    m_leaving = true;
    if (m_slide == nullptr) {
        return 0;
    }
    (void)m_slide->disconnect();
    const QAbstractAnimation::State state = m_slide->state();
    if (m_slide->direction() == QAbstractAnimation::Backward) {
        // Already going down (or down): the view may go now, or when the
        // slide ends.
        if (state == QAbstractAnimation::Running || m_slide->currentTime() == 0) {
            return 0;
        }
        if (state == QAbstractAnimation::Stopped) {
            m_slide->start();
        } else {
            m_slide->resume();
        }
    } else {
        zacTurnSlide(m_slide, QAbstractAnimation::Backward, state);
    }
    (void)connect(m_slide, &QAbstractAnimation::finished, this, &View_AbstractConfirmation::closed);
    return kLater;
}

void View_AbstractConfirmation::applyButtonMode()
{
    // Any mode other than 1 shows the single Close button.
    const bool twoButtons = m_buttonMode == 1;
    m_cancel->setVisible(twoButtons);
    m_ok->setVisible(twoButtons);
    m_close->setVisible(!twoButtons);
    (twoButtons ? static_cast<QWidget*>(m_ok) : m_close)->raise();
}

HResult View_AbstractConfirmation::setMessage(const QString& text) { return m_message->setText(text); }

QString View_AbstractConfirmation::message() const { return m_message->text(); }

HResult View_AbstractConfirmation::setButtonMode(int mode)
{
    if (mode != m_buttonMode) {
        m_buttonMode = mode;
        applyButtonMode();
    }
    return 0;
}

HResult View_AbstractConfirmation::setTitleIcon(int type)
{
    static const char* const icons[3] = {":/Common/Confirmation/cfm_icon_info", ":/Common/Confirmation/cfm_icon_warn",
                                         ":/Common/Confirmation/cfm_icon_error"};
    // A type outside 0 to 2 hides the icon and is not treated as an error.
    if (type < 0 || type > 2) {
        m_title->hide();
        return 0;
    }
    m_title->show();
    return m_title->setText(QLatin1String(icons[type]));
}

// The result of closeView is dropped and 0 returned on each path, so a caller cannot tell from it
// whether a close was asked for.
HResult View_AbstractConfirmation::closeSelf()
{
    UIWidgets::IGUISystem* gui = guiSystem();
    if (m_leaving || gui == nullptr || viewInfo() == nullptr) {
        return 0;
    }
    (void)gui->closeView(viewInfo()->layerName(), viewInfo()->viewName(), false);
    return 0;
}

HResult View_AbstractConfirmation::onCancel() { return closeSelf(); }
HResult View_AbstractConfirmation::onDone() { return closeSelf(); }

HResult View_AbstractConfirmation::setButtonsEnabled(bool on)
{
    m_close->setEnabled(on);
    m_cancel->setEnabled(on);
    m_ok->setEnabled(on);
    if (!on) {
        // The timer has this view as its context, so Qt drops the call if the view is deleted
        // before the time is up.
        QTimer::singleShot(kButtonBlockMs, this, &View_AbstractConfirmation::timeoutButtonDisable);
    }
    return 0;
}

// The released signal passes the button, which is not needed here; the work is done by the
// overload without an argument.
void View_AbstractConfirmation::cancel(UIWidgets::PAButton*) { cancel(); }

// The buttons are blocked before the hook runs. The block lasts longer than the slide-out (1000 ms
// against 200), so a second press does not reach the hook while the view leaves.
void View_AbstractConfirmation::cancel()
{
    (void)setButtonsEnabled(false);
    (void)onCancel();
}

void View_AbstractConfirmation::done(UIWidgets::PAButton*) { done(); }

void View_AbstractConfirmation::done()
{
    (void)setButtonsEnabled(false);
    (void)onDone();
}

// Goes through the virtual setButtonsEnabled, so an override sees the unblocking as well as the
// blocking.
void View_AbstractConfirmation::timeoutButtonDisable() { (void)setButtonsEnabled(true); }

void View_AbstractConfirmation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Alpha 192 of 255 lets about a quarter of what lies behind show through. The panel is a child
    // widget and is painted afterwards, so it is not darkened.
    p.fillRect(rect(), QColor(0, 0, 0, 192));
}

}  // namespace ZORVAN
