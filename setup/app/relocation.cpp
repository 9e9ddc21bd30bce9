#include "setup/app/relocation.h"

#include <sddl.h>

#include <algorithm>

#include "setup/app/run_log_switch.h"
#include "setup/engine/product_places.h"
#include "setup/engine/run_log_file.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/engine/uninstall_steps.h"
#include "setup/package/install_paths.h"
#include "setup/package/package_reader.h"
#include "setup/package/uninstaller_config.h"
#include "sys/files/file_state.h"
#include "sys/security/folder_security.h"
#include "sys/files/known_folders.h"
#include "sys/files/link_free_open.h"
#include "sys/files/path_compare.h"
#include "sys/files/relative_open.h"
#include "sys/base/unique_handle.h"

namespace {

constexpr int kFolderAttempts = 8;
// How long the copy waits for the first instance, and for the unelevated
// instance that may have started it from the same file, to end.
constexpr DWORD kFirstInstanceEndWait = 10000;
constexpr int kDeleteAttempts = 100;
constexpr DWORD kDeletePause = 50;

DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  return error != 0 ? error : fallback;
}

// A new folder "ZanticGC-<32 random hex digits>" of the temporary folder,
// made and opened in one step (never one that was there: a folder or a
// link someone planted at the name fails the creation), that only
// Administrators and SYSTEM may change (users may read and run the copy, so
// that the uninstaller can start it as the desktop user to delete the
// user's own folders) and checked so on the handle; held without delete sharing,
// so that nobody renames it, and deleted when its last handle closes.
// Invalid when none could be made (the error code is then the thread's last
// error); `path` is its full path.
UniqueFile NewAdministratorsFolder(std::wstring& path) {
  const std::wstring temporary = GetTempFolder();
  UniqueFile parent(CreateFileW(temporary.c_str(), FILE_TRAVERSE | FILE_ADD_SUBDIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  UniqueFile folder;
  if (parent && ConvertStringSecurityDescriptorToSecurityDescriptorW(kProgramFolderSddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr)) {
    const UniqueHlocal ownedDescriptor(descriptor);
    RelativeOpen how;
    how.access = DELETE | READ_CONTROL | FILE_TRAVERSE | FILE_ADD_FILE;
    how.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    how.disposition = kNtFileCreate;
    how.options = kNtDirectoryFile | kNtDeleteOnClose;
    how.security = descriptor;
    for (int attempt = 0; attempt < kFolderAttempts && !folder; ++attempt) {
      const std::wstring random = RandomHexText(16);
      if (random.empty()) break;
      path = temporary + L"ZanticGC-" + random;
      folder = OpenRelative(parent.get(), path.substr(temporary.size()), how);
      if (!folder && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
  }
  // A folder that does not pass (its closing deletes it) ends the move with
  // ERROR_CANNOT_MAKE when the system names no other error.
  if (folder && !(HasTrustedOwner(folder.get()) && OnlyAdministratorsMayChange(folder.get()) &&
                  SetHandleInformation(folder.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))) {
    folder.reset();
  }
  return folder;
}

// Copies the installed uninstaller into a new file of the held folder,
// through handles only, and returns the copy as it will be started: opened
// by its full path (the path the copy is started by), held without write
// or delete sharing, deleted when its last handle closes, inheritable, and
// checked to be the very file written. Invalid on failure.
UniqueFile WriteHeldCopy(const std::wstring& uninstaller, HANDLE folder, const std::wstring& copy) {
  UniqueFile source = OpenPackageHeld(uninstaller);
  RelativeOpen how;
  how.access = GENERIC_WRITE | DELETE;
  how.share = FILE_SHARE_READ;
  how.disposition = kNtFileCreate;
  how.options = kNtNonDirectoryFile;
  UniqueFile written = OpenRelative(folder, kUninstallerFileName, how);
  FileIdentity identity, heldIdentity;
  bool complete = source && written && IdentityOf(written.get(), identity);
  std::string chunk(1 << 16, '\0');
  for (DWORD read = 1; complete && read > 0;) {
    DWORD done = 0;
    complete = ReadFile(source.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) &&
               WriteFile(written.get(), chunk.data(), read, &done, nullptr) && done == read;
  }
  // An incomplete copy is never started; it stays behind in its folder,
  // which only administrators can change.
  written.reset();
  UniqueFile held;
  if (complete) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    held.reset(CreateFileW(copy.c_str(), DELETE, FILE_SHARE_READ, &inherited, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (held && !(IdentityOf(held.get(), heldIdentity) && heldIdentity == identity)) held.reset();
  }
  return held;
}

// The folders of earlier copies go with their copies' handles where the
// system deletes a folder whose last handle closes after its last file; where
// it does not, they stay behind empty, and the next move removes them.
void RemoveEmptyEarlierFolders() {
  const std::wstring temporary = GetTempFolder();
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW((temporary + L"ZanticGC-*").c_str(), &found));
  if (!search) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW((temporary + found.cFileName).c_str());
  } while (FindNextFileW(search.get(), &found));
}

// The installed uninstaller's file once it is moved out of the
// installation folder: held (nobody else may write, rename or delete it)
// until it is deleted through this handle.
struct MovedAside {
  UniqueFile file;
  std::wstring path;
};

// A full path in the native form that a rename through a handle takes.
std::wstring NativePath(const std::wstring& fullPath) {
  return fullPath.compare(0, 2, L"\\\\") == 0 ? L"\\??\\UNC\\" + fullPath.substr(2) : L"\\??\\" + fullPath;
}

// Renames the open file to `fullPath`; false when the system refuses (a
// name that exists, another volume).
bool RenameOpenFile(HANDLE file, const std::wstring& fullPath) {
  const std::wstring name = NativePath(fullPath);
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != FALSE;
}

// A running program's file cannot be deleted, but it can be renamed on its
// volume: the file of the waiting first instance goes into the temporary
// folder, where the copy runs, or, on another volume, beside the outermost
// folder that the uninstall may remove (the installation folder, or the
// outermost one its install made above it), under a name nobody can guess.
// The file is opened from its root without a link on the way. An invalid
// file when it cannot be moved.
MovedAside MoveOutOfInstallation(const std::wstring& file, const Json::Value& config) {
  MovedAside moved;
  const RemovalScope scope(ConfigInstallFolder(config));
  const std::wstring full = NormalisedFullPath(file);
  if (scope.Folder().empty() || !IsSamePath(ContainingFolder(full), scope.Folder())) return moved;
  const std::vector<std::wstring> above = scope.FoldersAbove(ConfigPathList(config, kCreatedParentsKey));
  const std::wstring outermost = above.empty() ? scope.Folder() : above.back();
  const std::wstring random = RandomHexText(16);
  if (random.empty()) return moved;
  // The running images share reading and deletion; nobody else gets either
  // write or delete access while this handle is open.
  RelativeOpen how;
  how.access = DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  how.share = FILE_SHARE_READ;
  how.options = kNtNonDirectoryFile;
  UniqueFile held = OpenWithoutLinks(full, how);
  if (!held) return moved;
  const std::wstring temporary = NormalisedFullPath(GetTempFolder());
  for (const std::wstring& target : {temporary.empty() ? temporary : temporary + L"\\ZanticGC-" + random + L".tmp",
                                     ContainingFolder(outermost) + L"\\~ZanticGC-" + random + L".tmp"}) {
    if (target.empty() || !RenameOpenFile(held.get(), target)) continue;
    moved.file = std::move(held);
    moved.path = target;
    break;
  }
  return moved;
}

// Deletes the moved file once nothing runs from it any more (the
// unelevated instance that asked for elevation ends a moment after the
// first instance); one still held then goes at the next start of Windows.
// The log is closed by then.
void DeleteMovedFile(MovedAside& moved) {
  bool marked = false;
  for (int attempt = 0; attempt < kDeleteAttempts && !marked; ++attempt) {
    marked = MarkForDeletion(moved.file.get());
    if (!marked) Sleep(kDeletePause);
  }
  moved.file.reset();
  if (!marked) MoveFileExW(moved.path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

DWORD RunFromTemporaryCopy(const std::wstring& uninstaller, const std::vector<std::wstring>& arguments, bool wait) {
  RemoveEmptyEarlierFolders();
  std::wstring folder;
  // Without delete sharing: nobody renames the folder, or replaces the copy,
  // while these handles are open; the copy inherits them, so that lasts as
  // long as it runs, and their closing deletes both.
  UniqueFile heldFolder = NewAdministratorsFolder(folder);
  if (!heldFolder) return LastErrorOr(ERROR_CANNOT_MAKE);
  const std::wstring copy = UninstallerPathIn(folder);
  UniqueFile heldCopy = WriteHeldCopy(uninstaller, heldFolder.get(), copy);
  if (!heldCopy) return LastErrorOr(ERROR_WRITE_FAULT);

  // The copy ends this instance with its result (see HandOverToFirstInstance).
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    return LastErrorOr(ERROR_ACCESS_DENIED);
  }
  UniqueHandle selfForCopy(self);
  std::vector<std::wstring> all = RelocationArguments(reinterpret_cast<uintptr_t>(self), uninstaller);
  for (const std::wstring& argument : arguments) all.push_back(argument);
  std::wstring commandLine = QuoteArgument(copy) + RelaunchParameters(all);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started = {};
  // Started in the temporary folder: a current folder inside the
  // installation would keep it from being removed.
  const std::wstring temporary = GetTempFolder();
  LogStartOfInstance(L"open", copy, wait);
  if (!CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                      temporary.empty() ? nullptr : temporary.c_str(), &startup, &started)) {
    const DWORD error = LastErrorOr(ERROR_FILE_NOT_FOUND);
    LogInstanceStarted(false, wait);
    return error;
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  if (!wait) {
    LogInstanceStarted(true, false);  // the copy writes the log from now on
    return 0;
  }
  heldCopy.reset();
  heldFolder.reset();
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return LastErrorOr(ERROR_INVALID_HANDLE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return LastErrorOr(ERROR_INVALID_HANDLE);
  return code;
}

void HandOverToFirstInstance(const CommandLineOptions& options, const Json::Value& config, DWORD code,
                             bool uninstalled, KeptFiles& removalRecord) {
  if (options.relocatedFrom.empty()) {
    removalRecord.Discard();
    return;
  }
  RunLogFile& log = TheRunLog();
  const std::wstring& file = options.relocatedFrom;
  // Out of the installation folder while the first instance still runs from
  // it: the folders are gone by the time its exit code is there.
  MovedAside moved;
  if (uninstalled) moved = MoveOutOfInstallation(file, config);
  if (moved.file) {
    log.Step(Quoted(file), L"moved out of the installation folder to " + Quoted(moved.path) +
                               L", deleted once the first instance has ended");
    removalRecord.Discard();
    RemoveEmptyInstallationFolders(config, log);
  }
  if (!uninstalled) removalRecord.Discard();
  // Whoever reads the log once the first instance has ended finds it
  // whole, with nobody writing any more.
  if (moved.file || !uninstalled) {
    LoggedExitCode(static_cast<int>(code));
    log.HandOver();
  }
  const auto first = reinterpret_cast<HANDLE>(options.firstInstance);
  // Only a handle to another process: the number comes from the command line.
  const DWORD firstId = first ? GetProcessId(first) : 0;
  if (firstId != 0 && firstId != GetCurrentProcessId()) {
    TerminateProcess(first, code);
    WaitForSingleObject(first, kFirstInstanceEndWait);
  }
  if (!uninstalled) return;
  if (moved.file) {
    DeleteMovedFile(moved);
    return;
  }
  // The unelevated instance that asked for elevation runs from the same file
  // a moment longer than the first instance.
  for (int attempt = 0; attempt < kDeleteAttempts && FileOrFolderExists(file); ++attempt) {
    if (DeleteFileW(file.c_str())) break;
    Sleep(kDeletePause);
  }
  const std::wstring folder = ContainingFolder(file);
  if (FileOrFolderExists(file)) {
    MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!folder.empty()) MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    log.Step(Quoted(file), L"still held by another program: removed at the next start of Windows");
    removalRecord.Discard();
    return;
  }
  log.Step(Quoted(file), L"removed");
  removalRecord.Discard();
  RemoveEmptyInstallationFolders(config, log);
}
