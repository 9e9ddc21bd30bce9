// The tool bar and the tab control in a real window, driven by real pointer
// input through the X server, with the pixels they show read back.

#include <gtest/gtest.h>

#include "list_test_support.h"
#include "list_skin.h"
#include "ui/lists/tab_ctrl.h"
#include "ui/lists/tool_bar.h"
#include "x_input.h"

using namespace control_testing;

namespace {

// Drives two controls built on the list skin, the tool bar and the tab control, and checks them by
// state, by messages and by colour. Each fixture opens a host window, skins and fills one control,
// and attaches it as a child. A test then turns an item's rectangle into client coordinates, sends
// pointer input there and pumps messages until the control's state shows that the input arrived.
// Only after that wait does it read pixels or the notices and commands the host has recorded.
// Input is asynchronous, so a check made without the wait could see the state from before the
// input.
constexpr int kLeft = 600, kTop = 300;

class ToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer is moved off first so that the new window does not open beneath it, which could
    // make an item hot before the test begins.
    ASSERT_TRUE(PointerAway());
    ASSERT_TRUE(OpenHost(host_, kLeft, kTop, 400, 160));
    bar_ = new UIToolBar;
    bar_->ApplySkin(&ListSkin(), "Lists/ToolBar", nullptr);
    bar_->SetImageStrip(ListSkin().GetImage(3, true), list_skin::kImageWidth, list_skin::kImageHeight);
    bar_->SetSpacing(4);
    // The second argument picks the strip column and the first is the id sent in the command.
    // Later calls address items by position instead: the separator takes index 2, so button 103 is
    // item 3.
    bar_->AddButton(101, 0, L"Open");
    bar_->AddButton(102, 1);
    bar_->AddSeparator();
    bar_->AddButton(103, 2, L"Stays hot");
    bar_->SetItemEnabled(1, false);
    bar_->SetItemKeepHover(3, true);
    UIObject::AddChild(bar_, &host_);
    // Added to a window already shown: adding a child does not repaint.
    host_.Invalidate(nullptr, true);
  }

  // Centre of item i.
  POINT Centre(int i) const {
    // The rectangle is already in client coordinates, so its centre serves both the pointer and
    // the pixel checks. Item 0 spans 14 to 34 across and 18 to 34 down, which gives (24, 26).
    const RECT& r = bar_->GetItem(i).rect;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  bool PointAt(int i) {
    const POINT p = Centre(i);
    return PointerTo(host_, p.x, p.y);
  }
  // One pixel is enough because every strip cell is a solid colour, so it tells both the column
  // (which image) and the row (which state).
  COLORREF ItemPixel(int i) {
    const POINT p = Centre(i);
    return PaintedPixel(host_, p.x, p.y);
  }

  // The test framework builds a new fixture for each test, so the host's notices and commands
  // start empty and the exact counts below hold.
  ControlHost host_;
  UIToolBar* bar_ = nullptr;
};

TEST_F(ToolBarTest, SkinPlacesTheBarAndItsItems) {
  EXPECT_EQ(bar_->GetKind(), 3);
  EXPECT_EQ(bar_->GetId(), 300);
  const RECT bar = bar_->GetRect();
  EXPECT_EQ(bar.left, 10);
  EXPECT_EQ(bar.top, 10);
  EXPECT_EQ(bar.right, 210);
  EXPECT_EQ(bar.bottom, 42);
  // From left + spacing, each advancing by its width and twice the spacing;
  // the separator as wide as its part; all centred on the image height.
  const LONG lefts[] = {14, 42, 70, 84};
  // With a spacing of 4, the first item starts at 10 + 4 = 14 and each 20-wide button advances by
  // 20 + 8 = 28, giving 42 and 70. The separator advances by 6 + 8 = 14, giving 84. Vertically,
  // the 16-high image in the 32-high bar leaves 8 above it, so items run from 18 to 34.
  const LONG widths[] = {20, 20, list_skin::kSeparatorWidth, 20};
  for (int i = 0; i < 4; ++i) {
    const RECT& r = bar_->GetItem(i).rect;
    EXPECT_EQ(r.left, lefts[i]) << i;
    EXPECT_EQ(r.right - r.left, widths[i]) << i;
    EXPECT_EQ(r.top, 18) << i;
    EXPECT_EQ(r.bottom, 34) << i;
  }
  EXPECT_EQ(ItemPixel(0), list_skin::StripColor(0, 0));
  EXPECT_EQ(ItemPixel(1), list_skin::StripColor(1, 3)) << "a disabled item shows the fourth row";
  EXPECT_EQ(ItemPixel(2), list_skin::kSeparator);
  EXPECT_EQ(ItemPixel(3), list_skin::StripColor(2, 0));
  // This point lies inside the bar but right of the last item, which ends at 104, so only the
  // background can show there.
  EXPECT_EQ(PaintedPixel(host_, 200, 12), list_skin::kToolBarBackground);
}

