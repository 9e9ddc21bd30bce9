#pragma once
// Answer bodies of the statistics service, made the way the service makes
// them: a 32-bit big-endian length, then the zlib stream of the JSON text.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace net_testing {

// `statedLength` is what the prefix claims, so tests can also make it lie.
inline std::string ServiceAnswer(std::uint32_t statedLength, const std::string& json) {
  uLongf size = compressBound(static_cast<uLong>(json.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(json.data()),
           static_cast<uLong>(json.size()));
  packed.resize(size);
  std::string answer;
  for (int shift = 24; shift >= 0; shift -= 8) answer += static_cast<char>((statedLength >> shift) & 0xFF);
  return answer + packed;
}

}  // namespace net_testing
