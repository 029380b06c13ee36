#include "hlib_md5.h"

#include <cstring>

namespace {

inline std::uint32_t hlibMd5Rotl(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t hlibMd5Load(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr unsigned kHlibMd5Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t kHlibMd5K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

void hlib_md5Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = hlibMd5Load(block + 4 * i);
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];
  for (unsigned i = 0; i < 64; ++i) {
    std::uint32_t f;
    unsigned g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const std::uint32_t next = b + hlibMd5Rotl(a + f + kHlibMd5K[i] + x[g], kHlibMd5Shift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void hlib_md5Init(HMD5Context* context) {
  if (context == nullptr) return;
  std::memset(context, 0, sizeof(*context));
  context->state[0] = 0x67452301u;
  context->state[1] = 0xEFCDAB89u;
  context->state[2] = 0x98BADCFEu;
  context->state[3] = 0x10325476u;
}

void hlib_md5Update(HMD5Context* context, const void* bytes, std::size_t length) {
  if (context == nullptr || bytes == nullptr || length == 0) return;
  const auto* input = static_cast<const std::uint8_t*>(bytes);
  std::size_t index = (context->count[0] >> 3) & 0x3Fu;
  // The bit count is kept modulo 2^64, as the reference does.
  const std::uint64_t bits = (static_cast<std::uint64_t>(context->count[1]) << 32 | context->count[0]) +
                             (static_cast<std::uint64_t>(length) << 3);
  context->count[0] = static_cast<std::uint32_t>(bits);
  context->count[1] = static_cast<std::uint32_t>(bits >> 32);

  const std::size_t partLength = 64 - index;
  std::size_t i = 0;
  if (length >= partLength) {
    std::memcpy(&context->buffer[index], input, partLength);
    hlib_md5Transform(context->state, context->buffer);
    for (i = partLength; i + 63 < length; i += 64) {
      hlib_md5Transform(context->state, input + i);
    }
    index = 0;
  }
  std::memcpy(&context->buffer[index], input + i, length - i);
}

void hlib_md5Final(std::uint8_t digest[16], HMD5Context* context) {
  if (context == nullptr) return;
  std::uint8_t bitsLe[8];
  for (int i = 0; i < 4; ++i) {
    bitsLe[i] = static_cast<std::uint8_t>(context->count[0] >> (8 * i));
    bitsLe[4 + i] = static_cast<std::uint8_t>(context->count[1] >> (8 * i));
  }
  static const std::uint8_t padding[64] = {0x80};
  const std::size_t index = (context->count[0] >> 3) & 0x3Fu;
  const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
  hlib_md5Update(context, padding, padLength);
  hlib_md5Update(context, bitsLe, 8);
  if (digest != nullptr) {
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) {
        digest[4 * i + k] = static_cast<std::uint8_t>(context->state[i] >> (8 * k));
      }
    }
  }
  std::memset(context, 0, sizeof(*context));
}
