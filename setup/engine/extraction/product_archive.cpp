#include "setup/engine/extraction/product_archive.h"

#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "setup/package/install_paths.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/process_control.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/zip_stream_seek.h"
#include "sys/text/conversion.h"
#include "sys/files/file_contents.h"
#include "sys/files/file_state.h"
#include "sys/base/handoff_queue.h"
#include "sys/base/lock.h"
#include "sys/text/number_text.h"
#include "sys/files/shell_file_ops.h"
#include "sys/text/text_trim.h"
#include "sys/base/thread.h"
#include "sys/base/unique_handle.h"

namespace {

constexpr DWORD kNameBufferSize = 1024;
// Entry data go from the inflating thread to the writing one in pieces of at
// most this size (below the size at which the heap maps every block anew),
// and at most this many bytes of them wait in between: enough for the
// inflating side to run a few files ahead, little enough to keep the
// memory flat for any size of product.
constexpr unsigned kPieceSize = 128 * 1024;
constexpr size_t kQueuedBytes = 512 * 1024;
constexpr size_t kPieceOverhead = 256;  // what a queued piece holds besides its data
// A writer that waits for pieces is woken for this many (or for half the
// bytes above): a wake-up is a system call and a switch of threads, which
// for every piece of a large file would cost more than inflating it.
constexpr size_t kWakeBatch = 32;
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
// chunks: both are served from windows of the file read ahead. Walking the
// entries goes back and forth between the directory at the end of the
// archive and the data before it, so each of the two keeps a window of its
// own: the one not used last is the one read anew.
uLong ZCALLBACK ReadRange(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* range = static_cast<ProductArchiveRange*>(stream);
  if (range->position >= range->size) return 0;
  const uint64_t left = range->size - range->position;
  const DWORD want = static_cast<DWORD>(left < size ? left : size);
  char* out = static_cast<char*>(buffer);
  for (int i = 0; i < ProductArchiveRange::kWindows; ++i) {
    const ProductArchiveRange::Window& window = range->windows[i];
    if (range->position >= window.start && range->position + want <= window.start + window.bytes.size()) {
      std::memcpy(out, window.bytes.data() + (range->position - window.start), want);
      range->lastUsed = i;
      range->position += want;
      return want;
    }
  }
  DWORD done = 0;
  if (want >= ProductArchiveRange::kWindowSize) {
    done = ReadFileAt(range->file, range->offset + range->position, out, want);
  } else {
    range->lastUsed = (range->lastUsed + 1) % ProductArchiveRange::kWindows;
    ProductArchiveRange::Window& window = range->windows[range->lastUsed];
    const uint64_t fill = std::min<uint64_t>(ProductArchiveRange::kWindowSize, left);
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

UniqueFile CreateTarget(const std::wstring& path, DWORD disposition) {
  return UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opens a target for writing, ending the programs that run or load that very
// file, or else moving it aside to "<path>.old". A file that is there already
// is kept (see KeptFiles) until the whole install has succeeded, never
// truncated in place.
UniqueFile OpenTarget(const std::wstring& path, const std::wstring& folder, KeptFiles& kept) {
  if (!FileOrFolderExists(path)) {
    if (UniqueFile file = CreateTarget(path, CREATE_ALWAYS)) return file;
  }
  bool writable = OpensForWriting(path);
  if (!writable && EndProcessesUsingFile(path)) {
    Sleep(kPauseAfterEnding);
    writable = OpensForWriting(path);
  }
  if (writable) {
    // When no copy can be kept the file is written over as it always was.
    kept.KeepBeforeOverwrite(path, folder);
    if (UniqueFile file = CreateTarget(path, CREATE_ALWAYS)) return file;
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
  return CreateTarget(path, CREATE_ALWAYS);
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
//
// The name is a Windows path from here on: every "/" of the archive's name
// is a backslash, so that the paths made from it compare with what Windows
// reports (the program a process runs, the modules it has loaded). A
// directory entry (stored with a final "/") ends in a backslash; a file
// entry whose stored name ends in one names no file and is refused.
struct CheckedEntry {
  std::wstring name;             // as far as it could be read
  std::wstring refusal;          // why the entry is refused; empty when it is not
  uint64_t size = 0;             // of its data, unpacked, as recorded
  uint32_t crc = 0;              // of its data, unpacked, as recorded
  // The part of the name before its last backslash as the archive stores it
  // (forward slashes were no separators there): the folder the uninstaller
  // records for a file. npos: the installation folder itself.
  size_t recordedFolderEnd = std::wstring::npos;
};

bool IsFolderEntry(const CheckedEntry& entry) { return !entry.name.empty() && entry.name.back() == L'\\'; }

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
  const std::wstring stored = EntryName(rawName, info.flag);
  entry.name = WithBackslashes(stored);
  entry.size = info.uncompressed_size;
  entry.crc = static_cast<uint32_t>(info.crc);
  entry.recordedFolderEnd = stored.rfind(L'\\');
  if (entry.name.empty()) {
    entry.refusal = L"its name is empty";
  } else if (stored.back() == L'\\') {
    entry.refusal = L"its name ends in a backslash, which names no file";
  } else if (!IsEntryNameInsideFolder(entry.name)) {
    entry.refusal = L"its name leads out of the installation folder";
  } else if (NamesReservedDevice(entry.name)) {
    entry.refusal = L"its name names a device";
  } else if (!IsFolderEntry(entry) && (info.flag & kEncryptedFlag)) {
    entry.refusal = L"it is encrypted";
  } else if (!IsFolderEntry(entry) && info.compression_method != kStored &&
             info.compression_method != kDeflated) {
    entry.refusal = L"it is packed with method " + DecimalText(info.compression_method) +
                    L", which cannot be unpacked";
  }
  return entry;
}

// How an entry's data ended, as the inflating side found it.
enum class DataEnd { kNotYet, kComplete, kDoNotOpen, kDamaged, kShort, kChecksum, kNoMemory };

// See SetExtractionMemoryLimit.
std::atomic<size_t> pieceMemoryLimit{0};

// One piece of the archive as the writing side gets it, in archive order: an
// entry's first piece carries its checked record, its last piece how its data
// ended (a folder's only piece is both).
// Where the pieces' bytes come from: the extraction's own heap, which goes
// whole with every page it took when the extraction ends, instead of leaving
// them to the process for the rest of the install. Full-size pieces (those
// of a large file) are kept for the next ones: a block of that size would be
// mapped and faulted in anew each time the heap gave it out, which for a
// large product costs more than the copying.
class PieceHeap {
 public:
  PieceHeap() : limit_(pieceMemoryLimit.load()) {}
  ~PieceHeap() {
    if (heap_) return;  // its blocks go with it
    while (char* bytes = TakeSpare()) HeapFree(GetProcessHeap(), 0, bytes);
  }
  PieceHeap(const PieceHeap&) = delete;
  PieceHeap& operator=(const PieceHeap&) = delete;

  // Null when the memory cannot be had.
  char* Take(size_t size) {
    if (size == kPieceSize) {
      CHLockGuard guard(lock_);
      if (char* bytes = TakeSpare()) return bytes;
    }
    if (limit_) {
      CHLockGuard guard(lock_);
      if (size > limit_ - std::min(limit_, taken_)) return nullptr;
      taken_ += size;
    }
    char* bytes = static_cast<char*>(HeapAlloc(Heap(), 0, size));
    if (!bytes && limit_) {
      CHLockGuard guard(lock_);
      taken_ -= size;
    }
    return bytes;
  }

  void Give(char* bytes, size_t size) {
    if (size == kPieceSize) {
      CHLockGuard guard(lock_);
      std::memcpy(bytes, &spare_, sizeof spare_);
      spare_ = bytes;
      return;
    }
    if (limit_) {
      CHLockGuard guard(lock_);
      taken_ -= size;
    }
    HeapFree(Heap(), 0, bytes);
  }

 private:
  HANDLE Heap() const { return heap_ ? heap_.get() : GetProcessHeap(); }

  // The spare pieces are a list kept in their own bytes, each holding the
  // address of the next: giving one back never needs memory.
  char* TakeSpare() {
    char* bytes = spare_;
    if (bytes) std::memcpy(&spare_, bytes, sizeof spare_);
    return bytes;
  }

  UniqueAny<HANDLE, &HeapDestroy> heap_{HeapCreate(0, 0, 0)};
  CHLock lock_;
  char* spare_ = nullptr;     // as many as full pieces were out at once
  const size_t limit_;        // 0: none
  size_t taken_ = 0;          // from the heap and not given back to it
};

// The bytes of one piece.
class PieceBytes {
 public:
  PieceBytes() = default;
  // Empty when the heap cannot give the bytes (see Lacking).
  PieceBytes(PieceHeap& heap, size_t size) : heap_(&heap) {
    if (!size) return;
    bytes_ = heap.Take(size);
    if (bytes_) {
      size_ = capacity_ = size;
    } else {
      lacking_ = true;
    }
  }
  ~PieceBytes() { Free(); }
  PieceBytes(PieceBytes&& other) noexcept { *this = std::move(other); }
  PieceBytes& operator=(PieceBytes&& other) noexcept {
    if (this != &other) {
      Free();
      heap_ = other.heap_;
      bytes_ = std::exchange(other.bytes_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      lacking_ = std::exchange(other.lacking_, false);
    }
    return *this;
  }

  char* data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Bytes were asked for and could not be had.
  bool Lacking() const { return lacking_; }
  // Fewer bytes than allocated are used.
  void Shorten(size_t size) { size_ = std::min(size, size_); }

 private:
  void Free() {
    if (bytes_) heap_->Give(bytes_, capacity_);
    bytes_ = nullptr;
    size_ = capacity_ = 0;
  }
  PieceHeap* heap_ = nullptr;
  char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool lacking_ = false;
};

struct InflatedPiece {
  bool first = false;
  CheckedEntry entry;
  DataEnd end = DataEnd::kNotYet;
  PieceBytes data;
};

// Walks the entries in archive order and inflates their data, piece by
// piece. It stops after an entry that fails (refused, or data that do not
// open or unpack), as the writing side then stops too; the end of the
// directory, or a failure to advance in it, ends the walk.
//
// An entry's data are complete only when exactly its recorded size came and
// their CRC-32 is the recorded one, whatever the ZIP reader says: it ends an
// entry quietly when its stored bytes or its deflate stream end early, and
// checks the CRC-32 only of an entry that came whole.
class EntryInflater {
 public:
  EntryInflater(unzFile zip, PieceHeap& heap) : zip_(zip), heap_(heap) {}
  ~EntryInflater() { Stop(); }
  EntryInflater(const EntryInflater&) = delete;
  EntryInflater& operator=(const EntryInflater&) = delete;

  // The next piece; false when there is none.
  bool Next(InflatedPiece& piece) {
    if (done_) return false;
    piece = InflatedPiece();
    if (!inEntry_) {
      const int status = started_ ? unzGoToNextFile(zip_) : unzGoToFirstFile(zip_);
      started_ = true;
      if (status != UNZ_OK) {
        done_ = true;
        return false;
      }
      piece.first = true;
      piece.entry = CheckEntry(zip_);
      if (!piece.entry.refusal.empty()) {
        done_ = true;
        return true;
      }
      if (IsFolderEntry(piece.entry)) {
        piece.end = DataEnd::kComplete;
        return true;
      }
      if (unzOpenCurrentFile(zip_) != UNZ_OK) {
        piece.end = DataEnd::kDoNotOpen;
        done_ = true;
        return true;
      }
      inEntry_ = true;
      left_ = piece.entry.size;
      recordedCrc_ = piece.entry.crc;
      crc_ = crc32(0, nullptr, 0);
    }
    // The reader is never asked for more than the entry's recorded size.
    piece.data = PieceBytes(heap_, static_cast<size_t>(std::min<uint64_t>(left_, kPieceSize)));
    if (piece.data.Lacking()) return Fail(piece, DataEnd::kNoMemory);
    const int read =
        piece.data.empty() ? 0 : unzReadCurrentFile(zip_, piece.data.data(), static_cast<unsigned>(piece.data.size()));
    if (read < 0) return Fail(piece, DataEnd::kDamaged);
    piece.data.Shorten(static_cast<size_t>(read));
    left_ -= static_cast<uint64_t>(read);
    if (read > 0) crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(piece.data.data()), static_cast<uInt>(read));
    if (read == 0 || left_ == 0) {
      // The reader's own check of the CRC-32 comes with the closing.
      inEntry_ = false;
      const bool closed = unzCloseCurrentFile(zip_) == UNZ_OK;
      piece.end = left_ != 0                        ? DataEnd::kShort
                  : !closed || crc_ != recordedCrc_ ? DataEnd::kChecksum
                                                    : DataEnd::kComplete;
      if (piece.end != DataEnd::kComplete) done_ = true;
    }
    return true;
  }

  // Closes the entry being read, for a walk given up half-way.
  void Stop() {
    if (inEntry_) unzCloseCurrentFile(zip_);
    inEntry_ = false;
    done_ = true;
  }

 private:
  // The entry's last piece, carrying no data: the walk ends with it.
  bool Fail(InflatedPiece& piece, DataEnd end) {
    piece.data = PieceBytes();
    piece.end = end;
    Stop();
    return true;
  }

  unzFile zip_;
  PieceHeap& heap_;
  bool started_ = false;
  bool inEntry_ = false;
  bool done_ = false;
  uint64_t left_ = 0;         // of the entry's recorded size
  uint32_t recordedCrc_ = 0;
  uLong crc_ = 0;             // of the entry's data so far
};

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

// Creates a folder with its missing parents (the run's record noted them
// before the extraction began). Plain directory creation, parents first: the
// shell's (which also tells open windows) costs milliseconds per folder, a
// good part of an install with many folders.
bool CreateFolder(const std::wstring& path, IRunLog& log) {
  std::vector<std::wstring> missing;
  for (std::wstring at = WithBackslashes(path); !at.empty() && !FileOrFolderExists(at); at = RealContainingFolder(at)) {
    missing.push_back(at);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!CreateDirectoryW(it->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      log.FileFailed(FileAction::kCreateFolder, *it, GetLastError());
      return false;
    }
  }
  return true;
}

// Closes the written files on a thread of its own: closing a file is a good
// part of what it costs, and nothing that follows in the archive waits for
// it. Drain waits until every file handed over is closed, for whatever looks
// at the files already written (one that is there already, a rollback).
class FileCloser {
 public:
  FileCloser() = default;
  ~FileCloser() { Drain(); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  void Close(UniqueFile file) {
    if (!queue_ && !Start()) return;  // closed here, as `file` goes
    queue_->Push(std::move(file), 1);
  }

  void Drain() {
    if (!queue_) return;
    queue_->Close();
    thread_.Wait();
    queue_.reset();
  }

 private:
  // At most this many files wait to be closed; the thread is woken for a
  // batch of them at a time.
  static constexpr size_t kWaiting = 64;
  static constexpr size_t kBatch = 16;

  bool Start() {
    auto queue = std::make_unique<HandoffQueue<UniqueFile>>(kWaiting, kBatch);
    HandoffQueue<UniqueFile>* waiting = queue.get();
    if (!thread_.Start([waiting](CHThread*) {
          UniqueFile file;
          while (waiting->Pop(file)) file.reset();
        })) {
      return false;
    }
    queue_ = std::move(queue);
    return true;
  }

  std::unique_ptr<HandoffQueue<UniqueFile>> queue_;
  CHThread thread_;
};

// Writes the pieces into the installation folder as they come, recording
// every file and folder it creates.
class EntryWriter {
 public:
  EntryWriter(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept, IRunLog& log)
      : folder_(folder), manifest_(manifest), kept_(kept), log_(log) {}

  // False when the extraction must stop: the entry is refused, or its data
  // or its file fail. What it wrote of that entry is gone again then.
  bool Take(InflatedPiece& piece) {
    if (piece.first && !Start(piece)) return Fail();
    if (!piece.data.empty()) {
      ClearWriteError();
      DWORD written = 0;
      if (!WriteFile(file_.get(), piece.data.data(), static_cast<DWORD>(piece.data.size()), &written, nullptr) ||
          written != piece.data.size()) {
        log_.FileFailed(FileAction::kWrite, path_, LastWriteError(path_));
        problem_ = L"its file could not be written";
        return Finish(false);
      }
    }
    if (piece.end == DataEnd::kNotYet || isFolder_) return true;
    if (piece.end == DataEnd::kDamaged) problem_ = L"damaged: its data do not unpack";
    if (piece.end == DataEnd::kShort) problem_ = L"damaged: its data end before its recorded size";
    if (piece.end == DataEnd::kChecksum) problem_ = L"damaged: its check sum does not match";
    if (piece.end == DataEnd::kNoMemory) problem_ = L"the memory for its data cannot be had";
    return Finish(piece.end == DataEnd::kComplete);
  }

  // The name of the entry taken last.
  const std::wstring& EntryName() const { return entryName_; }

 private:
  // An entry's first piece: its folder, or its file opened for writing.
  bool Start(const InflatedPiece& piece) {
    entryName_ = piece.entry.name;
    isFolder_ = IsFolderEntry(piece.entry);
    problem_.clear();
    if (!piece.entry.refusal.empty()) {
      problem_ = L"refused: " + piece.entry.refusal;
      return false;
    }
    if (isFolder_) {
      const std::wstring path = folder_ + L"\\" + entryName_.substr(0, entryName_.size() - 1);
      if (!MakeFolder(path)) return false;
      manifest_.AddFolder(path);
      return true;
    }
    path_ = folder_ + L"\\" + entryName_;
    // The file needs the folder that holds it, which archives without
    // directory entries never create; the uninstaller records the folder
    // before the last backslash of the name as stored, as it always has.
    if (!MakeFolder(ContainingFolder(path_))) return false;
    const size_t recordedEnd = piece.entry.recordedFolderEnd;
    manifest_.NoteContainingFolder(recordedEnd == std::wstring::npos
                                       ? folder_
                                       : folder_ + L"\\" + entryName_.substr(0, recordedEnd));
    if (piece.end == DataEnd::kDoNotOpen) {
      problem_ = L"damaged: its data do not open";
      return false;
    }
    // A new file, the usual case, in one call; anything already at the path
    // makes that fail and takes the careful way, once the files written
    // before are closed.
    file_ = CreateTarget(path_, CREATE_NEW);
    if (!file_) {
      closer_.Drain();
      file_ = OpenTarget(path_, folder_, kept_);
    }
    if (!file_) {
      problem_ = L"its file could not be written";
      log_.FileFailed(FileAction::kWrite, path_, GetLastError());
      return false;
    }
    return true;
  }

  // Closes the entry's file; a file that is not complete goes again.
  bool Finish(bool complete) {
    if (complete) {
      closer_.Close(std::move(file_));
    } else {
      file_.reset();
    }
    // A ".old" copy of this run is kept until the install has succeeded; one
    // that an earlier attempt left goes now.
    std::wstring& aside = MovedAsideSlot();
    if (!aside.empty() && kept_.IsKept(aside)) {
      aside.clear();
    } else if (!aside.empty() && FileOrFolderExists(aside)) {
      DeleteFileW(aside.c_str());
      aside.clear();
    }
    if (!complete) {
      // Not yet in the manifest, so the rollback would not see it.
      DeleteFileW(path_.c_str());
      return Fail();
    }
    manifest_.AddFile(path_);
    return true;
  }

  bool Fail() {
    log_.Step(L"archive entry " + Quoted(entryName_), problem_.empty() ? L"could not be unpacked" : problem_);
    return false;
  }

  // The folders are made once: the files of one folder come one after
  // another, and asking again for every file would cost a call each.
  bool MakeFolder(const std::wstring& path) {
    if (madeFolders_.count(path)) return true;
    if (!CreateFolder(path, log_)) return false;
    madeFolders_.insert(path);
    return true;
  }

  const std::wstring& folder_;
  InstallManifest& manifest_;
  KeptFiles& kept_;
  IRunLog& log_;
  std::set<std::wstring> madeFolders_;
  std::wstring entryName_;
  bool isFolder_ = false;
  std::wstring path_;
  std::wstring problem_;
  UniqueFile file_;
  FileCloser closer_;  // after file_: drained before anything else goes
};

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
    kept.RollBack();
  }
  return ok;
}

bool ProductArchive::Extract(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept) {
  if (!zip_) return empty_;
  // What the entries will make is noted before the first is written, so
  // that taking the run back (KeptFiles::RollBack, or the next start after a
  // kill) finds it; the names go then, before the extraction wants the
  // memory.
  kept.WillUnpack(folder, TakeEntryNames());
  const bool ok = ExtractEntries(folder, manifest, kept);
  unzCloseCurrentFile(zip_);
  // The read-ahead windows are of no more use, and the rest of the install
  // may use their memory.
  for (Range::Window& window : range_.windows) window = Range::Window();
  return ok;
}

bool ProductArchive::ExtractEntries(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept) {
  PieceHeap pieceHeap;
  EntryInflater inflater(zip_, pieceHeap);
  EntryWriter writer(folder, manifest, kept, log_);
  InflatedPiece piece;
  bool ok = true;
  // The next entries are inflated on a thread of their own while this one
  // writes the earlier ones: inflating and writing each take a good part of
  // an install, and the machine has a second core. The pieces reach the
  // writer in archive order, so what is recorded, and where a failure stops,
  // is the same as one thread doing both in turn (which is what happens
  // when no thread can be had).
  HandoffQueue<InflatedPiece> queue(kQueuedBytes, kWakeBatch);
  CHThread reader;
  const bool threaded = reader.Start([&inflater, &queue](CHThread*) {
    InflatedPiece next;
    while (inflater.Next(next)) {
      const size_t bytes = next.data.size() + next.entry.name.size() * sizeof(wchar_t) + kPieceOverhead;
      if (!queue.Push(std::move(next), bytes)) break;
    }
    inflater.Stop();
    queue.Close();
  });
  if (threaded) {
    while (ok && queue.Pop(piece)) ok = writer.Take(piece);
    if (!ok) queue.Cancel();
    reader.Wait();
  } else {
    while (ok && inflater.Next(piece)) ok = writer.Take(piece);
  }
  if (!ok) failedEntry_ = writer.EntryName();
  return ok;
}

void SetExtractionMemoryLimit(size_t bytes) { pieceMemoryLimit = bytes; }