TEST_F(ToolBarTest, HotItemPressedStateAndTheCommandItSends) {
  ASSERT_TRUE(PointAt(0));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == 0; }));
  EXPECT_EQ(bar_->GetState(), UIToolBar::kLighted);
  EXPECT_EQ(bar_->GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(ItemPixel(0), list_skin::StripColor(0, 1));
  EXPECT_EQ(ItemPixel(3), list_skin::StripColor(2, 0)) << "only the hot item lights up";

  // Press and release are sent separately here, since a whole click could pass through the pressed
  // state before the test could look at it.
  ASSERT_TRUE(x_input::ButtonDown(1));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetState() == UIToolBar::kPressed; }));
  EXPECT_EQ(ItemPixel(0), list_skin::StripColor(0, 2));
  ASSERT_TRUE(host_.PostedHandled());
  EXPECT_TRUE(host_.commands.empty()) << "nothing is sent before the release";

  ASSERT_TRUE(x_input::ButtonUp(1));
  ASSERT_TRUE(PumpUntil([&] { return !host_.commands.empty(); }));
  // The release puts the state back to normal, not lighted, even though the pointer has not left
  // the item.
  EXPECT_EQ(bar_->GetState(), UIToolBar::kNormal);
  EXPECT_EQ(ItemPixel(0), list_skin::StripColor(0, 0));
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].sender, bar_);
  EXPECT_EQ(host_.notices[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(host_.notices[0].wParam, 101u);
  // A tool bar notice carries the host's window handle here, whereas the tab control's notice
  // carries the sender.
  EXPECT_EQ(host_.notices[0].lParam, reinterpret_cast<LPARAM>(host_.GetHwnd()));
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0].wParam, 101u);
  EXPECT_EQ(host_.commands[0].lParam, reinterpret_cast<LPARAM>(host_.GetHwnd()));
}

TEST_F(ToolBarTest, DisabledItemsAndSeparatorsSendNothing) {
  ASSERT_TRUE(PointAt(1));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == 1; })) << "a disabled item still becomes hot";
  EXPECT_EQ(bar_->GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(ItemPixel(1), list_skin::StripColor(1, 3));
  ASSERT_TRUE(x_input::Click(1));

  ASSERT_TRUE(PointAt(2));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == -1; })) << "a separator is never hot";
  EXPECT_EQ(bar_->GetState(), UIToolBar::kNormal);
  ASSERT_TRUE(x_input::Click(1));
  // The clicks above have been handled once a later move has arrived.
  ASSERT_TRUE(PointAt(0));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == 0; }));
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_TRUE(host_.notices.empty());
}

TEST_F(ToolBarTest, LeavingClearsTheHotItemUnlessItKeepsHover) {
  ASSERT_TRUE(PointAt(0));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == 0; }));
  // (300, 120) is outside the bar, which ends at x 210 and y 42, but still inside the host window.
  ASSERT_TRUE(PointerTo(host_, 300, 120));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == -1; }));
  EXPECT_EQ(bar_->GetState(), UIToolBar::kNormal);

  ASSERT_TRUE(PointAt(3));
  ASSERT_TRUE(PumpUntil([&] { return bar_->GetHotItem() == 3; }));
  ASSERT_TRUE(PointerTo(host_, 300, 120));
  // The hot item is expected to stay 3, so it cannot show that the pointer has left; the hover
  // flag is waited for instead.
  ASSERT_TRUE(PumpUntil([&] { return !bar_->IsHovered(); }));
  EXPECT_EQ(bar_->GetHotItem(), 3);
  EXPECT_EQ(bar_->GetState(), UIToolBar::kLighted);
  EXPECT_EQ(ItemPixel(3), list_skin::StripColor(2, 1));
}

TEST_F(ToolBarTest, TipsAreRegisteredForVisibleItemsWithText) {
  EXPECT_EQ(bar_->Tooltip().ToolCount(), 0) << "no tooltip window, no tips";
  ASSERT_TRUE(bar_->Tooltip().CreateFor(host_.GetHwnd()));
  UIObject::Relayout(bar_);
  // Items 0 and 3 have text and count; button 102 was added without any, and the separator has
  // none.
  EXPECT_EQ(bar_->Tooltip().ToolCount(), 2);
  bar_->SetItemVisible(3, false);
  UIObject::Relayout(bar_);
  EXPECT_EQ(bar_->Tooltip().ToolCount(), 1);
  EXPECT_EQ(bar_->GetItem(3).rect.right, 0) << "a hidden item takes no room";
  EXPECT_TRUE(bar_->RemoveItem(0));
  // Removing "Open" takes away the last tip, and the count is right without a further Relayout
  // call.
  EXPECT_EQ(bar_->Tooltip().ToolCount(), 0);
  EXPECT_EQ(bar_->GetItemCount(), 3);
  bar_->ClearItems();
  EXPECT_EQ(bar_->GetItemCount(), 0);
}

class TabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PointerAway());
    ASSERT_TRUE(OpenHost(host_, kLeft, kTop, 400, 160));
    tabs_ = new UITabCtrl;
    tabs_->ApplySkin(&ListSkin(), "Lists/Tabs", nullptr);
    tabs_->AddTab(201, L"A");
    tabs_->AddTab(202, L"Downloaded games");
    tabs_->AddTab(203, L"Settings");
    UIObject::AddChild(tabs_, &host_);
    tabs_->SetBounds(10, 60, 380, 30);
  }

  // A point near the corner keeps clear of the tab's text, so the pixel read there is the tab's
  // own colour.
  POINT Corner(int i) const { return POINT{tabs_->GetTab(i).rect.left + 3, tabs_->GetTab(i).rect.top + 3}; }
  COLORREF TabPixel(int i) {
    const POINT p = Corner(i);
    return PaintedPixel(host_, p.x, p.y);
  }
  // True means only that the input was sent. Callers still have to pump until its effect shows.
  bool ClickTab(int i) {
    const POINT p = Corner(i);
    return PointerTo(host_, p.x, p.y) && x_input::Click(1);
  }

  ControlHost host_;
  UITabCtrl* tabs_ = nullptr;
};

// Measures with the same default font the tabs are expected to use, so the expected widths follow
// whatever font the machine supplies. The previous font is selected back before the memory DC is
// deleted, so the shared font is not left selected in it.
int TextWidthInDefaultFont(const wchar_t* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, UIObject::DefaultFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return size.cx;
}

TEST_F(TabCtrlTest, TabsAreTheirTextWidthPlus35ButAtLeast80ForShortTexts) {
  EXPECT_EQ(tabs_->GetKind(), 4);
  const wchar_t* texts[] = {L"A", L"Downloaded games", L"Settings"};
  LONG left = 10;
  for (int i = 0; i < 3; ++i) {
    const int text = TextWidthInDefaultFont(texts[i]);
    const RECT& r = tabs_->GetTab(i).rect;
    EXPECT_EQ(r.left, left) << i;
    // The two cases meet at 45, where 45 + 35 = 80. A text 44 wide still gets 80, and one 46 wide
    // gets 81.
    EXPECT_EQ(r.right - r.left, text < 45 ? 80 : text + 35) << i << ": text " << text;
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom, 90) << "a tab is as high as the control";
    // Tabs touch: each must begin exactly where the one before ends, with no gap.
    left = r.right;
  }
  EXPECT_GT(TextWidthInDefaultFont(L"Downloaded games"), 45) << "the second tab must test the wide case";
  tabs_->SetTabVisible(0, false);
  EXPECT_EQ(tabs_->GetTab(1).rect.left, 10) << "hidden tabs take no room";
}

TEST_F(TabCtrlTest, PressingAnotherTabSelectsItAndNotifies) {
  EXPECT_EQ(tabs_->GetSelected(), -1);
  EXPECT_EQ(TabPixel(0), list_skin::kTabNormal);
  EXPECT_EQ(TabPixel(1), list_skin::kTabNormal);
  EXPECT_EQ(PaintedPixel(host_, 380, 65), list_skin::kTabsBackground) << "right of the last tab";

  ASSERT_TRUE(ClickTab(1));
  ASSERT_TRUE(PumpUntil([&] { return tabs_->GetSelected() == 1; }));
  EXPECT_EQ(TabPixel(1), list_skin::kTabSelected);
  EXPECT_EQ(TabPixel(0), list_skin::kTabNormal);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].sender, tabs_);
  EXPECT_EQ(host_.notices[0].wParam, 202u);
  EXPECT_EQ(host_.notices[0].lParam, reinterpret_cast<LPARAM>(tabs_)) << "the sender itself";
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0].wParam, 202u);
  EXPECT_EQ(host_.commands[0].lParam, reinterpret_cast<LPARAM>(host_.GetHwnd()));

  // Pressing the selected tab again changes nothing.
  ASSERT_TRUE(ClickTab(1));
  // Clicks are handled in order, so once tab 2 is selected the repeated press on tab 1 has been
  // handled too. A total of two notices then shows that the repeat sent none.
  ASSERT_TRUE(ClickTab(2));
  ASSERT_TRUE(PumpUntil([&] { return tabs_->GetSelected() == 2; }));
  ASSERT_EQ(host_.notices.size(), 2u);
  EXPECT_EQ(host_.notices[1].wParam, 203u);
  EXPECT_EQ(host_.commands.size(), 2u);

  tabs_->SetEnabled(false);
  ASSERT_TRUE(ClickTab(0));
  // A refused press leaves no change to wait for. The move out of the control comes after the
  // click, so the end of hovering shows that the click has been dealt with.
  ASSERT_TRUE(PointerTo(host_, 300, 130));
  ASSERT_TRUE(PumpUntil([&] { return !tabs_->IsHovered(); }));
  EXPECT_EQ(tabs_->GetSelected(), 2) << "a disabled control takes no press";
}

}  // namespace
