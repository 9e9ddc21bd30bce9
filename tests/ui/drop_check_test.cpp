// The drop button and the two-set check box in a real window with real
// pointer input, and the factory kinds of the list and bar controls.

#include <gtest/gtest.h>

#include "list_test_support.h"
#include "list_skin.h"
#include "ui/controls/check_box_ex.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/drop_button.h"
#include "ui/lists/header.h"
#include "ui/lists/list_view.h"
#include "ui/lists/tab_ctrl.h"
#include "ui/lists/tool_bar.h"
#include "x_input.h"

using namespace control_testing;

namespace {

// Puts controls straight on a recording host, drives them with real pointer input and compares one
// pixel near the corner with the colour that the list skin's helpers expect for a state. The
// fixture opens the host; Over brings the pointer onto a control and waits for the hover, and
// PartPixel reads the drawn state. MenuButton looks at a drop button from inside its own drop,
// where a test body cannot reach. The factory test needs no pointer input, but its last checks
// depend on the order in which it creates the controls.
constexpr int kLeft = 600, kTop = 300;

// A drop that moves the pointer away while it runs, as a menu that the user
// leaves would, and notes what the button showed meanwhile.
class MenuButton : public UIDropButton {
 public:
  void Drop() override {
    // Both values are taken before the pointer leaves, as the button while dropped and still
    // pointed at.
    droppedDuringDrop = IsDropped();
    stateBeforeLeaving = GetState();
    PointerAway();
    // Messages are pumped inside the drop, so the button learns that the pointer has left while it
    // still counts as dropped.
    PumpUntil([&] { return !IsHovered(); });
    stateAfterLeaving = GetState();
    // Counted last: a test that waits for drops to reach 1 finds the other fields filled in.
    ++drops;
  }
  int drops = 0;
  // The starting values differ from what the test expects, so a drop that never ran cannot pass.
  bool droppedDuringDrop = false;
  VisualState stateBeforeLeaving = VisualState::kNormal;
  VisualState stateAfterLeaving = VisualState::kNormal;
};

class DropAndCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PointerAway());
    ASSERT_TRUE(OpenHost(host_, kLeft, kTop, 300, 140));
  }
  bool Over(UIObject* control) {
    const RECT& r = control->GetRect();
    // Aims 8 pixels from the left edge at half height: for bounds 20, 20, 100, 30 that is 28, 35.
    // False when the pointer could not be placed or the hover did not come in time.
    return PointerTo(host_, r.left + 8, (r.top + r.bottom) / 2) && PumpUntil([&] { return control->IsHovered(); });
  }
  // Left of the text, where only the state part shows.
  COLORREF PartPixel(UIObject* control) {
    const RECT& r = control->GetRect();
    return PaintedPixel(host_, r.left + 3, r.top + 3);
  }

  ControlHost host_;
};

TEST_F(DropAndCheckTest, DropButtonSendsItsIdToTheWindowWithoutTheClickReport) {
  auto* drop = static_cast<UIDropButton*>(CreateControl(14, &ListSkin(), &host_, "Lists/Drop", nullptr));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->GetKind(), 14);
  EXPECT_EQ(drop->GetId(), 401);
  drop->SetBounds(20, 20, 100, 30);
  drop->SetText(L"More");
  // The index picks the state's picture: 0 normal, 1 grayed, 2 lighted, 3 pressed.
  EXPECT_EQ(PartPixel(drop), list_skin::DropColor(0));

  ASSERT_TRUE(Over(drop));
  EXPECT_EQ(PartPixel(drop), list_skin::DropColor(2)) << "lighted like a button";
  ASSERT_TRUE(x_input::ButtonDown(1));
  ASSERT_TRUE(PumpUntil([&] { return drop->GetState() == VisualState::kPressed; }));
  EXPECT_EQ(PartPixel(drop), list_skin::DropColor(3));
  ASSERT_TRUE(x_input::ButtonUp(1));
  // The command is the last thing to wait for; by then the button is expected to be out of its
  // drop and lighted again.
  ASSERT_TRUE(PumpUntil([&] { return !host_.commands.empty(); }));
  EXPECT_EQ(host_.commands[0].wParam, 401u);
  EXPECT_EQ(host_.commands[0].lParam, 0) << "the drop sends no window handle";
  EXPECT_TRUE(host_.notices.empty()) << "no click report up the tree";
  EXPECT_EQ(drop->GetState(), VisualState::kLighted) << "the pointer is still over it";
  EXPECT_FALSE(drop->IsDropped());
  EXPECT_EQ(PartPixel(drop), list_skin::DropColor(2));
}

TEST_F(DropAndCheckTest, TheStateStaysWhileDroppedAndFollowsThePointerAfter) {
  // The factory would make a plain UIDropButton, so the test applies the skin and attaches the
  // button itself.
  auto* drop = new MenuButton;
  drop->ApplySkin(&ListSkin(), "Lists/Drop", nullptr);
  UIObject::AddChild(drop, &host_);
  drop->SetBounds(20, 20, 100, 30);
  ASSERT_TRUE(Over(drop));
  ASSERT_TRUE(x_input::Click(1));
  ASSERT_TRUE(PumpUntil([&] { return drop->drops == 1; }));
  EXPECT_TRUE(drop->droppedDuringDrop);
  EXPECT_EQ(drop->stateBeforeLeaving, VisualState::kPressed);
  EXPECT_EQ(drop->stateAfterLeaving, VisualState::kPressed) << "leaving during the drop keeps the state";
  // The state held during the drop is brought up to date when the drop ends: pressed becomes
  // normal because the pointer is outside by then.
  EXPECT_EQ(drop->GetState(), VisualState::kNormal) << "the pointer ended outside";
  EXPECT_EQ(PartPixel(drop), list_skin::DropColor(0));
  EXPECT_TRUE(host_.commands.empty()) << "the overriding drop sends nothing";
}

