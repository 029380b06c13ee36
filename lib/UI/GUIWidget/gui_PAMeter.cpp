/*
 * Drives and paints level meters whose repaint timers pause while no meter data arrive. A tick
 * comes from the meter's own timer or from a ticker shared by interval; both request repaints and
 * then ask their gate whether the pool's arrival count has moved. If it has not, the timer is
 * killed and the gate waits for the pool to wake it. Painting reads the accessor and turns level
 * and peak into rectangles through levelLength and levelRect. stopTimer must run before the
 * interval changes, because it finds the shared ticker by that interval.
 */
#include "gui_PAMeter.h"

#include "hlib_debug.h"
#include "meterpool_MeterPool.h"

#include <QMap>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimerEvent>

#include <cmath>
#include <functional>
#include <utility>

namespace UIWidgets {

namespace {

METERPOOL::MeterPool* g_meterArrivalPool = nullptr;

}  // namespace

// The arrival gate of one repaint timer: armed at each start, asked after
// each tick whether anything arrived since the tick before; when nothing
// did, the owner's timer stops and the gate waits for the next arrival,
// which calls wake on the owner's thread. Every gate is listed while it
// sleeps, so that a change of pool wakes it.
class PAMeterGate {
public:
    PAMeterGate(QObject* owner, std::function<void()> wake) : m_owner(owner), m_wake(std::move(wake)) {}
    ~PAMeterGate() { cancel(); }
    PAMeterGate(const PAMeterGate&) = delete;
    PAMeterGate& operator=(const PAMeterGate&) = delete;

