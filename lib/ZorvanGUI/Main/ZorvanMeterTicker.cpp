/*
 * Calls a pass on a coarse timer and compares the pool's arrival count after it with the count
 * last seen. An unchanged count kills the timer and leaves a waiter in the pool, whose posted wake
 * starts the timer again. m_active lets a wake that comes after stop end without a new timer.
 */
#include "ZorvanMeterTicker.h"

#include "ZorvanMeterPool.h"

#include <QMetaObject>
#include <QTimerEvent>

#include <utility>

namespace ZORVAN {

ZorvanMeterTicker::ZorvanMeterTicker(QObject* parent, int periodMs, std::function<void()> pass,
                                     METERPOOL::MeterPool* pool)
    : QObject(parent),
      m_pool(pool != nullptr ? *pool : ZorvanMeterPool::getInstance()),
      m_pass(std::move(pass)),
      m_periodMs(periodMs)
{
}

// The waiter captures this, so it has to leave the pool before the ticker is gone.
ZorvanMeterTicker::~ZorvanMeterTicker() { m_pool.removeArrivalWaiter(this); }

void ZorvanMeterTicker::start()
{
    m_active = true;
    m_seen = m_pool.arrivalCount();
    if (m_timer == 0) {
        m_timer = startTimer(m_periodMs, Qt::CoarseTimer);
    }
}

void ZorvanMeterTicker::stop()
{
    m_active = false;
    m_pool.removeArrivalWaiter(this);
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void ZorvanMeterTicker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        QObject::timerEvent(event);
        return;
    }
    if (m_pass) {
        m_pass();
    }
    Q_EMIT passed();
    const std::uint32_t now = m_pool.arrivalCount();
    if (now == m_seen) {
        sleep();
    } else {
        m_seen = now;
    }
}

void ZorvanMeterTicker::sleep()
{
    killTimer(m_timer);
    m_timer = 0;
    // Posted: the writer calls this on its own thread; dropped with the
    // ticker when it goes first.
    m_pool.addArrivalWaiter(this, [this] {
        (void)QMetaObject::invokeMethod(this, [this] { wake(); }, Qt::QueuedConnection);
    });
    // An arrival between the count in timerEvent and the registration found no waiter to call;
    // without this second look the ticker would sleep on until a later one.
    if (m_pool.arrivalCount() != m_seen) {
        wake();  // arrived while the waiter was being registered
    }
}

void ZorvanMeterTicker::wake()
{
    m_pool.removeArrivalWaiter(this);
    if (m_active && m_timer == 0) {
        m_seen = m_pool.arrivalCount();
        m_timer = startTimer(m_periodMs, Qt::CoarseTimer);
    }
}

}  // namespace ZORVAN
