#include "tools/corvane-pack/zip_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ioapi.h"
#include "setup/package/zip_stream_seek.h"
#include "sys/files/file_contents.h"
#include "tools/corvane-pack/folder_tree.h"
#include "unzip.h"
#include "zip.h"

namespace {

// A stream over bytes in memory, for minizip: reads for listing, writes (with
// seeks back to finish each entry's header) for zipping.
struct MemoryStream {
  // Borrowed, not owned: the string must outlive the stream.
  std::string* bytes;
  uint64_t position = 0;
};

// The path and mode are ignored, since `opaque` alone tells which string to use. MemoryClose frees
// the stream.
voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int) {
  return new MemoryStream{static_cast<std::string*>(opaque)};
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  // The comparison keeps the unsigned subtraction from wrapping when the position is beyond the
  // end. With 10 bytes, position 8 and a request for 4, 2 bytes are copied.
  const uint64_t left = s->position < s->bytes->size() ? s->bytes->size() - s->position : 0;
  const uLong count = static_cast<uLong>(left < size ? left : size);
  if (count) std::memcpy(buffer, s->bytes->data() + s->position, count);
  s->position += count;
  return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  std::string& bytes = *s->bytes;
  // Grows only when the write runs past the end, so overwriting an earlier header keeps what
  // follows: 12 bytes written at position 14 of 100 leave the size at 100.
  if (bytes.size() < s->position + size) bytes.resize(s->position + size);
  std::memcpy(&bytes[s->position], buffer, size);
  s->position += size;
  return size;
}

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  return ZipSeekTarget(s->bytes->size(), s->position, offset, origin, s->position) ? 0 : -1;
}

int ZCALLBACK MemoryClose(voidpf, voidpf stream) {
  delete static_cast<MemoryStream*>(stream);
  return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

// The table holds the address of `bytes`, so that string object must stay in place until the
// archive is closed; its content may grow meanwhile.
zlib_filefunc64_def MemoryFunctions(std::string& bytes) {
  zlib_filefunc64_def io{};
  io.zopen64_file = &MemoryOpen;
  io.zread_file = &MemoryRead;
  io.zwrite_file = &MemoryWrite;
  io.ztell64_file = &MemoryTell;
  io.zseek64_file = &MemorySeek;
  io.zclose_file = &MemoryClose;
  io.zerror_file = &MemoryError;
  io.opaque = &bytes;
  return io;
}

constexpr uLong kDirectoryAttribute = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
constexpr uLong kUtf8NameFlag = 1 << 11;

// An archive in memory opened for reading (minizip keeps its own copy of the
// functions); null when it does not open.
unzFile OpenZipForReading(const std::string& bytes) {
  std::string& data = const_cast<std::string&>(bytes);  // only read: no write function is called
  zlib_filefunc64_def io = MemoryFunctions(data);
  return unzOpen2_64("memory", &io);
}

}  // namespace

bool ListZip(const std::string& bytes, std::vector<ZipEntry>& entries) {
  entries.clear();
  unzFile zip = OpenZipForReading(bytes);
  if (!zip) return false;
  bool ok = true;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      // Entries listed before the failure stay in `entries`; the false result marks the list as
      // incomplete.
      ok = false;
      break;
    }
    ZipEntry entry;
    entry.name = name;
    entry.size = info.uncompressed_size;
    entry.compressedSize = info.compressed_size;
    entry.crc = static_cast<uint32_t>(info.crc);
    // A trailing slash is how ZIP names mark a folder. The empty test comes first because back()
    // needs at least one character.
    entry.directory = !entry.name.empty() && entry.name.back() == '/';
    entries.push_back(entry);
  }
  unzClose(zip);
  return ok;
}

bool ReadZipEntry(const std::string& bytes, const std::string& name, uint64_t maxSize, std::string& content) {
  content.clear();
  unzFile zip = OpenZipForReading(bytes);
  if (!zip) return false;
  constexpr int kIgnoreCase = 2;
  unz_file_info64 info{};
  // The declared size is compared with `maxSize` before any memory is reserved for it. Opening the
  // entry comes last, so a false `ok` means that no entry is left open.
  bool ok = unzLocateFile(zip, name.c_str(), kIgnoreCase) == UNZ_OK &&
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.uncompressed_size <= maxSize && unzOpenCurrentFile(zip) == UNZ_OK;
  if (ok) {
    content.resize(static_cast<size_t>(info.uncompressed_size));
    const int read = content.empty() ? 0 : unzReadCurrentFile(zip, &content[0], static_cast<unsigned>(content.size()));
    // Closing comes first in the condition so that it also happens after a failed read. It is also
    // where minizip reports a CRC mismatch once the entry has been read to its end.
    ok = unzCloseCurrentFile(zip) == UNZ_OK && read == static_cast<int>(content.size());
  }
  unzClose(zip);
  if (!ok) content.clear();
  return ok;
}

