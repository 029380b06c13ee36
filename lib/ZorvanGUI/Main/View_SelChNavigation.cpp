/*
 * Slides a strip with one channel bar in and out and swaps the bar when the selected channel or
 * the layout changes. Opening, refreshing, notifications and model changes all end in updateChBar,
 * which decides between reusing, rebuilding and refreshing. A scroll offset travels to it in
 * m_pendingScroll, is applied once and then set to kNoScroll. The single animation m_slide serves
 * both directions, so onOpen and onClose each drop its old connections before they attach their
 * own completion. Every successful update also records the state for the overview.
 */
#include "View_SelChNavigation.h"

#include "Widget_ChBar.h"
#include "ZorvanGUISystem.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>

#include <new>

namespace ZORVAN {

namespace {

const QString kNavChViewLayer = QStringLiteral("LayerChView");
const QString kNavScrollKey = QStringLiteral("_ScrollVertical");

// The integer of an argument; fallback when it is missing or no number.
std::int32_t navIntArg(const QVariantMap& args, const QString& key, std::int32_t fallback, bool* present = nullptr)
{
    const auto it = args.constFind(key);
    bool ok = false;
    // A missing key or an invalid value leaves ok false, just like text that is no number, so all
    // three give the fallback.
    const int v = it != args.constEnd() && it->isValid() ? it->toInt(&ok) : 0;
    if (present != nullptr) {
        *present = ok;
    }
    return ok ? static_cast<std::int32_t>(v) : fallback;
}

}  // namespace

View_SelChNavigation::View_SelChNavigation(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractNavigation(info, parent)
{
    (void)qRegisterMetaType<VIEWTYPE>("ZORVAN::View_SelChNavigation::VIEWTYPE");
    setObjectName(QStringLiteral("View_SelChNavigation"));
    m_slide = new QPropertyAnimation(this, QByteArrayLiteral("pos"), this);
    m_slide->setDuration(kSlideMs);
    // OutBack runs a little past the end position and then settles back; 0.8 keeps that smaller
    // than Qt's default overshoot.
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.8);
    m_slide->setEasingCurve(curve);
    (void)setParameterName(QLatin1String(kModuleAddress), 1, true);
}

View_SelChNavigation::~View_SelChNavigation()
{
    // A slide under way ends here without completing anything.
    (void)m_slide->disconnect();
    m_slide->stop();
}

// Accepts the enum type itself or anything that converts to a number. Only 1 gives
// kBesideSelChView: 0, 7 or text without a number all give kBesideModulePage.
View_SelChNavigation::VIEWTYPE View_SelChNavigation::viewTypeOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<VIEWTYPE>()) {
        return value.value<VIEWTYPE>() == kBesideSelChView ? kBesideSelChView : kBesideModulePage;
    }
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok && v == kBesideSelChView ? kBesideSelChView : kBesideModulePage;
}

// The bar starts at x 7, so this black shows in the margin beside it.
void View_SelChNavigation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

HResult View_SelChNavigation::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult base = View_AbstractNavigation::onOpen(rect, args);
    if (hlib_failed(base)) {
        return base;
    }
    // Without a scroll argument this is 0 and not kNoScroll, so a bar that is reused on opening
    // goes back to the top.
    m_pendingScroll = navIntArg(args, kNavScrollKey, 0);

    QRect layerRect(rect);
    // The rectangle of the view's own layer is preferred; the one passed in serves only when there
    // is no such layer.
    if (viewInfo() != nullptr) {
        const UIWidgets::ViewLayer* l = guiSystem()->layer(viewInfo()->layerName());
        if (!l->isNull()) {
            layerRect = l->rect();
        }
    }
    // QRect::right() is left + width - 1, so this is always minus the width: a layer from 0 to 103
    // gives -104, which puts a strip of that width just outside the left edge.
    m_startX = layerRect.left() - layerRect.right() - 1;
    m_top = layerRect.top();
    m_slide->setStartValue(QPoint(m_startX, m_top));
    m_slide->setEndValue(QPoint(layerRect.left(), m_top));
    m_slide->setDirection(QAbstractAnimation::Forward);
    (void)m_slide->disconnect();
    // kLater promises a completion that the animation's end delivers; 0 means that the opening is
    // complete now. A stopped slide whose time has reached 400 ms stands in place already and is
    // not run again.
    HResult result = kLater;
    switch (m_slide->state()) {
    case QAbstractAnimation::Stopped:
        if (m_slide->currentTime() >= kSlideMs) {
            result = 0;
        } else {
            m_slide->start();
        }
        break;
    case QAbstractAnimation::Paused:
        if (m_slide->currentTime() >= kSlideMs) {
            result = 0;
        } else {
            m_slide->resume();
        }
        break;
    case QAbstractAnimation::Running:
        result = 0;
        break;
    }
    // Only a kLater result is tied to opened(), so the opening is not completed twice. Connecting
    // after start() is early enough, because the slide advances from the event loop.
    if (result == kLater) {
        (void)connect(m_slide, &QAbstractAnimation::finished, this, &View_SelChNavigation::opened);
    } else {
        move(layerRect.left(), m_top);
    }

    const auto it = args.constFind(QStringLiteral("ViewType"));
    (void)updateChBar(it != args.constEnd() ? viewTypeOf(*it) : kBesideModulePage, args);
    return result;
}

