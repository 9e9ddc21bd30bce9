// The basic controls on a real window: the control factory, the visual
// states drawn from a skin of solid colours (read back from the screen),
// real clicks through the input queue, and both notification paths.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "control_test_support.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/control_kinds.h"
#include "ui/controls/label.h"
#include "ui/controls/pane.h"
#include "ui/controls/progress.h"
#include "ui/controls/radio_box.h"
#include "ui/controls/scroll_bar.h"
#include "ui/edit/edit_box.h"

using namespace control_testing;

namespace {

// Puts controls on a pane that fills a recording host and gives them a skin in which a visual
// state is one flat colour, so a single pixel off the screen tells which state was drawn. SetUp
// loads the skin and then opens the host, the pane and the focus, in that order; tests add
// controls with Make, send input and compare pixels, control state and the host's notices and
// commands. Input travels through the system queue, so its result is checked after a wait such as
// PumpUntil or ClickOn.
constexpr COLORREF kNormal = RGB(200, 0, 0), kGrayed = RGB(128, 128, 128), kLighted = RGB(0, 200, 0),
                   kPressed = RGB(0, 0, 200), kFocused = RGB(200, 200, 0), kPane = RGB(0, 200, 200),
                   kTrack = RGB(240, 240, 240), kFill = RGB(120, 0, 120), kText = RGB(255, 255, 255);

// COLORREF keeps red in its low byte while the skin images want it in bits 16 to 23, so red and
// blue change places and the alpha is set to opaque: kNormal is 0x000000C8 and becomes 0xFFC80000.
std::uint32_t Argb(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Five states with their own colours and text styles that carry a text of
// their own (which a control with its own text never shows).
std::string StateBlock(int id, int x, int y, int w, int h) {
  std::string s = "{\"id\":" + std::to_string(id) + ",\"size\":[" + std::to_string(x) + "," + std::to_string(y) +
                  "," + std::to_string(w) + "," + std::to_string(h) + "]";
  // The place in this array decides the image id: "normal" is image 1 and "focused" image 5. SetUp
  // gives the images their colours in the same order, so both lists have to change together.
  const char* keys[] = {"normal", "grayed", "lighted", "pressed", "focused"};
  for (int i = 0; i < 5; ++i) s += ",\"" + std::string(keys[i]) + "\":{\"bi\":" + std::to_string(i + 1) + ",\"bg\":[0,0,8,8]}";
  s += ",\"Text\":{\"margin\":[2,2,2,2]";
  // 16777215 is 0xFFFFFF, the same white as kText. Had a control drawn "style text", CountColor
  // would find its pixels.
  for (const char* key : keys) s += ",\"" + std::string(key) + "\":{\"cr\":16777215,\"al\":37,\"tx\":\"style text\"}";
  return s + "}}";
}

// The four state controls are 60 wide and start 70 apart, at x 10, 80, 150 and 220. The tests
// probe 2 pixels inside their corners, at x 12, 82, 152 and 222 and y 12, clear of a short centred
// text. "Bare" has no text block on purpose, for the label test.
const std::string kCfg = "{\"W\":{"
                         "\"Btn\":" + StateBlock(7, 10, 10, 60, 30) + "," +
                         "\"Box\":" + StateBlock(8, 80, 10, 60, 30) + "," +
                         "\"Radio1\":" + StateBlock(9, 150, 10, 60, 30) + "," +
                         "\"Radio2\":" + StateBlock(10, 220, 10, 60, 30) + "," +
                         "\"Pane\":{\"id\":3,\"size\":[0,0,300,120],\"bkgnd\":{\"bi\":6,\"bg\":[0,0,8,8]}},"
                         "\"Prog\":{\"id\":4,\"size\":[10,60,100,10],\"bkgnd\":{\"bi\":7,\"bg\":[0,0,8,8]},"
                         "\"frgnd\":{\"bi\":8,\"bg\":[0,0,8,8]}},"
                         "\"Label\":{\"size\":[120,50,170,40],\"text\":{\"cr\":16777215,\"al\":36,\"tx\":\"Hello\"}},"
                         "\"Bare\":{\"size\":[0,0,10,10]}"
                         "}}";

// The skin is declared before the host and so destroyed after it: the controls were given its
// address, which has to stay valid as long as the host lives.
class ControlsTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 300, kTop = 300;

  void SetUp() override {
    ASSERT_TRUE(LoadSolidSkin(skin_, kCfg,
                              {{1, Argb(kNormal)}, {2, Argb(kGrayed)}, {3, Argb(kLighted)}, {4, Argb(kPressed)},
                               {5, Argb(kFocused)}, {6, Argb(kPane)}, {7, Argb(kTrack)}, {8, Argb(kFill)}}));
    // The pointer leaves before the window appears, so no control starts out hovered by where the
    // previous test left it.
    MoveMouseAway();
    ASSERT_TRUE(host_.CreateAt(kLeft, kTop, 300, 120));
    // The pane has the host's full 300 by 120, so a pixel that no other control paints reads
    // kPane.
    pane_ = static_cast<UIPane*>(CreateControl(kKindPane, &skin_, &host_, "W/Pane", nullptr));
    ShowWindow(host_.GetHwnd(), SW_SHOW);
    ASSERT_TRUE(Focus(host_.GetHwnd()));
  }
  void TearDown() override { MoveMouseAway(); }

  // The cast is unchecked: kind and T have to belong together, such as 2 with UIButton. The
  // control is attached to the pane behind its earlier siblings.
  template <typename T>
  T* Make(int kind, const char* path) {
    auto* control = static_cast<T*>(CreateControl(kind, &skin_, pane_, path, nullptr));
    control->Invalidate(nullptr, true);  // attaching alone does not repaint
    return control;
  }
  COLORREF Pixel(int x, int y) { return WindowPixel(host_.GetHwnd(), x, y); }
  // Centre of a control, in screen coordinates.
  POINT Centre(UIObject* control) {
    // Control rectangles count from the host's corner, so the host's screen position is added: the
    // button at 10..70 by 10..40 has its centre at 40, 25 and is clicked at 340, 325.
    const RECT& r = control->GetRect();
    return POINT{kLeft + (r.left + r.right) / 2, kTop + (r.top + r.bottom) / 2};
  }
  // A click on the control, handled with all it posts.
  void ClickOn(UIObject* control) {
    // A failed ASSERT leaves just this helper; the calling test goes on and fails at its own
    // checks.
    const POINT p = Centre(control);
    ASSERT_TRUE(host_.ClickAndSettle(p.x, p.y));
  }
  // Pixels near `color` inside a control's rectangle.
  int CountColor(UIObject* control, COLORREF color) {
    // A tolerance of 100 catches smoothed white text, and the pane's red of 0 is far outside it.
    // The progress track, 240 in each channel, would count as white, so this does not suit an area
    // that shows it.
    return CountNear(host_.GetHwnd(), control->GetRect(), color, 100);
  }

  UIResource skin_;
  ControlHost host_;
  UIPane* pane_ = nullptr;
};

TEST_F(ControlsTest, FactoryMakesTheKindsThatHaveAClassAndAttachesThemLast) {
  // kindField is what GetKind answers, which can differ from the kind asked for: the scroll bar is
  // made as 7 and the label as 9, yet both answer 0.
  const struct {
    int kind;
    bool made;
    int kindField;
    const char* label;
  } cases[] = {
      {1, true, 1, "pane"},           {2, true, 2, "button"},      {5, false, 0, "frame window: none"},
      {7, true, 0, "scroll bar"},     {9, true, 0, "label"},       {10, true, 10, "check box"},
      {12, true, 12, "radio box"},    {13, true, 13, "progress"},  {15, true, 15, "edit box"},
      {16, false, 0, "above 15"},     {0, false, 0, "zero"},       {-1, false, 0, "negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The child count from before the call shows that a refused kind leaves the pane untouched.
    const size_t before = pane_->GetChildren().size();
    UIObject* made = CreateControl(c.kind, &skin_, pane_, "W/Btn", nullptr);
    EXPECT_EQ(made != nullptr, c.made);
    if (!made) {
      EXPECT_EQ(pane_->GetChildren().size(), before) << "nothing attached";
      continue;
    }
    EXPECT_EQ(made->GetKind(), c.kindField);
    EXPECT_EQ(made->GetParent(), pane_);
    EXPECT_EQ(pane_->GetChildren().back(), made);
  }
  EXPECT_NE(dynamic_cast<UIScrollBar*>(CreateControl(7, nullptr, pane_, nullptr, nullptr)), nullptr)
      << "without a skin nothing is loaded";
  EXPECT_EQ(CreateControl(2, &skin_, nullptr, "W/Btn", nullptr), nullptr) << "a parent is required";

  auto* button = Make<UIButton>(2, "W/Btn");
  EXPECT_EQ(button->GetId(), 7);
  EXPECT_EQ(button->GetRect().left, 10);
  // The skin gives position and size, the rectangle holds edges: top 10 plus height 30 makes 40.
  EXPECT_EQ(button->GetRect().bottom, 40);
  auto* label = Make<UILabel>(9, "W/Label");
  EXPECT_EQ(label->GetId(), 0) << "labels read no id";
  EXPECT_EQ(label->GetText(), L"Hello");
}

TEST_F(ControlsTest, ButtonFollowsThePointerAndReportsAClickBothWays) {
  auto* button = Make<UIButton>(2, "W/Btn");
  button->SetText(L"OK");
  EXPECT_EQ(Pixel(12, 12), kNormal);
  const POINT centre = Centre(button);
  MoveMouse(centre.x, centre.y);
  // The move is only queued at this point; the control learns of it when messages are dispatched,
  // so the pixel may be read after the new state has been seen.
  ASSERT_TRUE(PumpUntil([&] { return button->GetState() == VisualState::kLighted; }));
  EXPECT_EQ(Pixel(12, 12), kLighted);
  LeftDown();
  ASSERT_TRUE(PumpUntil([&] { return button->GetState() == VisualState::kPressed; }));
  EXPECT_EQ(Pixel(12, 12), kPressed);
  EXPECT_TRUE(host_.notices.empty());
  LeftUp();
  // Waiting for the command covers the notice as well, since the notice is expected to be in by
  // the time the window handles the command.
  ASSERT_TRUE(PumpUntil([&] { return !host_.commands.empty(); }));
  EXPECT_EQ(Pixel(12, 12), kLighted);
  ASSERT_EQ(host_.notices.size(), 1u) << "the parent chain, up to the host";
  EXPECT_EQ(host_.notices[0].sender, button);
  EXPECT_EQ(host_.notices[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(host_.notices[0].wParam, 7u);
  // The two paths carry the same id but differ in lParam: the notice has the control's address,
  // the command the host's window handle.
  EXPECT_EQ(host_.notices[0].lParam, reinterpret_cast<LPARAM>(button));
  ASSERT_EQ(host_.commands.size(), 1u) << "and the owning window";
  EXPECT_EQ(host_.commands[0].wParam, 7u);
  EXPECT_EQ(host_.commands[0].lParam, reinterpret_cast<LPARAM>(host_.GetHwnd()));
  MoveMouseAway();
  ASSERT_TRUE(PumpUntil([&] { return button->GetState() == VisualState::kNormal; }));
  EXPECT_EQ(Pixel(12, 12), kNormal);
}

TEST_F(ControlsTest, DisabledControlsDrawGrayedWhateverTheirStateAndTakeNoClicks) {
  auto* button = Make<UIButton>(2, "W/Btn");
  auto* box = Make<UICheckBox>(10, "W/Box");
  auto* radio = Make<UIRadioBox>(12, "W/Radio1");
  box->SetCheck(true);
  radio->SetCheck(true);
  ASSERT_EQ(Pixel(82, 12), kPressed) << "a checked box draws the pressed part";
  // The list type is spelled out because three different pointer types in plain braces would not
  // give the loop a common element type.
  for (UIObject* control : std::initializer_list<UIObject*>{button, box, radio}) control->SetEnabled(false);
  const POINT centre = Centre(button);
  MoveMouse(centre.x, centre.y);
  LeftDown();
  // Hovering is still tracked on a disabled control, which gives the test something to wait for.
  ASSERT_TRUE(PumpUntil([&] { return button->IsHovered(); }));
  EXPECT_EQ(Pixel(12, 12), kGrayed) << "button under a pressed pointer";
  EXPECT_EQ(Pixel(82, 12), kGrayed) << "checked check box";
  EXPECT_EQ(Pixel(152, 12), kGrayed) << "checked radio box";
  LeftUp();
  // ClickOn returns after the release and everything posted before it were handled, so the empty
  // lists below mean that nothing was sent, not that it is still on its way.
  ClickOn(box);
  EXPECT_TRUE(host_.notices.empty());
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_TRUE(box->IsChecked());
}

TEST_F(ControlsTest, SetCheckRedrawsWithoutNotifyingAndAClickThenUnchecksAndNotifiesTheParentOnly) {
  auto* box = Make<UICheckBox>(10, "W/Box");
  box->SetText(L"Box");
  EXPECT_EQ(Pixel(82, 12), kNormal);
  box->SetCheck(true);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(Pixel(82, 12), kPressed);
  // Dispatches what is waiting, so that a command posted by SetCheck would have arrived before the
  // lists are checked.
  PumpPending();
  EXPECT_TRUE(host_.notices.empty());
  EXPECT_TRUE(host_.commands.empty());

  ClickOn(box);
  ASSERT_TRUE(PumpUntil([&] { return !host_.notices.empty(); }));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].wParam, 8u);
  EXPECT_TRUE(host_.commands.empty()) << "a box with a parent does not send to the window";
  EXPECT_EQ(Pixel(82, 12), kLighted) << "unchecked under the pointer";

  ClickOn(box);
  ASSERT_TRUE(PumpUntil([&] { return host_.notices.size() == 2; }));
  EXPECT_TRUE(box->IsChecked());
  // Checked wins over hovering: the pointer has not left the box, yet the pressed colour shows
  // instead of the lighted one.
  EXPECT_EQ(Pixel(82, 12), kPressed);
}

TEST_F(ControlsTest, RadioBoxClearsItsSiblingsAndAClickOnACheckedOneChangesNothing) {
  auto* first = Make<UIRadioBox>(12, "W/Radio1");
  auto* second = Make<UIRadioBox>(12, "W/Radio2");
  auto* box = Make<UICheckBox>(10, "W/Box");  // a sibling of another kind stays as it is
  first->SetCheck(true);
  box->SetCheck(true);

  ClickOn(second);
  // Unlike the check box, a radio box with a parent also sends the window a command, so that can
  // be waited for.
  ASSERT_TRUE(PumpUntil([&] { return !host_.commands.empty(); }));
  EXPECT_TRUE(second->IsChecked());
  EXPECT_FALSE(first->IsChecked());
  EXPECT_TRUE(box->IsChecked());
  ASSERT_EQ(host_.notices.size(), 1u) << "the cleared sibling reports nothing";
  EXPECT_EQ(host_.notices[0].sender, second);
  EXPECT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(Pixel(152, 12), kNormal);
  EXPECT_EQ(Pixel(222, 12), kPressed);

  // Emptied so that the checks below speak of the second click alone.
  host_.notices.clear();
  host_.commands.clear();
  ClickOn(second);
  EXPECT_TRUE(second->IsChecked());
  EXPECT_TRUE(host_.notices.empty());
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_EQ(Pixel(222, 12), kPressed) << "still drawn checked under the pointer";
}

TEST_F(ControlsTest, ProgressFillsItsShareAndIsCutByItsClipPastTheRange) {
  auto* progress = Make<UIProgress>(13, "W/Prog");  // 100 wide at x 10
  progress->SetProgress(50);
  EXPECT_EQ(Pixel(12, 65), kTrack) << "before ResetRange the range is empty: background only";
  progress->ResetRange();
  // Position 50 of 0..100 fills 50 of the 100 pixels, x 10 to 59, so 60 is the first track pixel.
  EXPECT_EQ(Pixel(12, 65), kFill);
  EXPECT_EQ(Pixel(59, 65), kFill);
  EXPECT_EQ(Pixel(60, 65), kTrack);
  // The position is not held to the range: 150 gives a fill 150 wide, up to x 160, and the
  // control's right edge at 110 cuts it.
  progress->SetProgress(150);
  EXPECT_EQ(Pixel(109, 65), kFill);
  EXPECT_EQ(Pixel(110, 65), kPane) << "the part past the end is cut off";
  EXPECT_EQ(Pixel(115, 65), kPane);

  // The width is multiplied by the position and divided by the length of the range: 100 * 60 /
  // (100 - 50) is 120, and 7 * 1 / 3 is rounded down to 2. An empty or reversed range gives 0, and
  // a huge result stops at 1073741823.
  const struct {
    int width, position, minimum, maximum, filled;
  } rules[] = {{100, 50, 0, 100, 50}, {100, 150, 0, 100, 150}, {100, 60, 50, 100, 120},  // minimum not subtracted
               {7, 1, 0, 3, 2},       {100, 5, 0, 0, 0},       {100, 5, 10, 5, 0},
               {1000, 2000000000, 0, 100, 1073741823}};
  for (const auto& r : rules)
    EXPECT_EQ(ProgressFilledWidth(r.width, r.position, r.minimum, r.maximum), r.filled)
        << r.width << " " << r.position << " " << r.minimum << ".." << r.maximum;
}

TEST_F(ControlsTest, LabelLetsTheFrameDragThroughAndTakesItsTextFromAnyThread) {
  auto* label = Make<UILabel>(9, "W/Label");
  EXPECT_TRUE(label->IsDragThrough());
  EXPECT_EQ(label->GetTextStyle().align, 36u);
  // Without a skin the label keeps its built-in alignment. Applying a skin that lacks a text
  // block, as for "Bare" below, replaces it with 0.
  UILabel fresh;
  EXPECT_EQ(fresh.GetTextStyle().align, 37u) << "centred, vertically centred, one line";
  auto* bare = Make<UILabel>(9, "W/Bare");
  EXPECT_EQ(bare->GetTextStyle().align, 0u) << "no text block: left, top, wrapping";

  EXPECT_GT(CountColor(label, kText), 0);
  label->SetText(nullptr);
  EXPECT_EQ(label->GetText(), L"");
  EXPECT_EQ(CountColor(label, kText), 0);
  // This thread dispatches nothing while it waits in join, so SetText must not depend on the
  // window's thread answering, or both would wait forever.
  std::thread worker([&] { label->SetText(L"From a worker"); });
  worker.join();
  EXPECT_EQ(label->GetText(), L"From a worker");
  EXPECT_GT(CountColor(label, kText), 0);
}

TEST_F(ControlsTest, ButtonWithoutTextDrawsOnlyItsPart) {
  auto* button = Make<UIButton>(2, "W/Btn");
  EXPECT_EQ(CountColor(button, kText), 0) << "the styles' own text is never drawn";
  button->SetText(L"Go");
  EXPECT_GT(CountColor(button, kText), 0);
}

}  // namespace
