#pragma once

#include <cstdint>
#include <string>

// What the recorder list takes in from the recorder's entries, without the
// list: which entries are listed, and how a row becomes one song of the
// play list in the Status field (names cut to their 64-byte slots). The
// entries come from the recorder's device, so nothing here trusts them:
// names are any bytes, kinds and times any numbers. No state; any thread.
namespace ZORVAN {

// Kinds 2 (folder), 4 and 5 (audio files) with a name that is not empty,
// does not begin with "." and holds no "/", "\" or NUL: such a name could
// name another folder once it is on the folder stack.
bool isListableRecorderName(std::int32_t kind, const std::string& name);

// The longest start of text (up to its first NUL) that fits a slot of
// slotSize bytes with its end: at most slotSize - 1 bytes, stepping back
// over at most three UTF-8 continuation bytes so that no character is
// split. cut (may be null) tells whether anything was left out.
std::string fitTextToSlot(const std::string& text, std::uint32_t slotSize, bool* cut);

// One song of the play list as the Status field stores it.
struct RecorderSongSlot {
    static constexpr std::uint32_t kNameSize = 64;
    static constexpr std::uint8_t kFolderAttribute = 0x1;
    static constexpr std::uint8_t kCutNameAttribute = 0x2;
    char fileName[kNameSize] = {};
    char artistName[kNameSize] = {};
    std::uint32_t playTime = 0;
    std::uint8_t checkMark = 0;
    std::uint8_t attribute = 0;
};

// Fills a song from a row's kind, names, play time (seconds, as unsigned)
// and play-list mark: names cut to fit, bit 0 for kinds 1 and 2, bit 1 for
// a cut file name.
void fillRecorderSongSlot(std::int32_t kind, const std::string& fileName, const std::string& artistName,
                          std::int32_t playTime, bool marked, RecorderSongSlot* out);

}  // namespace ZORVAN
