// A message to the editor's "Sync" thread, as the tests and the benchmarks
// that drive the editor's link send it.
#pragma once

#include "ThreadMessage.h"

#include <utility>
#include <vector>

// A message to the editor's "Sync" thread (texts only), sent and waited for.
inline HResult zvSendToSync(const std::vector<std::pair<const char*, const char*>>& texts)
{
    TMS::AbstractMessage m;
    HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    for (const auto& t : texts) {
        r |= m.setString(t.first, t.second);
    }
    return r | m.sendWithWaiting("Sync");
}
