// What the benchmarks that drive Qt widgets in their own process share: a
// watch on the widgets' paints and a run of the event loop until a
// condition holds.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>

// Notes which of the widgets it watches (installed as their event filter)
// have had a paint event.
class BenchPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted.insert(watched);
        }
        return false;
    }
    QSet<QObject*> painted;
};

// Runs the Qt event loop until condition holds (true) or ms pass (false),
// without sleeping between rounds.
inline bool benchRunEventsUntil(const std::function<bool()>& condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
