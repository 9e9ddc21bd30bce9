#include "setup/engine/archive_extractor.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "setup/package/install_paths.h"
#include "setup/engine/kept_files.h"
#include "setup/engine/process_control.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/zip_stream_seek.h"
#include "sys/conversion.h"
#include "sys/file_contents.h"
#include "sys/file_state.h"
#include "sys/shell_file_ops.h"
#include "sys/text_trim.h"
#include "sys/unique_handle.h"

namespace {

constexpr DWORD kNameBufferSize = 1024;
constexpr unsigned kCopyBufferSize = 512 * 1024;
constexpr DWORD kPauseAfterEnding = 1000;
constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned long kUtf8NamesFlag = 1u << 11;
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = 8;

using ProductArchiveRange = ProductArchive::Range;

// The minizip I/O layer over a range of an open file. Reads are positioned
// (they do not depend on the file pointer) and never pass the range's end.
voidpf ZCALLBACK OpenRange(voidpf opaque, const void*, int) { return opaque; }

// Reads `count` bytes at `at` of the range's file; the count of bytes read.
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

// minizip reads the directory a few bytes at a time and entry data in small
// chunks: both are served from one window of the file read ahead.
uLong ZCALLBACK ReadRange(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* range = static_cast<ProductArchiveRange*>(stream);
  if (range->position >= range->size) return 0;
  const uint64_t left = range->size - range->position;
  const DWORD want = static_cast<DWORD>(left < size ? left : size);
  char* out = static_cast<char*>(buffer);
  std::string& window = range->window;
  const bool inWindow = range->position >= range->windowStart &&
                        range->position + want <= range->windowStart + window.size();
  DWORD done = 0;
  if (inWindow) {
    std::memcpy(out, window.data() + (range->position - range->windowStart), want);
    done = want;
  } else if (want >= ProductArchiveRange::kWindowSize) {
    done = ReadFileAt(range->file, range->offset + range->position, out, want);
  } else {
    const uint64_t fill = std::min<uint64_t>(ProductArchiveRange::kWindowSize, left);
    window.resize(static_cast<size_t>(fill));
    window.resize(ReadFileAt(range->file, range->offset + range->position, window.data(), static_cast<DWORD>(fill)));
    range->windowStart = range->position;
    done = std::min<DWORD>(want, static_cast<DWORD>(window.size()));
    std::memcpy(out, window.data(), done);
  }
  range->position += done;
  return done;
}

uLong ZCALLBACK WriteRange(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellRange(voidpf, voidpf stream) { return static_cast<ProductArchiveRange*>(stream)->position; }

long ZCALLBACK SeekRange(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* range = static_cast<ProductArchiveRange*>(stream);
  return ZipSeekTarget(range->size, range->position, offset, origin, range->position) ? 0 : -1;
}

int ZCALLBACK CloseRange(voidpf, voidpf) { return 0; }
int ZCALLBACK RangeError(voidpf, voidpf) { return 0; }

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
// file, or else moving it aside to "<path>.old". A file that is there already
// is kept (see KeptFiles) until the whole install has succeeded, never
// truncated in place.
UniqueCFile OpenTarget(const std::wstring& path, const std::wstring& folder, KeptFiles& kept) {
  if (!FileOrFolderExists(path)) {
    UniqueCFile file = OpenForWriting(path);
    if (file) return file;
  }
  bool writable = OpensForWriting(path);
  if (!writable && EndProcessesUsingFile(path)) {
    Sleep(kPauseAfterEnding);
    writable = OpensForWriting(path);
  }
  if (writable) {
    // When no copy can be kept the file is written over as it always was.
    kept.KeepBeforeOverwrite(path, folder);
    UniqueCFile file = OpenForWriting(path);
    if (file) return file;
  }
  // Still held: moved aside beside itself, where it stays until its holder
  // lets go. The slot keeps the ".old" path whatever the move did: when the
  // move failed it may name the copy an earlier attempt left there, which
  // goes as soon as a file is written.
  const std::wstring aside = path + L".old";
  if (FileOrFolderExists(path)) {
    kept.WillMoveAside(path, aside);
    if (MovePath(path, aside)) kept.NoteMovedAside(path, aside);
  }
  MovedAsideSlot() = aside;
  return OpenForWriting(path);
}

std::wstring EntryName(const char* name, unsigned long flags) {
  const UINT codePage = (flags & kUtf8NamesFlag) ? CP_UTF8 : CP_ACP;
  ConversionPool pool;
  return TrimWhiteSpace(ToWide(name, pool, codePage));
}

// The current entry after the checks that precede any writing: a name that
// fills the whole buffer has no terminator and is refused, as are empty
// names, names that leave the installation folder or name a device, and file
// entries that this build cannot read back as they were packed.
struct CheckedEntry {
  std::wstring name;             // as far as it could be read
  std::wstring refusal;          // why the entry is refused; empty when it is not
};

CheckedEntry CheckEntry(unzFile zip) {
  CheckedEntry entry;
  unz_file_info64 info;
  char rawName[kNameBufferSize] = {};
  if (unzGetCurrentFileInfo64(zip, &info, rawName, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) {
    entry.refusal = L"its directory record cannot be read";
    return entry;
  }
  if (info.size_filename >= kNameBufferSize) {
    constexpr size_t kShown = 64;
    entry.name = EntryName(std::string(rawName, kShown).c_str(), info.flag) + L"...";
    entry.refusal = L"its name is longer than 1,023 bytes";
    return entry;
  }
  entry.name = EntryName(rawName, info.flag);
  if (entry.name.empty()) {
    entry.refusal = L"its name is empty";
  } else if (!IsEntryNameInsideFolder(entry.name)) {
    entry.refusal = L"its name leads out of the installation folder";
  } else if (NamesReservedDevice(entry.name)) {
    entry.refusal = L"its name names a device";
  } else if (entry.name.back() != L'/' && (info.flag & kEncryptedFlag)) {
    entry.refusal = L"it is encrypted";
  } else if (entry.name.back() != L'/' && info.compression_method != kStored &&
             info.compression_method != kDeflated) {
    entry.refusal = L"it is packed with method " + std::to_wstring(info.compression_method) +
                    L", which cannot be unpacked";
  }
  return entry;
}

// How copying an entry's data ended: a damaged archive or a short write (a
// full disk) must not leave a damaged product behind as if all went well.
enum class CopyResult { kCopied, kDamaged, kWriteFailed };

CopyResult CopyEntry(unzFile zip, FILE* file, const std::wstring& path, std::vector<char>& buffer,
                     DWORD& writeError) {
  buffer.resize(kCopyBufferSize);
  for (;;) {
    int read = unzReadCurrentFile(zip, buffer.data(), kCopyBufferSize);
    if (read == 0) return CopyResult::kCopied;
    if (read < 0) return CopyResult::kDamaged;
    ClearWriteError();
    if (fwrite(buffer.data(), 1, static_cast<size_t>(read), file) != static_cast<size_t>(read)) {
      writeError = LastWriteError(path);
      return CopyResult::kWriteFailed;
    }
  }
}

// An archive without entries is only its end record, which the ZIP reader
// does not find when it starts at the first byte of the range.
bool IsEmptyZip(const ProductArchiveRange& range) {
  constexpr uint64_t kEndRecord = 22;
  if (range.size < kEndRecord || range.size > kEndRecord + 0xFFFF) return false;
  std::string bytes(static_cast<size_t>(range.size), '\0');
  if (ReadFileAt(range.file, range.offset, bytes.data(), static_cast<DWORD>(bytes.size())) != bytes.size()) return false;
  if (bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
  auto le16 = [&bytes](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  return le16(8) == 0 && le16(10) == 0 && kEndRecord + le16(20) == bytes.size();
}

// Creates a folder with its missing parents and notes which ones it made,
// for a rollback. Plain directory creation, parents first: the shell's (which
// also tells open windows) costs milliseconds per folder, a good part of an
// install with many folders.
bool CreateFolder(const std::wstring& path, InstallManifest& manifest, IRunLog& log) {
  std::vector<std::wstring> missing;
  for (std::wstring at = WithBackslashes(path); !at.empty() && !FileOrFolderExists(at); at = RealContainingFolder(at)) {
    missing.push_back(at);
  }
  // Noted as each one is made, so that the rollback, going backwards, meets
  // children first and also takes what a failure half-way made.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (CreateDirectoryW(it->c_str(), nullptr)) {
      manifest.AddCreatedFolder(*it);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      log.FileFailed(FileAction::kCreateFolder, *it, GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace

ProductArchive::~ProductArchive() {
  if (zip_) {
    unzCloseCurrentFile(zip_);
    unzClose(zip_);
  }
}

bool ProductArchive::Open(HANDLE file, uint64_t offset, uint64_t size) {
  range_ = Range{};
  entryNames_.clear();
  range_.file = file;
  range_.offset = offset;
  range_.size = size;
  zlib_filefunc64_def io = {};
  io.zopen64_file = OpenRange;
  io.zread_file = ReadRange;
  io.zwrite_file = WriteRange;
  io.ztell64_file = TellRange;
  io.zseek64_file = SeekRange;
  io.zclose_file = CloseRange;
  io.zerror_file = RangeError;
  io.opaque = &range_;
  zip_ = unzOpen2_64("", &io);
  if (!zip_) {
    empty_ = IsEmptyZip(range_);
    if (!empty_) log_.Step(L"archive", L"refused: it does not open as a ZIP archive");
    return empty_;
  }
  for (int status = unzGoToFirstFile(zip_); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip_)) {
    const CheckedEntry entry = status == UNZ_OK ? CheckEntry(zip_) : CheckedEntry{};
    if (status != UNZ_OK || !entry.refusal.empty()) {
      failedEntry_ = entry.name;
      log_.Step(L"archive entry " + Quoted(entry.name),
                L"refused: " + (status == UNZ_OK ? entry.refusal : L"the archive directory cannot be read further"));
      return false;
    }
    entryNames_.push_back(entry.name);
  }
  return true;
}

bool ProductArchive::Extract(const std::wstring& folder, InstallManifest& manifest) {
  KeptFiles kept(log_);
  const bool ok = Extract(folder, manifest, kept);
  if (ok) {
    kept.Discard();
  } else {
    kept.Restore();
  }
  return ok;
}

bool ProductArchive::Extract(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept) {
  if (!zip_) return empty_;
  const bool ok = ExtractEntries(folder, manifest, kept);
  unzCloseCurrentFile(zip_);
  copyBuffer_ = std::vector<char>();
  if (!ok) RollBackExtraction(manifest, log_);
  return ok;
}

bool ProductArchive::ExtractEntries(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept) {
  for (int status = unzGoToFirstFile(zip_); status == UNZ_OK; status = unzGoToNextFile(zip_)) {
    const CheckedEntry entry = CheckEntry(zip_);
    problem_.clear();
    bool ok = entry.refusal.empty();
    if (!ok) {
      problem_ = L"refused: " + entry.refusal;
    } else if (entry.name.back() == L'/') {
      const std::wstring path = folder + L"\\" + entry.name.substr(0, entry.name.size() - 1);
      ok = CreateFolder(path, manifest, log_);
      if (ok) manifest.AddFolder(path);
    } else {
      ok = ExtractFile(folder, folder + L"\\" + entry.name, manifest, kept);
    }
    if (!ok) {
      failedEntry_ = entry.name;
      log_.Step(L"archive entry " + Quoted(entry.name), problem_.empty() ? L"could not be unpacked" : problem_);
      return false;
    }
  }
  return true;
}


// One file entry; false when the extraction must stop.
bool ProductArchive::ExtractFile(const std::wstring& folder, const std::wstring& path, InstallManifest& manifest,
                                 KeptFiles& kept) {
  // The uninstaller records the folder before the last backslash, as it
  // always has; the file itself needs the folder before its last separator
  // of either kind, which archives without directory entries never create.
  const std::wstring real = RealContainingFolder(path);
  if (!real.empty() && !CreateFolder(real, manifest, log_)) return false;
  const std::wstring recorded = ContainingFolder(path);
  if (!recorded.empty()) manifest.NoteContainingFolder(recorded);
  if (unzOpenCurrentFile(zip_) != UNZ_OK) {
    problem_ = L"damaged: its data do not open";
    return false;
  }
  UniqueCFile file = OpenTarget(path, folder, kept);
  if (!file) {
    problem_ = L"its file could not be written";
    log_.FileFailed(FileAction::kWrite, path, GetLastError());
    unzCloseCurrentFile(zip_);
    return false;
  }
  DWORD writeError = ERROR_SUCCESS;
  const CopyResult result = CopyEntry(zip_, file.get(), path, copyBuffer_, writeError);
  bool copied = result == CopyResult::kCopied;
  // A short write at close time (a full disk) counts like one while copying.
  ClearWriteError();
  if (fclose(file.release()) != 0 && copied) {
    writeError = LastWriteError(path);
    copied = false;
  }
  if (result == CopyResult::kDamaged) problem_ = L"damaged: its data do not unpack";
  if (!copied && writeError != ERROR_SUCCESS) {
    problem_ = L"its file could not be written";
    log_.FileFailed(FileAction::kWrite, path, writeError);
  }
  // The check-sum of the whole entry is known only when it is closed.
  if (unzCloseCurrentFile(zip_) != UNZ_OK && copied) {
    problem_ = L"damaged: its check sum does not match";
    copied = false;
  }
  // A ".old" copy of this run is kept until the install has succeeded; one
  // that an earlier attempt left goes now.
  std::wstring& aside = MovedAsideSlot();
  if (!aside.empty() && kept.IsKept(aside)) {
    aside.clear();
  } else if (!aside.empty() && FileOrFolderExists(aside)) {
    DeleteFileW(aside.c_str());
    aside.clear();
  }
  if (!copied) {
    // Not yet in the manifest, so the rollback would not see it.
    DeleteFileW(path.c_str());
    return false;
  }
  manifest.AddFile(path);
  return true;
}

void RollBackExtraction(const InstallManifest& manifest, IRunLog& log) {
  for (const std::wstring& file : manifest.Files()) {
    const std::wstring path = WithBackslashes(file);
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
      log.FileFailed(FileAction::kDelete, path, GetLastError());
  }
  const auto& folders = manifest.Folders();
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(WithBackslashes(*it).c_str());
  const auto& created = manifest.CreatedFolders();
  for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
}
