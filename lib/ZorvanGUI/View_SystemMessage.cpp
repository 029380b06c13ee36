#include "View_SystemMessage.h"

#include "ZorvanGUISystem.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace ZORVAN {

View_SystemMessage::View_SystemMessage(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_SystemMessage"));
    (void)setOpaque(false);
    const UIWidgets::ViewLayer* layer = guiSystem()->layer(info != nullptr ? info->layerName() : QString());
    const QRect r = layer != nullptr ? layer->rect() : QRect();
    m_band = r;
    setFixedSize(r.width(), r.height());
    m_slideAnimation.setTargetObject(this);
    m_slideAnimation.setPropertyName("pos");
    m_slideAnimation.setDuration(kSlideMs);
    m_slideAnimation.setDirection(QAbstractAnimation::Forward);
    m_slideAnimation.setStartValue(QPoint(r.left(), r.bottom()));
    m_slideAnimation.setEndValue(QPoint(r.left(), r.top()));
    QObject* app = QCoreApplication::instance();
    auto* gui = qobject_cast<ZorvanGUISystem*>(
        app != nullptr ? app->findChild<QObject*>(QStringLiteral("GUISystem")) : nullptr);
    if (gui != nullptr) {
        (void)connect(gui, &ZorvanGUISystem::notifyWarningMessage, this, &View_SystemMessage::notifiedMessage);
        (void)connect(gui, &ZorvanGUISystem::emptiedWarningMessage, this, &View_SystemMessage::closeMessage);
    }
    std::memset(m_messageText, 0, sizeof m_messageText);
}

View_SystemMessage::~View_SystemMessage()
{
    m_slideAnimation.stop();
}

HResult View_SystemMessage::onOpen(const QRect& /*rect*/, QVariantMap& /*args*/)
{
    move(0, 480);
    return 0;
}

namespace {

// A control that shows text or a face of its own: a key, a label, a name
// plate, a thumbnail; not a panel, a view or an area that holds them.
bool smsIsControl(const QWidget* w)
{
    return w->height() <= View_SystemMessage::kMaxRise &&
           (qobject_cast<const UIWidgets::PAButton*>(w) != nullptr ||
            qobject_cast<const UIWidgets::PALabel*>(w) != nullptr || qobject_cast<const QLabel*>(w) != nullptr ||
            qobject_cast<const QAbstractButton*>(w) != nullptr ||
            (qobject_cast<const UIWidgets::PAWidget*>(w) != nullptr && w->findChild<QWidget*>() == nullptr));
}

// What shows of w, in screen's coordinates: its rectangle cut by each of
// its parents up to screen; empty when it or a parent is hidden.
QRect smsShownRect(const QWidget* w, const QWidget* screen)
{
    QRect shown(QPoint(0, 0), w->size());
    for (const QWidget* p = w; p != screen; p = p->parentWidget()) {
        if (p == nullptr || !p->isVisibleTo(screen) || p->isWindow()) {
            return QRect();
        }
        shown.translate(p->pos());
        if (p->parentWidget() != nullptr && p->parentWidget() != screen) {
            shown &= QRect(QPoint(0, 0), p->parentWidget()->size());
        }
    }
    return shown;
}

}  // namespace

int View_SystemMessage::coverTop(const QWidget* screen, const QRect& band, const QWidget* self)
{
    int top = band.top();
    if (screen == nullptr) {
        return top;
    }
    for (const QWidget* w : screen->findChildren<QWidget*>()) {
        if (w == self || (self != nullptr && self->isAncestorOf(w)) || !smsIsControl(w)) {
            continue;
        }
        const QRect shown = smsShownRect(w, screen);
        if (shown.isEmpty() || !shown.intersects(band) || shown.top() >= band.top() ||
            shown.top() < band.top() - kMaxRise) {
            continue;
        }
        top = std::min(top, shown.top());
    }
    return top;
}

QRect View_SystemMessage::messageArea() const
{
    // The ground covers the whole strip, so the message stands in the middle
    // of the strip's height: in the layer's own band and in a strip risen
    // over taller controls alike, with no empty band above or below it.
    const QRect text = textArea();
    return QRect(text.left(), (height() - text.height()) / 2, text.width(), text.height());
}

