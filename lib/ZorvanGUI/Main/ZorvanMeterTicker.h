#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QTimerEvent;

namespace METERPOOL {
class MeterPool;
}

// The meter checks of a view: a pass every period while meter data arrive
// in the console's meter pool, none while nothing arrives. After a pass that
// found no arrival since the one before, the ticker stops and asks the pool
// to be told of the next arrival; that arrival (posted from the writing
// thread) starts it again. Meters only change when data arrive, so a
// stopped ticker misses nothing. Qt main thread only (the owner's thread).
namespace ZORVAN {

class ZorvanMeterTicker : public QObject {
    Q_OBJECT
public:
    // pass runs on each tick; pool null: the console's pool.
    ZorvanMeterTicker(QObject* parent, int periodMs, std::function<void()> pass,
                      METERPOOL::MeterPool* pool = nullptr);
    ~ZorvanMeterTicker() override;

    // Checks from now on (the first pass one period later); stop ends them.
    void start();
    void stop();
    // Whether the checks are on (started and not stopped).
    bool isActive() const { return m_active; }
    // Whether a pass is planned: the checks are on and data arrive.
    bool isTicking() const { return m_timer != 0; }

Q_SIGNALS:
    // After each pass (tests and tools).
    void passed();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void sleep();
    void wake();

    METERPOOL::MeterPool& m_pool;
    std::function<void()> m_pass;
    int m_periodMs;
    int m_timer = 0;
    bool m_active = false;
    std::uint32_t m_seen = 0;
};

}  // namespace ZORVAN
