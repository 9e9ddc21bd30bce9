#include "tools/corvane-pack/zip_archive.h"

#include <windows.h>

#include <cstring>

#include "ioapi.h"
#include "iowin32.h"
#include "setup/zip_stream_seek.h"
#include "sys/unique_handle.h"
#include "tools/corvane-pack/console_output.h"
#include "sys/file_contents.h"
#include "unzip.h"
#include "zip.h"

namespace {

// A read-only stream over bytes in memory, for minizip.
struct MemoryStream {
  const std::string* bytes;
  uint64_t position = 0;
};

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int) {
  return new MemoryStream{static_cast<const std::string*>(opaque)};
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  const uint64_t left = s->bytes->size() - s->position;
  const uLong count = static_cast<uLong>(left < size ? left : size);
  std::memcpy(buffer, s->bytes->data() + s->position, count);
  s->position += count;
  return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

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

void CollectFiles(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW((root + (relative.empty() ? L"" : L"\\" + relative) + L"\\*").c_str(), &data));
  if (!find) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring child = relative.empty() ? name : relative + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.push_back(child + L"\\");
      CollectFiles(root, child, out);
    } else {
      out.push_back(child);
    }
  } while (FindNextFileW(find.get(), &data));
}

}  // namespace

bool ListZip(const std::string& bytes, std::vector<ZipEntry>& entries) {
  entries.clear();
  zlib_filefunc64_def io{};
  io.zopen64_file = &MemoryOpen;
  io.zread_file = &MemoryRead;
  io.zwrite_file = &MemoryWrite;
  io.ztell64_file = &MemoryTell;
  io.zseek64_file = &MemorySeek;
  io.zclose_file = &MemoryClose;
  io.zerror_file = &MemoryError;
  io.opaque = const_cast<std::string*>(&bytes);
  unzFile zip = unzOpen2_64("memory", &io);
  if (!zip) return false;
  bool ok = true;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      ok = false;
      break;
    }
    ZipEntry entry;
    entry.name = name;
    entry.size = info.uncompressed_size;
    entry.compressedSize = info.compressed_size;
    entry.directory = !entry.name.empty() && entry.name.back() == '/';
    entries.push_back(entry);
  }
  unzClose(zip);
  return ok;
}

bool ZipFolder(const std::wstring& folder, std::string& bytes, std::wstring& error) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = L"not a folder: " + folder;
    return false;
  }
  std::vector<std::wstring> items;
  CollectFiles(folder, L"", items);

  wchar_t tempFolder[MAX_PATH], tempFile[MAX_PATH];
  GetTempPathW(MAX_PATH, tempFolder);
  if (!GetTempFileNameW(tempFolder, L"cpk", 0, tempFile)) {
    error = L"cannot create a temporary file";
    return false;
  }
  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  zipFile zip = zipOpen2_64(tempFile, APPEND_STATUS_CREATE, nullptr, &io);
  bool ok = zip != nullptr;
  for (const std::wstring& item : items) {
    if (!ok) break;
    const bool directory = item.back() == L'\\';
    std::string name = Utf8Of(item);
    for (char& c : name)
      if (c == '\\') c = '/';
    std::string content;
    if (!directory && !ReadWholeFile(folder + L"\\" + item, content)) {
      error = L"cannot read " + folder + L"\\" + item;
      ok = false;
      break;
    }
    zip_fileinfo info{};
    SYSTEMTIME now;
    GetLocalTime(&now);
    info.tmz_date.tm_sec = now.wSecond;
    info.tmz_date.tm_min = now.wMinute;
    info.tmz_date.tm_hour = now.wHour;
    info.tmz_date.tm_mday = now.wDay;
    info.tmz_date.tm_mon = now.wMonth - 1;
    info.tmz_date.tm_year = now.wYear;
    if (directory) info.external_fa = FILE_ATTRIBUTE_DIRECTORY;
    // Bit 11: the entry name is UTF-8.
    ok = zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 directory ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                 Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, content.size() >= 0xFFFFFFFFu) == ZIP_OK &&
         (content.empty() ||
          zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK) &&
         zipCloseFileInZip(zip) == ZIP_OK;
    if (!ok) error = L"cannot add " + item + L" to the archive";
  }
  if (zip && zipClose(zip, nullptr) != ZIP_OK && ok) {
    error = L"cannot finish the archive";
    ok = false;
  }
  if (ok && !ReadWholeFile(tempFile, bytes)) {
    error = L"cannot read the temporary archive";
    ok = false;
  }
  DeleteFileW(tempFile);
  return ok;
}
