/*
 * Draws each scene of a fixed table in a window of its own and saves it as a PNG. DrawListControls
 * opens a fresh host per scene, the scene's build function fills it with controls, and Capture
 * copies the repainted back buffer to disk. Lighted, pressed and scrolled states come from direct
 * calls to the controls' handlers, not from real input.
 */
#include "list_preview.h"

#include <functional>
#include <memory>
#include <string>

#include "list_test_support.h"
#include "list_skin.h"
#include "tests/ui/png_bytes.h"
#include "tree_test_support.h"
#include "ui/controls/check_box_ex.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/drop_button.h"
#include "ui/lists/header.h"
#include "ui/lists/list_view.h"
#include "ui/lists/tab_ctrl.h"
#include "ui/lists/tool_bar.h"
#include "ui/skin/bitmap.h"

using control_testing::ControlHost;
using control_testing::ListSkin;

namespace {

constexpr COLORREF kPaper = RGB(250, 250, 252);

struct Picture {
  const wchar_t* name;
  int width, height;
  std::function<void(ControlHost&)> build;
};

// The whole window painted afresh, saved as an opaque PNG.
bool Capture(ControlHost& host, int width, int height, const std::wstring& path) {
  // Pumping handles what is queued and UpdateWindow forces out a paint still pending, so the back
  // buffer shows the state that build left.
  host.Invalidate(nullptr, true);
  tree_testing::PumpPending();
  UpdateWindow(host.GetHwnd());
  CHBitmap surface;
  if (!surface.CreateSurface(width, height, 32) || !surface.SelectIntoDC()) return false;
  BitBlt(surface.dc(), 0, 0, width, height, host.GetBackBuffer().dc(), 0, 0, SRCCOPY);
  surface.DeselectDC();
  // GDI may hold drawing calls in a batch, so they are flushed before the pixel bytes are touched
  // directly.
  GdiFlush();
  // Byte 3 is the alpha, which plain GDI drawing does not maintain; without this the picture could
  // come out transparent.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) const_cast<BYTE*>(surface.PixelAt(x, y))[3] = 255;
  return SaveSurfacePng(surface, path);
}

// The cast is unchecked, so kind must be the number that makes a T, such as 3 for UIToolBar.
template <typename T>
T* Make(int kind, ControlHost& host, const char* path) {
  return static_cast<T*>(CreateControl(kind, &ListSkin(), &host, path, nullptr));
}

// The bounds are set before the bar is returned, because callers aim at its item rectangles.
UIToolBar* ToolBar(ControlHost& host, int y) {
  auto* bar = Make<UIToolBar>(3, host, "Lists/ToolBar");
  bar->SetImageStrip(ListSkin().GetImage(3, true), list_skin::kImageWidth, list_skin::kImageHeight);
  bar->SetSpacing(4);
  bar->AddButton(1, 0, L"Open");
  bar->AddButton(2, 1, L"Save");
  bar->AddSeparator();
  bar->AddButton(3, 2, L"Remove");
  bar->SetItemEnabled(3, false);
  bar->SetBounds(10, y, 200, 32);
  return bar;
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The columns add up to 220, which is what a list 250 wide has left beside the 30 kept for its
// scroll bar.
void FillList(UIListView* list, int rows) {
  list->AddColumn(L"Game", 130);
  list->AddColumn(L"Size", 90);
  const wchar_t* names[] = {L"Dragon Quest", L"Street Racer", L"Puzzle Town", L"Star Pilot", L"Garden Tale"};
  for (int i = 0; i < rows; ++i)
    list->AddRow({names[i % 5], std::to_wstring(120 + 37 * i) + L" MB"});
}

const Picture kPictures[] = {
    // Top: all normal; middle: the first item lighted; bottom: the second pressed.
    {L"lists-toolbar", 220, 124,
     [](ControlHost& host) {
       ToolBar(host, 6);
       UIToolBar* lighted = ToolBar(host, 46);
       POINT p = Middle(lighted->GetItem(0).rect);
       lighted->OnHoverMove(0, &p);
       UIToolBar* pressed = ToolBar(host, 86);
       p = Middle(pressed->GetItem(1).rect);
       pressed->OnHoverMove(0, &p);
       pressed->OnPress(MK_LBUTTON, &p);
     }},
    {L"lists-tabs-header", 400, 96,
     [](ControlHost& host) {
       auto* tabs = Make<UITabCtrl>(4, host, "Lists/Tabs");
       tabs->AddTab(1, L"All");
       tabs->AddTab(2, L"Downloaded games");
       tabs->AddTab(3, L"Settings");
       tabs->SelectTab(1);
       tabs->SetBounds(10, 10, 380, 32);
       auto* header = Make<UIHeader>(8, host, "Lists/Header");
       header->AddColumn(L"Game", 160);
       header->AddColumn(L"Size", 100);
       header->AddColumn(L"Played", 120);
       header->SetBounds(10, 56, 380, list_skin::kHeaderHeight);
     }},
    // Left: four rows, the third selected; right: twenty rows scrolled.
    {L"lists-listview", 540, 210,
     [](ControlHost& host) {
       auto* few = Make<UIListView>(6, host, "Lists/List");
       few->SetBounds(10, 10, 250, 190);
       FillList(few, 4);
       few->SelectRow(2);
       auto* many = Make<UIListView>(6, host, "Lists/List");
       many->SetBounds(280, 10, 250, 190);
       FillList(many, 20);
       many->SelectRow(5);
       POINT p{};
       // 0xFF88 is -120 as an unsigned 16-bit value, one notch down. A notch scrolls an eighth of
       // the page, here 164 / 8 or about 20 pixels, so the selected row 5, at 120, stays in view.
       for (int i = 0; i < 4; ++i) many->OnWheel(0, 0xFF88, &p);
     }},
    // Drop button: normal, lighted, pressed, disabled; check boxes below.
    {L"lists-buttons", 460, 110,
     [](ControlHost& host) {
       for (int i = 0; i < 4; ++i) {
         auto* drop = Make<UIDropButton>(14, host, "Lists/Drop");
         drop->SetBounds(10 + i * 110, 10, 100, 30);
         drop->SetText(L"More ...");
         POINT p = Middle(drop->GetRect());
         if (i == 1) drop->OnMouseEnter(0, &p);
         if (i == 2) drop->OnPress(MK_LBUTTON, &p);
         if (i == 3) drop->SetEnabled(false);
       }
       // i % 2 picks the check and i >= 2 the lighting: unchecked, checked, unchecked lighted,
       // checked lighted.
       for (int i = 0; i < 4; ++i) {
         auto* box = Make<UICheckBoxEx>(11, host, "Lists/CheckEx");
         box->SetBounds(10 + i * 110, 60, 104, 24);
         box->SetText(i % 2 ? L"Checked" : L"Unchecked");
         box->SetCheck(i % 2 == 1);
         POINT p = Middle(box->GetRect());
         if (i >= 2) box->OnMouseEnter(0, &p);
       }
     }},
};

}  // namespace

int ListControlPictureCount() { return static_cast<int>(std::size(kPictures)); }

// A window that cannot be made ends the run with -1, even after earlier files were written. A
// failed capture only leaves the count short, so compare it with ListControlPictureCount.
int DrawListControls(const std::wstring& folder) {
  int written = 0;
  for (const Picture& picture : kPictures) {
    ControlHost host;
    if (!OpenHost(host, 40, 40, picture.width, picture.height)) return -1;
    host.SetBackgroundBrush(CreateSolidBrush(kPaper));
    picture.build(host);
    written += Capture(host, picture.width, picture.height, folder + L"\\" + picture.name + L".png");
  }
  return written;
}
