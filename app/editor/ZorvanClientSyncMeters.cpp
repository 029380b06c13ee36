#include "ZorvanClientSyncThread.h"

#include "ZorvanMeterPool.h"

#include "hlib_debug.h"

#include <cstdio>

// The console's meters: received once the link is synchronised, into the
// meter pool.

namespace ZORVAN {

void ZorvanClientSyncThread::openMeters()
{
    if (m_metersOpen) {
        return;
    }
    // The console's meter datagrams carry its IPv4 address as key.
    std::uint8_t key[8] = {};
    unsigned a[4] = {};
    if (std::sscanf(m_consoleAddress.c_str(), "%3u.%3u.%3u.%3u", &a[0], &a[1], &a[2], &a[3]) == 4) {
        for (int i = 0; i < 4; ++i) {
            key[i] = static_cast<std::uint8_t>(a[i] & 0xFFu);
        }
    }
    m_metersOpen = !hlib_failed(m_meters.open(this, this, m_adapterAddress.c_str(), key, "QZ"));
}

void ZorvanClientSyncThread::closeMeters()
{
    if (m_metersOpen) {
        (void)m_meters.close();
        m_metersOpen = false;
        (void)ZorvanMeterPool::getInstance().reset();
    }
}

void ZorvanClientSyncThread::receiveMeters()
{
    (void)applyPeakHold();
    if (m_metersOpen) {
        (void)m_meters.receive();
    }
}

void ZorvanClientSyncThread::onDataReady(HMDP::HMDPClient*) { (void)setUserEvent(kUserMeters); }

HResult ZorvanClientSyncThread::applyPeakHold()
{
    // The meters of the whole program hold their peaks while the console's
    // setup says so; without the memory the flag stays as it is.
    std::int32_t on = 0;
    const HResult r = readFieldInt(kSetupField, "Meter/PeakHold/On", &on);
    if (hlib_failed(r)) {
        return r;
    }
    ZorvanMeterPool::setPeakHold(on != 0);
    return 0;
}

HResult ZorvanClientSyncThread::onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size)
{
    LinkRules::MeterBlock block;
    if (hlib_failed(LinkRules::parseMeterBlock(header, HMDP::HMDP_BLOCK_HEADER_SIZE, &block))) {
        return 0x80000000u;
    }
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    const std::uint32_t poolKind = pool.isKind3Block(block.number) ? 3u : pool.isLevelBlock(block.number) ? 1u : 0u;
    if (!LinkRules::meterBlockFits(block.kind, poolKind, pool.hasSecondBuffer(block.number))) {
        return 0x80000000u;
    }
    return pool.writeMeterBlock(header, values, size);
}

}  // namespace ZORVAN
