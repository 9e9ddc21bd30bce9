#include "setup/app/relocation.h"

#include "setup/app/run_log_switch.h"
#include "setup/engine/run_log_file.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/install_paths.h"
#include "sys/file_state.h"
#include "sys/folder_security.h"
#include "sys/known_folders.h"
#include "sys/unique_handle.h"

namespace {

constexpr int kFolderAttempts = 8;
// How long the copy waits for the first instance, and for the unelevated
// instance that may have started it from the same file, to end.
constexpr DWORD kFirstInstanceEndWait = 10000;
constexpr int kDeleteAttempts = 100;
constexpr DWORD kDeletePause = 50;

// A new folder that only administrators can change; empty when none could
// be made (the error code is then the thread's last error).
std::wstring NewAdministratorsFolder() {
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    const std::wstring name = RandomHexText(16);
    if (name.empty()) return L"";
    const std::wstring folder = GetTempFolder() + L"ZanticGC-" + name;
    if (CreateFolderWithRights(folder, kAdministratorsOnlySddl)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return L"";
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return L"";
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

DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  return error != 0 ? error : fallback;
}

}  // namespace

DWORD RunFromTemporaryCopy(const std::wstring& uninstaller, const std::vector<std::wstring>& arguments, bool wait) {
  RemoveEmptyEarlierFolders();
  const std::wstring folder = NewAdministratorsFolder();
  if (folder.empty()) return LastErrorOr(ERROR_CANNOT_MAKE);
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  // Without delete sharing: nobody renames the folder, or replaces the copy,
  // while these handles are open; the copy inherits them, so that lasts as
  // long as it runs, and their closing deletes both.
  UniqueFile heldFolder(CreateFileW(folder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!heldFolder) {
    const DWORD error = LastErrorOr(ERROR_ACCESS_DENIED);
    RemoveDirectoryW(folder.c_str());
    return error;
  }
  const std::wstring copy = folder + L"\\unins000.exe";
  if (!CopyFileW(uninstaller.c_str(), copy.c_str(), TRUE)) return LastErrorOr(ERROR_WRITE_FAULT);
  UniqueFile heldCopy(CreateFileW(copy.c_str(), DELETE, FILE_SHARE_READ, &inherited, OPEN_EXISTING,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!heldCopy) {
    const DWORD error = LastErrorOr(ERROR_ACCESS_DENIED);
    DeleteFileW(copy.c_str());
    return error;
  }

  // The copy ends this instance with its result (see HandOverToFirstInstance).
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    return LastErrorOr(ERROR_ACCESS_DENIED);
  }
  UniqueHandle selfForCopy(self);
  std::vector<std::wstring> all = arguments;
  for (std::wstring& element : RelocationArguments(reinterpret_cast<uintptr_t>(self), uninstaller))
    all.push_back(std::move(element));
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

void HandOverToFirstInstance(const CommandLineOptions& options, DWORD code, bool uninstalled) {
  if (options.relocatedFrom.empty()) return;
  const auto first = reinterpret_cast<HANDLE>(options.firstInstance);
  // Only a handle to another process: the number comes from the command line.
  const DWORD firstId = first ? GetProcessId(first) : 0;
  if (firstId != 0 && firstId != GetCurrentProcessId()) {
    TerminateProcess(first, code);
    WaitForSingleObject(first, kFirstInstanceEndWait);
  }
  if (!uninstalled) return;
  const std::wstring& file = options.relocatedFrom;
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
    TheRunLog().Step(Quoted(file), L"still held by another program: removed at the next start of Windows");
    return;
  }
  TheRunLog().Step(Quoted(file), L"removed");
  if (!folder.empty()) RemoveDirectoryW(folder.c_str());  // only when left empty
}
