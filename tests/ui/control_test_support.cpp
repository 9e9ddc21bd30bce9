#include "control_test_support.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "tests/common/test_support.h"
#include "tests/ui/png_bytes.h"
#include "ui/skin/uir_package.h"

namespace control_testing {

// Builds the whole package in memory. The cfg text is pasted in unchanged, so it has to be valid
// JSON by itself. Image id 1 becomes the entry {"id":1,"name":"i1.png"} and a blob stored under
// the same id.
bool LoadSolidSkin(UIResource& skin, const std::string& cfg, const std::map<int, std::uint32_t>& images) {
  UirPackage package;
  std::string list;
  for (const auto& image : images) {
    const std::string name = "i" + std::to_string(image.first) + ".png";
    list += (list.empty() ? "" : ",") + std::string("{\"id\":") + std::to_string(image.first) + ",\"name\":\"" +
            name + "\"}";
    package.blobs.push_back({static_cast<std::uint32_t>(image.first),
                             EncodePng(64, 64, true, std::vector<std::uint32_t>(64 * 64, image.second))});
  }
  package.description = "{\"cfg\":" + cfg + ",\"res\":{\"images\":[" + list + "]}}\n";
  package.description.push_back('\0');
  const std::string bytes = WriteUirPackage(package);
  return skin.LoadFromMemory(bytes.data(), bytes.size());
}

bool LoadShippedSkin(UIResource& skin) {
  const std::wstring program = testing_support::ProductBinFolder() + L"\\Corvane.exe";
  // Mapped as data, so the program's code does not run and its resources can still be read.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  const bool loaded = module && skin.LoadFromResource(module, L"UIR", 129);
  if (module) FreeLibrary(module);
  return loaded;
}

// Creates the window at 0 x 0 and leaves its size to MoveTo. Showing it is up to the caller.
bool ControlHost::CreateAt(int x, int y, int width, int height) {
  tree_testing::EnsureWindowClass();
  left = x;
  top = y;
  if (!Create(nullptr, L"control test", CHWindow::kClassName, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST, x, y, 0, 0,
              nullptr))
    return false;
  MoveTo(x, y, width, height);
  return true;
}

LRESULT ControlHost::OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) {
  notices.push_back({sender, message, wParam, lParam});
  return 0;
}

// Unlike OnChildNotify, which ends the notification here, this still hands the command to the base
// class after recording it.
LRESULT ControlHost::OnCommand(WPARAM wParam, LPARAM lParam) {
  commands.push_back({wParam, lParam});
  return UIObject::OnCommand(wParam, lParam);
}

LRESULT ControlHost::OnLButtonUp(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = UIObject::OnLButtonUp(wParam, lParam);
  ++buttonReleases;
  return result;
}

LRESULT ControlHost::OnKeyUp(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = UIObject::OnKeyUp(wParam, lParam);
  ++keyReleases;
  return result;
}

namespace {
// Posted by the host to itself behind what the controls have posted.
constexpr UINT kSettledMark = WM_APP + 0x3A1;
}  // namespace

LRESULT ControlHost::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSettledMark) {
    handledMarks_ = static_cast<int>(wParam);
    return 0;
  }
  return UIObject::DefaultProc(message, wParam, lParam);
}

bool ControlHost::PostedHandled() {
  const int mark = ++postedMarks_;
  PostMessageW(hwnd_, kSettledMark, static_cast<WPARAM>(mark), 0);
  return PumpUntil([&] { return handledMarks_ == mark; });
}

bool ControlHost::Settled(const int& releases, int before) {
  return PumpUntil([&] { return releases > before; }) && PostedHandled();
}

bool ControlHost::ClickAndSettle(int x, int y) {
  const int before = buttonReleases;
  Click(x, y);
  return Settled(buttonReleases, before);
}

bool ControlHost::PressKeyAndSettle(WORD virtualKey) {
  const int before = keyReleases;
  PressKey(virtualKey);
  return Settled(keyReleases, before);
}

// The point has to lie in the visible client area, as GetPixel returns CLR_INVALID elsewhere.
COLORREF WindowPixel(HWND window, int x, int y) {
  UpdateWindow(window);
  PumpPending();
  HDC dc = GetDC(window);
  const COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}

