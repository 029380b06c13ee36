#include "Widget_AbstractModuleThumb.h"

#include "Widget_ChNamePlate.h"
#include "ZorvanGUISystem.h"

#include "gui_Painting.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsProxyWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QTimeLine>

#include <array>
#include <cmath>
#include <string>

namespace ZORVAN {

namespace {

std::array<ModuleThumbMaker, 26>& thumbMakers()
{
    static std::array<ModuleThumbMaker, 26> makers{};
    return makers;
}

// Registers every frame picture a thumbnail paints, so that a blink step
// never loads one. A picture that cannot be loaded yet (no pictures
// registered) is left out: the paint that needs it loads it.
void cacheThumbFramePictures()
{
    static bool allCached = false;
    if (allCached) {
        return;
    }
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    bool all = true;
    for (const char* path : {":/ModuleThumb/thumb_frame_focus_round", ":/ModuleThumb/thumb_frame_selected_round",
                             ":/ModuleThumb/thumb_frame_round", ":/ModuleThumb/thumb_frame_focus",
                             ":/ModuleThumb/thumb_frame_selected"}) {
        const QString name = QLatin1String(path);
        QPixmap scratch;
        const QPixmap& found = cache.pixmap(scratch, name);
        if (&found != &scratch) {
            continue;  // registered already
        }
        if (scratch.isNull()) {
            all = false;
            continue;
        }
        (void)cache.addPixmap(name, true);
    }
    allCached = all;
}

// Rises from 0 to 1 and falls back to 0 once per period.
qreal blinkShape(qreal t) { return (std::sin(t * M_PI * 2.0 - M_PI_2) + 1.0) / 2.0; }

}  // namespace

HResult registerModuleThumbMaker(ModuleType type, ModuleThumbMaker maker)
{
    if (type < 0 || type > 25) {
        return 0x80000000u;
    }
    thumbMakers()[static_cast<std::size_t>(type)] = maker;
    return 0;
}

ModuleThumbMaker moduleThumbMaker(ModuleType type)
{
    return type >= 0 && type <= 25 ? thumbMakers()[static_cast<std::size_t>(type)] : nullptr;
}

Widget_AbstractModuleThumb* makeModuleThumb(QWidget* parent, std::int32_t type, const ModuleThumbArgs& args)
{
    if (type == kModuleAutoMixer) {
        const ZorvanChInfo& c = args.channel;
        if (!c.isValid() || c.getKind() != ZorvanChInfo::kInput || c.getIndex() < 0 || c.getIndex() > 7) {
            return nullptr;
        }
    }
    if (type >= 0 && type <= 25) {
        if (ModuleThumbMaker maker = thumbMakers()[static_cast<std::size_t>(type)]) {
            return maker(parent, args);
        }
    }
    return new (std::nothrow) Widget_AbstractModuleThumb(parent, 0);
}

// ---------------------------------------------------------------------------

Widget_AbstractModuleThumb::Widget_AbstractModuleThumb(QWidget* parent, int index)
    : UIWidgets::PAButton(parent, 2, QString(), 0), m_index(index)
{
    cacheThumbFramePictures();
}

Widget_AbstractModuleThumb::~Widget_AbstractModuleThumb() = default;

HResult Widget_AbstractModuleThumb::setChInfo(const ZorvanChInfo& channel)
{
    m_chInfo = channel;
    return 0;
}

HResult Widget_AbstractModuleThumb::invalidateBackground()
{
    if (m_backgroundCache == nullptr) {
        return 0x80000000u;
    }
    m_backgroundDirty = true;
    update();
    return 0;
}

HResult Widget_AbstractModuleThumb::refreshContents()
{
    if (!isShownOnScreen()) {
        m_contentsStale = true;
        (void)invalidateBackground();  // a flag: nothing of it is drawn while unseen
        return 0;
    }
    m_contentsStale = false;
    (void)updateContents();
    (void)invalidateBackground();
    update();
    return 0;
}

bool Widget_AbstractModuleThumb::isShownOnScreen() const
{
    return isVisible() && !visibleRegion().isEmpty();
}

HResult Widget_AbstractModuleThumb::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult Widget_AbstractModuleThumb::clearFocusAll()
{
    clearFocus();
    for (QWidget* w : findChildren<QWidget*>()) {
        w->clearFocus();
    }
    return 0;
}

HResult Widget_AbstractModuleThumb::setViewArgs(const QVariantMap& args)
{
    m_viewArgs = args;
    return 0;
}

bool Widget_AbstractModuleThumb::paintCustom(const QRegion&) { return false; }
HResult Widget_AbstractModuleThumb::paintMeters(QPainter&) { return 0; }
HResult Widget_AbstractModuleThumb::paintContents(QPainter&) { return 0; }

HResult Widget_AbstractModuleThumb::openModuleView()
{
    if (m_viewName.isEmpty()) {
        return 0x80000000u;
    }
    auto* gui = qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
    if (gui == nullptr) {
        return 0x80000000u;
    }
    QVariantMap args = m_viewArgs;
    if (UIWidgets::ViewHolder* overview = gui->viewHolder(QStringLiteral("View_Overview"))) {
        args.insert(QStringLiteral("_ScrollVertical"), overview->info().property(QStringLiteral("_ChBarScroll")));
    }
    return gui->openView(m_viewName, args, true);
}

HResult Widget_AbstractModuleThumb::modelValueChangedEvent(std::uint32_t, ModelFramework::IModelData&)
{
    (void)invalidateBackground();
    update();
    return 0;
}

bool Widget_AbstractModuleThumb::awaitsChannel(QString& address) const
{
    if (!address.contains(QLatin1Char('#'))) {
        return false;
    }
    std::string collection;
    std::int32_t memoryIndex = 0;
    if (!hlib_failed(m_chInfo.getCollection(&collection, &memoryIndex))) {
        return false;  // the channel is known
    }
    address.clear();
    return true;
}

HResult Widget_AbstractModuleThumb::setBackgroundCached(bool on)
{
    if (!on) {
        m_backgroundCache.reset();
        return 0;
    }
    if (m_backgroundCache == nullptr) {
        m_backgroundCache = std::make_unique<QPixmap>(size());
        if (m_backgroundCache->isNull() && !size().isEmpty()) {
            m_backgroundCache.reset();
            return 0x80000000u;
        }
        m_backgroundDirty = true;
    }
    return 0;
}

HResult Widget_AbstractModuleThumb::setRoundCorners(int mask)
{
    m_cornerMask = mask;
    update();
    return 0;
}

HResult Widget_AbstractModuleThumb::setBlink(bool on)
{
    if (on == m_blink) {
        return 0;
    }
    m_blink = on;
    m_steppedOpacity = blinkOpacity();
    m_blinkStepsToCoverCheck = 0;
    if (on) {
        QTimeLine* line = blinkLine();
        if (line->state() != QTimeLine::Running) {
            line->start();
        }
    } else if (m_blinkLine != nullptr) {
        if (m_blinkLine->state() == QTimeLine::Running) {
            m_blinkLine->stop();
        }
        m_blinkLine->setCurrentTime(0);
        update();
    }
    update();
    return 0;
}

HResult Widget_AbstractModuleThumb::setStyle(int style)
{
    m_style = style;
    update();
    return 0;
}

qreal Widget_AbstractModuleThumb::blinkOpacity() const
{
    qreal v = 0.0;
    if (m_blinkLine != nullptr) {
        // The time line's timer steps at its interval give or take a few
        // milliseconds; the frame follows the nearest whole step.
        const int interval = qMax(1, m_blinkLine->updateInterval());
        const int duration = qMax(1, m_blinkLine->duration());
        const int step = (m_blinkLine->currentTime() + interval / 2) / interval * interval;
        v = blinkShape(static_cast<qreal>(step % duration) / duration);
    }
    const qreal o = (1.0 - v) * 0.7 + 0.3;
    return o >= 0.95 ? 1.0 : o;
}

QTimeLine* Widget_AbstractModuleThumb::blinkLine()
{
    // Made on the first blink: most thumbnails never blink, and a bar makes
    // a dozen of them.
    if (m_blinkLine == nullptr) {
        m_blinkLine = new QTimeLine(2000, this);
        m_blinkLine->setUpdateInterval(100);
        m_blinkLine->setLoopCount(0);
        // The line runs straight through the period (every new time is a
        // new value, so no step is missed) and the pulse is shaped from it.
        m_blinkLine->setEasingCurve(QEasingCurve(QEasingCurve::Linear));
        (void)connect(m_blinkLine, &QTimeLine::valueChanged, this, &Widget_AbstractModuleThumb::updateBlink);
    }
    return m_blinkLine;
}

void Widget_AbstractModuleThumb::updateBlink()
{
    // A step repaints only when the frame it draws changes (the pulse holds
    // full opacity for its first and last steps) and only when the thumbnail
    // is shown: one scrolled away, covered or hidden is painted with the
    // opacity of the moment when it comes into view.
    const qreal opacity = blinkOpacity();
    if (qFuzzyCompare(opacity, m_steppedOpacity)) {
        return;
    }
    m_steppedOpacity = opacity;
    if (!isShownForBlinkStep()) {
        return;
    }
    QWidget* top = window();
    auto* stage = top != nullptr ? dynamic_cast<ModuleThumbBlinkStage*>(top->graphicsProxyWidget()) : nullptr;
    if (stage != nullptr && stage->showBlinkStep(*this)) {
        return;
    }
    ++m_blinkRepaints;
    update();
}
bool Widget_AbstractModuleThumb::isShownForBlinkStep()
{
    // Hidden, or clipped away by the widgets it sits in (a bar scrolled, a
    // page turned): looked at on every step, which is cheap.
    bool clippedAway = !isVisible();
    QRect area = rect();
    for (const QWidget* w = this; !clippedAway && !w->isWindow() && w->parentWidget() != nullptr;
         w = w->parentWidget()) {
        area.translate(w->pos());
        area &= w->parentWidget()->rect();
        clippedAway = area.isEmpty();
    }
    if (clippedAway) {
        m_blinkStepsToCoverCheck = 0;  // looked at again as soon as it is back
        return false;
    }
    // Covered by a widget above it (a pop-up, a page over the screen): Qt's
    // visible region walks every widget above the thumbnail in the window,
    // so it is asked once per blink period only. A paint of the thumbnail
    // shows it uncovered at once (see paintEvent); a step drawn under a
    // cover that came meanwhile only costs that repaint.
    if (m_blinkStepsToCoverCheck <= 0) {
        m_blinkCovered = visibleRegion().isEmpty();
        const int interval = m_blinkLine != nullptr ? qMax(1, m_blinkLine->updateInterval()) : 1;
        m_blinkStepsToCoverCheck = m_blinkLine != nullptr ? qMax(1, m_blinkLine->duration() / interval) : 1;
    }
    --m_blinkStepsToCoverCheck;
    return !m_blinkCovered;
}

void Widget_AbstractModuleThumb::focusInEvent(QFocusEvent*) { update(); }
void Widget_AbstractModuleThumb::focusOutEvent(QFocusEvent*) { update(); }

void Widget_AbstractModuleThumb::paintEvent(QPaintEvent* event)
{
    m_blinkCovered = false;  // painted: at least part of it is seen
    if (m_contentsStale) {
        // Marked while it was not shown: read now, before the first paint.
        m_contentsStale = false;
        (void)updateContents();
        m_backgroundDirty = true;
    }
    QPainter painter(this);
    if (!paintCustom(event->region())) {
        // A thumbnail paints opaquely: Qt paints nothing under it, so a
        // pixel its ground and contents leave clear starts black, as the
        // channel bar's own ground does, rather than show whatever the
        // window held there before.
        const QColor base = isOpaque() ? QColor(Qt::black) : QColor(Qt::transparent);
        if (m_backgroundCache != nullptr && m_style != 1) {
            if (m_backgroundDirty || m_backgroundCache->size() != size()) {
                if (m_backgroundCache->size() != size()) {
                    *m_backgroundCache = QPixmap(size());
                }
                m_backgroundCache->fill(base);
                QPainter cachePainter(m_backgroundCache.get());
                Q_EMIT paintBackground(*this, cachePainter);
                (void)paintContents(cachePainter);
                m_backgroundDirty = false;
            }
            painter.drawPixmap(0, 0, *m_backgroundCache);
        } else {
            if (isOpaque()) {
                painter.fillRect(rect(), base);
            }
            Q_EMIT paintBackground(*this, painter);
            (void)paintContents(painter);
        }
        if (m_style == 1) {
            if (hasFocus() || m_blink) {
                painter.save();
                painter.setOpacity(blinkOpacity());
                if (hasFocus()) {
                    Q_EMIT paintFocusFrameEvent(*this, painter);
                } else {
                    Q_EMIT paintSelectFrameEvent(*this, painter);
                }
                painter.restore();
            }
        } else {
            (void)paintFrame(painter);
        }
    }
    (void)paintMeters(painter);
}

HResult Widget_AbstractModuleThumb::paintFrame(QPainter& painter)
{
    const bool focused = hasFocus();
    if (!focused && !m_blink) {
        return 0;
    }
    const QString frame = focused ? QStringLiteral(":/ModuleThumb/thumb_frame_focus")
                                  : QStringLiteral(":/ModuleThumb/thumb_frame_selected");
    QPixmap scratch;
    const QPixmap& round = UIWidgets::GUIResourceCache::instance().pixmap(scratch, frame + QLatin1String("_round"));
    if (round.isNull()) {
        return 0x80000000u;
    }
    const QSize vp = size();
    const int w = round.width();
    const int h = round.height();
    const int hw = w / 2;
    const int hh = h / 2;
    const int rx = vp.width() + hw - w;
    const int by = vp.height() + hh - h;
    QPixmap off(vp);
    off.fill(Qt::transparent);
    {
        QPainter p(&off);
        if (m_cornerMask != 0) {
            QRegion clip(QRect(QPoint(0, 0), vp));
            if (m_cornerMask & 1) {
                clip -= QRegion(0, 0, hw, hh);
            }
            if (m_cornerMask & 2) {
                clip -= QRegion(rx, 0, vp.width() - rx, hh);
            }
            if (m_cornerMask & 4) {
                clip -= QRegion(0, by, hw, vp.height() - by);
            }
            if (m_cornerMask & 8) {
                clip -= QRegion(rx, by, vp.width() - rx, vp.height() - by);
            }
            p.setClipRegion(clip);
        }
        p.setOpacity(blinkOpacity());
        (void)UIWidgets::drawNinePatch(p, QRect(1, 0, vp.width() - 2, vp.height()), frame, 10, 10, 10, 10);
        p.setClipping(false);
        const QRect r(0, 0, w, h);
        if (m_cornerMask & 1) {
            p.drawPixmap(QPoint(1, 0), round, QRect(QPoint(0, 0), QPoint(hw - 2, hh - 1)) & r);
        }
        if (m_cornerMask & 2) {
            p.drawPixmap(QPoint(rx, 0), round, QRect(QPoint(hw + 1, 0), QPoint(2 * hw, hh - 1)) & r);
        }
        if (m_cornerMask & 4) {
            p.drawPixmap(QPoint(1, by), round, QRect(QPoint(0, hh), QPoint(hw - 2, 2 * hh - 1)) & r);
        }
        if (m_cornerMask & 8) {
            p.drawPixmap(QPoint(rx, by), round, QRect(QPoint(hw + 1, hh), QPoint(2 * hw - 1, 2 * hh - 1)) & r);
        }
    }
    painter.drawPixmap(0, 0, off);
    return 0;
}

// ---------------------------------------------------------------------------
// Name-plate thumbnail

Widget_ModuleThumbChNamePlate::Widget_ModuleThumbChNamePlate(QWidget* parent)
    : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("ChNamePlate"));
    resize(95, 88);
    setViewName(QStringLiteral("View_ChView"));
    m_plate = new Widget_ChNamePlate(this, ZorvanChInfo(), Widget_ChNamePlate::kWithPan, 0, false, false,
                                     ":/Common/ChNamePlate/cnp_withpan", 300);
    m_plate->setObjectName(QStringLiteral("ChNamePlate"));
    m_plate->move(0, 0);
}

