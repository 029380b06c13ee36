#pragma once

#include <cstddef>
#include <cstdint>

// MD5 message digest, byte-for-byte the reference algorithm of RFC 1321.
// A context belongs to one thread at a time; the functions keep no other
// state. Null pointers are ignored (nothing happens).

struct HMD5Context {
  std::uint32_t state[4];
  std::uint32_t count[2];  // bit count, low word first
  std::uint8_t buffer[64];
};

// Count 0, state 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476.
void hlib_md5Init(HMD5Context* context);
// Adds length bytes, transforming each complete 64-byte block.
void hlib_md5Update(HMD5Context* context, const void* bytes, std::size_t length);
// Pads, writes the 16-byte digest and clears the whole context to zero.
void hlib_md5Final(std::uint8_t digest[16], HMD5Context* context);
// One 64-byte block into the state.
void hlib_md5Transform(std::uint32_t state[4], const std::uint8_t block[64]);
