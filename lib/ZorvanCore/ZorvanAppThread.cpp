/*
 * Turns system information changes and user event bits into calls to separate hooks, most of which
 * do nothing by default. A change of MMSState, ProductState or RunMode is read, compared with the
 * stored value and passed on only if it differs. The MMS state also governs the facades, which are
 * initialised at start, built in state 1, and released in state 2 and at the end.
 */
#include "ZorvanAppThread.h"

#include "hlib_debug.h"
#include "hlib_variant.h"

namespace ZORVAN {

ZorvanAppThread::ZorvanAppThread(std::uint32_t queueCapacity) : TMS::AbstractThread(queueCapacity) {}

ZorvanAppThread::~ZorvanAppThread() = default;

HResult ZorvanAppThread::onInitialize(const TMS::MessageParameterMap& parameters)
{
    (void)m_facades.init(getName(), this);
    return TMS::AbstractThread::onInitialize(parameters);
}

std::int32_t ZorvanAppThread::readInfo(const char* name)
{
    HVariant value;
    (void)getSystemInfo(&value, name, 0);
    return value.toInt();
}

HResult ZorvanAppThread::onChangeSystemInfo()
{
    const HResult result = TMS::AbstractThread::onChangeSystemInfo();
    if (isSystemInfoChanged("MMSState", 0, true)) {
        const std::int32_t state = readInfo("MMSState");
        // The new value is stored before the hook runs, and a notice that repeats the known value
        // does not build or release the facades again.
        if (state != m_mmsState.load()) {
            m_mmsState.store(state);
            (void)onChangeMMSState(state);
        }
    }
    const bool productChanged = isSystemInfoChanged("ProductState", 0, true);
    const bool runChanged = !productChanged && isSystemInfoChanged("RunMode", 0, true);
    if (productChanged || runChanged) {
        const std::int32_t product = readInfo("ProductState");
        const std::int32_t run = readInfo("RunMode");
        // Both values are stored even while the product state is not 1. When it later becomes 1,
        // the hook runs with the current run mode, even if that mode has not changed.
        if (product != m_productState.load() || run != m_runMode.load()) {
            m_productState.store(product);
            m_runMode.store(run);
            if (product == 1) {
                (void)onChangeRunMode(run);
            }
        }
    }
    return result;
}

HResult ZorvanAppThread::onUserEvent(std::uint32_t bit)
{
    switch (bit) {
    case 0: (void)onEvent0(); break;
    case 1: (void)onEvent1(); break;
    case 2: (void)onEvent2(); break;
    case 3: (void)onEvent3(); break;
    case 4: (void)onEvent4(); break;
    case 5: (void)onEvent5(); break;
    case 6: (void)onEvent6(); break;
    case 7: (void)onEvent7(); break;
    case 8: (void)onEvent8(); break;
    default:
        // Bits 9 to 15 have no hook and are only logged; from 16 up they go to onOtherEvent.
        if (bit < 16) {
            (void)log("[E] ZorvaaAppThread::onReceiveEvent - unknown event ID = %d\n", static_cast<int>(bit));
        } else {
            (void)onOtherEvent(bit);
        }
        break;
    }
    return 0;
}

HResult ZorvanAppThread::onFinalize()
{
    const HResult base = TMS::AbstractThread::onFinalize();
    // The facades are released even if the base class failed to finalize. The results are OR-ed,
    // so a 0 from one cannot hide the other's error.
    const HResult released = m_facades.releaseFacade();
    if (hlib_failed(base) || hlib_failed(released)) {
        (void)hlib_dbgbrk("lib/ZorvanCore/ZorvanAppThread", 221);
    }
    return base | released;
}

HResult ZorvanAppThread::onChangeRunMode(std::int32_t /*runMode*/) { return 0; }

HResult ZorvanAppThread::onChangeMMSState(std::int32_t state)
{
    // Any other state leaves the facades as they are.
    if (state == 1) {
        (void)m_facades.buildFacade(true, 2, 0, false);
    } else if (state == 2) {
        (void)m_facades.releaseFacade();
    }
    return 0;
}

HResult ZorvanAppThread::onEvent0() { return 0; }
HResult ZorvanAppThread::onEvent1() { return 0; }
HResult ZorvanAppThread::onEvent2() { return 0; }
HResult ZorvanAppThread::onEvent3() { return 0; }
HResult ZorvanAppThread::onEvent4() { return 0; }
HResult ZorvanAppThread::onEvent5() { return 0; }
HResult ZorvanAppThread::onEvent6() { return 0; }
HResult ZorvanAppThread::onEvent7() { return 0; }
HResult ZorvanAppThread::onEvent8() { return 0; }
HResult ZorvanAppThread::onOtherEvent(std::uint32_t /*eventId*/) { return 0; }

}  // namespace ZORVAN
