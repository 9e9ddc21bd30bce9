#include "sys/files/shell_file_ops.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "sys/files/path_roots.h"
#include "sys/text/text_trim.h"

namespace {

// FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI; without FOF_ALLOWUNDO
// deletions are permanent.
constexpr FILEOP_FLAGS kSilentOperation = 0x414;

// The shell takes lists of paths, each NUL-terminated, ended by one more NUL.
std::wstring PathList(const std::wstring& path) {
  std::wstring list = path;
  list.push_back(L'\0');
  return list;  // c_str() adds the second NUL
}

bool RunShellOperation(UINT operation, const std::wstring& from, const std::wstring* to) {
  std::wstring fromList = PathList(from);
  std::wstring toList = to ? PathList(*to) : std::wstring();
  SHFILEOPSTRUCTW op = {};
  op.wFunc = operation;
  op.pFrom = fromList.c_str();
  op.pTo = to ? toList.c_str() : nullptr;
  op.fFlags = kSilentOperation;
  return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

}  // namespace

bool CreateFolderTree(const std::wstring& path) {
  int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

bool CopyPath(const std::wstring& source, const std::wstring& destination) {
  return RunShellOperation(FO_COPY, source, &destination);
}

bool MovePath(const std::wstring& source, const std::wstring& destination) {
  return RunShellOperation(FO_MOVE, source, &destination);
}

bool DeleteFileQuietly(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // A plain file goes without the shell, which takes milliseconds to start;
  // what the plain deletion refuses (a read-only file, a folder) is the
  // shell's, as it always was.
  return DeleteFileW(path.c_str()) || RunShellOperation(FO_DELETE, path, nullptr);
}

bool IsUnsafeToDeleteAsTree(const std::wstring& path) {
  std::wstring trimmed = TrimWhiteSpace(path);
  if (trimmed.size() <= 3) return true;  // "C:\", "C:", empty
  // Device spellings ("\\?\C:\", "\\.\UNC\server\share\") are judged as
  // the plain path they stand for; other device paths are no folder to delete.
  std::wstring plain;
  if (!StripDevicePrefix(trimmed, plain)) return true;
  // A wildcard would turn the deletion of one folder into that of a pattern.
  if (plain.find_first_of(L"*?") != std::wstring::npos) return true;
  // Other spellings of a root: "C:\\", "C:\.", "C:/", "\\server\share\..".
  wchar_t full[MAX_PATH * 2];
  DWORD length = GetFullPathNameW(plain.c_str(), MAX_PATH * 2, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 2) return true;
  return IsDriveOrShareRoot(full) || PathIsRootW(full) != FALSE;
}

bool DeleteFolderTree(const std::wstring& path) {
  if (IsUnsafeToDeleteAsTree(path)) return false;
  return RunShellOperation(FO_DELETE, path, nullptr);
}
