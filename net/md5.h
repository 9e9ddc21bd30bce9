#pragma once
// MD5 message digest (RFC 1321). Pure code, no Win32.

#include <array>
#include <cstddef>
#include <cstdint>

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest ComputeMd5(const void* bytes, std::size_t length);

// The digest as 32 uppercase hexadecimal digits in one shared 33-byte buffer
// that the next call overwrites: copy the text before calling again.
const char* Md5Hex(const void* bytes, std::size_t length);