    void arm()
    {
        // Ends any earlier wait first, so a gate is never both armed for ticks and registered with
        // a pool.
        cancel();
        METERPOOL::MeterPool* pool = g_meterArrivalPool;
        m_seen = pool != nullptr ? pool->arrivalCount() : 0;
    }
    // After a tick: true when the timer should sleep (nothing arrived).
    bool idleAfterTick()
    {
        METERPOOL::MeterPool* pool = g_meterArrivalPool;
        if (pool == nullptr) {
            // Without a pool nothing could wake a sleeper, so the timer keeps running.
            return false;
        }
        const std::uint32_t now = pool->arrivalCount();
        // With 10 seen and 12 counted now, the timer goes on and 12 is kept; if the next tick
        // still finds 12, the timer sleeps.
        if (now != m_seen) {
            m_seen = now;
            return false;
        }
        return true;
    }
    // The owner's timer is stopped: wait for the next arrival.
    void sleep()
    {
        METERPOOL::MeterPool* pool = g_meterArrivalPool;
        if (pool == nullptr) {
            // No pool is left to wait on, so the owner's timer is restarted at once.
            m_wake();
            return;
        }
        // Kept apart from the global pointer, so that cancel unregisters from the pool that was
        // really used even after a change of pool.
        m_pool = pool;
        sleepers().insert(this);
        QPointer<QObject> owner(m_owner);
        pool->addArrivalWaiter(this, [owner, this] {
            if (owner != nullptr) {
                // Dropped with the owner when it goes first.
                (void)QMetaObject::invokeMethod(owner.data(), [this] { wakeNow(); }, Qt::QueuedConnection);
            }
        });
        // An arrival counted before the registration would tell no waiter, and the meter would
        // sleep through it.
        if (pool->arrivalCount() != m_seen) {
            wakeNow();  // arrived while the waiter was being registered
        }
    }
    void cancel()
    {
        if (m_pool != nullptr) {
            m_pool->removeArrivalWaiter(this);
            m_pool = nullptr;
        }
        sleepers().remove(this);
    }
    bool asleep() const { return m_pool != nullptr; }
    void wakeNow()
    {
        // A posted wake can come after the gate was cancelled or already woken; it then does
        // nothing.
        if (!asleep()) {
            return;
        }
        // Cancelled before the callback, which arms the gate anew for the restarted timer.
        cancel();
        m_wake();
    }
    static QSet<PAMeterGate*>& sleepers()
    {
        static QSet<PAMeterGate*> set;
        return set;
    }

private:
    QObject* m_owner;
    std::function<void()> m_wake;
    METERPOOL::MeterPool* m_pool = nullptr;
    std::uint32_t m_seen = 0;
};

// One timer per interval for the meters that share it.
class PAMeterTicker : public QObject {
public:
    static PAMeterTicker& forInterval(int ms)
    {
        // Kept for the life of the process.
        static auto* tickers = new QMap<int, PAMeterTicker*>();
        PAMeterTicker*& t = (*tickers)[ms];
        if (t == nullptr) {
            t = new PAMeterTicker(ms);
        }
        return *t;
    }
    void add(PAMeter* meter)
    {
        m_meters.insert(meter);
        // When the ticker sleeps, a joining meter does not start it; the next arrival does.
        if (m_timer == 0 && !m_gate.asleep()) {
            start();
        }
    }
    void remove(PAMeter* meter)
    {
        m_meters.remove(meter);
        // When the last meter leaves, both the wait and the timer end, so the next add starts
        // afresh.
        if (m_meters.isEmpty()) {
            m_gate.cancel();
            if (m_timer != 0) {
                killTimer(m_timer);
                m_timer = 0;
            }
        }
    }
    bool isTicking() const { return m_timer != 0; }

protected:
    void timerEvent(QTimerEvent* /*event*/) override
    {
        for (PAMeter* m : m_meters) {
            m->update();
        }
        if (m_gate.idleAfterTick()) {
            killTimer(m_timer);
            // Zeroed before sleep(), which may wake at once; the wake callback starts a timer only
            // when m_timer is 0.
            m_timer = 0;
            m_gate.sleep();
        }
    }

private:
    explicit PAMeterTicker(int ms) : m_interval(ms), m_gate(this, [this] {
        if (!m_meters.isEmpty() && m_timer == 0) {
            start();
        }
    })
    {
    }
    void start()
    {
        // Armed before the timer starts, so arrivals from here on count for the first tick.
        m_gate.arm();
        m_timer = startTimer(m_interval, Qt::CoarseTimer);
    }
    int m_interval;
    int m_timer = 0;
    QSet<PAMeter*> m_meters;
    PAMeterGate m_gate;
};

void PAMeter::setArrivalPool(METERPOOL::MeterPool* pool)
{
    if (pool == g_meterArrivalPool) {
        return;
    }
    // Set before the sleepers wake, because waking arms them on this pool.
    g_meterArrivalPool = pool;
    // Sleepers wait on the pool that goes: they tick again, under the new one.
    const QSet<PAMeterGate*> sleeping = PAMeterGate::sleepers();
    // Walks a copy, since each wakeNow removes its gate from the original set.
    for (PAMeterGate* gate : sleeping) {
        gate->wakeNow();
    }
}

METERPOOL::MeterPool* PAMeter::arrivalPool() { return g_meterArrivalPool; }

bool PAMeter::isTicking() const
{
    if (m_sharedRunning) {
        return PAMeterTicker::forInterval(m_interval).isTicking();
    }
    return m_timer != 0;
}

PAMeter::PAMeter(QWidget* parent) : PAWidget(parent)
{
    // Type 2 makes drawMeterFace take the background as a picture name; with other types it is a
    // colour name.
    m_levelFace.backgroundType = 2;
    m_backgroundFace.backgroundType = 2;
}

PAMeter::~PAMeter()
{
    // Also leaves the shared ticker, whose next tick would otherwise call a deleted meter.
    stopTimer();
    delete m_gate;
}

HResult PAMeter::setLevelFace(std::int32_t type, const char* background)
{
    m_levelFace.backgroundType = type;
    m_levelFace.background = background;
    return 0;
}

HResult PAMeter::setBackgroundFace(std::int32_t type, const char* background)
{
    m_backgroundFace.backgroundType = type;
    m_backgroundFace.background = background;
    return 0;
}

void PAMeter::stopTimer()
{
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
    if (m_gate != nullptr) {
        m_gate->cancel();
    }
    // Stays true while the gate sleeps, which tells a sleeping meter from a stopped one.
    m_timerOn = false;
    if (m_sharedRunning) {
        PAMeterTicker::forInterval(m_interval).remove(this);
        m_sharedRunning = false;
    }
}

// Starts again from a stopped state, by the shared ticker or an own timer. Returns 0x80000000 when
// nothing runs, as after stop() or with interval 0.
HResult PAMeter::restartTimer()
{
    stopTimer();
    if (m_active && m_interval != 0) {
        if (m_shared) {
            PAMeterTicker::forInterval(m_interval).add(this);
            m_sharedRunning = true;
        } else {
            if (m_gate == nullptr) {
                m_gate = new PAMeterGate(this, [this] {
                    if (m_timerOn && m_timer == 0) {
                        m_gate->arm();
                        m_timer = startTimer(m_interval, Qt::CoarseTimer);
                    }
                });
            }
            m_gate->arm();
            m_timer = startTimer(m_interval, Qt::CoarseTimer);
            m_timerOn = m_timer != 0;
        }
    }
    return isTimerRunning() ? 0 : 0x80000000u;
}

void PAMeter::setSharedTimer(bool on)
{
    if (on == m_shared) {
        return;
    }
    // Read before stopTimer, which clears the flags it is made of.
    const bool running = isTimerRunning();
    stopTimer();
    m_shared = on;
    if (running) {
        (void)restartTimer();
    }
}

HResult PAMeter::setInterval(int ms)
{
    stopTimer();
    m_interval = ms;
    return restartTimer();
}

HResult PAMeter::start()
{
    m_active = true;
    return restartTimer();
}

HResult PAMeter::stop()
{
    m_active = false;
    stopTimer();
    return 0;
}

void PAMeter::showEvent(QShowEvent* /*event*/)
{
    (void)restartTimer();
}

void PAMeter::hideEvent(QHideEvent* /*event*/)
{
    // Leaves m_active alone, so a meter that was started resumes at the next show and a stopped
    // one stays off.
    stopTimer();
}

void PAMeter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer && m_timer != 0) {
        update();
        if (m_gate != nullptr && m_gate->idleAfterTick()) {
            killTimer(m_timer);
            m_timer = 0;
            m_gate->sleep();
        }
        return;
    }
    PAWidget::timerEvent(event);
}

