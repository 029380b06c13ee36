/*
 * Copies the recorder list's state into parameters of one field, each addressed by a path.
 * Construction reserves the song buffers and binds one address per path; a publisher then queries
 * the list and sends single values through one write helper, which refuses an address that is not
 * bound. The play list takes another way: its rows are packed into member buffers and written as
 * five whole arrays, with the song count following them. Results come back as 0 or the failure bit
 * alone, so publishers join them with a bitwise or.
 */
#include "Service/RecorderStatusManager.h"

#include "Service/RecorderEntryIntake.h"
#include "Service/RecorderItemCacheList.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

// Number of the field used both for binding the addresses and for the array writes of the play
// list.
constexpr std::uint32_t kRsmStatusField = 7;
constexpr std::uint32_t kRsmSongLevels = 4;  // Recorder, PlayList, Song, parameter
// Counted from 0 in the path, so Recorder is level 0, PlayList 1 and Song 2; this is the one level
// whose index varies.
constexpr std::uint32_t kRsmSongLevel = 2;
constexpr std::uint32_t kRsmDirPathSlot = 256;

// In the order of RecorderStatusManager::Address.
constexpr const char* kRsmPaths[] = {
    "Recorder/PlayList/DeviceKind",
    "Recorder/PlayList/DirPath",
    "Recorder/PlayList/TotalSongs",
    "Recorder/PlayList/State",
    "Recorder/PlayList/Sort/Mode",
    "Recorder/PlayList/Sort/Direction",
    "Recorder/PlayList/Song/CheckMark",
    "Recorder/PlayList/Current/SongNo",
    "Recorder/PlayList/Current/FileName",
    "Recorder/PlayList/Current/PlayTime",
    "Recorder/PlayList/Current/PlayPosition",
    "Recorder/Transport/State",
    "Recorder/Transport/RecState",
    "Recorder/Transport/PlayContinue",
};

// The length handed over counts the end byte, so "abc" is passed with 4.
HVariant rsmText(const std::string& text) { return HVariant(text.c_str(), static_cast<int>(text.size()) + 1); }

// Goes through setUInt32 so that the variant holds the unsigned type; the std::int32_t constructor
// is used for the parameters that are signed.
HVariant rsmUnsigned(std::uint32_t value)
{
    HVariant v;
    (void)v.setUInt32(value);
    return v;
}

}  // namespace

RecorderStatusManager::RecorderStatusManager()
{
    // Room for 150 songs of 64 bytes, 9600 in all. publishPlayList never asks for more than
    // kMaxSongs, so its assign calls do not reallocate.
    m_fileNameBuffer.reserve(kMaxSongs * kSongSlot);
    m_artistNameBuffer.reserve(kMaxSongs * kSongSlot);
    m_playTimeBuffer.reserve(kMaxSongs);
    m_checkMarkBuffer.reserve(kMaxSongs);
    m_attributeBuffer.reserve(kMaxSongs);
    (void)bindAddresses();
}

RecorderStatusManager::~RecorderStatusManager() { (void)unbindAddresses(); }

// A path that cannot be bound does not stop the loop: the other addresses are still bound, and
// only writes to the failed one are refused later. Without the field nothing is bound at all.
HResult RecorderStatusManager::bindAddresses()
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMS::Field* field = fields.getField(kRsmStatusField);
    if (field == nullptr) {
        return 0x80000000u;
    }
    HResult result = 0;
    for (std::uint32_t i = 0; i < kAddressCount; ++i) {
        // kRsmPaths is indexed by the Address value, so a new parameter needs its enum entry and
        // its path at the same position.
        if (hlib_failed(m_addresses[i].setAddress(field, nullptr, kRsmPaths[i]))) {
            result = 0x80000000u;
        }
    }
    return result;
}

HResult RecorderStatusManager::unbindAddresses()
{
    for (MMSFUNC::MMSAddress& a : m_addresses) {
        (void)a.clear();
    }
    return 0;
}

// Folds every failure code into 0x80000000, which keeps the joined results of several writes
// meaningful.
HResult RecorderStatusManager::write(Address which, const HVariant& value)
{
    MMSFUNC::MMSAddress& a = m_addresses[which];
    if (!a.isBound()) {
        return 0x80000000u;
    }
    return hlib_failed(a.setValue(value)) ? 0x80000000u : 0u;
}