std::optional<std::tm> ArchiveTimestamp(const char* sourceDateEpoch) {
  std::tm stamp{};
  stamp.tm_year = 80;  // 1980-01-01 00:00:00
  stamp.tm_mday = 1;
  if (!sourceDateEpoch || !*sourceDateEpoch) return stamp;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise count as a failure.
  errno = 0;
  const long long seconds = std::strtoll(sourceDateEpoch, &end, 10);
  // Text left after the number, as in "12x", is refused, and so is text without digits, where
  // `end` stays at the start.
  if (*end || errno || seconds < 0) return std::nullopt;
  // Days since 1970-01-01 to a civil date (proleptic Gregorian), UTC.
  const long long days = seconds / 86400, rest = seconds % 86400;
  // Counting from 0000-03-01 puts the leap day at the end of a year, and an era is 400 years of
  // 146097 days. For 951782400 seconds, days is 11016 and z 730484, giving era 4, doe 146096, yoe
  // 399, doy 365 and mp 11: day 29, month 2. January and February belong to the next civil year,
  // hence 399 + 1600 + 1 = 2000.
  const long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  // A ZIP entry holds 1980 to 2107; times outside are clamped to the ends.
  if (year < 1980) return stamp;
  if (year > 2107) {
    stamp.tm_year = 2107 - 1900, stamp.tm_mon = 11, stamp.tm_mday = 31;
    // ZIP times store seconds in steps of two, so 58 is the last value that fits.
    stamp.tm_hour = 23, stamp.tm_min = 59, stamp.tm_sec = 58;
    return stamp;
  }
  stamp.tm_year = static_cast<int>(year - 1900);
  stamp.tm_mon = static_cast<int>(month - 1);
  stamp.tm_mday = static_cast<int>(day);
  stamp.tm_hour = static_cast<int>(rest / 3600);
  stamp.tm_min = static_cast<int>(rest / 60 % 60);
  stamp.tm_sec = static_cast<int>(rest % 60);
  return stamp;
}

bool ZipFolder(const std::wstring& folder, const std::tm& stamp, std::string& bytes, std::wstring& error) {
  bytes.clear();
  std::vector<FolderItem> items;
  if (!ListFolderTree(folder, items, error)) return false;
  // A folder's name, ending in "/", is a prefix of the names below it, so it sorts ahead of its
  // contents.
  std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });

  std::string archive;
  zlib_filefunc64_def io = MemoryFunctions(archive);
  zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip) {
    error = L"cannot start the archive";
    return false;
  }
  bool ok = true;
  for (const FolderItem& item : items) {
    const bool directory = item.name.back() == '/';
    std::string content;
    if (!directory && !ReadWholeFile(item.path, content)) {
      error = L"cannot read " + item.path;
      // Leaves the loop instead of returning, because zipClose below must still release the handle
      // and its stream.
      ok = false;
      break;
    }
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(stamp.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(stamp.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(stamp.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(stamp.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(stamp.tm_mon);
    // std::tm counts years from 1900 while minizip gets the full year here: 124 becomes 2024.
    // Months count from 0 in both.
    info.tmz_date.tm_year = static_cast<uInt>(stamp.tm_year + 1900);
    if (directory) info.external_fa = kDirectoryAttribute;
    // Each step runs only if the one before it succeeded. Negative window bits ask for raw deflate
    // data without a zlib header, as ZIP requires; folders are stored with no data, and empty
    // files skip the write.
    ok = zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 directory ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                 Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8NameFlag, content.size() >= 0xFFFFFFFFu) ==
             ZIP_OK &&
         (content.empty() ||
          zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK) &&
         zipCloseFileInZip(zip) == ZIP_OK;
    if (!ok) {
      error = L"cannot add " + item.path + L" to the archive";
      break;
    }
  }
  // Runs after a failure too, and testing `ok` second keeps the message of the first error.
  if (zipClose(zip, nullptr) != ZIP_OK && ok) {
    error = L"cannot finish the archive";
    ok = false;
  }
  if (ok) bytes = std::move(archive);
  return ok;
}