QRect PAMeter::meterRect(const QRect& rect) const
{
    return rect;
}

// Scales 0 to 126 onto the available length, rounded. With segments the level first snaps to a
// step: for length 100, level 40 and 10 segments, 40 becomes step 3, then level 37, then length
// 29; without segments it would be 32.
int PAMeter::levelLength(int available, int level) const
{
    int length = 0;
    if (m_levelTable != nullptr && m_levelTableSize > 0) {
        // Levels below 0 use the first entry and levels past the end the last.
        const std::uint32_t i =
            level < 0 ? 0u : std::min(static_cast<std::uint32_t>(level), m_levelTableSize - 1);
        length = m_levelTable[i];
        if (length > available) {
            H_LOG("*** PAMeter : attached table is wrong!!\n");
            length = available;
        }
    } else if (level >= 126) {
        length = available;
    } else {
        int n = level;
        if (m_segments >= 1 && m_segments <= 126) {
            const auto q = static_cast<std::uint8_t>(
                static_cast<int>(std::trunc(static_cast<double>(n) * m_segments / 126.0 + 0.5)));
            n = static_cast<int>(std::trunc(static_cast<double>(q) * 126.0 / m_segments));
        }
        length = static_cast<int>(std::trunc(static_cast<double>(available) * n / 126.0 + 0.5));
    }
    if (m_reverse) {
        // A reversed meter gets the remainder, so the bar shrinks as the level rises: a length of
        // 30 out of 100 gives 70.
        return length < available ? available - length : 0;
    }
    return length;
}

QRect PAMeter::levelRect(const QRect& r, int level) const
{
    if (m_orientation == 2) {
        const int h = levelLength(r.height(), level);
        if (m_reverse) {
            return QRect(r.left(), r.top(), r.width(), h);
        }
        // QRect::bottom() is the last row inside, hence the plus one: for rows 0 to 99 and a
        // length of 30 the bar covers rows 70 to 99.
        return QRect(r.left(), r.bottom() - h + 1, r.width(), h);
    }
    const int w = levelLength(r.width(), level);
    if (m_reverse) {
        return QRect(r.right() - w + 1, r.top(), w, r.height());
    }
    return QRect(r.left(), r.top(), w, r.height());
}

