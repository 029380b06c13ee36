#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// What a file holds, as a record of a change that replaces a user's files
// knows the files it put in place: their size and a digest of their bytes
// (SHA-256). Unlike device and inode numbers, which a drive remounted or
// plugged into another port changes, this identity survives whatever the
// drive does meanwhile.
namespace FILECACHE {

struct ContentId {
    bool known = false;
    std::uint64_t size = 0;
    std::array<std::uint8_t, 32> digest{};

    bool operator==(const ContentId& other) const
    {
        return known == other.known && size == other.size && digest == other.digest;
    }
    bool operator!=(const ContentId& other) const { return !(*this == other); }

    // "<size>:<64 hexadecimal digits in lower case>"; "-" when not known.
    [[nodiscard]] std::string toText() const;
    // The reverse; false (and *this unchanged) for anything else.
    [[nodiscard]] bool fromText(const std::string& text);
};

// The identity of the regular file at path (a link is not followed, nor
// anything but a regular file read). False when it cannot be read whole.
[[nodiscard]] bool contentIdOf(const std::string& path, ContentId* id);

// SHA-256 over bytes fed in pieces (FIPS 180-4).
class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    // The digest of everything added; the object is then spent.
    [[nodiscard]] std::array<std::uint8_t, 32> finish();

private:
    void block(const std::uint8_t* p);

    std::uint32_t m_state[8];
    std::uint8_t m_buffer[64];
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

}  // namespace FILECACHE
