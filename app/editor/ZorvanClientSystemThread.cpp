/*
 * Runs the client's root thread, which owns four child threads as members and ties their start to
 * shared system info. Initialization defines that info first, then prepares the children with
 * rising stages 1 to 4, registers them and hands over to the base class. From then on, state
 * changes arrive through the system info handler, which raises the product state once the MMS and
 * GUI states are both 1.
 */
#include "ZorvanClientSystemThread.h"

#include "ZorvanSystemInfo.h"

#include "hlib_debug.h"

namespace ZORVAN {

namespace {

HResult zcsInitChild(TMS::AbstractThread& child, const char* name, std::uint8_t stage)
{
    return child.initialize(name, 0, stage, 20000, 20000, 100, 100, TMS::AbstractMessage::getEmptyParameterMap());
}

}  // namespace

ZorvanClientSystemThread::ZorvanClientSystemThread(int debugConsolePort)
    : TMS::SystemThread(1), m_debugConsole(debugConsolePort)
{
}

ZorvanClientSystemThread::~ZorvanClientSystemThread()
{
    // A task id of -1 means there is no task to release. Releasing here, in the body, comes before
    // the child thread members are destroyed.
    if (getTaskId() != -1) {
        (void)release();
    }
}

HResult ZorvanClientSystemThread::onTimer(std::int32_t timerId, std::uint32_t count)
{
    return TMS::SystemThread::onTimer(timerId, count);
}

HResult ZorvanClientSystemThread::initialize(const char* name, std::int16_t priority, std::uint8_t startStage,
                                             std::uint32_t stackSize, std::uint32_t heapSize, std::uint32_t logSize,
                                             std::uint32_t tickPeriodMs, const TMS::MessageParameterMap& parameters)
{
    return TMS::SystemThread::initialize(name, priority, startStage, stackSize, heapSize, logSize, tickPeriodMs,
                                         parameters);
}

HResult ZorvanClientSystemThread::release() { return TMS::SystemThread::release(); }

HResult ZorvanClientSystemThread::onInitialize(const TMS::MessageParameterMap& parameters)
{
    // A failure here returns before any child has been touched.
    if (hlib_failed(ZORVAN::defineSystemInfo(this))) {
        return 0x80000000u;
    }
    // Or-ing the results keeps a failure bit from any child, so one check covers all four.
    HResult r = zcsInitChild(m_debugConsole, "DebugConsole", 1);
    r |= zcsInitChild(m_deviceControl, "DeviceControl", 2);
    r |= zcsInitChild(m_guiBridge, "GUIBridge", 3);
    r |= zcsInitChild(m_sync, "Sync", 4);
    if (hlib_failed(r)) {
        (void)H_DBGBRK();
    }
    (void)addChildThread(&m_debugConsole);
    (void)addChildThread(&m_deviceControl);
    (void)addChildThread(&m_guiBridge);
    (void)addChildThread(&m_sync);
    return TMS::SystemThread::onInitialize(parameters);
}

std::int32_t ZorvanClientSystemThread::info(const char* name) const
{
    HVariant v;
    (void)getSystemInfo(&v, name, 0);
    return v.toInt();
}

HResult ZorvanClientSystemThread::onChangeSystemInfo()
{
    const HResult r = TMS::SystemThread::onChangeSystemInfo();
    // All three queries run before the test; inside the || a first hit would skip the rest.
    const bool product = isSystemInfoChanged("ProductState", 0, true);
    const bool mms = isSystemInfoChanged("MMSState", 0, true);
    const bool gui = isSystemInfoChanged("GUIState", 0, true);
    if (product || mms || gui) {
        // States 0, 1, 1 move ProductState to 1; after that the first comparison fails, so the
        // step is not repeated.
        if (info("ProductState") == 0 && info("MMSState") == 1 && info("GUIState") == 1) {
            (void)setSystemInfo("ProductState", 0, HVariant(static_cast<std::uint32_t>(1)));
            (void)commitSystemInfo();
        }
    }
    return r;
}

HResult ZorvanClientSystemThread::onUserEvent(std::uint32_t) { return 0; }

HResult ZorvanClientSystemThread::onReceiveMessage(const TMS::AbstractMessage& message)
{
    return TMS::AbstractThread::onReceiveMessage(message);
}

HResult ZorvanClientSystemThread::onFinalize()
{
    log("[i] AbstractThread[%s] - onFinalize\n", getName());
    return 0;
}

}  // namespace ZORVAN
