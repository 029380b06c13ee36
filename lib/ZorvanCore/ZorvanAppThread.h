#pragma once

#include "ZorvanFacadeCollection.h"

#include "AbstractThread.h"

#include <atomic>
#include <cstdint>

// The base of the console-core worker threads: follows the system
// information "MMSState", "ProductState" and "RunMode", owns the thread's
// facade collection (built when "MMSState" becomes 1, released when it becomes
// 2 or the thread ends) and turns the user events 0 to 8 into nine handlers.
//
// Threads: every handler runs on the thread's own task.
namespace ZORVAN {

class ZorvanAppThread : public TMS::AbstractThread {
public:
    explicit ZorvanAppThread(std::uint32_t queueCapacity);
    ~ZorvanAppThread() override;

    ZorvanFacadeCollection& getFacades() { return m_facades; }
    // The states the thread last took in; any thread may ask.
    [[nodiscard]] std::int32_t getProductState() const { return m_productState.load(); }
    [[nodiscard]] std::int32_t getRunMode() const { return m_runMode.load(); }
    [[nodiscard]] std::int32_t getMMSState() const { return m_mmsState.load(); }

protected:
    HResult onInitialize(const TMS::MessageParameterMap& parameters) override;
    HResult onChangeSystemInfo() override;
    // Ids 0..8: onEvent0..onEvent8; 9..15 logged and ignored; 16 and above
    // onOtherEvent. Always 0.
    HResult onUserEvent(std::uint32_t bit) override;
    // The base's finalize and releaseFacade; a failure is a debug break; the
    // OR of both results.
    HResult onFinalize() override;

    virtual HResult onChangeRunMode(std::int32_t runMode);
    // 1: buildFacade(true, 2, 0, false); 2: releaseFacade; 0 whatever they
    // answered.
    virtual HResult onChangeMMSState(std::int32_t state);
    virtual HResult onEvent0();
    virtual HResult onEvent1();
    virtual HResult onEvent2();
    virtual HResult onEvent3();
    virtual HResult onEvent4();
    virtual HResult onEvent5();
    virtual HResult onEvent6();
    virtual HResult onEvent7();
    virtual HResult onEvent8();
    virtual HResult onOtherEvent(std::uint32_t eventId);

private:
    std::int32_t readInfo(const char* name);

    // Written by the thread's own task only, read by any thread.
    std::atomic<std::int32_t> m_productState{0};
    std::atomic<std::int32_t> m_runMode{0};
    std::atomic<std::int32_t> m_mmsState{0};
    ZorvanFacadeCollection m_facades;
};

}  // namespace ZORVAN
