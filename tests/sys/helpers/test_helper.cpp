// A small program that the tests start as a real process:
//   test_helper wait <parent id> <event name> [dll path]
//     loads the DLL (if given), signals the named event and then waits until
//     it is ended, or at most until its parent ends (never outlives a test);
//     exit code 7 when it ends on its own.
//   test_helper write <file> <words...>
//     writes the words, separated by blanks, to the file and ends with 0.
//   test_helper <anything else>
//     writes its arguments, separated by blanks, to "<its own path>.args"
//     (so that a test sees how a copy of it was started) and ends with 2.
#include <windows.h>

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
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 4 && std::wcscmp(argv[1], L"wait") == 0) return WaitUntilEnded(argc, argv);
  if (argc >= 3 && std::wcscmp(argv[1], L"write") == 0) return WriteWords(argc, argv);
  return RecordArguments(argc, argv);
}