// Empty arguments carry no offset, so a bar that is merely refreshed stays where the user scrolled
// it.
HResult View_SelChNavigation::onRefresh()
{
    const HResult r = View_AbstractNavigation::onRefresh();
    (void)updateChBar(m_viewType, QVariantMap());
    return r;
}

HResult View_SelChNavigation::onClose()
{
    (void)m_slide->disconnect();
    // State and time are read before the direction changes, because Qt moves the current time of a
    // stopped animation when its direction is switched.
    const QAbstractAnimation::State state = m_slide->state();
    const int time = m_slide->currentTime();
    if (m_slide->direction() == QAbstractAnimation::Backward) {
        if (state == QAbstractAnimation::Stopped && time > 0) {
            m_slide->start();
        } else if (state == QAbstractAnimation::Paused && time > 0) {
            m_slide->resume();
        } else {
            // Nothing to slide, or the slide-out runs already.
            return 0;
        }
    } else {
        m_slide->setDirection(QAbstractAnimation::Backward);
        if (state == QAbstractAnimation::Stopped) {
            m_slide->start();
        } else if (state == QAbstractAnimation::Paused) {
            m_slide->resume();
        } else {
            // Turns a running slide round where it stands: closed 150 ms into the opening, it
            // needs 150 ms to go back.
            m_slide->pause();
            m_slide->resume();
        }
    }
    (void)connect(m_slide, &QAbstractAnimation::finished, this, &View_SelChNavigation::closed);
    return kLater;
}

// The bar is not deleted, so opening again for the same channel and type finds it ready.
HResult View_SelChNavigation::onClosed()
{
    if (m_bar != nullptr) {
        (void)m_bar->clearBlinkAndFocus();
    }
    return 0;
}

HResult View_SelChNavigation::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractNavigation::onNotify(args);
    const auto it = args.constFind(QStringLiteral("ViewType"));
    // "ViewType" takes precedence: with it in the arguments, a focus request in the same
    // notification is not looked at.
    if (it != args.constEnd()) {
        (void)updateChBar(viewTypeOf(*it), args);
    } else if (args.value(QStringLiteral("_UpdateFocusFromSelChView")).toString() == QLatin1String("_UpdateFocus") &&
               m_viewType == kBesideSelChView && m_bar != nullptr) {
        (void)m_bar->refreshBlinkIfNavigation();
    }
    return r;
}

HResult View_SelChNavigation::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)View_AbstractNavigation::modelValueChangedEvent(slot, data);
    // Changes are ignored while "View_ChView" is shown. Nothing is lost by that, since updateChBar
    // compares the bar's channel with the selected one the next time it runs.
    if (guiSystem()->layer(kNavChViewLayer)->currentView() == QLatin1String("View_ChView") || m_bar == nullptr) {
        return 0;
    }
    if (slot == 0) {
        // Between channels of one kind the offset is carried over. m_keepPendingScroll stops
        // updateChBar from replacing it with 0 for lack of an argument; for another kind the new
        // bar beside a module page starts at 0.
        if (m_selectedChannel.getKind() == m_bar->chInfo().getKind()) {
            m_pendingScroll = m_bar->scrollOffset();
            m_keepPendingScroll = true;
        }
        (void)updateChBar(m_viewType, QVariantMap());
        m_keepPendingScroll = false;
    } else if (slot == 1) {
        (void)m_bar->refreshBlink();
    }
    return 0;
}

