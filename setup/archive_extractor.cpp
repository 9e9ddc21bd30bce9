#include "setup/archive_extractor.h"

#include <windows.h>

#include <unzip.h>
#include <iowin32.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "setup/install_paths.h"
#include "setup/process_control.h"
#include "sys/conversion.h"
#include "sys/file_contents.h"
#include "sys/shell_file_ops.h"
#include "sys/text_trim.h"

namespace {

constexpr DWORD kNameBufferSize = 1024;
constexpr unsigned kCopyBufferSize = 512 * 1024;
constexpr DWORD kPauseAfterEnding = 1000;
constexpr unsigned long kUtf8NamesFlag = 1u << 11;

// A file that was moved aside to make room for a new one, deleted once the
// new one is written. Lives for the whole process.
std::wstring& MovedAsideSlot() {
  static std::wstring slot;
  return slot;
}

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using UniqueCFile = std::unique_ptr<FILE, FileCloser>;

UniqueCFile OpenForWriting(const std::wstring& path) { return UniqueCFile(_wfopen(path.c_str(), L"wb")); }

// Opens a target for writing, ending the programs that run or load that very
// file, then deleting it or moving it aside to "<path>.old".
UniqueCFile OpenTarget(const std::wstring& path) {
  UniqueCFile file = OpenForWriting(path);
  if (file) return file;
  if (EndProcessesUsingFile(path)) {
    Sleep(kPauseAfterEnding);
    file = OpenForWriting(path);
    if (file) return file;
  }
  if (!DeleteFileW(path.c_str())) {
    const std::wstring aside = path + L".old";
    if (MovePath(path, aside)) MovedAsideSlot() = aside;
  }
  return OpenForWriting(path);
}

std::wstring EntryName(const char* name, unsigned long flags) {
  const UINT codePage = (flags & kUtf8NamesFlag) ? CP_UTF8 : CP_ACP;
  ConversionPool pool;
  return TrimWhiteSpace(ToWide(name, pool, codePage));
}

// False on a short write, and on entry data that do not inflate: a damaged
// archive must not leave a damaged product behind as if all went well.
bool CopyEntry(unzFile zip, FILE* file) {
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    int read = unzReadCurrentFile(zip, buffer.data(), kCopyBufferSize);
    if (read == 0) return true;
    if (read < 0) return false;
    if (fwrite(buffer.data(), 1, static_cast<size_t>(read), file) != static_cast<size_t>(read)) return false;
  }
}

// One file entry; false when the extraction must stop.
bool ExtractFile(unzFile zip, const std::wstring& path, InstallManifest& manifest) {
  const std::wstring parent = ContainingFolder(path);
  if (!parent.empty()) {
    if (!CreateFolderTree(parent)) return false;
    manifest.NoteContainingFolder(parent);
  }
  if (unzOpenCurrentFile(zip) == UNZ_OK) {
    UniqueCFile file = OpenTarget(path);
    if (!file) {
      unzCloseCurrentFile(zip);
      return false;
    }
    bool copied = CopyEntry(zip, file.get());
    // A short write at close time (a full disk) counts like one while copying.
    copied = fclose(file.release()) == 0 && copied;
    // The check-sum of the whole entry is known only when it is closed.
    copied = unzCloseCurrentFile(zip) == UNZ_OK && copied;
    std::wstring& aside = MovedAsideSlot();
    if (!aside.empty() && GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileW(aside.c_str());
      aside.clear();
    }
    if (!copied) {
      // Not yet in the manifest, so the rollback would not see it.
      DeleteFileW(path.c_str());
      return false;
    }
  }
  manifest.AddFile(path);
  return true;
}

// An archive without entries is only its end record, which the ZIP reader
// does not find when it starts at the first byte of the file.
bool IsEmptyZipFile(const std::wstring& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() < 22 || bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
  auto le16 = [&bytes](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  return le16(8) == 0 && le16(10) == 0 && 22 + le16(20) == bytes.size();
}

bool ExtractEntries(unzFile zip, const std::wstring& folder, InstallManifest& manifest) {
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char rawName[kNameBufferSize] = {};
    if (unzGetCurrentFileInfo64(zip, &info, rawName, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::wstring name = EntryName(rawName, info.flag);
    // Names that would leave the installation folder fail before anything
    // is written for them.
    if (name.empty() || !IsEntryNameInsideFolder(name)) return false;
    if (name.back() == L'/') {
      name.pop_back();
      const std::wstring path = folder + L"\\" + name;
      if (!CreateFolderTree(path)) return false;
      manifest.AddFolder(path);
    } else if (!ExtractFile(zip, folder + L"\\" + name, manifest)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ExtractArchive(const std::wstring& zipPath, const std::wstring& folder, InstallManifest& manifest) {
  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  unzFile zip = unzOpen2_64(zipPath.c_str(), &io);
  if (!zip) return IsEmptyZipFile(zipPath);
  const bool ok = ExtractEntries(zip, folder, manifest);
  unzCloseCurrentFile(zip);
  unzClose(zip);
  if (!ok) RollBackExtraction(manifest);
  return ok;
}

void RollBackExtraction(const InstallManifest& manifest) {
  for (const std::wstring& file : manifest.Files()) DeleteFileW(WithBackslashes(file).c_str());
  const auto& folders = manifest.Folders();
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(WithBackslashes(*it).c_str());
}
