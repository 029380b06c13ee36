// libFuzzer target over what the recorder list and the storage folder list
// take in from outside. The first byte chooses:
//   even: recorder entries, as the recorder's device reports them: each a
//         kind byte, a play time (four bytes), a mark byte, then a name and
//         an artist up to a zero byte. Whatever the bytes, a listed name is
//         never empty, never hidden and names no other folder; a song slot
//         always ends inside its 64 bytes, holds a start of the name that
//         splits no UTF-8 character of a valid name, and is flagged as cut
//         exactly when it is shorter than the name.
//   odd:  a storage path and a file name (split at the first zero byte):
//         the normalized path has no empty or "." part, keeps its leading
//         "/", and normalizing it again changes nothing; the name without
//         its extension is a start of the name with no "." after it.
#include "Service/RecorderEntryIntake.h"
#include "Service/StoragePathNames.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ferValidUtf8(const std::string& text)
{
    const QByteArray bytes(text.data(), static_cast<int>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

void ferCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::string ferTake(const std::uint8_t*& p, const std::uint8_t* end)
{
    const std::uint8_t* stop = static_cast<const std::uint8_t*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
    const std::uint8_t* last = stop != nullptr ? stop : end;
    std::string out(reinterpret_cast<const char*>(p), static_cast<std::size_t>(last - p));
    p = stop != nullptr ? stop + 1 : end;
    return out;
}

void ferEntries(const std::uint8_t* p, const std::uint8_t* end)
{
    while (end - p >= 6) {
        const std::int32_t kind = static_cast<std::int8_t>(p[0]);
        std::int32_t playTime = 0;
        std::memcpy(&playTime, p + 1, 4);
        const bool marked = (p[5] & 1) != 0;
        p += 6;
        const std::string name = ferTake(p, end);
        const std::string artist = ferTake(p, end);

        if (ZORVAN::isListableRecorderName(kind, name)) {
            ferCheck(!name.empty() && name[0] != '.');
            ferCheck(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
            ferCheck(kind == 2 || kind == 4 || kind == 5);
        }
        ZORVAN::RecorderSongSlot song;
        ZORVAN::fillRecorderSongSlot(kind, name, artist, playTime, marked, &song);
        const char* slots[2] = {song.fileName, song.artistName};
        const std::string* sources[2] = {&name, &artist};
        for (int s = 0; s < 2; ++s) {
            const void* nul = std::memchr(slots[s], 0, ZORVAN::RecorderSongSlot::kNameSize);
            ferCheck(nul != nullptr);
            const std::string stored(slots[s]);
            ferCheck(sources[s]->compare(0, stored.size(), stored) == 0);
            if (ferValidUtf8(*sources[s])) {
                ferCheck(ferValidUtf8(stored));
            }
        }
        const bool cut = std::string(song.fileName).size() < name.size();
        ferCheck(((song.attribute & ZORVAN::RecorderSongSlot::kCutNameAttribute) != 0) == cut);
        ferCheck(((song.attribute & ZORVAN::RecorderSongSlot::kFolderAttribute) != 0) == (kind == 1 || kind == 2));
        ferCheck(song.playTime == static_cast<std::uint32_t>(playTime));
        ferCheck(song.checkMark == (marked ? 1 : 0));
    }
}

void ferPaths(const std::uint8_t* p, const std::uint8_t* end)
{
    const std::string path = ferTake(p, end);
    const std::string name(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
    const std::string normal = ZORVAN::normalizeStoragePath(path);
    ferCheck(ZORVAN::normalizeStoragePath(normal) == normal);
    ferCheck((!path.empty() && path[0] == '/') == (!normal.empty() && normal[0] == '/'));
    ferCheck(normal.find("//") == std::string::npos);
    ferCheck(normal.find("/./") == std::string::npos && normal.compare(0, 2, "./") != 0 && normal != ".");
    const std::string bare = ZORVAN::stripStorageExtension(name);
    ferCheck(name.compare(0, bare.size(), bare) == 0);
    ferCheck(bare.size() == name.size() ? name.find('.') == std::string::npos : name[bare.size()] == '.');
    ferCheck(name.find('.', bare.size() + 1) == std::string::npos || bare.size() == name.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    if ((data[0] & 1) == 0) {
        ferEntries(data + 1, data + size);
    } else {
        ferPaths(data + 1, data + size);
    }
    return 0;
}
