#pragma once

// Base of every protocol component of a console connection (event
// messenger, memory synchronizer, file transferer, directory synchronizer):
// binds the component to its channel of the multiplexer.
//
// Threads: all on the unit's thread (see AbstractUnit).

#include "comctrl_ESP.h"

#include "hlib_result.h"

#include <cstdint>

namespace ComControl {

class UnitComponent;

class IUnitComponentObserver {
public:
  virtual void onComponentFinished(UnitComponent* component) = 0;
  virtual ~IUnitComponentObserver() = default;
};

class IUnitConnectObserver {
public:
  virtual void onConnected(int unitId) = 0;
  virtual void onConnectFailed(int unitId) = 0;
  virtual void onDisconnected(int unitId) = 0;
  virtual void onSyncFinished(int unitId) = 0;
  virtual ~IUnitConnectObserver() = default;
};

class UnitComponent : public IPortObserver {
public:
  UnitComponent() = default;
  ~UnitComponent() override = default;
  UnitComponent(const UnitComponent&) = delete;
  UnitComponent& operator=(const UnitComponent&) = delete;

  // Called by the multiplexer: input set -> onReceive, else with a reply
  // area -> onSendPoll (flag more when it asks for another call). The
  // component's result is mapped: low 16 bits 3 -> 0x80000001 (busy), other
  // failures -> 0x80000003 (connection failure), else 0.
  [[nodiscard]] HResult onPort(std::uint8_t* replyArea, std::uint32_t replyCapacity, std::uint32_t* replyLength,
                               const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* flags) override;

  virtual HResult reset() { return 0; }
  // True while output waits for room in the send queue; the unit offers it
  // again after the connection's next send event.
  [[nodiscard]] virtual bool hasPendingOutput() const { return false; }
  [[nodiscard]] virtual HResult onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                           bool* more);
  [[nodiscard]] virtual HResult onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                          const std::uint8_t* input, std::uint32_t inputLength,
                                          std::uint8_t* flags);

  // First 4 characters; 0x80000001 when it cannot be copied.
  [[nodiscard]] HResult setTag(const char* tag);
  [[nodiscard]] const char* getTag() const { return m_Tag; }
  // Stored, and forwarded to the port when attached (0x80000002 when the
  // port refuses).
  [[nodiscard]] HResult setBufferSize(std::uint32_t size);
  [[nodiscard]] bool isAttached() const { return m_pPort != nullptr; }
  // Clears the port, resets, stores the new port (or none) and asks it for
  // the stored buffer size.
  HResult attach(IPort* port);
  // The port's writeRequest with the own tag; 0x80000000 when not attached,
  // else 0 (the port's result is not passed on).
  HResult requestSend();

protected:
  IPort* m_pPort = nullptr;
  char m_Tag[5] = {};
  std::uint32_t m_BufferSize = 0;
};

}  // namespace ComControl
