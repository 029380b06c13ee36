#pragma once

// Two multiplexers joined back to back in memory: what one side writes, the
// other side reads. pump() runs both sides' receive and send paths until
// nothing moves; no sockets, no threads.

#include "comctrl_ESP.h"
#include "comctrl_UnitComponent.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

class ComCoreMemorySocket : public ComControl::IEspSocket {
public:
  HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override
  {
    if (closed) return 0x80000000u;
    const std::uint32_t n = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(in.size()));
    std::copy(in.begin(), in.begin() + n, buffer);
    in.erase(in.begin(), in.begin() + n);
    *got = n;
    return 0;
  }
  HResult write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written) override
  {
    if (closed || peer == nullptr) return 0x80000000u;
    const std::uint32_t n = std::min(count, getSendSpace());
    peer->in.insert(peer->in.end(), data, data + n);
    *written = n;
    return 0;
  }
  std::uint32_t getSendSpace() override
  {
    const std::size_t held = peer != nullptr ? peer->in.size() : 0;
    return held >= capacity ? 0 : static_cast<std::uint32_t>(capacity - held);
  }
  void close() override { closed = true; }

  ComCoreMemorySocket* peer = nullptr;
  std::deque<std::uint8_t> in;
  std::size_t capacity = 15000;
  bool closed = false;
};

class ComCoreMemoryLink {
public:
  ComCoreMemoryLink(std::uint32_t channels, std::uint32_t bufferSize)
      : a(channels, bufferSize), b(channels, bufferSize)
  {
    sa.peer = &sb;
    sb.peer = &sa;
    (void)a.attach(&sa);
    (void)b.attach(&sb);
  }
  // Registers component pair (ca on side a, cb on side b) on channel index.
  void add(std::uint32_t index, ComControl::UnitComponent& ca, ComControl::UnitComponent& cb)
  {
    (void)ca.attach(&a);
    (void)a.setChannel(index, ca.getTag(), &ca);
    (void)a.enableChannel(index);
    (void)cb.attach(&b);
    (void)b.setChannel(index, cb.getTag(), &cb);
    (void)b.enableChannel(index);
  }
  // Runs both sides until no byte moves (bounded).
  void pump(int rounds = 100000)
  {
    for (int i = 0; i < rounds; ++i) {
      const std::size_t before = sa.in.size() + sb.in.size() + a.getQueuedBytes() + b.getQueuedBytes();
      (void)a.onSent();
      (void)b.onSent();
      (void)a.onReceived();
      (void)b.onReceived();
      const std::size_t after = sa.in.size() + sb.in.size() + a.getQueuedBytes() + b.getQueuedBytes();
      if (before == 0 && after == 0) return;
    }
  }
  ComCoreMemorySocket sa;
  ComCoreMemorySocket sb;
  ComControl::ESP a;
  ComControl::ESP b;
};