Widget_ModuleThumbChNamePlate::~Widget_ModuleThumbChNamePlate() = default;

HResult Widget_ModuleThumbChNamePlate::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    if (m_plate == nullptr) {
        return 0x80000000u;
    }
    (void)m_plate->setChInfo(channel);
    if (channel.getKind() == ZorvanChInfo::kMonitor) {
        (void)m_plate->setParameterName(QStringLiteral("/Setup/Monitor:0/Out:0/On:0"), 0, true);
        (void)m_plate->setShowPairSide(true);
        setClickable(false);
    } else if (channel.isValid()) {
        (void)m_plate->setParameterName(
            QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)) + QLatin1String("/Fader:0/On:0"), 0,
            true);
        setClickable(true);
    }
    (void)m_plate->setStateLinked(true);
    return 0;
}

HResult Widget_ModuleThumbChNamePlate::updateContents()
{
    return m_plate != nullptr ? m_plate->updatePanWidget() : 0x80000000u;
}

HResult Widget_ModuleThumbChNamePlate::invalidateBackground()
{
    (void)Widget_AbstractModuleThumb::invalidateBackground();
    return m_plate != nullptr ? m_plate->invalidate() : 0x80000000u;
}

HResult Widget_ModuleThumbChNamePlate::takeFocus()
{
    return m_plate != nullptr ? m_plate->setFocusToPlate() : Widget_AbstractModuleThumb::takeFocus();
}

bool Widget_ModuleThumbChNamePlate::hasFocus() const
{
    return m_plate != nullptr ? m_plate->isFocused() : Widget_AbstractModuleThumb::hasFocus();
}

HResult Widget_ModuleThumbChNamePlate::clearFocusAll()
{
    (void)Widget_AbstractModuleThumb::clearFocusAll();
    return m_plate != nullptr ? m_plate->setFocused(false) : 0;
}

HResult Widget_ModuleThumbChNamePlate::openModuleView()
{
    if (chInfo().getKind() != ZorvanChInfo::kMonitor) {
        return Widget_AbstractModuleThumb::openModuleView();
    }
    ModelFramework::TempModelData data;
    if (!hlib_failed(resolveParameter(data, QStringLiteral("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0"))) &&
        data.isValid()) {
        (void)data.setValue(HVariant(std::uint32_t(5)), 0);
    }
    return 0;
}

}  // namespace ZORVAN
