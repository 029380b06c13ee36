#include "fsw.h"
#include "fsw_faultinject.h"

#include <QByteArray>
#include <QUuid>

#include <atomic>
#include <cstring>

#ifndef ZV_FAULT_INJECTION
#define ZV_FAULT_INJECTION 1
#endif

namespace {

#if ZV_FAULT_INJECTION
std::atomic<std::uint64_t> g_fswIdState{0};

std::uint64_t fswSplitMix(std::uint64_t x)
{
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Fills id with the next id of the repeatable sequence; false when none is set.
bool fswSequenceId(unsigned char* id)
{
  std::uint64_t state = g_fswIdState.load();
  while (state != 0 && !g_fswIdState.compare_exchange_weak(state, state + 2))
    ;
  if (state == 0)
    return false;
  const std::uint64_t a = fswSplitMix(state);
  const std::uint64_t b = fswSplitMix(state + 1);
  for (int i = 0; i < 8; ++i) {
    id[i] = static_cast<unsigned char>(a >> (8 * i));
    id[8 + i] = static_cast<unsigned char>(b >> (8 * i));
  }
  id[6] = static_cast<unsigned char>((id[6] & 0x0F) | 0x40);
  id[8] = static_cast<unsigned char>((id[8] & 0x3F) | 0x80);
  return true;
}
#endif

}  // namespace

bool fsw_setUniqueIdSeed(std::uint64_t seed)
{
#if ZV_FAULT_INJECTION
  // The state stays odd, so 0 (random ids) is never reached by counting.
  g_fswIdState.store(seed == 0 ? 0 : (seed << 1) | 1u);
  return true;
#else
  (void)seed;
  return false;
#endif
}

HResult os_generateUniqueId(unsigned char* buffer, int n)
{
  if (n <= 0)
    return FSW_OK;
  if (!buffer)
    return FSW_E_BAD_ARGUMENT;
  // Version 4 (random) UUID; toRfc4122 gives the 16 bytes in network order.
  QByteArray id = QUuid::createUuid().toRfc4122();
#if ZV_FAULT_INJECTION
  unsigned char fixed[16];
  if (fswSequenceId(fixed))
    id = QByteArray(reinterpret_cast<const char*>(fixed), 16);
#endif
  const std::size_t wanted = static_cast<std::size_t>(n);
  const std::size_t taken = wanted < static_cast<std::size_t>(id.size()) ? wanted : static_cast<std::size_t>(id.size());
  std::memcpy(buffer, id.constData(), taken);
  if (wanted > taken)
    std::memset(buffer + taken, 0, wanted - taken);
  return FSW_OK;
}
