/*
 * Helpers for tests: text conversion, temporary folders, whole-file reads and writes, and running
 * a program with its output captured. A TempFolder creates its directory when constructed and
 * removes it through RemoveTree when destroyed, so files made under Join disappear with it.
 * RunProcess collects standard output and standard error through one pipe and gives up after a
 * time-out, and its result tells apart a program that never started from one that did not finish.
 */
#include "tests/common/test_support.h"

#include <vector>

namespace testing_support {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures. With an explicit length no terminator is counted, so the string
  // gets exactly n bytes.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::wstring Quote(const std::wstring& text) { return L"\"" + text + L"\""; }

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static LONG counter = 0;
  // Process id and counter keep names apart between and within test programs. If a folder of that
  // name already exists, creation fails and the next number is tried.
  for (;;) {
    wchar_t name[64];
    wsprintfW(name, L"corvane-test-%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
    path_ = std::wstring(temp) + name;
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::wstring TempFolder::Join(const std::wstring& name) const { return path_ + L"\\" + name; }

// Works depth first, because RemoveDirectoryW removes only empty folders.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      // In a do-while loop `continue` still evaluates the condition, so the search moves on to the
      // next entry.
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      // DeleteFileW refuses read-only files, so the attribute is cleared first.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &data));
    // Closed before the folder is removed, since an open search handle would keep the folder in
    // place.
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as failure; for empty content no write happens and both sides are 0.
  return ok && written == bytes.size();
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD done = 0;
  // A successful read of 0 bytes is the end of the file and leaves ok true. A failed read ends the
  // loop with ok false, and what was read so far stays in `bytes`.
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &done, nullptr) != 0) && done > 0) bytes.append(buffer, done);
  CloseHandle(file);
  return ok;
}

std::wstring TestProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// Expects "bin" beside the test folder: tests in "C:\out\tests" give "C:\out\bin".
std::wstring ProductBinFolder() {
  std::wstring tests = TestProgramFolder();
  return tests.substr(0, tests.find_last_of(L'\\')) + L"\\bin";
}

ProcessResult RunProcess(const std::wstring& commandLine, DWORD timeoutMs) {
  ProcessResult result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  // The child needs just the write end, so the read end is kept from being inherited.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  // CreateProcessW may modify the command line, so it gets a writable, terminated copy.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  result.started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process) != 0;
  // While this process held its own write end, the pipe would never report closed after the
  // child's exit.
  CloseHandle(writeEnd);
  if (!result.started) {
    CloseHandle(readEnd);
    return result;
  }
  // Read on this thread until the pipe closes or the time-out passes.
  DWORD start = GetTickCount();
  for (;;) {
    DWORD available = 0;
    // Peeking first keeps ReadFile from blocking on an empty pipe, which would put the time-out
    // out of reach.
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // closed
    if (available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
      result.output.append(buffer, got);
      continue;
    }
    // This wait also paces the loop at 20 ms when there is no output.
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
      // Drain what is left.
      while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        result.output.append(buffer, got);
      }
      break;
    }
    // The unsigned difference stays right when the tick count wraps around.
    if (GetTickCount() - start > timeoutMs) break;
  }
  // The pipe can close before the process ends, so the rest of the time is still granted: with a
  // limit of 5000 and 1200 ms gone, up to 3800 more.
  result.finished = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 ||
                    WaitForSingleObject(process.hProcess, timeoutMs > GetTickCount() - start
                                                              ? timeoutMs - (GetTickCount() - start)
                                                              : 0) == WAIT_OBJECT_0;
  if (!result.finished) TerminateProcess(process.hProcess, 1);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(readEnd);
  return result;
}

}  // namespace testing_support
