#pragma once

#include "hlib_result.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <string>
#include <vector>

// Copies the recorder list's state into fourteen parameters of the "Status"
// field (device kind, folder, play list, current song, transport) and its
// play list into the Song arrays, so that the memory's observers see the
// recorder without asking the list. Writes only.
//
// Names longer than a song slot are cut on a character boundary so that
// they fit with their end; a cut file name is marked with attribute bit 1.
//
// Threads: the Qt main thread (the list's). Every write takes the field's
// lock inside the field; the manager holds none. Results: 0, or 0x80000000
// when any write failed.
namespace ZORVAN {

class RecorderItemCacheList;

class RecorderStatusManager {
public:
    static constexpr std::uint32_t kSongSlot = 64;
    static constexpr std::uint32_t kMaxSongs = 150;
    // Attribute bits of a song.
    static constexpr std::uint8_t kFolderAttribute = 0x1;
    static constexpr std::uint8_t kCutNameAttribute = 0x2;

    RecorderStatusManager();
    virtual ~RecorderStatusManager();
    RecorderStatusManager(const RecorderStatusManager&) = delete;
    RecorderStatusManager& operator=(const RecorderStatusManager&) = delete;

    HResult bindAddresses();
    HResult unbindAddresses();

    HResult publishDeviceKind(const RecorderItemCacheList& list);
    HResult publishDirPath(const RecorderItemCacheList& list);
    HResult publishState(const RecorderItemCacheList& list);
    HResult publishPlayContinue(const RecorderItemCacheList& list);
    HResult publishCheckMark(const RecorderItemCacheList& list, std::int32_t index);
    HResult publishCurrentSong(const RecorderItemCacheList& list);
    HResult publishPlayList(RecorderItemCacheList& list);
    HResult publishTransport(const RecorderItemCacheList& list);

    // The longest start of text that fits a slot of slotSize bytes with its
    // end: at most slotSize - 1 bytes, never ending inside a UTF-8 sequence.
    // cut (may be null) tells whether anything was left out.
    static std::string fitToSlot(const std::string& text, std::uint32_t slotSize, bool* cut);

private:
    enum Address : std::uint32_t {
        kDeviceKind,
        kDirPath,
        kTotalSongs,
        kState,
        kSortMode,
        kSortDirection,
        kSongCheckMark,
        kCurrentSongNo,
        kCurrentFileName,
        kCurrentPlayTime,
        kCurrentPlayPosition,
        kTransportState,
        kRecState,
        kPlayContinue,
        kAddressCount
    };
    HResult write(Address which, const HVariant& value);

    std::vector<char> m_fileNameBuffer;
    std::vector<char> m_artistNameBuffer;
    std::vector<std::uint32_t> m_playTimeBuffer;
    std::vector<std::uint8_t> m_checkMarkBuffer;
    std::vector<std::uint8_t> m_attributeBuffer;
    MMSFUNC::MMSAddress m_addresses[kAddressCount];
};

}  // namespace ZORVAN
