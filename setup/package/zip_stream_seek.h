#pragma once
// The seek rule shared by the minizip I/O layers that read from a range of
// known size (a file range, bytes in memory): no position past the end.

#include <ioapi.h>

#include <cstdint>

// The new position for a minizip seek, or false when the origin is unknown
// or the target would pass `size`.
inline bool ZipSeekTarget(uint64_t size, uint64_t position, ZPOS64_T offset, int origin, uint64_t& target) {
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return false;
  }
  if (base > size || offset > size - base) return false;
  target = base + offset;
  return true;
}
