// The element tree in real windows: layout inside a host, relayout on size
// changes, ownership, and the plain and layered paint pipelines read back
// from the host's back buffer.

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tree_test_support.h"

using namespace tree_testing;

namespace {

// The four edges are compared separately with non-fatal checks, so one run shows every edge that
// is off, and `what` tells which call failed.
void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// The spec is set before AddChild because adding an element lays it out at once. The parent
// deletes the probe with itself, so callers use the returned pointer without freeing it. `log` may
// be null, which turns logging off for that probe.
Probe* AddProbe(UIObject* parent, const char* name, EventLog* log, const LayoutSpec& spec, COLORREF color = 0,
                Fill fill = Fill::kNone) {
  auto* probe = new Probe(name, log, color, fill);
  probe->SetSpec(spec);
  UIObject::AddChild(probe, parent);
  return probe;
}

TEST(ElementTree, LaysOutChildrenInTheHostAndFollowsItsSize) {
  EventLog log;
  Probe host("host", &log);
  ASSERT_TRUE(host.CreateHost(40, 40, 528, 348));
  ExpectRect(host.GetRect(), {0, 0, 528, 348}, "host takes its client rectangle");

  // A negative offset in the spec counts back from the far edge of the parent: left is 528 - 40 =
  // 488 and right is 488 + 34 = 522. The positive 10 counts from the top, giving 10 to 38.
  Probe* close = AddProbe(&host, "close", &log, {-40, 10, 34, 28});
  ExpectRect(close->GetRect(), {488, 10, 522, 38}, "anchored at the right edge");

  Probe* page = AddProbe(&host, "page", &log, {});
  page->SetFixedOrigin();
  Probe* label = AddProbe(page, "label", &log, {});
  // The page has no size yet, so the corner's final place is checked only after SetBounds below.
  // There it is measured from the page's own edges: 528 - 20 = 508 and 348 - 10 = 338, with size
  // 15 x 5.
  Probe* corner = AddProbe(page, "corner", &log, {-20, -10, 15, 5});
  ExpectRect(page->GetRect(), {0, 0, 0, 0}, "no size, not laid out");

  page->SetBounds(0, 48, 528, 300);
  ExpectRect(page->GetRect(), {0, 48, 528, 348}, "page placed by code");
  ExpectRect(corner->GetRect(), {508, 338, 523, 343}, "grandchild laid out with its parent");

  // SetBounds takes coordinates relative to the parent while GetRect reports host coordinates, so
  // y 0 inside the page becomes 48.
  label->SetBounds(13, 0, 200, 40);
  ExpectRect(label->GetRect(), {13, 48, 213, 88}, "SetBounds gives a size");
  // Only the origin changes: the label keeps 200 x 40 and moves to x 20 and y 48 + 5 = 53.
  label->SetBounds(20, 5, -1, -1);
  ExpectRect(label->GetRect(), {20, 53, 220, 93}, "negative sizes keep the size");

  // A size change of the window lays the whole tree out again.
  host.MoveTo(40, 40, 600, 400);
  ExpectRect(host.GetRect(), {0, 0, 600, 400}, "host after resize");
  // The host is a popup without a frame, so its client area equals the window size. The button
  // moves to 600 - 40 = 560, while the page, placed by SetBounds with a fixed origin, ignores the
  // new size.
  ExpectRect(close->GetRect(), {560, 10, 594, 38}, "close button follows the right edge");
  ExpectRect(page->GetRect(), {0, 48, 528, 348}, "fixed page stays");
  ExpectRect(corner->GetRect(), {508, 338, 523, 343}, "grandchild stays with its page");

  // A subtree built first and added later is laid out on AddChild.
  auto* panel = new Probe("panel", &log);
  // While the panel has no parent its negative offsets have nothing to count from. AddChild
  // resolves them against the 600 x 400 host as 600 - 100 = 500 and 400 - 50 = 350, and then the
  // inner element as 505, 355.
  panel->SetSpec({-100, -50, 80, 40});
  Probe* inner = AddProbe(panel, "inner", &log, {5, 5, 10, 10});
  UIObject::AddChild(panel, &host);
  ExpectRect(panel->GetRect(), {500, 350, 580, 390}, "subtree root");
  ExpectRect(inner->GetRect(), {505, 355, 515, 365}, "subtree child");
  EXPECT_EQ(panel->GetParent(), &host);
  EXPECT_EQ(host.GetChildren().back(), panel);
}

// The probes report from their destructors through pointers to these two locals. Both flags start
// as false, so a destructor that never ran fails the test just like one that ran after the window
// was gone.
TEST(ElementTree, DestroyingAParentDestroysChildrenBeforeItsWindow) {
  bool childSawWindow = false, grandchildSawWindow = false;
  auto* host = new Probe("host", nullptr);
  ASSERT_TRUE(host->CreateHost(40, 40, 100, 100));
  // The handle is saved because the host can no longer be asked for it after the delete.
  const HWND window = host->GetHwnd();
  Probe* child = AddProbe(host, "child", nullptr, {0, 0, 10, 10});
  Probe* grandchild = AddProbe(child, "grandchild", nullptr, {0, 0, 5, 5});
  // Both elements watch the host's window, since neither the child nor the grandchild has a window
  // of its own.
  child->parentWindow = grandchild->parentWindow = window;
  child->parentWindowAliveAtDeath = &childSawWindow;
  grandchild->parentWindowAliveAtDeath = &grandchildSawWindow;
  delete host;
  EXPECT_TRUE(childSawWindow);
  EXPECT_TRUE(grandchildSawWindow);
  EXPECT_FALSE(IsWindow(window));
}

// Records the notifications and WM_COMMAND messages that reach it.
class NotifyProbe : public Probe {
 public:
  using Probe::Probe;
  // Ends the chain here instead of calling the base. The unusual result 7 lets a caller further
  // down see that the answer came from this object.
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM) override {
    notifiedBy = sender;
    notifiedMessage = message;
    notifiedId = wParam;
    return 7;
  }
  // Records first and then runs the base handler, so the normal command processing still takes
  // place.
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(wParam);
    commandSources.push_back(lParam);
    return Probe::OnCommand(wParam, lParam);
  }
  UIObject* notifiedBy = nullptr;
  UINT notifiedMessage = 0;
  WPARAM notifiedId = 0;
  std::vector<WPARAM> commands;
  std::vector<LPARAM> commandSources;
};

