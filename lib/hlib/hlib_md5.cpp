/*
 * Computes MD5 digests over data that arrives in pieces of any length. A context carries the
 * four-word chaining state, the total bit count and a 64-byte buffer for input that does not yet
 * fill a block. Init must come first; each update tops up the buffer, transforms full blocks and
 * keeps the rest; final pads through update itself, writes the digest and wipes the context. The
 * position in the buffer is not stored but derived from the bit count, so the two must advance
 * together.
 */
#include "hlib_md5.h"

#include <cstring>

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline std::uint32_t hlibMd5Rotl(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Assembles the word byte by byte, low byte first, so neither host byte order nor alignment
// matters: 01 02 03 04 gives 0x04030201.
inline std::uint32_t hlibMd5Load(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The four round functions of RFC 1321, in the forms that need the fewest
// operations, and one step: a = b + rotl(a + f(b, c, d) + x + k, s).
#define HLIB_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define HLIB_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define HLIB_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define HLIB_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements and uses its arguments more than once, so pass plain variables and
// never make it the body of an unbraced if.
#define HLIB_MD5_STEP(f, a, b, c, d, x, k, s) \
  (a) += f((b), (c), (d)) + (x) + (k);        \
  (a) = hlibMd5Rotl((a), (s)) + (b)
// The second round as two disjoint parts added one by one: the part without
// b is ready before b is, which shortens the chain of each step.
#define HLIB_MD5_STEP_G(a, b, c, d, x, k, s) \
  (a) += ((c) & ~(d)) + (x) + (k);          \
  (a) += (b) & (d);                         \
  (a) = hlibMd5Rotl((a), (s)) + (b)

}  // namespace

void hlib_md5Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = hlibMd5Load(block + 4 * i);
  // Work on copies: the incoming state is needed again at the end.
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];

  // Each step changes only its first argument. The roles rotate a, d, c, b, so every step builds
  // on the one before, and after four steps the names line up again. This round takes the words in
  // order.
  HLIB_MD5_STEP(HLIB_MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
  HLIB_MD5_STEP(HLIB_MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
  HLIB_MD5_STEP(HLIB_MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
  HLIB_MD5_STEP(HLIB_MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
  HLIB_MD5_STEP(HLIB_MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
  HLIB_MD5_STEP(HLIB_MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
  HLIB_MD5_STEP(HLIB_MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
  HLIB_MD5_STEP(HLIB_MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
  HLIB_MD5_STEP(HLIB_MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
  HLIB_MD5_STEP(HLIB_MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
  HLIB_MD5_STEP(HLIB_MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
  HLIB_MD5_STEP(HLIB_MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
  HLIB_MD5_STEP(HLIB_MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
  HLIB_MD5_STEP(HLIB_MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
  HLIB_MD5_STEP(HLIB_MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
  HLIB_MD5_STEP(HLIB_MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

  // Word index goes up by 5 modulo 16, starting at 1. The halves c & ~d and b & d never share a
  // set bit, so adding them separately equals OR-ing them first.
  HLIB_MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562u, 5);
  HLIB_MD5_STEP_G(d, a, b, c, x[6], 0xc040b340u, 9);
  HLIB_MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51u, 14);
  HLIB_MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aau, 20);
  HLIB_MD5_STEP_G(a, b, c, d, x[5], 0xd62f105du, 5);
  HLIB_MD5_STEP_G(d, a, b, c, x[10], 0x02441453u, 9);
  HLIB_MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681u, 14);
  HLIB_MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
  HLIB_MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6u, 5);
  HLIB_MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6u, 9);
  HLIB_MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87u, 14);
  HLIB_MD5_STEP_G(b, c, d, a, x[8], 0x455a14edu, 20);
  HLIB_MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905u, 5);
  HLIB_MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8u, 9);
  HLIB_MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9u, 14);
  HLIB_MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8au, 20);

  // Word index goes up by 3 modulo 16, starting at 5.
  HLIB_MD5_STEP(HLIB_MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
  HLIB_MD5_STEP(HLIB_MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
  HLIB_MD5_STEP(HLIB_MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
  HLIB_MD5_STEP(HLIB_MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
  HLIB_MD5_STEP(HLIB_MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
  HLIB_MD5_STEP(HLIB_MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
  HLIB_MD5_STEP(HLIB_MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
  HLIB_MD5_STEP(HLIB_MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
  HLIB_MD5_STEP(HLIB_MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
  HLIB_MD5_STEP(HLIB_MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
  HLIB_MD5_STEP(HLIB_MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
  HLIB_MD5_STEP(HLIB_MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
  HLIB_MD5_STEP(HLIB_MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
  HLIB_MD5_STEP(HLIB_MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
  HLIB_MD5_STEP(HLIB_MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
  HLIB_MD5_STEP(HLIB_MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

  // Word index goes up by 7 modulo 16, starting at 0.
  HLIB_MD5_STEP(HLIB_MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
  HLIB_MD5_STEP(HLIB_MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
  HLIB_MD5_STEP(HLIB_MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
  HLIB_MD5_STEP(HLIB_MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
  HLIB_MD5_STEP(HLIB_MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
  HLIB_MD5_STEP(HLIB_MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
  HLIB_MD5_STEP(HLIB_MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
  HLIB_MD5_STEP(HLIB_MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
  HLIB_MD5_STEP(HLIB_MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
  HLIB_MD5_STEP(HLIB_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
  HLIB_MD5_STEP(HLIB_MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
  HLIB_MD5_STEP(HLIB_MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
  HLIB_MD5_STEP(HLIB_MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
  HLIB_MD5_STEP(HLIB_MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
  HLIB_MD5_STEP(HLIB_MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
  HLIB_MD5_STEP(HLIB_MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

  // Adds the block's result to the incoming state modulo 2^32, which chains it to the blocks
  // before.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef HLIB_MD5_F
#undef HLIB_MD5_G
#undef HLIB_MD5_H
#undef HLIB_MD5_I
#undef HLIB_MD5_STEP
#undef HLIB_MD5_STEP_G

void hlib_md5Init(HMD5Context* context) {
  if (context == nullptr) return;
  // Zeroes count and buffer too; must stay ahead of the state assignments, which it would
  // otherwise erase.
  std::memset(context, 0, sizeof(*context));
  context->state[0] = 0x67452301u;
  context->state[1] = 0xEFCDAB89u;
  context->state[2] = 0x98BADCFEu;
  context->state[3] = 0x10325476u;
}

void hlib_md5Update(HMD5Context* context, const void* bytes, std::size_t length) {
  if (context == nullptr || bytes == nullptr || length == 0) return;
  const auto* input = static_cast<const std::uint8_t*>(bytes);
  // Bytes already waiting in the buffer, taken before the count moves on. After 70 bytes the count
  // is 560 bits, and 70 modulo 64 gives 6.
  std::size_t index = (context->count[0] >> 3) & 0x3Fu;
  // The bit count is kept modulo 2^64, as the reference does.
  const std::uint64_t bits = (static_cast<std::uint64_t>(context->count[1]) << 32 | context->count[0]) +
                             (static_cast<std::uint64_t>(length) << 3);
  context->count[0] = static_cast<std::uint32_t>(bits);
  context->count[1] = static_cast<std::uint32_t>(bits >> 32);

  // Room left in the buffer, 1 to 64 bytes. With 10 bytes waiting and 200 arriving, 54 complete
  // the first block, two more blocks are read straight from the input, and 18 bytes remain.
  const std::size_t partLength = 64 - index;
  std::size_t i = 0;
  if (length >= partLength) {
    std::memcpy(&context->buffer[index], input, partLength);
    hlib_md5Transform(context->state, context->buffer);
    // The condition holds while at least 64 bytes are left.
    for (i = partLength; i + 63 < length; i += 64) {
      hlib_md5Transform(context->state, input + i);
    }
    index = 0;
  }
  // Fewer bytes are left than the buffer has room for. If no block was completed, i is 0 and the
  // whole input is appended behind the waiting bytes.
  std::memcpy(&context->buffer[index], input + i, length - i);
}

void hlib_md5Final(std::uint8_t digest[16], HMD5Context* context) {
  if (context == nullptr) return;
  // Saved before padding, because the updates below advance the count and the digest must cover
  // the message length alone.
  std::uint8_t bitsLe[8];
  for (int i = 0; i < 4; ++i) {
    bitsLe[i] = static_cast<std::uint8_t>(context->count[0] >> (8 * i));
    bitsLe[4 + i] = static_cast<std::uint8_t>(context->count[1] >> (8 * i));
  }
  static const std::uint8_t padding[64] = {0x80};
  const std::size_t index = (context->count[0] >> 3) & 0x3Fu;
  // Pads until 8 bytes are missing from a block, always by 1 to 64 bytes so that the 0x80 marker
  // fits. With 3 bytes waiting it adds 53; with 60 it adds 60 and spills into a second block.
  const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
  hlib_md5Update(context, padding, padLength);
  // These 8 bytes complete the last block, so update transforms it and the state is final.
  hlib_md5Update(context, bitsLe, 8);
  // Without a digest pointer the result is dropped, but the context is still cleared.
  if (digest != nullptr) {
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) {
        // Low byte first, the reverse of hlibMd5Load: a state word 0x67452301 is written as 01 23
        // 45 67.
        digest[4 * i + k] = static_cast<std::uint8_t>(context->state[i] >> (8 * k));
      }
    }
  }
  // Leaves the state words zero as well, so the context needs hlib_md5Init before its next use.
  std::memset(context, 0, sizeof(*context));
}