std::string RecorderStatusManager::fitToSlot(const std::string& text, std::uint32_t slotSize, bool* cut)
{
    return fitTextToSlot(text, slotSize, cut);
}

HResult RecorderStatusManager::publishDeviceKind(const RecorderItemCacheList& list)
{
    return write(kDeviceKind, HVariant(static_cast<std::int32_t>(list.deviceKind)));
}

HResult RecorderStatusManager::publishDirPath(const RecorderItemCacheList& list)
{
    // Latin-1 takes one byte per UTF-16 unit; at most 255 bytes are kept beside the end byte of
    // the 256-byte slot.
    const QByteArray latin = list.currentPath().toLatin1();
    const std::string path = fitToSlot(std::string(latin.constData(), static_cast<std::size_t>(latin.size())),
                                       kRsmDirPathSlot, nullptr);
    return write(kDirPath, rsmText(path));
}

HResult RecorderStatusManager::publishState(const RecorderItemCacheList& list)
{
    // Publishes 1 only for device kind 1 with a list that is not ready. Every other kind, 0
    // included, publishes 0.
    const bool building = list.deviceKind == 1 && !list.isListReady();
    return write(kState, rsmUnsigned(building ? 1u : 0u));
}

HResult RecorderStatusManager::publishPlayContinue(const RecorderItemCacheList& list)
{
    return write(kPlayContinue, rsmUnsigned(list.playContinue ? 1u : 0u));
}

// Rewrites the mark of a single song, so a toggled mark does not need the whole play list
// published again.
HResult RecorderStatusManager::publishCheckMark(const RecorderItemCacheList& list, std::int32_t index)
{
    // The Song arrays are filled for positions 0 to 149 only, so a row beyond them has no mark to
    // write.
    if (index < 0 || static_cast<std::uint32_t>(index) >= kMaxSongs) {
        return 0x80000000u;
    }
    const RecorderItemCache row = list.rowAt(index);
    // The address is shared by all songs and keeps the index set last, so it has to be pointed at
    // this song before each write.
    if (!row.isValid() || hlib_failed(m_addresses[kSongCheckMark].setIndex(kRsmSongLevel, index))) {
        return 0x80000000u;
    }
    return write(kSongCheckMark, HVariant(static_cast<std::int32_t>(row.isMarked() ? 1 : 0)));
}

// The song number and name go out before the play position is asked for; if that query fails, they
// are already written although the result is a failure.
HResult RecorderStatusManager::publishCurrentSong(const RecorderItemCacheList& list)
{
    std::int32_t position = -1;
    const RecorderItemCache row = list.currentFileRow(&position);
    if (!row.isValid() || position < 0) {
        return 0x80000000u;
    }
    HResult result = write(kCurrentSongNo, HVariant(static_cast<std::int32_t>(position)));
    bool cut = false;
    // A slot size of 65 leaves 64 bytes for the name: a 70-byte ASCII name keeps its first 64.
    result |= write(kCurrentFileName, rsmText(fitToSlot(row.fileName, kSongSlot + 1, &cut)));
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    std::uint32_t playPosition = 0;
    std::uint32_t playTime = 0;
    if (hlib_failed(list.getPlayPosition(&playPosition, &playTime))) {
        return 0x80000000u;
    }
    result |= write(kCurrentPlayTime, rsmUnsigned(playTime));
    result |= write(kCurrentPlayPosition, rsmUnsigned(playPosition));
    return hlib_failed(result) ? 0x80000000u : 0u;
}

