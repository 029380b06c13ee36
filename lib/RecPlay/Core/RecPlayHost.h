#pragma once

// The recorder host: what the rest of the system asks of the USB recorder and
// its accessory port, split in two interfaces.
//
// IRecPlayHost holds the everyday requests (storage, files and folders,
// transport, metadata, versions, failure flags); ExclusiveRecPlayHost holds
// the operations that take the recorder away from its normal use (formatting
// and naming the storage, raw data to the accessory, the controller's mode,
// bus power, firmware update, debug statistics and measurements). One
// recorder object implements both; a client that needs one of them casts the
// object it was given and treats a missing interface as a refused request.
//
// "request..." calls hand a request to the recorder controller and answer
// whether it was accepted (0) or refused (0x80000000: no storage, a request
// already pending, a closed link, a bad argument); the answer of the
// controller arrives later through the recorder's status. "get..." calls read
// what the controller reported last. Names are texts of the recorder's file
// system (long names or 8.3 short names as each call says), passed as they
// are: the recorder resolves them in its current folder. A null name is
// refused.
//
// Threads: any thread; an implementation serialises the calls under its own
// lock (RecPlayMutex) and never blocks longer than its lock's time-out.

#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RecPlay {

// The six bits of the controller's failure flags.
constexpr std::uint32_t REC_FAILURE_FLAGS_ALL = 0x3Fu;

// The controller's operating modes that a client may ask for.
enum class RecMode : std::uint8_t { Idle = 0, Diag = 1 };

// The stream a debug measurement watches: storage writes or storage reads.
enum class RecMeasureTarget : std::uint8_t { Write = 0, Read = 1 };

// The firmware versions the controller reported: boot loader and program.
struct RecFirmwareVersion {
  std::string boot;
  std::string program;
};

// The three counters of a buffer statistic (overrun while recording,
// underrun while playing), in the order the controller reports them.
struct RecBufferStats {
  std::int32_t counter[3] = {0, 0, 0};
};

// A measurement the controller took: its target and its samples.
struct RecMeasureResult {
  RecMeasureTarget target = RecMeasureTarget::Write;
  std::vector<std::uint32_t> samples;
};

class IRecPlayHost {
 public:
  virtual ~IRecPlayHost() = default;

  // Storage.
  [[nodiscard]] virtual HResult requestGetVolumeName() = 0;
  [[nodiscard]] virtual HResult requestGetStorageInfo() = 0;

  // Files and folders of the current folder.
  [[nodiscard]] virtual HResult requestGetFileList() = 0;
  [[nodiscard]] virtual HResult requestMakeDirectory(const char* longName) = 0;
  [[nodiscard]] virtual HResult requestDeleteFile(const char* shortName) = 0;
  [[nodiscard]] virtual HResult requestDeleteDirectory(const char* shortName) = 0;
  [[nodiscard]] virtual HResult requestRenameFile(const char* oldLongName, const char* newLongName) = 0;
  [[nodiscard]] virtual HResult requestRenameDirectory(const char* oldLongName, const char* newLongName) = 0;
  [[nodiscard]] virtual HResult requestChangeCurrentDirectory(const char* shortName) = 0;
  // The user flag word kept with a file.
  [[nodiscard]] virtual HResult setUserFlag(const char* shortName, std::uint32_t flag) = 0;

  // Transport. requestPlay with a null name plays on the paused file;
  // otherwise it starts the file with the controller's play flag.
  [[nodiscard]] virtual HResult requestPlay(const char* shortName, bool playFlag) = 0;
  [[nodiscard]] virtual HResult requestPause() = 0;
  [[nodiscard]] virtual HResult requestStop() = 0;
  [[nodiscard]] virtual HResult requestSetPlayPosition(std::uint32_t milliseconds) = 0;
  // Records PCM into the named file of the current folder.
  [[nodiscard]] virtual HResult requestRecPcm(const char* fileName) = 0;

  // Metadata of an audio file.
  [[nodiscard]] virtual HResult requestGetPcmMetaData(const char* shortName) = 0;
  [[nodiscard]] virtual HResult requestGetMp3MetaData(const char* shortName) = 0;

  // Versions and limits. getFirmwareVersion fails while the controller has
  // reported none.
  [[nodiscard]] virtual HResult getFirmwareVersion(RecFirmwareVersion* version) const = 0;
  [[nodiscard]] virtual HResult requestGetFirmwareVersion() = 0;
  [[nodiscard]] virtual HResult requestGetMfiVersion() = 0;
  [[nodiscard]] virtual HResult requestGetMaxPacketLen() = 0;

  // Failure flags: the six bits of REC_FAILURE_FLAGS_ALL.
  [[nodiscard]] virtual std::uint32_t getFailureFlag() const = 0;
  [[nodiscard]] virtual HResult clearFailureFlag(std::uint32_t mask) = 0;

 protected:
  IRecPlayHost() = default;
  IRecPlayHost(const IRecPlayHost&) = default;
  IRecPlayHost& operator=(const IRecPlayHost&) = default;
};

class ExclusiveRecPlayHost {
 public:
  virtual ~ExclusiveRecPlayHost() = default;

  // Formats the storage with the volume name; names the volume.
  [[nodiscard]] virtual HResult requestFormatUsbStrage(const char* volumeName) = 0;
  [[nodiscard]] virtual HResult requestSetUsbStrageVolumeName(const char* volumeName) = 0;

  // Raw bytes to the accessory connected to the recorder's port.
  [[nodiscard]] virtual HResult requestSendToiOS(const std::uint8_t* data, std::uint32_t length) = 0;

  [[nodiscard]] virtual HResult requestChangeMode(RecMode mode) = 0;
  // Bus power of the USB port.
  [[nodiscard]] virtual HResult requestSetVBUS(bool on) = 0;
  [[nodiscard]] virtual HResult requestFirmwareUpdate() = 0;

  // Debug statistics: the request asks the controller for fresh counters;
  // the getter reads the last ones it reported.
  [[nodiscard]] virtual HResult requestDebugGetOverrunStats() = 0;
  [[nodiscard]] virtual HResult getOverrunStats(RecBufferStats* stats) const = 0;
  [[nodiscard]] virtual HResult requestDebugGetUnderrunStats() = 0;
  [[nodiscard]] virtual HResult getUnderrunStats(RecBufferStats* stats) const = 0;

  // Debug measurements of storage writes or reads.
  [[nodiscard]] virtual HResult requestDebugStartMeasure(RecMeasureTarget target) = 0;
  [[nodiscard]] virtual HResult requestDebugStopMeasure(RecMeasureTarget target) = 0;
  [[nodiscard]] virtual HResult requestDebugGetMeasureResult(RecMeasureResult* result) = 0;

 protected:
  ExclusiveRecPlayHost() = default;
  ExclusiveRecPlayHost(const ExclusiveRecPlayHost&) = default;
  ExclusiveRecPlayHost& operator=(const ExclusiveRecPlayHost&) = default;
};

}  // namespace RecPlay