TEST_F(DropAndCheckTest, CheckBoxExDrawsTheSetOfItsValue) {
  auto* box = static_cast<UICheckBoxEx*>(CreateControl(11, &ListSkin(), &host_, "Lists/CheckEx", nullptr));
  ASSERT_NE(box, nullptr);
  // Made as kind 11 but answering 10, so code that looks at GetKind treats it like the plain check
  // box.
  EXPECT_EQ(box->GetKind(), 10) << "keeps the check box's kind";
  EXPECT_EQ(box->GetId(), 402);
  box->SetBounds(20, 70, 160, 24);
  box->SetText(L"Remember me");
  // The first argument picks the set, unchecked or checked, the second the state within it.
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(false, 0));

  ASSERT_TRUE(Over(box));
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(false, 2)) << "unchecked, lighted";
  ASSERT_TRUE(x_input::ButtonDown(1));
  ASSERT_TRUE(PumpUntil([&] { return box->GetState() == VisualState::kPressed; }));
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(false, 3)) << "unchecked, pressed";
  ASSERT_TRUE(x_input::ButtonUp(1));
  ASSERT_TRUE(PumpUntil([&] { return box->IsChecked(); }));
  // The value changes on the release, and the checked set shows its pressed picture while the
  // pointer is still over the box.
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(true, 3)) << "checked, pressed";
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].sender, box);
  EXPECT_EQ(host_.notices[0].wParam, 402u);
  // A command posted by the click would have been handled by now, so the empty list is conclusive.
  ASSERT_TRUE(host_.PostedHandled());
  EXPECT_TRUE(host_.commands.empty()) << "a check box with a parent reports only up the tree";

  // Still inside the 300 by 140 host but clear of the box, which covers 20..180 by 70..94.
  ASSERT_TRUE(PointerTo(host_, 250, 120));
  ASSERT_TRUE(PumpUntil([&] { return !box->IsHovered(); }));
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(true, 0)) << "checked, normal";
  box->SetEnabled(false);
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(true, 1)) << "checked, grayed";
  // Disabling stops clicks, not code: SetCheck still changes the value and the picture.
  box->SetCheck(false);
  EXPECT_EQ(PartPixel(box), list_skin::CheckExColor(false, 1)) << "unchecked, grayed";
}

TEST_F(DropAndCheckTest, FactoryMakesTheListAndBarControls) {
  const struct {
    int kind;
    const char* path;
    int kindField;
    // List and header both answer kind 0, so GetKind cannot tell them apart; the dynamic_cast
    // checks the class itself.
    bool (*isRightClass)(UIObject*);
  } cases[] = {
      {3, "Lists/ToolBar", 3, [](UIObject* o) { return dynamic_cast<UIToolBar*>(o) != nullptr; }},
      {4, "Lists/Tabs", 4, [](UIObject* o) { return dynamic_cast<UITabCtrl*>(o) != nullptr; }},
      {6, "Lists/List", 0, [](UIObject* o) { return dynamic_cast<UIListView*>(o) != nullptr; }},
      {8, "Lists/Header", 0, [](UIObject* o) { return dynamic_cast<UIHeader*>(o) != nullptr; }},
      {11, "Lists/CheckEx", 10, [](UIObject* o) { return dynamic_cast<UICheckBoxEx*>(o) != nullptr; }},
      {14, "Lists/Drop", 14, [](UIObject* o) { return dynamic_cast<UIDropButton*>(o) != nullptr; }},
  };
  for (const auto& c : cases) {
    UIObject* control = CreateControl(c.kind, &ListSkin(), &host_, c.path, nullptr);
    ASSERT_NE(control, nullptr) << c.kind;
    EXPECT_TRUE(c.isRightClass(control)) << c.kind;
    EXPECT_EQ(control->GetKind(), c.kindField) << c.kind;
    EXPECT_EQ(host_.GetChildren().back(), control) << c.kind;
  }
  // Indexes 2 and 3 are the third and fourth rows of the table, list and header. They hold because
  // the host starts without children and each row attaches one, so reordering the rows would make
  // these casts wrong.
  auto* list = static_cast<UIListView*>(host_.GetChildren()[2]);
  EXPECT_EQ(list->GetRect().right - list->GetRect().left, 200) << "a skinned list starts 200 x 200";
  EXPECT_EQ(list->GetRowHeight(), list_skin::kRowHeight);
  EXPECT_EQ(list->GetHeader()->GetHeight(), list_skin::kHeaderHeight);
  auto* header = static_cast<UIHeader*>(host_.GetChildren()[3]);
  EXPECT_EQ(header->GetHeight(), list_skin::kHeaderHeight);
}

}  // namespace
