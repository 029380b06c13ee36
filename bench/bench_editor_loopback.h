// What the benchmarks that link the whole editor to a stand-in console on
// 127.0.0.1 share: the loopback as the only network adapter, messages to
// the editor's "Sync" thread, and the connection that waits until the link
// is synchronised.
#pragma once

#include "bench_editor_child.h"
#include "zv_sync_message.h"

#include "ZorvanClientSyncThread.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The network adapters the linked editor is shown: the loopback alone.
inline std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> benchLoopbackAdapters()
{
    return {{"lo", "127.0.0.1"}};
}

// Asks the editor's "Sync" thread to connect over the loopback to the
// console on 127.0.0.1 (at the port the thread was given), then polls on
// the GUI's thread every 100 ms: done(true) once the link is synchronised
// (editor state 6), done(false) when the request cannot be sent or limitMs
// pass first.
inline void benchConnectOverLoopback(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system,
                                     int limitMs, std::function<void(bool)> done)
{
    if (hlib_failed(zvSendToSync({{"CommandName", "SetInterface"}, {"Interface", "lo"}})) ||
        hlib_failed(zvSendToSync({{"CommandName", "Connect"},
                                     {"Direction", "ServerToClient"},
                                     {"TargetIP", "127.0.0.1"},
                                     {"Password", ""}}))) {
        done(false);
        return;
    }
    auto* poll = new QTimer(&gui);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [&system, poll, waited, limitMs, done = std::move(done)] {
        *waited += 100;
        const bool synced = system.sync().editorState() == 6;
        if (!synced && *waited < limitMs) {
            return;
        }
        poll->stop();
        done(synced);
    });
    poll->start(100);
}