HResult RecorderStatusManager::publishPlayList(RecorderItemCacheList& list)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMS::Field* field = fields.getField(kRsmStatusField);
    const MMSFUNC::FieldInfo* info = fields.getFieldInfo(kRsmStatusField);
    if (field == nullptr || info == nullptr) {
        return 0x80000000u;
    }
    (void)write(kSortMode, rsmUnsigned(static_cast<std::uint32_t>(list.sortColumn())));
    (void)write(kSortDirection, rsmUnsigned(list.sortDirection() ? 1u : 0u));

    const std::size_t count = list.rows.size();
    // For an empty list the count of 0 is the whole message: the Song arrays and the current song
    // number are not written.
    if (count == 0) {
        return write(kTotalSongs, rsmUnsigned(0));
    }
    // Only the arrays are capped. With 200 rows, 150 songs are written while the total below still
    // says 200.
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count, kMaxSongs));
    // Song i starts at byte i * 64 of the name buffers, so 3 songs take 192 bytes each for file
    // names and artists.
    m_fileNameBuffer.assign(static_cast<std::size_t>(n) * kSongSlot, '\0');
    m_artistNameBuffer.assign(static_cast<std::size_t>(n) * kSongSlot, '\0');
    m_playTimeBuffer.assign(n, 0);
    m_checkMarkBuffer.assign(n, 0);
    m_attributeBuffer.assign(n, 0);
    RecorderSongSlot song;
    for (std::uint32_t i = 0; i < n; ++i) {
        const RecorderItemCache& row = list.rows[i];
        fillRecorderSongSlot(row.kind, row.fileName, row.artistName, row.playTime(), row.isMarked(), &song);
        std::memcpy(&m_fileNameBuffer[static_cast<std::size_t>(i) * kSongSlot], song.fileName, kSongSlot);
        std::memcpy(&m_artistNameBuffer[static_cast<std::size_t>(i) * kSongSlot], song.artistName, kSongSlot);
        m_playTimeBuffer[i] = song.playTime;
        m_checkMarkBuffer[i] = song.checkMark;
        m_attributeBuffer[i] = song.attribute;
    }

    const std::uint32_t lower[kRsmSongLevels] = {0, 0, 0, 0};
    // Bounds are inclusive and only the Song level spans a range: 3 songs give {0, 0, 2, 0}. n is
    // at least 1 here because the empty list has returned, so n - 1 cannot wrap.
    const std::uint32_t upper[kRsmSongLevels] = {0, 0, n - 1, 0};
    const HVariantArray names(m_fileNameBuffer.data(), HVariant::String, kSongSlot, n);
    const HVariantArray artists(m_artistNameBuffer.data(), HVariant::String, kSongSlot, n);
    // The size argument matches the element width of the buffer: 4 bytes for a play time, 1 byte
    // for a mark or an attribute.
    const HVariantArray times(m_playTimeBuffer.data(), HVariant::UInt32, 4, n);
    const HVariantArray marks(m_checkMarkBuffer.data(), HVariant::UInt32, 1, n);
    const HVariantArray attributes(m_attributeBuffer.data(), HVariant::UInt32, 1, n);
    struct Column {
        const char* path;
        const HVariantArray* values;
    };
    const Column columns[] = {{"Recorder/PlayList/Song/FileName", &names},
                              {"Recorder/PlayList/Song/ArtistName", &artists},
                              {"Recorder/PlayList/Song/PlayTime", &times},
                              {"Recorder/PlayList/Song/CheckMark", &marks},
                              {"Recorder/PlayList/Song/Attribute", &attributes}};
    bool failed = false;
    // All five columns are attempted even after one has failed.
    for (const Column& c : columns) {
        const HResult r = field->setValuesByPath(*c.values, info->name, c.path,
                                                 static_cast<std::uint32_t>(std::strlen(c.path)), lower, upper,
                                                 kRsmSongLevels, 0, false, true, 0, 0, nullptr);
        failed = failed || hlib_failed(r);
    }
    // With a column missing the arrays do not belong together, so the count is set to 0 rather
    // than announcing songs that were only partly written.
    if (failed) {
        (void)write(kTotalSongs, HVariant(static_cast<std::int32_t>(0)));
        return 0x80000000u;
    }
    // Written after the arrays, so whoever reacts to the count finds the songs already in place.
    HResult result = write(kTotalSongs, rsmUnsigned(static_cast<std::uint32_t>(count)));
    std::int32_t current = -1;
    (void)list.currentFileRow(&current);
    // The parameter is signed: 0xFFFFFFFF (none) is written as -1, its bits.
    result |= write(kCurrentSongNo, HVariant(static_cast<std::int32_t>(current < 0 ? -1 : current)));
    return hlib_failed(result) ? 0x80000000u : 0u;
}

HResult RecorderStatusManager::publishTransport(const RecorderItemCacheList& list)
{
    HResult result = write(kTransportState, rsmUnsigned(static_cast<std::uint32_t>(list.transportState())));
    result |= write(kRecState, rsmUnsigned(static_cast<std::uint32_t>(list.recordPhase)));
    result |= write(kPlayContinue, rsmUnsigned(list.playContinue ? 1u : 0u));
    return hlib_failed(result) ? 0x80000000u : 0u;
}

}  // namespace ZORVAN