TEST(ElementTree, NotificationsTravelUpToTheWindowWithTheOriginalSender) {
  NotifyProbe host("host", nullptr);
  ASSERT_TRUE(host.CreateHost(40, 40, 100, 100));
  Probe* pane = AddProbe(&host, "pane", nullptr, {0, 0, 50, 50});
  Probe* button = AddProbe(pane, "button", nullptr, {0, 0, 10, 10});
  // The id is wider than 16 bits on purpose. WM_COMMAND has room for the low word only, so 0x12345
  // arrives as 0x2345.
  button->SetId(0x12345);

  // The control's side of the protocol: parent chain first, then the window.
  const WPARAM id = static_cast<WPARAM>(button->GetId() & 0xFFFF);
  // The pane doesn't override OnChildNotify, so the 7 can only come from the host above it. The
  // sender must still be the button, not the pane that passed the call on.
  EXPECT_EQ(pane->OnChildNotify(button, WM_COMMAND, id, reinterpret_cast<LPARAM>(button)), 7);
  // SendToHost is synchronous: the command is already recorded when the checks below run, without
  // pumping messages.
  button->SendToHost(WM_COMMAND, id, reinterpret_cast<LPARAM>(button->GetHostWindow()));
  EXPECT_EQ(host.notifiedBy, button);
  EXPECT_EQ(host.notifiedMessage, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(host.notifiedId, 0x2345u);
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], 0x2345u) << "low word the id, notification code 0";
  EXPECT_EQ(host.commandSources[0], reinterpret_cast<LPARAM>(host.GetHwnd()));

  // The posted command waits in the queue, so it is recorded only once PumpUntil dispatches it.
  EXPECT_TRUE(button->PostToHost(WM_COMMAND, 9, 0));
  ASSERT_TRUE(PumpUntil([&] { return host.commands.size() == 2; }));
  EXPECT_EQ(host.commands[1], 9u);

  // An element that belongs to no host has nowhere to deliver to. Sends return 0, posts report
  // failure, and the window and paint DC are null.
  Probe loose("loose", nullptr);
  EXPECT_EQ(loose.SendToHost(WM_COMMAND, 1, 0), 0);
  EXPECT_FALSE(loose.PostToHost(WM_COMMAND, 1, 0));
  EXPECT_EQ(loose.GetHostWindow(), nullptr);
  EXPECT_EQ(loose.GetPaintDC(), nullptr);
  EXPECT_EQ(loose.OnChildNotify(button, WM_COMMAND, 1, 0), 0);

  // A child window passes its WM_COMMAND on to its parent window.
  Probe childWindow("child window", nullptr);
  ASSERT_TRUE(childWindow.Create(host.GetHwnd(), L"", CHWindow::kClassName, WS_CHILD, 0, 0, 0, 10, 10, nullptr));
  // SendMessageW to a window of the same thread returns after the handler is done, so the command
  // has reached the host before the next line.
  SendMessageW(childWindow.GetHwnd(), WM_COMMAND, 5, 0);
  ASSERT_EQ(host.commands.size(), 3u);
  EXPECT_EQ(host.commands[2], 5u);
}

