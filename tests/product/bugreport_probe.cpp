// Stands in for "bugreport.exe": writes its command line and whether the
// crashed process (named by /pid) still exists to "report.txt" beside itself.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain() {
  std::wstring commandLine = GetCommandLineW();
  // The five characters of "/pid " are skipped and wcstoul stops at the first non-digit, so "/pid
  // 12 /tid 34" gives 12.
  const wchar_t* pid = wcsstr(commandLine.c_str(), L"/pid ");
  bool alive = false;
  if (pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, wcstoul(pid + 5, nullptr, 10));
    if (process) {
      // A process handle becomes signalled when the process ends, so a zero wait that times out
      // means it is still running.
      alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
      CloseHandle(process);
    }
  }
  std::wstring text = commandLine + (alive ? L"\nalive" : L"\ngone");

  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring reportPath = path;
  // Keeps the path up to and including the last backslash.
  reportPath = reportPath.substr(0, reportPath.find_last_of(L'\\') + 1) + L"report.txt";
  // With an explicit text length the result counts no terminator, so the file ends exactly with
  // "alive" or "gone".
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
  HANDLE file = CreateFileW(reportPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