int CountNear(HWND window, const RECT& area, COLORREF color, int tolerance) {
  UpdateWindow(window);
  PumpPending();
  HDC dc = GetDC(window);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      // The channel bytes are promoted to int before the subtraction, so a difference can be
      // negative and abs is meaningful. The comparison adds 1 or 0.
      count += std::abs(GetRValue(c) - GetRValue(color)) <= tolerance &&
               std::abs(GetGValue(c) - GetGValue(color)) <= tolerance &&
               std::abs(GetBValue(c) - GetBValue(color)) <= tolerance;
    }
  }
  ReleaseDC(window, dc);
  return count;
}

namespace {

void SendMouse(DWORD flags, int x = 0, int y = 0) { tree_testing::SendMouseInput(flags, x, y); }
void SendKey(WORD virtualKey, bool up) { tree_testing::SendKeyInput(virtualKey, up); }

// Where the script last put the pointer. A button goes down and up at that
// point, carried by the button input itself: under load the display server's
// echo of an earlier pointer move can arrive late and put the system's cursor
// back on an earlier spot, and a bare button input would land there.
std::atomic<bool> pointerScripted{false};
// Atomic because a PlayInput script writes these on its own thread.
std::atomic<int> scriptedX{0}, scriptedY{0};

void SendButton(DWORD buttonFlag) {
  // With no scripted point yet, the button acts wherever the cursor is.
  if (!pointerScripted) {
    SendMouse(buttonFlag);
    return;
  }
  SendMouse(buttonFlag | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, scriptedX, scriptedY);
}

}  // namespace

// The flag is set after both coordinates, so a set flag means that the point is filled in.
void MoveMouse(int x, int y) {
  scriptedX = x;
  scriptedY = y;
  pointerScripted = true;
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
  // The result is ignored: a late cursor echo does not stop the script, since the buttons carry
  // their own position.
  PumpUntil([&] {
    POINT at{};
    GetCursorPos(&at);
    return at.x == x && at.y == y;
  }, 2000);
  PumpPending();
}

void LeftDown() {
  SendButton(MOUSEEVENTF_LEFTDOWN);
  PumpPending();
}

void LeftUp() {
  SendButton(MOUSEEVENTF_LEFTUP);
  PumpPending();
}

void Click(int x, int y) {
  MoveMouse(x, y);
  LeftDown();
  LeftUp();
}

void PressKey(WORD virtualKey) {
  SendKey(virtualKey, false);
  SendKey(virtualKey, true);
  PumpPending();
}

// A character that no key of the layout makes (a Chinese one, say) comes as
// an input method hands it over: a Unicode packet, which the system turns
// into that character's WM_CHAR.
void TypeUnicodeCharacter(wchar_t c) {
  INPUT input[2] = {};
  for (int i = 0; i < 2; ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wScan = c;
    input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
  }
  // Press and release go in one call, so no other input can come between them.
  SendInput(2, input, sizeof(INPUT));
  PumpPending();
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    // The low byte is the virtual key and 0x100 is the Shift bit. On a US layout 'A' gives 0x141,
    // which is Shift with key 0x41.
    const SHORT scan = VkKeyScanW(c);
    if (scan == -1) {
      TypeUnicodeCharacter(c);
      continue;
    }
    const bool shift = (scan & 0x100) != 0;
    if (shift) SendKey(VK_SHIFT, false);
    PressKey(LOBYTE(scan));
    if (shift) SendKey(VK_SHIFT, true);
    PumpPending();
  }
}

bool PlayInput(const std::function<void()>& script, DWORD timeoutMs) {
  std::atomic<bool> done{false};
  std::thread player([&] {
    script();
    done = true;
  });
  const bool ended = PumpUntil([&] { return done.load(); }, timeoutMs);
  // The thread uses this function's locals, so it must be joined before returning, even after a
  // timeout. The timeout only makes the result false.
  player.join();
  PumpPending();
  return ended;
}

HWND CaptureOf(DWORD threadId) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is set first.
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? info.hwndCapture : nullptr;
}

void MoveMouseAway() { MoveMouse(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5); }

bool InputHandled(UIObject* element) {
  const RECT& r = element->GetRect();
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(element->GetHostWindow(), &centre);
  MoveMouse(centre.x, centre.y);
  if (!PumpUntil([&] { return element->IsHovered(); })) return false;
  MoveMouseAway();
  return PumpUntil([&] { return !element->IsHovered(); });
}

// SetFocus and GetFocus work on the calling thread's own windows, so call this on the thread that
// made the window.
bool Focus(HWND window) {
  SetForegroundWindow(window);
  SetFocus(window);
  return PumpUntil([&] { return GetFocus() == window; });
}

}  // namespace control_testing
