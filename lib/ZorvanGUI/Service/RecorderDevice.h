#pragma once

#include "ZorvanItemCache.h"
#include "ZorvanKeyServices.h"

#include "hlib_result.h"

#include <cstdint>
#include <string>

// What the recorder list model asks of the console's audio recorder beyond
// what the recorder key reads. The recorder is the one published in the key
// services (getKeyServices().recorder); it is a full recorder for the list
// only when it also implements IRecorderDevice, and its status a full status
// when it implements IRecorderStatus. The editor's recorder core does
// neither, so the list sees no recorder and answers as the console does
// without one.
//
// Threads: every call comes from the Qt main thread; the recorder may call
// the registered callbacks from any thread.
namespace RecPlay {

// The transport state as the recorder reports it.
enum TRANSPORT : std::int32_t {
    kTransportStopped = 0,
    kTransportPlaying = 1,
    kTransportRecording = 2,
    kTransportPaused = 3,
    kTransportUnavailable = 4,
};

}  // namespace RecPlay

namespace ZORVAN {

// One directory entry as the recorder reports it. Names are bytes as the
// device gives them (they are meant to be UTF-8 but nothing guarantees it).
struct RecorderEntry {
    std::int32_t kind = 0;  // 2 folder, 4 and 5 audio files, others not listed
    std::string fileName;
    std::string extraText1;
    // The fourth is the sample rate (Hz), the sixth the play time (s), the
    // eighth the bit rate (bit/s).
    std::int32_t entryValues[8] = {};
    std::string artistName;
    std::string extraText2;
    std::uint32_t flags = 0;  // as last stored with setEntryFlags
};

// The format of a new recording.
struct RecorderFormat {
    std::int32_t channels = 2;
    std::uint32_t sampleRate = 0;
    std::int32_t bits = 24;
    std::int32_t reserved = 0;
};

// The full status. Of the key's part: getFirstState is the device state (2
// ready), getSecondState the media state (1 none, 2 and 3 the two kinds),
// isAvailable the first media check.
class IRecorderStatus : public IKeyRecorderStatus {
public:
    // The second media check (2: the second kind is usable).
    virtual std::int32_t getSecondMediaCheck() = 0;
    // False while the recorder still builds the listing of its folder.
    virtual bool isListReady() = 0;
    // Audio files of the current folder.
    virtual std::int32_t getFileCount() = 0;
    // Entries of the current folder (readable with getEntry).
    virtual std::int32_t getEntryCount() = 0;
    // Negative for an index the recorder has no entry for.
    [[nodiscard]] virtual HResult getEntry(std::int32_t index, RecorderEntry* out) = 0;
    // Play position and play time of the current file, in seconds.
    [[nodiscard]] virtual HResult getPlayPosition(std::uint32_t* position, std::uint32_t* time) = 0;
    // Capacity and used space of the storage, in kilobytes.
    [[nodiscard]] virtual HResult getStorageSpace(std::uint64_t* capacity, std::uint64_t* used) = 0;
    [[nodiscard]] virtual HResult getDeviceName(std::string* out) = 0;
};

// The full recorder. Every operation answers 0 on success; stop answers
// 0x80000000 for a refusal.
class IRecorderDevice : public IKeyRecorder {
public:
    // name: a folder of the current folder, or ".." for up.
    [[nodiscard]] virtual HResult changeDirectory(const std::string& name) = 0;
    // An empty name resumes; start false only loads the file.
    [[nodiscard]] virtual HResult play(const std::string& fileName, bool start) = 0;
    [[nodiscard]] virtual HResult pause() = 0;
    [[nodiscard]] virtual HResult stop() = 0;
    // texts: title and artist of the new file.
    [[nodiscard]] virtual HResult record(const std::string& fileName, const RecorderFormat& format,
                                         const std::string& title, const std::string& artist,
                                         const ItemDateTime& started) = 0;
    // Stores the list's flags of the entry of that name.
    virtual HResult setEntryFlags(const std::string& fileName, std::uint32_t flags) = 0;
};

}  // namespace ZORVAN
