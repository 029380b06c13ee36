/*
 * Separates the protocol commands from the system they act on: server commands call providers to
 * carry out requests, and client commands call receivers to deliver what a line brought. Each
 * command gets one context record and reaches the interfaces through its pointers. Parameters and
 * meters are addressed in two steps: find turns the address text into a handle, and later calls
 * take that handle, for parameter values together with x and y. Scenes need no handle and are
 * chosen by category and index.
 */
#pragma once

// What the SCP command sets read and change the system through: the server's
// providers and the client's receivers, and the context records handed to
// every command. No class of this system implements them; an engine that
// serves or drives a connection supplies them. Every operation returns a
// result code, negative for failure; set operations answer 1 when the value
// now held differs from the one requested.

#include "scp_Session.h"

#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>

namespace SCP {

// A meter description: the address (UTF-16, NUL-terminated, 66 code units),
// the number of points and the type index.
struct ScpMeterDescription : ScpMeterInfo {
  // Room for 65 code units and the terminator. The initialiser zeroes the array, so a new record
  // holds an empty, terminated address; code that fills it must keep a zero at the end.
  char16_t address[66] = {};
};

// Output strings belong to the caller, who also sets their capacity before the call.
class IScpServerDeviceProvider {
public:
  virtual ~IScpServerDeviceProvider() = default;
  // data: capacity 65 for info, 201 for status.
  [[nodiscard]] virtual HResult getDevInfo(ScpUnicodeString* data, const ScpUnicodeString& tag) = 0;
  // Needs a string of capacity 201, so one prepared for getDevInfo with 65 is too small to reuse
  // here.
  [[nodiscard]] virtual HResult getDevStatus(ScpUnicodeString* data, const ScpUnicodeString& tag) = 0;
  // Carries no peer, unlike the parameter setters, so the provider cannot tell from the arguments
  // which connection asked.
  [[nodiscard]] virtual HResult setDevMode(const ScpUnicodeString& mode) = 0;
  // data: at most 8 words of at most 32 characters.
  [[nodiscard]] virtual HResult raiseEvent(const ScpUnicodeString& eventId, const ScpStringTable& data) = 0;
};

class IScpServerParameterProvider {
public:
  virtual ~IScpServerParameterProvider() = default;
  // First step for any address that arrives as text. Test the result before using the handle,
  // since a negative one means the lookup failed.
  [[nodiscard]] virtual HResult find(std::int32_t* handle, const ScpUnicodeString& address) = 0;
  // The reverse of find: it gives the address text for a handle.
  [[nodiscard]] virtual HResult addressText(ScpUnicodeString* text, std::int32_t handle) = 0;
  // Returns the count itself and not a result code, so the usual failure test does not apply;
  // getSceneCount and getMeterCount do the same.
  [[nodiscard]] virtual std::int32_t getParameterCount() = 0;
  // Success is not only 0. If 120 is requested and 100 is held afterwards, the answer is 1, so
  // callers must test for a negative result and not for a nonzero one.
  [[nodiscard]] virtual HResult setValue(std::int32_t peer, std::int32_t handle, std::int32_t x, std::int32_t y,
                                         const HVariant& value) = 0;
  // The value means nothing without its resolution, so the two must be passed on together.
  [[nodiscard]] virtual HResult setNormalized(std::int32_t peer, std::int32_t handle, std::int32_t x,
                                              std::int32_t y, std::int32_t value, std::int32_t resolution) = 0;
  [[nodiscard]] virtual HResult setRelative(std::int32_t peer, std::int32_t handle, std::int32_t x, std::int32_t y,
                                            std::int32_t step, std::int32_t a, std::int32_t b) = 0;
  [[nodiscard]] virtual HResult setText(std::int32_t peer, std::int32_t handle, std::int32_t x, std::int32_t y,
                                        const ScpUnicodeString& text) = 0;
  [[nodiscard]] virtual HResult getValue(std::int32_t peer, HVariant* value, std::int32_t handle, std::int32_t x,
                                         std::int32_t y) = 0;
  // Here resolution comes before the handle, while setNormalized takes it last. All of these are
  // 32-bit integers, so the compiler will not notice swapped arguments.
  [[nodiscard]] virtual HResult getNormalized(std::int32_t peer, std::int32_t* value, std::int32_t resolution,
                                              std::int32_t handle, std::int32_t x, std::int32_t y) = 0;
  // text: capacity 33.
  [[nodiscard]] virtual HResult getText(std::int32_t peer, ScpUnicodeString* text, std::int32_t handle,
                                        std::int32_t x, std::int32_t y) = 0;
  // Takes a handle, so an index from a prminfo line is not a valid argument by itself.
  [[nodiscard]] virtual HResult getInfo(ScpParameterInfo* info, std::int32_t handle) = 0;
  [[nodiscard]] virtual std::int32_t getSceneCount(const ScpUnicodeString& category) = 0;
  [[nodiscard]] virtual HResult getSceneInfo(ScpSceneInfo* info, const ScpUnicodeString& category,
                                             std::int32_t index) = 0;
  // Sets both outputs on every call, also when it fails.
  [[nodiscard]] virtual HResult getCurrentScene(std::int32_t* index, std::uint8_t* modified,
                                                const ScpUnicodeString& category) = 0;
  [[nodiscard]] virtual HResult recallScene(std::int32_t peer, const ScpUnicodeString& category,
                                            std::int32_t index) = 0;
  // Has the same argument list as recallScene but the opposite effect, so a mix-up of the two
  // calls compiles and overwrites the scene.
  [[nodiscard]] virtual HResult storeScene(std::int32_t peer, const ScpUnicodeString& category,
                                           std::int32_t index) = 0;
};

class IScpServerMeterProvider {
public:
  virtual ~IScpServerMeterProvider() = default;
  [[nodiscard]] virtual HResult find(std::int32_t* handle, const ScpUnicodeString& address) = 0;
  [[nodiscard]] virtual HResult addressText(ScpUnicodeString* text, std::int32_t handle) = 0;
  [[nodiscard]] virtual std::int32_t getMeterCount() = 0;
  // Takes an index and not the handle that find writes. Both are plain 32-bit integers, so keep
  // them apart in the caller.
  [[nodiscard]] virtual HResult getMeterInfo(ScpMeterDescription* info, std::int32_t index) = 0;
};

// Holds plain pointers and frees nothing, so the objects must outlive every command that runs with
// this record. The pointers start as null and have to be filled in before a command uses them.
struct ScpServerContext {
  std::uintptr_t reserved = 0;
  IScpServerDeviceProvider* device = nullptr;
  IScpServerParameterProvider* parameter = nullptr;
  IScpServerMeterProvider* meter = nullptr;
  ScpSessionData* session = nullptr;
};

// Strings come in as const references, so these calls deliver data and cannot hand a changed text
// back to the command.
class IScpClientDeviceReceiver {
public:
  virtual ~IScpClientDeviceReceiver() = default;
  [[nodiscard]] virtual HResult onDevInfo(std::int32_t unit, const ScpUnicodeString& data,
                                          const ScpUnicodeString& tag) = 0;
  [[nodiscard]] virtual HResult onDevStatus(std::int32_t unit, const ScpUnicodeString& data,
                                            const ScpUnicodeString& tag) = 0;
  [[nodiscard]] virtual HResult onDevMode(std::int32_t unit, const ScpUnicodeString& mode) = 0;
  [[nodiscard]] virtual HResult onEvent(std::int32_t unit, const ScpUnicodeString& eventId,
                                        const ScpUnicodeString& data) = 0;
};

// Works in both directions: the set and on... calls deliver what a line carried, while the find
// and get calls let a command read what the receiver holds.
class IScpClientParameterReceiver {
public:
  virtual ~IScpClientParameterReceiver() = default;
  [[nodiscard]] virtual HResult find(std::int32_t* handle, const ScpUnicodeString& address) = 0;
  [[nodiscard]] virtual HResult addressText(ScpUnicodeString* text, std::int32_t handle) = 0;
  // Takes no unit, although onMeterCount does.
  [[nodiscard]] virtual HResult onParameterCount(std::int32_t number) = 0;
  [[nodiscard]] virtual HResult setValue(std::int32_t unit, std::int32_t handle, std::int32_t x, std::int32_t y,
                                         const HVariant& value) = 0;
  [[nodiscard]] virtual HResult setNormalized(std::int32_t unit, std::int32_t handle, std::int32_t x,
                                              std::int32_t y, std::int32_t value, std::int32_t resolution) = 0;
  [[nodiscard]] virtual HResult setText(std::int32_t unit, std::int32_t handle, std::int32_t x, std::int32_t y,
                                        const ScpUnicodeString& text) = 0;
  // The handle-based calls need find first; this one takes the index from the line, because it
  // describes a parameter by its position.
  [[nodiscard]] virtual HResult onParameterInfo(const ScpParameterInfo& info, std::int32_t index) = 0;
  [[nodiscard]] virtual HResult getValue(std::int32_t unit, HVariant* value, std::int32_t handle, std::int32_t x,
                                         std::int32_t y) = 0;
  // Has the argument order of the server's getNormalized, with resolution ahead of the handle, and
  // the same risk of an unnoticed swap.
  [[nodiscard]] virtual HResult getNormalized(std::int32_t unit, std::int32_t* value, std::int32_t resolution,
                                              std::int32_t handle, std::int32_t x, std::int32_t y) = 0;
  [[nodiscard]] virtual HResult getText(std::int32_t unit, ScpUnicodeString* text, std::int32_t handle,
                                        std::int32_t x, std::int32_t y) = 0;
  [[nodiscard]] virtual HResult getInfo(ScpParameterInfo* info, std::int32_t handle) = 0;
  [[nodiscard]] virtual HResult onSceneCount(const ScpUnicodeString& category, std::int32_t number) = 0;
  [[nodiscard]] virtual HResult onSceneInfo(const ScpSceneInfo& info, const ScpUnicodeString& category,
                                            std::int32_t index) = 0;
  // index: in/out, the receiver may change it.
  [[nodiscard]] virtual HResult onCurrentScene(std::int32_t* index, bool modified, std::int32_t unit,
                                               const ScpUnicodeString& category) = 0;
  // Reports a recall that has taken place; it does not ask the receiver to start one.
  [[nodiscard]] virtual HResult onSceneRecalled(std::int32_t unit, const ScpUnicodeString& category,
                                                std::int32_t index) = 0;
  [[nodiscard]] virtual HResult onSceneUpdated(std::int32_t unit, const ScpUnicodeString& category,
                                               std::int32_t index) = 0;
};

// Meter data is delivered by handle, which requires find, whereas meter descriptions are delivered
// by index.
class IScpClientMeterReceiver {
public:
  virtual ~IScpClientMeterReceiver() = default;
  [[nodiscard]] virtual HResult find(std::int32_t* handle, const ScpUnicodeString& address) = 0;
  [[nodiscard]] virtual HResult addressText(ScpUnicodeString* text, std::int32_t handle) = 0;
  // bytes: count (at most 150) meter values.
  [[nodiscard]] virtual HResult onMeterData(std::int32_t unit, const std::uint8_t* bytes, std::int32_t count,
                                            std::int32_t handle) = 0;
  [[nodiscard]] virtual HResult onMeterInfo(std::int32_t unit, const ScpMeterDescription& info,
                                            std::int32_t index) = 0;
  [[nodiscard]] virtual HResult onMeterCount(std::int32_t unit, std::int32_t number) = 0;
};

// Has the same shape and ownership rule as ScpServerContext but is a separate type, so a record
// for one side cannot be passed to commands of the other.
struct ScpClientContext {
  std::uintptr_t reserved = 0;
  IScpClientDeviceReceiver* device = nullptr;
  IScpClientParameterReceiver* parameter = nullptr;
  IScpClientMeterReceiver* meter = nullptr;
  ScpSessionData* session = nullptr;
};

}  // namespace SCP