TEST(ElementTree, TooltipRectanglesFollowLayoutAndVisibility) {
  Probe host("host", nullptr);
  ASSERT_TRUE(host.CreateHost(40, 40, 200, 100));
  // The tooltip is owned by the host window, so the system destroys it together with the host.
  HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, host.GetHwnd(), nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(tooltip, nullptr);
  host.SetTooltipWindow(tooltip);
  Probe* pane = AddProbe(&host, "pane", nullptr, {10, 10, 100, 60});
  Probe* tip = AddProbe(pane, "tip", nullptr, {});
  wchar_t text[] = L"tip";
  TTTOOLINFOW tool{};
  // This size leaves out the last member of the structure, which tooltip controls before version 6
  // of the common controls don't accept.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = host.GetHwnd();
  // The element's address is the key of the tool. The tree moves the tool under this key, and
  // toolRect looks it up with the same window and id.
  tool.uId = reinterpret_cast<UINT_PTR>(tip);
  tool.lpszText = text;
  ASSERT_TRUE(SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  tip->SetHasTooltip(true);

  auto toolRect = [&]() {
    TTTOOLINFOW query{};
    query.cbSize = TTTOOLINFOW_V2_SIZE;
    query.hwnd = host.GetHwnd();
    query.uId = reinterpret_cast<UINT_PTR>(tip);
    SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&query));
    return query.rect;
  };
  // The tool rectangle is in host client coordinates: the pane's 10 plus the tip's 5 gives 15, and
  // adding 20 x 10 gives right 35 and bottom 25.
  tip->SetBounds(5, 5, 20, 10);
  ExpectRect(toolRect(), {15, 15, 35, 25}, "tool follows the layout");
  pane->SetVisible(false);
  // Hiding the pane parks the tool on one pixel above and left of the client area. The tool stays
  // registered, so showing the pane only has to restore the rectangle.
  ExpectRect(toolRect(), {-1, -1, 0, 0}, "hidden with its parent");
  pane->SetVisible(true);
  ExpectRect(toolRect(), {15, 15, 35, 25}, "shown again");
}

// Reads the back buffer and not the screen, so windows lying over the host can't change the
// result.
COLORREF BufferColor(UIObject& host, int x, int y) { return GetPixel(host.GetBackBuffer().dc(), x, y); }

