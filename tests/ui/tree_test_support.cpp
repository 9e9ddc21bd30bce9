/*
 * Supplies what tests of the element tree need: a registered window class, message pumping with a
 * timeout, synthetic input, and an element that records what happens to it. A test creates a Probe
 * as host, which registers the class on first use, and hangs more probes below it. Calls that
 * reach a probe append "name:event" to a shared log, and paints update a counter and the last
 * clip. Several handlers then continue in UIObject while others stop there, which decides what
 * else shows up in the log. Drawing and pixel reading share one format, 32-bit bottom-up with
 * alpha in the fourth byte.
 */
#include "tree_test_support.h"

#include <cstdio>
#include <string>

#include "ui/core/app.h"

namespace tree_testing {
namespace {

// The hooks report success and no main window, because the tests create and destroy their own
// hosts.
class TestApp : public CHApp {
 public:
  bool InitInstance() override { return true; }
  bool ExitInstance() override { return true; }
  CHWindow* GetMainWnd() override { return nullptr; }
};

// `format` must take exactly two long values. Output beyond 63 characters is cut off, never
// written past the buffer.
std::string Format(const char* format, long a, long b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Function-local statics run InitApplication on the first call and skip it on later ones. `app`
// comes first because the initializer of `atom` uses it, and it lives until the process ends.
void EnsureWindowClass() {
  static TestApp app;
  static const ATOM atom = app.InitApplication(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOW);
  (void)atom;
}

// Runs until the queue is empty, so messages posted by the handlers are dispatched too. A message
// consumed by PreTranslateMessage is neither translated nor dispatched.
void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (CHApp::PreTranslateMessage(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The condition is tested after pumping and before the deadline, so even a timeout of 0 pumps and
// tests once.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    // Sleeps until input arrives, but at most 10 ms, so a condition that changes without a message
    // is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

Probe::Probe(std::string name, EventLog* log, COLORREF color, Fill fill)
    : name_(std::move(name)), log_(log), color_(color), fill_(fill) {}

// Runs before the UIObject destructor, so it sees the window as it is before this element's own
// teardown.
Probe::~Probe() {
  if (parentWindowAliveAtDeath) *parentWindowAliveAtDeath = IsWindow(parentWindow) != FALSE;
}

// The class has to exist before Create can use its name. The style lacks WS_VISIBLE, so the host
// stays hidden until the test shows it.
bool Probe::CreateHost(int x, int y, int width, int height, DWORD exStyle) {
  EnsureWindowClass();
  if (!Create(nullptr, L"tree test", CHWindow::kClassName, WS_POPUP, exStyle, x, y, 0, 0, nullptr)) return false;
  MoveTo(x, y, width, height);
  return true;
}

void Probe::Log(const std::string& event) {
  if (log_) log_->push_back(name_ + ":" + event);
}

// "null" stands for no element and "?" for an element that isn't a Probe.
std::string Probe::NameOf(UIObject* element) {
  auto* probe = dynamic_cast<Probe*>(element);
  return probe ? probe->name_ : std::string(element ? "?" : "null");
}

// Fills the whole element rectangle and relies on the clip region of `dc` to cut it. The clip is
// copied so that a test can check it after the call.
void Probe::Paint(HDC dc, const RECT* elementRect, const RECT* clip) {
  ++paintCount;
  lastClip = *clip;
  if (fill_ == Fill::kGdi) {
    UniqueBrush brush(CreateSolidBrush(color_));
    FillRect(dc, elementRect, brush.get());
  } else if (fill_ == Fill::kOpaqueAlpha) {
    FillOpaque(dc, *elementRect, color_);
  }
}

// Logs the event, then lets the base hand it on.
#define PROBE_POINT_EVENT(handler, text)                  \
  LRESULT Probe::handler(WPARAM keys, POINT* point) {     \
    Log(text);                                            \
    return UIObject::handler(keys, point);                \
  }
PROBE_POINT_EVENT(OnClick, "click")
PROBE_POINT_EVENT(OnPress, "press")
PROBE_POINT_EVENT(OnDoubleClick, "dblclick")
PROBE_POINT_EVENT(OnRightClick, "rclick")
PROBE_POINT_EVENT(OnRightPress, "rpress")
#undef PROBE_POINT_EVENT

LRESULT Probe::OnMouseEnter(WPARAM, POINT*) {
  Log("enter");
  return 0;
}
LRESULT Probe::OnMouseExit(WPARAM, POINT* point) {
  // Coordinates are logged only for a negative x: -1, -1 gives "exit(-1,-1)", while 5, 3 gives
  // plain "exit".
  Log(point->x < 0 ? Format("exit(%ld,%ld)", point->x, point->y) : "exit");
  return 0;
}
LRESULT Probe::OnWheel(UINT, UINT delta, POINT*) {
  // Logs the delta as received and as a signed 16-bit value, so 65416 gives "wheel(65416,-120)".
  Log(Format("wheel(%ld,%ld)", static_cast<long>(delta), static_cast<short>(delta)));
  return 0;
}
void Probe::OnTimerFired(UINT_PTR timerId) { Log("timer(" + std::to_string(timerId) + ")"); }
LRESULT Probe::OnKeyPress(WPARAM virtualKey, LPARAM) {
  Log("keydown(" + std::to_string(virtualKey) + ")");
  return 0;
}
LRESULT Probe::OnKeyRelease(WPARAM virtualKey, LPARAM keyData) {
  Log("keyup(" + std::to_string(virtualKey) + ")");
  // Unlike a key press or a character, which end here with 0, a release continues in the base.
  return UIObject::OnKeyRelease(virtualKey, keyData);
}
LRESULT Probe::OnCharInput(WPARAM character, LPARAM) {
  Log("char(" + std::to_string(character) + ")");
  return 0;
}
LRESULT Probe::OnFocusLost(UIObject* newFocus) {
  Log("focus-lost(" + NameOf(newFocus) + ")");
  return 0;
}
LRESULT Probe::OnFocusGained(UIObject* previousFocus) {
  Log("focus-gained(" + NameOf(previousFocus) + ")");
  return 0;
}
LRESULT Probe::OnTimer(WPARAM wParam, LPARAM lParam) {
  // The text differs from the "timer(" of OnTimerFired, so a log tells the raw message from the
  // tree's own timer event.
  Log("WM_TIMER(" + std::to_string(wParam) + ")");
  return UIObject::OnTimer(wParam, lParam);
}

LRESULT Probe::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Default processing of the routed messages, to check what reaches the
  // previous window procedure and in which order.
  switch (message) {
    case WM_KEYUP:
      Log("default(WM_KEYUP)");
      break;
    case WM_LBUTTONUP:
      Log("default(WM_LBUTTONUP)");
      break;
    case WM_LBUTTONDOWN:
      Log("default(WM_LBUTTONDOWN)");
      break;
    case WM_MOUSEWHEEL:
      Log("default(WM_MOUSEWHEEL)");
      break;
    case WM_MOUSELEAVE:
      Log("default(WM_MOUSELEAVE)");
      break;
    default:
      break;
  }
  return UIObject::DefaultProc(message, wParam, lParam);
}

void SendMouseInput(DWORD flags, int x, int y, DWORD data) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.mouseData = data;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Rounding up makes the system's conversion back land on the same pixel. With width 1920, x
    // 100 gives 3414, which maps back to 100; 3413 would map to 99. The 64-bit product avoids
    // overflow.
    input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(x) * 65536 + width - 1) / width);
    input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(y) * 65536 + height - 1) / height);
  }
  SendInput(1, &input, sizeof input);
}

void SendKeyInput(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

void FillOpaque(HDC dc, const RECT& area, COLORREF color) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap pixel(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Without the bitmap nothing is drawn.
  if (!pixel) return;
  auto* bytes = static_cast<BYTE*>(bits);
  bytes[0] = GetBValue(color);
  bytes[1] = GetGValue(color);
  bytes[2] = GetRValue(color);
  // AlphaBlend expects colours already multiplied by alpha; at 255 they are unchanged.
  bytes[3] = 255;
  UniqueHdc source(CreateCompatibleDC(dc));
  HGDIOBJ previous = SelectObject(source.get(), pixel.get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.get(), 0, 0, 1, 1,
             blend);
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(source.get(), previous);
}

Pixel BufferPixel(const BackBuffer& buffer, int x, int y) {
  // Memory starts with the bottom row: at height 80, y 0 is row 79. The caller must keep x and y
  // inside the buffer.
  const BYTE* row = buffer.bits() + static_cast<std::ptrdiff_t>(buffer.height() - 1 - y) * buffer.stride();
  return Pixel{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
}

}  // namespace tree_testing
