/*
 * Creates the main window, takes over its messages and paints two centred lines of text in it.
 * Create builds the object, stores its pointer in the window's user data and then replaces the
 * window procedure, so WindowProc can find the object and pass messages to OnMessage. The
 * destructor undoes this in reverse before the window goes. Create and destroy the object on the
 * same thread, since DestroyWindow works only on the thread that created the window.
 */
#include "product/hubframe/game_center.h"

#include "product/ovlib/comm_func.h"
#include "product/ovlib/edition_names.h"
#include "product/trace/call_trace.h"
#include "product/vistrel/ch_app.h"

namespace {
constexpr wchar_t kWindowClass[] = L"CHWindow";  // registered by CHApp::InitApplication
constexpr int kWidth = 720;
constexpr int kHeight = 460;
}  // namespace

CGameCenter::CGameCenter(const std::wstring& title, const std::wstring& versionText)
    : title_(title), versionText_(versionText) {}

CGameCenter* CGameCenter::Create(int platform, int build, const std::wstring& fileVersion) {
  CHApp* app = GetApp();
  if (!app) return nullptr;
  std::wstring title = EditionDisplayName(CCommFunc::GetGCTheme());
  std::wstring versionText = fileVersion.empty() ? std::wstring(L"-") : fileVersion;
  versionText = L"版本 " + versionText + L" (" + std::to_wstring(platform) + L"." + std::to_wstring(build) + L")";

  auto* center = new CGameCenter(title, versionText);
  // A face with Chinese glyphs; the charset lets the system pick a similar
  // one where it is missing.
  center->font_ = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Microsoft YaHei");
  // Centres the window on the primary screen: at 1920 by 1080 it starts at x 600, y 310.
  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  center->window_ = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, x, y, kWidth,
                                    kHeight, nullptr, nullptr, app->GetInstance(), nullptr);
  if (!center->window_) {
    // window_ is still null here, so the destructor releases just the font.
    delete center;
    return nullptr;
  }
  // The class's procedure is the default one; this object takes the window over.
  SetWindowLongPtrW(center->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(center));
  center->previousProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(center->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CGameCenter::WindowProc)));
  product_trace::Trace(L"CGameCenter::Create", {title, versionText});

  int show = app->GetShowCommand();
  // A request to start hidden is overridden, as the main window would otherwise stay invisible.
  ShowWindow(center->window_, show == SW_HIDE ? SW_SHOWNORMAL : show);
  UpdateWindow(center->window_);
  return center;
}

CGameCenter::~CGameCenter() {
  product_trace::Trace(L"CGameCenter::~CGameCenter");
  if (window_) {
    // DestroyWindow sends further messages while it runs. Putting the old procedure back first
    // keeps them away from this half-destroyed object.
    HWND window = window_;
    window_ = nullptr;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  if (font_) DeleteObject(font_);
}

LRESULT CALLBACK CGameCenter::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* center = reinterpret_cast<CGameCenter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!center) return DefWindowProcW(window, message, wParam, lParam);
  return center->OnMessage(message, wParam, lParam);
}

LRESULT CGameCenter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The launcher owns this object and destroys it once its loop ends.
      product_trace::Trace(L"CGameCenter::OnClose");
      // Returning without the default handling matters: that would destroy the window at once and
      // leave window_ stale for the destructor.
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    default:
      return CallWindowProcW(previousProc_, window_, message, wParam, lParam);
  }
}

void CGameCenter::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT nameRect = client;
  // The name sits on the middle line and the version starts 8 pixels below it: in a client area
  // 400 high, at 200 and 208.
  nameRect.bottom = client.bottom / 2;
  DrawTextW(dc, title_.c_str(), -1, &nameRect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  RECT versionRect = client;
  versionRect.top = client.bottom / 2 + 8;
  DrawTextW(dc, versionText_.c_str(), -1, &versionRect, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  // The font must not stay selected in the device context, because the destructor deletes it.
  SelectObject(dc, oldFont);
  EndPaint(window_, &paint);
}
