// The home of the editors a benchmark starts as its children: a temporary
// folder of the benchmark's own (never the user's home), and the offscreen
// platform unless the caller chose one.
#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdlib>

// False, with the benchmark skipped, when the folder could not be made.
inline bool benchUseChildHome(const QTemporaryDir& home, benchmark::State& state)
{
    if (!home.isValid()) {
        state.SkipWithError("no temporary home");
        return false;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        (void)::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    (void)::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    return true;
}
