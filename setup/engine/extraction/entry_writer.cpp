#include "setup/engine/extraction/entry_writer.h"

#include <utility>
#include <vector>

#include "setup/engine/process_control.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/install_paths.h"
#include "sys/files/file_contents.h"
#include "sys/files/file_state.h"
#include "sys/files/shell_file_ops.h"

namespace {

constexpr DWORD kPauseAfterEnding = 1000;
// At most this many files wait to be closed; the closing thread is woken
// for a batch of them at a time.
constexpr size_t kWaitingToClose = 64;
constexpr size_t kCloseBatch = 16;

UniqueFile CreateTarget(const std::wstring& path, DWORD disposition) {
  return UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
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

// A file that was moved aside to make room for a new one, deleted once the
// next file is written. It outlives the writer on purpose: when the move
// failed it may name the copy an earlier attempt left there, and the
// window's next attempt, another extraction in this process, removes it
// with its first file.
std::wstring& MovedAsideSlot() {
  static std::wstring slot;
  return slot;
}

}  // namespace

void FileCloser::Close(UniqueFile file) {
  if (!queue_ && !Start()) return;  // closed here, as `file` goes
  queue_->Push(std::move(file), 1);
}

void FileCloser::Drain() {
  if (!queue_) return;
  queue_->Close();
  thread_.Wait();
  queue_.reset();
}

bool FileCloser::Start() {
  auto queue = std::make_unique<HandoffQueue<UniqueFile>>(kWaitingToClose, kCloseBatch);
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

// Opens a target for writing, ending the programs that run or load that very
// file, or else moving it aside to "<path>.old". A file that is there already
// is kept (see KeptFiles) until the whole install has succeeded, never
// truncated in place.
UniqueFile EntryWriter::OpenHeldTarget() {
  const std::wstring& path = path_;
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
    kept_.KeepBeforeOverwrite(path, folder_);
    if (UniqueFile file = CreateTarget(path, CREATE_ALWAYS)) return file;
  }
  // Still held: moved aside beside itself, where it stays until its holder
  // lets go. The slot keeps the ".old" path whatever the move did: when the
  // move failed it may name the copy an earlier attempt left there, which
  // goes as soon as a file is written.
  const std::wstring aside = path + L".old";
  if (FileOrFolderExists(path)) {
    kept_.WillMoveAside(path, aside);
    if (MovePath(path, aside)) kept_.NoteMovedAside(path, aside);
  }
  MovedAsideSlot() = aside;
  return CreateTarget(path, CREATE_ALWAYS);
}

bool EntryWriter::Take(InflatedPiece& piece) {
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

// An entry's first piece: its folder, or its file opened for writing.
bool EntryWriter::Start(const InflatedPiece& piece) {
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
    file_ = OpenHeldTarget();
  }
  if (!file_) {
    problem_ = L"its file could not be written";
    log_.FileFailed(FileAction::kWrite, path_, GetLastError());
    return false;
  }
  return true;
}

// Closes the entry's file; a file that is not complete goes again.
bool EntryWriter::Finish(bool complete) {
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

bool EntryWriter::Fail() {
  log_.Step(L"archive entry " + Quoted(entryName_), problem_.empty() ? L"could not be unpacked" : problem_);
  return false;
}

// The folders are made once: the files of one folder come one after
// another, and asking again for every file would cost a call each.
bool EntryWriter::MakeFolder(const std::wstring& path) {
  if (madeFolders_.count(path)) return true;
  if (!CreateFolder(path, log_)) return false;
  madeFolders_.insert(path);
  return true;
}
