#pragma once

// Waiting in Qt tests for time to have passed, as the event loop sees it.

#include <QTest>
#include <QTimer>

// Lets the calling thread's event loop run until a timer of `ms`, started
// now, has fired. Every timer of the thread that falls due before it has
// fired by then, so a test can check what a shorter timer started earlier
// did (or did not do) however slowly a busy machine runs the loop, where a
// fixed sleep may end before the loop served that timer. True when the timer
// fired within limitMs.
inline bool zvWaitPastTimers(int ms, int limitMs = 60000)
{
    bool fired = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
    timer.start(ms);
    return QTest::qWaitFor([&fired] { return fired; }, limitMs);
}
