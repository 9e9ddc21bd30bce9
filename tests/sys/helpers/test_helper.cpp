// A small program that the tests start as a real process:
//   test_helper wait <parent id> <event name> [dll path]
//     loads the DLL (if given), signals the named event and then waits until
//     it is ended, or at most until its parent ends (never outlives a test);
//     exit code 7 when it ends on its own.
//   test_helper write <file> <words...>
//     writes the words, separated by blanks, to the file and ends with 0.
//   test_helper move <from> <to>
//     puts the file or folder <from> in the place of <to> (MoveFileExW,
//     replacing), as another program of the user would; 0, or 9 when the
//     system refuses.
//   test_helper parent <file>
//     writes the id of the process it was started as a child of to the file.
//   test_helper shell <parent id> <event name>
//     makes a window of its own the desktop's shell window, signals the
//     event and keeps it until it is ended or its parent ends.
//   test_helper <anything else>
//     writes its arguments, separated by blanks, to "<its own path>.args"
//     and its parent's id to "<its own path>.parent" (so that a test sees
//     how and by whom a copy of it was started) and ends with 2.
#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

constexpr int kEndedOnItsOwn = 7;
constexpr DWORD kLongestLife = 10 * 60 * 1000;

int WaitUntilEnded(int argc, wchar_t** argv) {
  if (argc >= 5 && !LoadLibraryW(argv[4])) return 3;
  HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  if (!ready || !SetEvent(ready)) return 4;
  CloseHandle(ready);
  if (parent) {
    WaitForSingleObject(parent, kLongestLife);
  } else {
    Sleep(kLongestLife);
  }
  return kEndedOnItsOwn;
}

// The user's desktop shell, standing in where the test desktop has none: a
// window made the shell window, kept until the parent ends or it is ended.
int BeShell(wchar_t** argv) {
  using SetShellWindowFunction = BOOL(WINAPI*)(HWND);
  const auto setShellWindow = reinterpret_cast<SetShellWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow")));
  HWND window = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!setShellWindow || !window || !setShellWindow(window)) return 4;
  HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  // "-" for a caller that cannot make an event (a script): it looks for the
  // shell window instead.
  if (std::wstring(argv[3]) != L"-") {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!ready || !SetEvent(ready)) return 4;
    CloseHandle(ready);
  }
  const DWORD until = GetTickCount() + kLongestLife;
  while (GetTickCount() < until) {
    const DWORD result = parent ? MsgWaitForMultipleObjects(1, &parent, FALSE, 1000, QS_ALLINPUT)
                                : MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    if (parent && result == WAIT_OBJECT_0) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  DestroyWindow(window);
  return kEndedOnItsOwn;
}

int WriteWords(int argc, wchar_t** argv) {
  std::wstring text;
  for (int i = 3; i < argc; ++i) text += (i > 3 ? L" " : L"") + std::wstring(argv[i]);
  HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 5;
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  return ok ? 0 : 6;
}

// Writes the id of the process that started it (as decimal digits) to the
// file `path`: shows whose child a program was started as.
int WriteParentId(const std::wstring& path) {
  DWORD parent = 0;
  HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (processes == INVALID_HANDLE_VALUE) return 4;
  PROCESSENTRY32W process = {};
  process.dwSize = sizeof process;
  for (BOOL more = Process32FirstW(processes, &process); more; more = Process32NextW(processes, &process)) {
    if (process.th32ProcessID == GetCurrentProcessId()) parent = process.th32ParentProcessID;
  }
  CloseHandle(processes);
  const std::string text = std::to_string(parent);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 5;
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok ? 0 : 6;
}

int RecordArguments(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH * 2];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return 2;
  std::wstring text;
  for (int i = 1; i < argc; ++i) text += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  HANDLE file = CreateFileW((std::wstring(self) + L".args").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
  }
  WriteParentId(std::wstring(self) + L".parent");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 4 && std::wcscmp(argv[1], L"wait") == 0) return WaitUntilEnded(argc, argv);
  if (argc >= 3 && std::wcscmp(argv[1], L"write") == 0) return WriteWords(argc, argv);
  if (argc >= 4 && std::wcscmp(argv[1], L"move") == 0)
    return MoveFileExW(argv[2], argv[3], MOVEFILE_REPLACE_EXISTING) ? 0 : 9;
  if (argc >= 3 && std::wcscmp(argv[1], L"parent") == 0) return WriteParentId(argv[2]);
  if (argc >= 4 && std::wcscmp(argv[1], L"shell") == 0) return BeShell(argv);
  return RecordArguments(argc, argv);
}
