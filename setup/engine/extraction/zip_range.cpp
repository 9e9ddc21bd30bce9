#include "setup/engine/extraction/zip_range.h"

#include <algorithm>
#include <cstring>

#include "setup/package/zip_stream_seek.h"

namespace {

voidpf ZCALLBACK OpenRange(voidpf opaque, const void*, int) { return opaque; }

// The reader reads the directory a few bytes at a time and entry data in
// small chunks: both are served from windows of the file read ahead.
// Walking the entries goes back and forth between the directory at the end
// of the archive and the data before it, so each of the two keeps a window
// of its own: the one not used last is the one read anew.
uLong ZCALLBACK ReadRange(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* range = static_cast<ZipRange*>(stream);
  if (range->position >= range->size) return 0;
  const uint64_t left = range->size - range->position;
  const DWORD want = static_cast<DWORD>(left < size ? left : size);
  char* out = static_cast<char*>(buffer);
  for (int i = 0; i < ZipRange::kWindows; ++i) {
    const ZipRange::Window& window = range->windows[i];
    if (range->position >= window.start && range->position + want <= window.start + window.bytes.size()) {
      std::memcpy(out, window.bytes.data() + (range->position - window.start), want);
      range->lastUsed = i;
      range->position += want;
      return want;
    }
  }
  DWORD done = 0;
  if (want >= ZipRange::kWindowSize) {
    done = ReadFileAt(range->file, range->offset + range->position, out, want);
  } else {
    range->lastUsed = (range->lastUsed + 1) % ZipRange::kWindows;
    ZipRange::Window& window = range->windows[range->lastUsed];
    const uint64_t fill = std::min<uint64_t>(ZipRange::kWindowSize, left);
    window.bytes.resize(static_cast<size_t>(fill));
    window.bytes.resize(ReadFileAt(range->file, range->offset + range->position, window.bytes.data(),
                                   static_cast<DWORD>(fill)));
    window.start = range->position;
    done = std::min<DWORD>(want, static_cast<DWORD>(window.bytes.size()));
    std::memcpy(out, window.bytes.data(), done);
  }
  range->position += done;
  return done;
}

uLong ZCALLBACK WriteRange(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellRange(voidpf, voidpf stream) { return static_cast<ZipRange*>(stream)->position; }

long ZCALLBACK SeekRange(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* range = static_cast<ZipRange*>(stream);
  return ZipSeekTarget(range->size, range->position, offset, origin, range->position) ? 0 : -1;
}

int ZCALLBACK CloseRange(voidpf, voidpf) { return 0; }
int ZCALLBACK RangeError(voidpf, voidpf) { return 0; }

}  // namespace

void ZipRange::DropWindows() {
  for (Window& window : windows) window = Window();
}

void CloseZip(unzFile zip) {
  unzCloseCurrentFile(zip);
  unzClose(zip);
}

UniqueZip OpenZipRange(ZipRange& range) {
  zlib_filefunc64_def io = {};
  io.zopen64_file = OpenRange;
  io.zread_file = ReadRange;
  io.zwrite_file = WriteRange;
  io.ztell64_file = TellRange;
  io.zseek64_file = SeekRange;
  io.zclose_file = CloseRange;
  io.zerror_file = RangeError;
  io.opaque = &range;
  return UniqueZip(unzOpen2_64("", &io));
}

bool IsEmptyZip(const ZipRange& range) {
  constexpr uint64_t kEndRecord = 22;
  if (range.size < kEndRecord || range.size > kEndRecord + 0xFFFF) return false;
  std::string bytes(static_cast<size_t>(range.size), '\0');
  if (ReadFileAt(range.file, range.offset, bytes.data(), static_cast<DWORD>(bytes.size())) != bytes.size()) return false;
  if (bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
  auto le16 = [&bytes](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  return le16(8) == 0 && le16(10) == 0 && kEndRecord + le16(20) == bytes.size();
}

DWORD ReadFileAt(HANDLE file, uint64_t at, char* buffer, DWORD count) {
  DWORD total = 0;
  while (total < count) {
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at + total);
    where.OffsetHigh = static_cast<DWORD>((at + total) >> 32);
    DWORD done = 0;
    if (!ReadFile(file, buffer + total, count - total, &done, &where) || done == 0) break;
    total += done;
  }
  return total;
}
