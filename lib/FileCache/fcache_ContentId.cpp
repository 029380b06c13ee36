/*
 * Identifies a file by its byte count and SHA-256 digest, and converts that identity to and from
 * one text field. contentIdOf streams the file through Sha256 in pieces: add passes full 64-byte
 * blocks to block and buffers the remainder, and finish pads the message and returns the digest.
 * toText and fromText carry the result through a record as decimal size, colon and 64 hexadecimal
 * digits. An id is filled in only after everything has succeeded, so a failed read or parse leaves
 * the caller's value unchanged.
 */
#include "fcache_ContentId.h"

#include "fsw.h"

#include <cstring>
#include <vector>

namespace FILECACHE {

namespace {

constexpr std::uint32_t kFcidRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline std::uint32_t fcidRotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      m_buffer{}
{
}

// Mixes one 64-byte block into m_state. The caller must supply all 64 bytes; the result depends on
// every block before it, so blocks have to arrive in message order.
void Sha256::block(const std::uint8_t* p)
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
               (std::uint32_t(p[4 * i + 2]) << 8) | std::uint32_t(p[4 * i + 3]);
    }
    // The 16 message words are stretched to 64, each new one built from words 2, 7, 15 and 16
    // places back, so the loop must run upwards.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = fcidRotate(w[i - 15], 7) ^ fcidRotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = fcidRotate(w[i - 2], 17) ^ fcidRotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = fcidRotate(e, 6) ^ fcidRotate(e, 11) ^ fcidRotate(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choose + kFcidRound[i] + w[i];
        const std::uint32_t s0 = fcidRotate(a, 2) ^ fcidRotate(a, 13) ^ fcidRotate(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The shift runs from h down to a so that each value is passed on before it is
        // overwritten; t1 and t2 already hold what the old values contributed.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::add(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_length += size;
    while (size > 0) {
        // Whole blocks are hashed straight from the caller's memory, but only while nothing is
        // buffered; otherwise earlier bytes would be hashed after later ones. With 10 bytes
        // buffered and 100 added, 54 complete the first block and 46 stay buffered.
        if (m_buffered == 0 && size >= 64) {
            block(p);
            p += 64;
            size -= 64;
            continue;
        }
        const std::size_t take = size < 64 - m_buffered ? size : 64 - m_buffered;
        std::memcpy(m_buffer + m_buffered, p, take);
        m_buffered += take;
        p += take;
        size -= take;
        if (m_buffered == 64) {
            block(m_buffer);
            m_buffered = 0;
        }
    }
}

std::array<std::uint8_t, 32> Sha256::finish()
{
    // The length is taken before padding, because add counts the padding bytes too. Padding also
    // changes the state, so the object can't go on to hash more data or be finished a second time.
    const std::uint64_t bits = m_length * 8;
    const std::uint8_t one = 0x80;
    add(&one, 1);
    const std::uint8_t zero = 0;
    // Zeros run until 8 bytes are left in the block for the length. A 3-byte message gets 0x80 and
    // 52 zeros; with 60 bytes buffered, the padding spills into one more block.
    while (m_buffered != 56) {
        add(&zero, 1);
    }
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    add(length, 8);
    std::array<std::uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<std::uint8_t>(m_state[i] >> 24);
        digest[4 * i + 1] = static_cast<std::uint8_t>(m_state[i] >> 16);
        digest[4 * i + 2] = static_cast<std::uint8_t>(m_state[i] >> 8);
        digest[4 * i + 3] = static_cast<std::uint8_t>(m_state[i]);
    }
    return digest;
}

std::string ContentId::toText() const
{
    if (!known) {
        return "-";
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text = std::to_string(size) + ":";
    for (const std::uint8_t b : digest) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    }
    return text;
}

bool ContentId::fromText(const std::string& text)
{
    const std::size_t colon = text.find(':');
    // A 64-bit size has at most 20 decimal digits, and the exact total length rules out trailing
    // text: a size of "12" needs 2 + 1 + 64 = 67 characters.
    if (colon == std::string::npos || colon == 0 || colon > 20 || text.size() != colon + 1 + 64) {
        return false;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Dividing back exposes a wrapped product: for 18446744073709551616 the last step yields
        // 0, and 0 / 10 is not the previous value.
        if (next / 10 != value) {
            return false;
        }
        value = next;
    }
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < 32; ++i) {
        int nibbles[2];
        for (int k = 0; k < 2; ++k) {
            const char c = text[colon + 1 + 2 * i + k];
            // Only lower-case digits pass, the form toText writes; "a3" becomes 10 * 16 + 3 = 163.
            nibbles[k] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (nibbles[k] < 0) {
                return false;
            }
        }
        bytes[i] = static_cast<std::uint8_t>(nibbles[0] * 16 + nibbles[1]);
    }
    known = true;
    size = value;
    digest = bytes;
    return true;
}

bool contentIdOf(const std::string& path, ContentId* id)
{
    fsw_handle handle = FSW_NO_FILE;
    std::uint64_t size = 0;
    if (path.empty() || hlib_failed(fsw_openRegular(&handle, path.c_str(), FSW_OPEN_NO_LINK, &size))) {
        return false;
    }
    Sha256 sha;
    std::vector<char> chunk(64 * 1024);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        std::uint32_t got = 0;
        const HResult r = fsw_read(chunk.data(), &got, static_cast<std::uint32_t>(chunk.size()), &handle);
        if (hlib_failed(r)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes is the end of the file; an empty file therefore still
        // gets a known id, with size 0.
        if (got == 0) {
            break;
        }
        sha.add(chunk.data(), got);
        total += got;
    }
    (void)fsw_close(&handle);
    if (!ok) {
        return false;
    }
    id->known = true;
    // The size recorded is the number of bytes hashed, so size and digest describe the same data
    // even if the file's length changed after it was opened.
    id->size = total;
    id->digest = sha.finish();
    return true;
}

}  // namespace FILECACHE
