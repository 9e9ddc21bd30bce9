// A window of the installer's size that paints one flat colour: no skin,
// no images, no COM, nothing read. scripts/bench.sh --window times it to its
// first painted frame as the least any program pays here for a window.
// With "/copy" it copies itself to the temporary folder, starts the copy
// (which shows the window) and ends: the least an uninstaller pays, which
// must run from such a copy to remove its own file.
#include <windows.h>

#include <string>

namespace {

constexpr int kWidth = 528;
constexpr int kHeight = 348;

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(RGB(0x2D, 0x7D, 0xD2));
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Copies this program to "plain-window-copy-<process id>.exe" in the
// temporary folder (after deleting the copies earlier runs left) and starts
// the copy. The process's exit code: 0 when the copy started.
int StartCopy() {
  wchar_t own[MAX_PATH] = {};
  wchar_t temporary[MAX_PATH] = {};
  if (!GetModuleFileNameW(nullptr, own, MAX_PATH) || !GetTempPathW(MAX_PATH, temporary)) return 1;
  const std::wstring folder = temporary;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"plain-window-copy-*.exe").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::wstring copy = folder + L"plain-window-copy-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  if (!CopyFileW(own, copy.c_str(), FALSE)) return 1;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + copy + L"\"";
  if (!CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
  if (commandLine && lstrcmpW(commandLine, L"/copy") == 0) return StartCopy();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"PlainWindow";
  if (!RegisterClassW(&windowClass)) return 1;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"PlainWindow", L"Plain window", WS_POPUP | WS_SYSMENU, x, y,
                                kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
