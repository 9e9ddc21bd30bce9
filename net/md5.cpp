/*
 * Computes MD5 over a buffer that is wholly in memory. ComputeMd5 passes the full 64-byte blocks
 * to ProcessBlock straight from the caller's buffer, then builds one or two padded blocks for the
 * rest and stores the four state words as 16 bytes. Md5Hex runs the same path and turns the digest
 * into text. The running state lives in a local Md5State, so the text buffer of Md5Hex is all that
 * calls share.
 */
#include "net/md5.h"

#include <cstring>

namespace {

// The defaults are the standard's start values, so a new Md5State is ready for its first block.
struct Md5State {
  std::uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
};

// Per-round shift amounts and the sine-derived constants of RFC 1321.
const std::uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The count must be 1 to 31, since a shift by 32 would be undefined; kShift stays within 4 to 23.
std::uint32_t RotateLeft(std::uint32_t value, std::uint32_t count) {
  return (value << count) | (value >> (32 - count));
}

// Reads exactly 64 bytes at block and mixes them into the state.
void ProcessBlock(Md5State& state, const std::uint8_t* block) {
  std::uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    // Built byte by byte, so the result depends neither on the processor's byte order nor on the
    // block's alignment.
    words[i] = static_cast<std::uint32_t>(block[i * 4]) | (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
  }
  std::uint32_t a = state.a, b = state.b, c = state.c, d = state.d;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each later round takes the words in another order: here i = 16 gives word 1 and i = 17
      // gives word 6.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The old d must be saved before the shuffle overwrites it; b still holds its old value when
    // the sum below reads it.
    std::uint32_t next = d;
    d = c;
    c = b;
    b = b + RotateLeft(a + f + kSine[i] + words[g], kShift[i]);
    a = next;
  }
  // Adding to the state instead of replacing it chains the blocks together.
  state.a += a;
  state.b += b;
  state.c += c;
  state.d += d;
}

void StoreLittleEndian(std::uint32_t value, std::uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Md5Digest ComputeMd5(const void* bytes, std::size_t length) {
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  Md5State state;
  std::size_t offset = 0;
  for (; length - offset >= 64; offset += 64) ProcessBlock(state, data + offset);

  // Padding: a 1 bit, zeros up to 56 bytes modulo 64, then the bit length.
  std::uint8_t tail[128] = {};
  std::size_t rest = length - offset;
  // With no rest the copy is skipped, so an empty input may come with a null pointer.
  if (rest) std::memcpy(tail, data + offset, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8 length bytes must fit: a rest of 55 fills 64 bytes exactly, a rest of
  // 56 needs a second block.
  std::size_t tailLength = rest < 56 ? 64 : 128;
  std::uint64_t bitLength = static_cast<std::uint64_t>(length) * 8;
  // Lowest byte first: 3 input bytes are 24 bits, so tail[56] becomes 0x18 and the other seven
  // stay 0.
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<std::uint8_t>(bitLength >> (8 * i));
  for (std::size_t i = 0; i < tailLength; i += 64) ProcessBlock(state, tail + i);

  Md5Digest digest;
  StoreLittleEndian(state.a, &digest[0]);
  StoreLittleEndian(state.b, &digest[4]);
  StoreLittleEndian(state.c, &digest[8]);
  StoreLittleEndian(state.d, &digest[12]);
  return digest;
}

const char* Md5Hex(const void* bytes, std::size_t length) {
  static char text[33];
  static const char kDigits[] = "0123456789ABCDEF";
  Md5Digest digest = ComputeMd5(bytes, length);
  // The high half of a byte comes first, so 0xD4 becomes "D4".
  for (int i = 0; i < 16; ++i) {
    text[i * 2] = kDigits[digest[i] >> 4];
    text[i * 2 + 1] = kDigits[digest[i] & 0x0F];
  }
  text[32] = '\0';
  return text;
}