TEST(PlainPaint, ClipsChildrenToTheirAncestorsAndSkipsHiddenSubtrees) {
  EventLog log;
  Probe host("host", &log);
  ASSERT_TRUE(host.CreateHost(40, 40, 200, 120));
  host.SetBackgroundBrush(CreateSolidBrush(RGB(255, 255, 255)));
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0),
                 magenta = RGB(255, 0, 255), cyan = RGB(0, 255, 255), white = RGB(255, 255, 255);
  // a covers 10..70 by 10..50. a1 starts at 50, 30 and would reach 110, 90, so just 50..70 by
  // 30..50 of it may show.
  Probe* a = AddProbe(&host, "a", &log, {10, 10, 60, 40}, red, Fill::kGdi);
  Probe* a1 = AddProbe(a, "a1", &log, {40, 20, 60, 60}, blue, Fill::kGdi);  // reaches beyond a
  Probe* b = AddProbe(&host, "b", &log, {100, 10, 50, 50}, green, Fill::kGdi);
  Probe* b1 = AddProbe(b, "b1", &log, {5, 5, 20, 20}, yellow, Fill::kGdi);
  // c covers 60..90 by 40..70 and overlaps the corner of both a and a1. Pixel 65, 45 lies in all
  // three and shows the painting order.
  Probe* c = AddProbe(&host, "c", &log, {60, 40, 30, 30}, magenta, Fill::kGdi);  // later sibling, on top
  // Resolves to 200 - 30 = 170 and 120 - 20 = 100, so the element covers 170..190 by 100..110.
  AddProbe(&host, "d", &log, {-30, -20, 20, 10}, cyan, Fill::kGdi);
  // Hidden before the first showing, so the paint counts of b and b1 must still be 0 after it.
  b->SetVisible(false);

  ShowWindow(host.GetHwnd(), SW_SHOWNOACTIVATE);
  // Sends WM_PAINT directly when an update is pending, so the buffer is filled when the call
  // returns.
  UpdateWindow(host.GetHwnd());
  ASSERT_NE(host.GetBackBuffer().dc(), nullptr);
  EXPECT_EQ(host.GetBackBuffer().width(), 200);
  EXPECT_EQ(host.GetBackBuffer().height(), 120);

  // The white points inside a1's full rectangle prove the clipping: x 75 is past a's right edge
  // 70, and y 55 is past its bottom 50. Point 110, 18 lies in b1, which starts at 105, 15 and has
  // no hidden flag of its own set.
  struct {
    int x, y;
    COLORREF expected;
    const char* what;
  } const pixels[] = {
      {20, 20, red, "parent"},
      {55, 35, blue, "child inside its parent"},
      {75, 35, white, "child cut at its parent's right edge"},
      {55, 55, white, "child cut at its parent's bottom edge"},
      {65, 45, magenta, "later sibling painted over earlier ones"},
      {120, 20, white, "hidden element"},
      {110, 18, white, "child of a hidden element"},
      {180, 105, cyan, "anchored at the bottom-right"},
      {5, 5, white, "background"},
  };
  for (const auto& p : pixels) EXPECT_EQ(BufferColor(host, p.x, p.y), p.expected) << p.what;
  // The update area was copied to the window.
  HDC windowDc = GetDC(host.GetHwnd());
  EXPECT_EQ(GetPixel(windowDc, 55, 35), blue);
  EXPECT_EQ(GetPixel(windowDc, 75, 35), white);
  ReleaseDC(host.GetHwnd(), windowDc);
  EXPECT_EQ(b->paintCount, 0);
  EXPECT_EQ(b1->paintCount, 0);
  ExpectRect(a1->lastClip, {50, 30, 70, 50}, "clip of the child is its visible part");

  // Showing the element repaints it together with its children.
  b->SetVisible(true);
  UpdateWindow(host.GetHwnd());
  EXPECT_EQ(BufferColor(host, 140, 50), green);
  EXPECT_EQ(BufferColor(host, 110, 18), yellow);

  // An update of one area repaints only the elements crossing it.
  const int aPaints = a->paintCount, bPaints = b->paintCount, cPaints = c->paintCount;
  // The area meets b, which covers 100..150 by 10..60, in 140..150 by 10..20. It misses b1, which
  // ends at x 125, as well as a and c, which end at 70 and 90.
  const RECT area{140, 0, 200, 20};
  host.Invalidate(&area, true);
  UpdateWindow(host.GetHwnd());
  EXPECT_EQ(a->paintCount, aPaints);
  EXPECT_EQ(c->paintCount, cPaints);
  EXPECT_EQ(b->paintCount, bPaints + 1);
  ExpectRect(b->lastClip, {140, 10, 150, 20}, "clip is the element cut to the update area");
}

