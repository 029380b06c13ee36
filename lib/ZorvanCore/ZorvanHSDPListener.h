#pragma once

#include "ZorvanHSDPAbstract.h"

// The editor's discovery adapter: a seeker. The sync thread announces the
// editor as a seeker of "_hpax-qz" on the chosen interface; the connect
// pop-up and the debug console list the consoles that answer.
namespace ZORVAN {

class ZorvanHSDPListener : public ZorvanHSDPAbstract {
public:
    static constexpr const char* kServiceName = "_hpax-qz";

    [[nodiscard]] std::uint8_t getServiceKind() const override { return HSDP::HSDP_KIND_SEEKER; }

    // The process-wide listener, built on first use, destroyed at exit.
    static ZorvanHSDPListener& getInstance();
};

}  // namespace ZORVAN