int PAMeter::currentLevel(bool* over) const
{
    int level = 0;
    if (m_active && m_accessor != nullptr) {
        const std::uint32_t raw = m_accessor->getRawLevel() & 0xFFu;
        // Bit 7 overrides the other bits: 0x85 becomes 127, which reports over and is returned as
        // 126.
        level = (raw & 0x80u) != 0 ? 127 : static_cast<int>(raw);
    } else {
        // The resting level; without a level table it gives an empty bar in either direction.
        level = m_reverse ? 126 : 0;
    }
    if (over != nullptr) {
        *over = level == 127;
    }
    return level == 127 ? 126 : level;
}

int PAMeter::currentPeak() const
{
    if (m_active && m_accessor != nullptr) {
        const std::uint32_t peak = m_accessor->getPeakLevel() & 0xFFu;
        return peak > 126 ? 126 : static_cast<int>(peak);
    }
    return m_reverse ? 126 : 0;
}

void PAMeter::drawMeterFace(QPainter& painter, const QRect& rect, const FaceStyle& face, int level, bool full)
{
    if (face.backgroundType != 2) {
        painter.fillRect(full ? rect : levelRect(rect, level), QColor(QString::fromUtf8(face.background)));
        return;
    }
    QPixmap scratch;
    const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, QString::fromUtf8(face.background));
    if (picture.isNull()) {
        painter.fillRect(full ? rect : levelRect(rect, level), QColor(QStringLiteral("#B5E61D")));
        return;
    }
    if (full) {
        painter.drawPixmap(rect.topLeft(), picture);
        return;
    }
    // The cut is measured on the picture and the target on the meter, and the part is drawn
    // unscaled, so the picture should have the meter's size to line up.
    const QRect cut = levelRect(picture.rect(), level);
    // Qt reads a source width or height of zero as reaching to the pixmap's edge, so an empty cut
    // must not be drawn.
    if (cut.isEmpty()) {
        return;
    }
    const QRect target = levelRect(rect, level);
    painter.drawPixmap(target.topLeft(), picture, cut);
}

// Later parts cover earlier ones: background, bar, peak line, over frame. The over frame gets the
// whole rect, the faces only what meterRect leaves. The opacity of a disabled meter applies to all
// of them.
void PAMeter::paintMeter(QPainter& painter, const QRect& rect)
{
    ++m_paintCount;
    if (!isEnabled()) {
        painter.setOpacity(0.3);
    }
    bool over = false;
    const int level = currentLevel(&over);
    const int peak = currentPeak();
    const QRect r = meterRect(rect);
    drawMeterFace(painter, r, m_backgroundFace, 126, true);
    drawMeterFace(painter, r, m_levelFace, level, false);
    if (m_showPeak) {
        paintPeak(painter, peak);
    }
    if (m_showOver) {
        paintOver(painter, rect, over);
    }
}

void PAMeter::paintPeak(QPainter& painter, int peakLevel)
{
    const QRect r = levelRect(meterRect(painter.viewport()), peakLevel);
    QRect line;
    if (m_orientation == 2) {
        line = m_reverse ? QRect(r.left(), r.bottom() - 1, r.width(), 2) : QRect(r.left(), r.top(), r.width(), 2);
    } else {
        line = m_reverse ? QRect(r.left(), r.top(), 2, r.height()) : QRect(r.right() - 1, r.top(), 2, r.height());
    }
    // The line is two pixels thick at the moving end of the peak's bar. Cutting it to that bar
    // leaves one pixel for length 1 and none for length 0.
    painter.fillRect(line.intersected(r), QColor(0, 255, 255));
}

void PAMeter::paintOver(QPainter& painter, const QRect& rect, bool over)
{
    if (!over) {
        return;
    }
    painter.save();
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to stay
    // inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void PAMeter::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintMeter(painter, painter.viewport());
}

}  // namespace UIWidgets
