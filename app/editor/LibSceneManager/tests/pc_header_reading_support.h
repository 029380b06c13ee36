#pragma once

// Waiting for the headers of a PC folder model's listing, which its reading
// thread hands over in batches while the Qt main thread runs its events:
// for the tests, the screenshot scenes and the fuzz target of the library
// and scene manager's PC side.

#include "LibSceneManager/ZorvanEditorAbstractFileModel.h"

#include <QAbstractProxyModel>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace LibSceneTest {

// Runs the Qt main thread's events until every row of model's listing has
// its header (at most timeoutMs); whether they all came. A reading that was
// stopped never ends this way: false after the time-out.
inline bool waitForHeaders(const ZORVAN::ZorvanEditorAbstractFileModel& model, int timeoutMs = 60000)
{
    if (model.headersPending() == 0) {
        return true;
    }
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&model, &ZORVAN::ZorvanEditorAbstractFileModel::headersArrived, &loop, [&loop](bool allRead) {
        if (allRead) {
            loop.quit();
        }
    });
    limit.start(timeoutMs);
    (void)loop.exec();
    return model.headersPending() == 0;
}

// The same through the proxies over a PC folder model (a table's model);
// true at once for any other model.
inline bool waitForHeaders(const QAbstractItemModel* model, int timeoutMs = 60000)
{
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        model = proxy->sourceModel();
    }
    const auto* pc = qobject_cast<const ZORVAN::ZorvanEditorAbstractFileModel*>(model);
    return pc == nullptr || waitForHeaders(*pc, timeoutMs);
}

// The model's folder listed again, its headers read (see waitForHeaders).
inline bool refreshAndRead(ZORVAN::ZorvanEditorAbstractFileModel& model, int timeoutMs = 60000)
{
    return model.refresh() && waitForHeaders(model, timeoutMs);
}

}  // namespace LibSceneTest
