/*
 * Starts a program and runs its message loop. The derived application object must exist before
 * RunApplication, which finds it through GetApp; class registration comes before InitInstance, so
 * that the main window can be created from it.
 */
#include "ui/core/app.h"

#include <commctrl.h>

#include "ui/core/window.h"

namespace {
CHApp* g_app = nullptr;
}

CHApp* GetApp() { return g_app; }

CHApp::CHApp() { g_app = this; }

CHApp::~CHApp() {
  // An object that has since been replaced by a newer one must not clear the newer one's
  // registration.
  if (g_app == this) g_app = nullptr;
}

ATOM CHApp::InitApplication(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  instance_ = instance;
  previousInstance_ = previous;
  commandLine_ = commandLine;
  showCommand_ = showCommand;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // Without CS_DBLCLKS Windows would send no double-click messages to these windows.
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = &CHWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszClassName = CHWindow::kClassName;
  return RegisterClassExW(&windowClass);
}

bool CHApp::PreTranslateMessage(MSG* message) {
  // Climbs from the target window to its parents and stops at the first object that consumes the
  // message. Thread messages have no window and go straight to false.
  for (HWND window = message->hwnd; window; window = GetParent(window)) {
    CHWindow* object = CHWindow::FromHandle(window);
    if (object && IsWindow(object->GetHwnd()) && object->PreTranslateMessage(message)) return true;
  }
  return false;
}

int CHApp::Run() {
  MSG message{};
  // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (PreTranslateMessage(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ExitInstance();
  return static_cast<int>(message.wParam);
}

int RunApplication(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  CHApp* app = GetApp();
  if (!app) return 0;
  if (!app->InitApplication(instance, previous, commandLine, showCommand)) return 0;
  if (!app->InitInstance()) return 0;
  return app->Run();
}
