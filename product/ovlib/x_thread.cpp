#include "product/ovlib/x_thread.h"

#include <windows.h>

#include "product/trace/call_trace.h"

namespace {

constexpr UINT kRunMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"OvlibXThreadWindow";

// Touched only by the home thread between the first InitXThread and the last
// UnInitXThread; other threads read the window handle.
LONG initCount = 0;
HWND volatile homeWindow = nullptr;

LRESULT CALLBACK HomeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunMessage) {
    reinterpret_cast<XThreadFunction>(wParam)(reinterpret_cast<void*>(lParam));
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&HomeWindowProc), &module);
  return module;
}

}  // namespace

void InitXThread() {
  product_trace::Trace(L"InitXThread");
  if (InterlockedIncrement(&initCount) != 1) return;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HomeWindowProc;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  // A message-only window: never shown, never enumerated as a top-level window.
  homeWindow = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
}

void UnInitXThread() {
  product_trace::Trace(L"UnInitXThread");
  if (initCount == 0 || InterlockedDecrement(&initCount) != 0) return;
  HWND window = homeWindow;
  homeWindow = nullptr;
  if (window) DestroyWindow(window);
  UnregisterClassW(kWindowClass, ThisModule());
}

bool RunOnXThread(XThreadFunction function, void* context) {
  HWND window = homeWindow;
  if (!window || !function) return false;
  // SendMessage runs the call on the window's thread, directly when that is
  // the calling thread.
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, kRunMessage, reinterpret_cast<WPARAM>(function),
                             reinterpret_cast<LPARAM>(context), SMTO_NORMAL, INFINITE, &result) != 0 &&
         result == 1;
}
