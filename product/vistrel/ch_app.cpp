/*
 * Holds the one application pointer and drives the program's message loop. Constructing a CHApp
 * sets the pointer that GetApp hands out. Run takes a message from the queue, offers it to
 * PreTranslateMessage, dispatches it if it was not consumed, and then gives CefRun a turn before
 * it waits for the next one.
 */
#include "product/vistrel/ch_app.h"

#include <commctrl.h>

#include "product/vistrel/cef_runtime.h"
#include "product/trace/call_trace.h"

namespace {

constexpr wchar_t kWindowClass[] = L"CHWindow";
CHApp* theApp = nullptr;

// The system's own dialog boxes have the class name "#32770". A longer class name is cut to fit
// the buffer and cannot match.
bool IsDialogWindow(HWND window) {
  wchar_t className[16];
  return GetClassNameW(window, className, ARRAYSIZE(className)) != 0 && lstrcmpW(className, L"#32770") == 0;
}

}  // namespace

CHApp::CHApp() { theApp = this; }

CHApp::~CHApp() {
  // A later instance may have taken the pointer over; it must then stay.
  if (theApp == this) theApp = nullptr;
}

CHApp* GetApp() {
  product_trace::Trace(L"GetApp", {product_trace::Number(theApp != nullptr)});
  return theApp;
}

BOOL CHApp::InitApplication(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  product_trace::Trace(L"CHApp::InitApplication",
                       {product_trace::Number(instance != nullptr), product_trace::Number(previous != nullptr),
                        commandLine ? commandLine : L"", product_trace::Number(showCommand)});
  instance_ = instance;
  previous_ = previous;
  // Keeps the pointer, not a copy: the string must stay valid while GetCommandLine is in use.
  commandLine_ = commandLine;
  showCommand_ = showCommand;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  // The product's windows subclass their window after creation; the class
  // itself only provides the defaults.
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(107));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour given in place of a brush must be its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass)) return TRUE;
  // A class left by an earlier call counts as success.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

BOOL CHApp::PreTranslateMessage(MSG* message) {
  BOOL consumed = FALSE;
  if (message && message->hwnd && message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
    HWND root = GetAncestor(message->hwnd, GA_ROOT);
    // IsDialogMessageW translates and dispatches what it handles, so Run must not dispatch a
    // consumed message again.
    if (root && IsDialogWindow(root)) consumed = IsDialogMessageW(root, message);
  }
  product_trace::Trace(L"CHApp::PreTranslateMessage",
                       {product_trace::Hex(message ? message->message : 0), product_trace::Number(consumed)});
  return consumed;
}

int CHApp::Run() {
  MSG message;
  for (;;) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // 0 means WM_QUIT, whose wParam becomes the exit code below.
    if (got == 0) break;
    if (got == -1) continue;
    if (!PreTranslateMessage(&message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    CefRun();
  }
  ExitInstance();
  return static_cast<int>(message.wParam);
}

int CHApp::CefRun() {
  product_trace::Trace(L"CHApp::CefRun");
  return DoCefWork();
}
