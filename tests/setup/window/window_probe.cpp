// Reads what the installer's windows show where the X server cannot see it,
// for scripts/installer_gui.py. Prints UTF-8 on standard output (written as
// bytes, so no console code page touches the Chinese texts):
//   window_probe box-text <title>
//     the message of the shown message box with that title; exit code 1 when
//     there is none
//   window_probe child-rect <title> <class>
//     "left top right bottom" of the visible child window of that class of
//     the shown window with that title, in that window's client coordinates;
//     exit code 1 when there is none
//   window_probe type <UTF-16 code units, 4 hex digits each>
//     types the characters into the focused window as an input method hands
//     them over (a Unicode packet each): xdotool can type a character that no
//     key of the layout makes only by remapping a key for it, and the
//     program may read that key before it has seen the new mapping
//   window_probe replace <file> <other file>
//     tries, as another program of the user would, to put the other file in
//     the file's place (by renaming it over the file, then by writing into
//     the file); prints "replaced" or "refused"
//   window_probe shell
//     the id of the process that owns the desktop's shell window; exit code
//     1 when the desktop has none
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

struct Search {
  const wchar_t* title;
  const wchar_t* className;  // null: any class
  HWND found = nullptr;
};

bool HasClass(HWND window, const wchar_t* className) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return std::wcscmp(name, className) == 0;
}

HWND ShownWindow(const wchar_t* title, const wchar_t* className) {
  Search search{title, className};
  EnumWindows(
      [](HWND window, LPARAM data) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (!IsWindowVisible(window) || std::wcscmp(text, s->title) != 0) return TRUE;
        if (s->className && !HasClass(window, s->className)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
  bytes += '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int BoxText(const wchar_t* title) {
  HWND box = ShownWindow(title, L"#32770");
  HWND text = box ? GetDlgItem(box, kMessageBoxTextId) : nullptr;
  if (!text) return 1;
  const int length = GetWindowTextLengthW(text);
  std::wstring message(static_cast<size_t>(length) + 1, L'\0');
  message.resize(static_cast<size_t>(GetWindowTextW(text, &message[0], length + 1)));
  Print(message);
  return 0;
}

int ChildRect(const wchar_t* title, const wchar_t* className) {
  HWND parent = ShownWindow(title, nullptr);
  if (!parent) return 1;
  Search search{nullptr, className};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!IsWindowVisible(window) || !HasClass(window, s->className)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  RECT r{};
  GetWindowRect(search.found, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  Print(std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) + L" " +
        std::to_wstring(r.bottom));
  return 0;
}

int TypeCharacters(const wchar_t* hex) {
  const size_t length = std::wcslen(hex);
  if (length % 4 != 0) return 2;
  for (size_t i = 0; i < length; i += 4) {
    const std::wstring unit(hex + i, 4);
    INPUT input[2] = {};
    for (int k = 0; k < 2; ++k) {
      input[k].type = INPUT_KEYBOARD;
      input[k].ki.wScan = static_cast<WORD>(std::wcstoul(unit.c_str(), nullptr, 16));
      input[k].ki.dwFlags = KEYEVENTF_UNICODE | (k ? KEYEVENTF_KEYUP : 0);
    }
    if (SendInput(2, input, sizeof(INPUT)) != 2) return 1;
  }
  return 0;
}

int ShellOwner() {
  HWND shell = GetShellWindow();
  if (!shell) return 1;
  DWORD owner = 0;
  GetWindowThreadProcessId(shell, &owner);
  Print(std::to_wstring(owner));
  return 0;
}

}  // namespace

int Replace(const wchar_t* file, const wchar_t* other) {
  bool replaced = MoveFileExW(other, file, MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (!replaced) {
    HANDLE writer = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    replaced = writer != INVALID_HANDLE_VALUE;
    if (replaced) CloseHandle(writer);
  }
  const char* answer = replaced ? "replaced" : "refused";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), answer, static_cast<DWORD>(strlen(answer)), &written, nullptr);
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"box-text") == 0) return BoxText(argv[2]);
  if (argc == 4 && std::wcscmp(argv[1], L"child-rect") == 0) return ChildRect(argv[2], argv[3]);
  if (argc == 3 && std::wcscmp(argv[1], L"type") == 0) return TypeCharacters(argv[2]);
  if (argc == 4 && std::wcscmp(argv[1], L"replace") == 0) return Replace(argv[2], argv[3]);
  if (argc == 2 && std::wcscmp(argv[1], L"shell") == 0) return ShellOwner();
  return 2;
}