void View_SystemMessage::fitOverScreen()
{
    if (m_band.isEmpty()) {
        return;
    }
    const int top = coverTop(parentWidget(), m_band, this);
    setFixedSize(m_band.width(), m_band.bottom() + 1 - top);
    m_slideAnimation.setEndValue(QPoint(m_band.left(), top));
}

HResult View_SystemMessage::slideIn()
{
    QPropertyAnimation& a = m_slideAnimation;
    fitOverScreen();
    if (a.direction() == QAbstractAnimation::Backward) {
        a.setDirection(QAbstractAnimation::Forward);
        if (a.state() == QAbstractAnimation::Stopped) {
            a.start();
        } else if (a.state() == QAbstractAnimation::Paused) {
            a.resume();
        } else {
            a.pause();
            a.resume();
        }
    } else if (a.state() == QAbstractAnimation::Stopped) {
        if (a.currentTime() != kSlideMs) {
            a.start();
        }
    } else if (a.state() == QAbstractAnimation::Paused) {
        if (a.currentTime() != kSlideMs) {
            a.resume();
        }
    }
    return 0;
}

HResult View_SystemMessage::slideOut()
{
    QPropertyAnimation& a = m_slideAnimation;
    if (a.direction() == QAbstractAnimation::Backward) {
        if (a.state() == QAbstractAnimation::Stopped) {
            if (a.currentTime() != 0) {
                a.start();
            }
        } else if (a.state() == QAbstractAnimation::Paused) {
            if (a.currentTime() != 0) {
                a.resume();
            }
        }
    } else {
        if (a.state() == QAbstractAnimation::Stopped && a.currentTime() == 0) {
            return 0;  // never slid in: nothing to take away
        }
        a.setDirection(QAbstractAnimation::Backward);
        if (a.state() == QAbstractAnimation::Stopped) {
            a.start();
        } else if (a.state() == QAbstractAnimation::Paused) {
            a.resume();
        } else {
            a.pause();
            a.resume();
        }
    }
    return 0;
}

void View_SystemMessage::notifiedMessage()
{
    (void)slideIn();
    update();
}

void View_SystemMessage::closeMessage()
{
    (void)slideOut();
    update();
}

void View_SystemMessage::mouseReleaseEvent(QMouseEvent* event)
{
    (void)WMSG::WarningManager::getInstance().removeCurrentMessage();
    event->accept();
}

const char* View_SystemMessage::iconForLevel(int level)
{
    switch (WMSG::WarningManager::getSeverity(static_cast<int>(static_cast<unsigned>(level)))) {
    case 1: return ":/Common/Warning/wrg_icon_warn";
    case 2: return ":/Common/Warning/wrg_icon_error";
    default: return ":/Common/Warning/wrg_icon_info";
    }
}

void View_SystemMessage::paintEvent(QPaintEvent* /*event*/)
{
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    char id[40] = {};
    if (!hlib_failed(manager.getCurrentMessageId(id, sizeof id))) {
        int level = 0;
        int displayTime = 0;
        // A failed lookup leaves an empty text and level 0.
        (void)manager.getActiveWarning(&level, &displayTime, m_messageText, sizeof m_messageText, id);
        m_messageText[sizeof m_messageText - 1] = '\0';
        m_messageLevel = level;
    }
    QPainter painter(this);
    // The strip's ground stretches over the whole strip, opaque from edge to
    // edge: its corners are cut within the picture's height (48), so that
    // the middle rows are drawn too and nothing under the strip shows
    // through it; the screen's black ground stands under its rounded
    // corners, so that no corner of a control it covers peeks out there.
    painter.fillRect(rect(), Qt::black);
    (void)UIWidgets::drawNinePatch(painter, rect(), QStringLiteral(":/Common/Warning/wrg_bg"), 16, 16, 16, 16);
    const QString icon = QLatin1String(iconForLevel(m_messageLevel));
    const QRect box = messageArea();
    const QSize iconSize = UIWidgets::pixmapSize(icon);
    (void)UIWidgets::drawPixmap(painter, QPoint(35, box.top() + (box.height() - iconSize.height()) / 2), icon);
    (void)UIWidgets::drawText(painter, box, QString::fromUtf8(m_messageText), 12, QColor(QStringLiteral("#bebebe")),
                              0x81, -1);
}

}  // namespace ZORVAN