// At most two bars are in use, the one shown and one hidden of the other type, both for the
// selected channel. A null m_bar counts as a change, so a call after a failed creation tries
// again.
HResult View_SelChNavigation::updateChBar(VIEWTYPE type, const QVariantMap& args)
{
    const bool rebuild = m_bar == nullptr || m_bar->chInfo() != m_selectedChannel || type != m_viewType;
    if (rebuild) {
        m_viewType = type;
        int barType = 1;
        if (type == kBesideSelChView) {
            m_pendingScroll = 0;
            barType = 3;
        } else {
            bool present = false;
            const std::int32_t scroll = navIntArg(args, kNavScrollKey, 0, &present);
            // A scroll key in the arguments decides even when its value is no number, which gives
            // 0. Without the key the offset is 0 as well, unless the caller asked to keep the
            // pending one.
            if (present || args.contains(kNavScrollKey) || !m_keepPendingScroll) {
                m_pendingScroll = scroll;
            }
        }
        // The bar of the other type for this channel waits hidden: switching
        // back to it shows it again instead of building it anew.
        Widget_ChBar* kept = nullptr;
        // m_keptBar is cleared as the bar is taken back, so that the clean-up below cannot delete
        // the bar about to be shown.
        if (m_keptBar != nullptr && m_keptBar->barType() == barType && m_keptBar->chInfo() == m_selectedChannel) {
            kept = m_keptBar;
            m_keptBar = nullptr;
        }
        if (m_bar != nullptr) {
            // The old bar may be inside one of its own signals: it goes later.
            (void)m_bar->disconnect(this);
            m_bar->hide();
            // Only a change of type for the same channel is worth keeping the old bar for; after a
            // change of channel it is deleted.
            if (m_bar->barType() != barType && m_bar->chInfo() == m_selectedChannel) {
                (void)m_bar->clearBlinkAndFocus();
                dropKeptBar();
                m_keptBar = m_bar;
            } else {
                m_bar->deleteLater();
            }
        }
        if (m_keptBar != nullptr && m_keptBar->chInfo() != m_selectedChannel) {
            dropKeptBar();
        }
        if (kept != nullptr) {
            // Its link to offsetChanged was cut when it was put aside and is made again below, as
            // for a new bar.
            m_bar = kept;
            (void)m_bar->refreshModuleThumbs();
        } else {
            m_bar = new (std::nothrow) Widget_ChBar(this, m_selectedChannel, barType);
        }
        if (m_bar == nullptr) {
            return 0x80000000u;
        }
        // A stack of exactly 423 pixels still counts as fitting; from 424 on the bar scrolls.
        m_barLocked = m_bar->stackHeight() <= kFixedBarHeight;
        if (m_barLocked) {
            m_bar->scrollArea().setClickable(false);
        }
        (void)connect(m_bar, &Widget_ChBar::offsetChanged, this, &View_SelChNavigation::offsetChanged);
    } else {
        (void)m_bar->refreshModuleThumbs();
    }
    // On a locked bar the pending offset is dropped, not saved for a later bar.
    if (m_pendingScroll != kNoScroll) {
        if (!m_barLocked) {
            m_bar->setOffsetValue(m_pendingScroll, false);
        }
        m_pendingScroll = kNoScroll;
    }
    m_bar->move(7, 0);
    (void)m_bar->refreshBlink();
    // Shown last, once offset and position are set, so the bar does not appear in its old place
    // first. A child created while its parent is visible also stays hidden until show().
    m_bar->show();
    return storeOverviewState();
}

void View_SelChNavigation::dropKeptBar()
{
    if (m_keptBar != nullptr) {
        m_keptBar->deleteLater();
        m_keptBar = nullptr;
    }
}

// Fails only when the GUI system is of another type; with no overview holder or no bar there is
// nothing to record, which counts as success.
HResult View_SelChNavigation::storeOverviewState()
{
    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    if (gui == nullptr) {
        return 0x80000000u;
    }
    UIWidgets::ViewHolder* overview = gui->viewHolder(QStringLiteral("View_Overview"));
    if (overview == nullptr || m_bar == nullptr) {
        return 0;
    }
    // Beside the overview a bar is built with offset 0. Storing its offset would overwrite the one
    // left by the module page, so only the channel is recorded then.
    if (m_viewType != kBesideSelChView) {
        (void)overview->info().setProperty(QStringLiteral("_ChBarScroll"), m_bar->scrollOffset());
    }
    (void)overview->info().setProperty(QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel));
    return 0;
}

// Runs on each scroll of the bar, so the overview's record follows the user and not just the
// rebuilds.
void View_SelChNavigation::offsetChanged() { (void)storeOverviewState(); }

// Does nothing and reports 0 beside a module page. Beside the overview a missing bar gives the
// failure code, which is negative as an int.
int View_SelChNavigation::updateChBarFocus()
{
    if (m_viewType != kBesideSelChView) {
        return 0;
    }
    return m_bar != nullptr ? static_cast<int>(m_bar->refreshBlinkIfNavigation()) : static_cast<int>(0x80000000u);
}

}  // namespace ZORVAN