TEST(LayeredPaint, UndrawnPixelsAreTransparentAndResizesRepaintEverything) {
  EventLog log;
  Probe host("host", &log);
  ASSERT_TRUE(host.CreateHost(300, 40, 120, 80));
  ASSERT_TRUE(host.MakeLayered());
  EXPECT_TRUE(GetWindowLongW(host.GetHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  const COLORREF red = RGB(200, 10, 20), blue = RGB(0, 0, 255);
  // Resolves to left 120 - 50 = 70, so the element covers 70..110 by 10..40.
  Probe* right = AddProbe(&host, "right", &log, {-50, 10, 40, 30}, red, Fill::kOpaqueAlpha);
  Probe* gdi = AddProbe(&host, "gdi", &log, {5, 50, 20, 20}, blue, Fill::kGdi);
  Probe* hidden = AddProbe(&host, "hidden", &log, {30, 50, 20, 20}, red, Fill::kOpaqueAlpha);
  hidden->SetVisible(false);
  EXPECT_EQ(right->paintCount, 0) << "nothing is painted while the window is hidden";

  // The first showing paints the whole surface before the window appears.
  ShowWindow(host.GetHwnd(), SW_SHOWNOACTIVATE);
  // The reference is used again after the resize below, which works because the host keeps the
  // same BackBuffer object and changes its contents. Anything taken from bits() has to be fetched
  // again after a resize.
  const BackBuffer& buffer = host.GetBackBuffer();
  ASSERT_NE(buffer.bits(), nullptr);
  ASSERT_EQ(buffer.width(), 120);
  ASSERT_EQ(buffer.height(), 80);
  // Four bytes per pixel: 120 * 4 = 480 bytes per row.
  EXPECT_EQ(buffer.stride(), 480);
  EXPECT_EQ(buffer.size(), 480 * 80);
  // No UpdateWindow or pump precedes this check; the paint happened within ShowWindow.
  EXPECT_EQ(right->paintCount, 1);

  // Counts pixels with any alpha at all, so a stray partly transparent pixel is found as well as
  // an opaque one.
  auto opaquePixels = [&]() {
    int count = 0;
    for (int y = 0; y < buffer.height(); ++y)
      for (int x = 0; x < buffer.width(); ++x) count += BufferPixel(buffer, x, y).a != 0;
    return count;
  };
  const Pixel drawn = BufferPixel(buffer, 80, 20);
  EXPECT_EQ(drawn.a, 255);
  EXPECT_EQ(drawn.r, 200);
  EXPECT_EQ(drawn.g, 10);
  EXPECT_EQ(drawn.b, 20);
  EXPECT_EQ(BufferPixel(buffer, 10, 10).a, 0);
  EXPECT_EQ(BufferPixel(buffer, 35, 55).a, 0) << "hidden element";
  EXPECT_EQ(BufferPixel(buffer, 10, 55).a, 0) << "plain GDI writes no alpha";
  EXPECT_EQ(opaquePixels(), 40 * 30) << "only the drawn element is opaque";

  // Stale alpha inside a partial update area is cleared, outside it is kept.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      buffer.bits()[(79 - y) * buffer.stride() + x * 4 + 3] = 0x7F;
  // All alpha bytes now hold 0x7F, which differs from both 0 and 255, so cleared, redrawn and
  // untouched pixels can be told apart. The area cuts the right element, 70..110, at x 90.
  const RECT area{0, 0, 90, 40};
  host.Invalidate(&area, true);
  // On the window's own thread Invalidate repaints a layered host before it returns, so the buffer
  // can be read at once.
  EXPECT_EQ(BufferPixel(buffer, 10, 10).a, 0) << "inside the area";
  EXPECT_EQ(BufferPixel(buffer, 10, 60).a, 0x7F) << "outside the area";
  EXPECT_EQ(BufferPixel(buffer, 80, 20).a, 255) << "drawn again inside the area";
  EXPECT_EQ(BufferPixel(buffer, 100, 20).a, 0x7F) << "same element outside the area";
  ExpectRect(right->lastClip, {70, 10, 90, 40}, "element cut to the area");
  EXPECT_EQ(gdi->paintCount, 1) << "elements outside the area are not painted";

  // After a size change the whole new surface is painted once.
  const int paintsBefore = right->paintCount;
  host.MoveTo(300, 40, 160, 100);
  // The element now covers 110..150. Exactly one more paint shows that a resize doesn't paint the
  // surface in several passes.
  EXPECT_EQ(right->paintCount, paintsBefore + 1);
  ASSERT_EQ(buffer.width(), 160);
  ASSERT_EQ(buffer.height(), 100);
  EXPECT_EQ(BufferPixel(buffer, 120, 20).a, 255) << "element moved with the right edge";
  EXPECT_EQ(BufferPixel(buffer, 80, 20).a, 0) << "old place is transparent";
  // The count covers the enlarged surface, so it also proves that no 0x7F marker survived the
  // resize.
  EXPECT_EQ(opaquePixels(), 40 * 30);
}

TEST(LayeredPaint, AnotherThreadsUpdateRepaintsTheWholeSurface) {
  Probe host("host", nullptr);
  ASSERT_TRUE(host.CreateHost(300, 200, 100, 60));
  ASSERT_TRUE(host.MakeLayered());
  Probe* left = AddProbe(&host, "left", nullptr, {0, 0, 40, 60}, RGB(1, 2, 3), Fill::kOpaqueAlpha);
  Probe* right = AddProbe(&host, "right", nullptr, {-40, 0, 40, 60}, RGB(1, 2, 3), Fill::kOpaqueAlpha);
  ShowWindow(host.GetHwnd(), SW_SHOWNOACTIVATE);
  // The right element covers 60..100 and the worker's area ends at x 10. A second paint of the
  // right element therefore can't come from that area and shows a repaint of the whole surface.
  ASSERT_EQ(right->paintCount, 1);

  // The area lives on the worker's stack and is gone when the repaint runs.
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](void* element) WINAPI -> DWORD {
        // The lambda captures nothing, as a thread procedure requires; the element arrives through
        // the thread parameter.
        const RECT area{0, 0, 10, 10};
        static_cast<UIObject*>(element)->Invalidate(&area, true);
        return 0;
      },
      left, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  // The thread that created the window has to handle messages here, so the pump comes before the
  // wait for the worker.
  EXPECT_TRUE(PumpUntil([&] { return right->paintCount == 2 && left->paintCount == 2; }));
  // The worker uses `left`, which dies with the host at the end of the test, so the thread must
  // have ended before then.
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
}

TEST(LayeredPaint, OnlyTopLevelHostsBecomeLayered) {
  Probe host("host", nullptr);
  ASSERT_TRUE(host.CreateHost(300, 200, 50, 50));
  Probe child("child", nullptr);
  ASSERT_TRUE(child.Create(host.GetHwnd(), L"", CHWindow::kClassName, WS_CHILD, 0, 0, 0, 10, 10, nullptr));
  // The refusal leaves the element unlayered, and an element without any window is refused in the
  // same way.
  EXPECT_FALSE(child.MakeLayered());
  EXPECT_FALSE(child.IsLayered());
  Probe windowless("windowless", nullptr);
  EXPECT_FALSE(windowless.MakeLayered());
}

}  // namespace
