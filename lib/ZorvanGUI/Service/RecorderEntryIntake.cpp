#include "Service/RecorderEntryIntake.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

bool isListableRecorderName(std::int32_t kind, const std::string& name)
{
    if (kind != 2 && kind != 4 && kind != 5) {
        return false;
    }
    return !name.empty() && name[0] != '.' && name.find('\0') == std::string::npos &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

std::string fitTextToSlot(const std::string& text, std::uint32_t slotSize, bool* cut)
{
    // Only the text up to a NUL counts: the memory stores texts, not bytes.
    std::size_t length = std::min(text.size(), std::strlen(text.c_str()));
    bool shortened = length < text.size();
    const std::size_t room = slotSize > 0 ? slotSize - 1 : 0;
    if (length > room) {
        // Step back over at most three continuation bytes so that no UTF-8
        // sequence is split; bytes that are no UTF-8 are cut where they are.
        std::size_t end = room;
        for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u;
             ++back) {
            --end;
        }
        if ((static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
            end = room;
        }
        length = end;
        shortened = true;
    }
    if (cut != nullptr) {
        *cut = shortened;
    }
    return text.substr(0, length);
}

void fillRecorderSongSlot(std::int32_t kind, const std::string& fileName, const std::string& artistName,
                          std::int32_t playTime, bool marked, RecorderSongSlot* out)
{
    *out = RecorderSongSlot();
    bool nameCut = false;
    const std::string name = fitTextToSlot(fileName, RecorderSongSlot::kNameSize, &nameCut);
    const std::string artist = fitTextToSlot(artistName, RecorderSongSlot::kNameSize, nullptr);
    std::memcpy(out->fileName, name.data(), name.size());
    std::memcpy(out->artistName, artist.data(), artist.size());
    out->playTime = static_cast<std::uint32_t>(playTime);
    out->checkMark = marked ? 1 : 0;
    if (kind == 1 || kind == 2) {
        out->attribute |= RecorderSongSlot::kFolderAttribute;
    }
    if (nameCut) {
        out->attribute |= RecorderSongSlot::kCutNameAttribute;
    }
}

}  // namespace ZORVAN
