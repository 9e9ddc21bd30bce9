// The edit boxes: the editing rules as tables, then CXEdit with real keys
// and a real drag, and CXEditCtrl with its in-place window on a real window.

#include <gtest/gtest.h>

#include "control_test_support.h"
#include "tests/common/test_support.h"
#include "ui/controls/pane.h"
#include "ui/edit/edit_rules.h"
#include "ui/edit/x_edit.h"
#include "ui/edit/x_edit_ctrl.h"

using namespace control_testing;

namespace {

// Pins down editing at two levels: the rule functions are called with plain values, row by row,
// and then the boxes are driven on a real window with keys, clicks and a drag. A row holds this
// snapshot before and after a key, where caret and selection bounds are character positions and
// equal bounds mean no selection. The window tests share a fixture with the shipped skin, an
// editor and a host whose notices count the text changes. A press on the editor enters a message
// loop of its own, so it is played from another thread, while keys are sent from the test thread.
struct Edit {
  std::wstring text;
  int caret, start, end;
};

TEST(EditRules, KeysAsTheEditorTakesThem) {
  // Keys are virtual key codes, such as 46 for Delete and 8 for Backspace. Caret and selection
  // bounds move separately: Backspace at 3 in "abcdef" takes the caret to 2 but leaves the empty
  // selection at 3. With a selection, Left and Right do not go to its edges: Left ends one before
  // the end of the text, at 5, and Right one after the selection's start, at 2 for a selection
  // from 1.
  const struct {
    Edit before;
    unsigned key;
    Edit after;
    EditOutcome outcome;
    const char* label;
  } cases[] = {
      {{L"abcdef", 0, 0, 3}, 46, {L"def", 0, 0, 0}, EditOutcome::kTextChanged, "Delete with \"abc\" selected"},
      {{L"abcdef", 3, 0, 3}, 8, {L"def", 0, 0, 0}, EditOutcome::kTextChanged, "Backspace with the caret after it"},
      {{L"abcdef", 0, 0, 3}, 8, {L"abcdef", 0, 0, 3}, EditOutcome::kNothing,
       "Backspace with the caret at 0 does nothing, selection or not"},
      {{L"abcdef", 3, 3, 3}, 8, {L"abdef", 2, 3, 3}, EditOutcome::kTextChanged, "Backspace without a selection"},
      {{L"abcdef", 3, 3, 3}, 46, {L"abcef", 3, 3, 3}, EditOutcome::kTextChanged, "Delete without a selection"},
      {{L"abcdef", 6, 6, 6}, 46, {L"abcdef", 6, 6, 6}, EditOutcome::kNothing, "Delete at the end"},
      {{L"abcdef", 2, 1, 3}, 37, {L"abcdef", 5, 6, 6}, EditOutcome::kMoved,
       "Left with a selection: one before the end of the text"},
      {{L"abcdef", 2, 2, 2}, 37, {L"abcdef", 1, 2, 2}, EditOutcome::kMoved, "Left"},
      {{L"abcdef", 0, 0, 0}, 37, {L"abcdef", 0, 0, 0}, EditOutcome::kMoved, "Left stops at 0"},
      {{L"abcdef", 5, 1, 3}, 39, {L"abcdef", 2, 1, 1}, EditOutcome::kMoved,
       "Right with a selection: one after its start"},
      {{L"abcdef", 6, 6, 6}, 39, {L"abcdef", 6, 6, 6}, EditOutcome::kMoved, "Right stops at the end"},
      {{L"abcdef", 4, 1, 3}, 36, {L"abcdef", 0, 0, 0}, EditOutcome::kMoved, "Home"},
      {{L"abcdef", 1, 1, 3}, 35, {L"abcdef", 6, 6, 6}, EditOutcome::kMoved, "End"},
      {{L"abcdef", 1, 1, 3}, 27, {L"abcdef", 1, 1, 3}, EditOutcome::kCaretHidden, "Escape"},
      {{L"abcdef", 1, 1, 3}, 65, {L"abcdef", 1, 1, 3}, EditOutcome::kNothing, "any other key"},
  };
  for (const auto& c : cases) {
    // The rule changes the state in place, so each row works on its own copy, and a key that does
    // nothing has to leave all four values as they were.
    EditState s{c.before.text, c.before.caret, c.before.start, c.before.end};
    EXPECT_EQ(ApplyEditKey(s, c.key), c.outcome) << c.label;
    EXPECT_EQ(s.text, c.after.text) << c.label;
    EXPECT_EQ(s.caret, c.after.caret) << c.label;
    EXPECT_EQ(s.start, c.after.start) << c.label;
    EXPECT_EQ(s.end, c.after.end) << c.label;
  }
}

TEST(EditRules, EveryPathCharacterButControlsAndReservedOnes) {
  // The refused characters are the control ranges, DEL included, and those that Windows reserves
  // in file names, except the backslash and the colon, which a path needs. Half a surrogate pair
  // has to be taken, because a character beyond 16 bits arrives as two units, one after the other.
  const struct {
    wchar_t character;
    bool taken;
    const char* label;
  } cases[] = {
      {L'b', true, "a letter"},
      {L' ', true, "the space (\"Program Files\")"},
      {L'~', true, "the tilde of a short name"},
      {L'!', true, "\"!\""},
      {L'}', true, "\"}\""},
      {L'\\', true, "the backslash"},
      {L':', true, "the drive's colon"},
      {L'\x00E9', true, "a Latin letter beyond ASCII"},
      {L'\x6E38', true, "a Chinese character"},
      {L'\x3000', true, "the ideographic space"},
      {L'\xD83C', true, "the first half of a surrogate pair"},
      {L'\t', false, "Tab"},
      {L'\r', false, "carriage return"},
      {L'\x1F', false, "the last C0 control"},
      {L'\x7F', false, "DEL"},
      {L'\x85', false, "a C1 control"},
      {L'<', false, "\"<\""},
      {L'>', false, "\">\""},
      {L'"', false, "the double quotation mark"},
      {L'|', false, "\"|\""},
      {L'?', false, "\"?\""},
      {L'*', false, "\"*\""},
  };
  for (const auto& c : cases) {
    // The caret stands between the two letters, so a taken 'b' gives "abc" with the caret at 2,
    // and a refused one leaves "ac" and 1.
    EditState s{L"ac", 1, 1, 1};
    EXPECT_EQ(ApplyEditCharacter(s, c.character), c.taken) << c.label;
    const std::wstring expected = c.taken ? std::wstring{L'a', c.character, L'c'} : std::wstring(L"ac");
    EXPECT_EQ(s.text, expected) << c.label;
    EXPECT_EQ(s.caret, c.taken ? 2 : 1) << c.label;
  }
  // The caret is at 0, outside the selection 1..4, to show that the selection decides the place:
  // "bcd" goes, X lands at 1 and the caret follows it to 2.
  EditState selected{L"abcdef", 0, 1, 4};
  EXPECT_TRUE(ApplyEditCharacter(selected, L'X'));
  EXPECT_EQ(selected.text, L"aXef") << "replaces the selection, inserted at its start";
  EXPECT_EQ(selected.caret, 2);
  EditState refused{L"abcdef", 0, 1, 4};
  EXPECT_FALSE(ApplyEditCharacter(refused, L'*'));
  EXPECT_EQ(refused.text, L"abcdef") << "a refused character leaves the selection";
  EXPECT_EQ(refused.end, 4);
}

TEST(EditRules, PositionUnderAPoint) {
  // Characters 10 pixels wide from x 100.
  const auto widths = [](int n) { return n * 10; };
  // Left of the text gives 0 and right of it the length, 5. In between, the nearer character edge
  // wins: 106 is closer to 110 than to 100 and gives 1, while 105 is equally far from both and
  // gives 0. With `within` false, 120 gives 0 instead of 2: the rows then expect an end of the
  // text.
  const struct {
    int x;
    bool within;
    int expected;
  } cases[] = {{100, true, 0},  {104, true, 0},  {105, true, 0} /* a tie goes left */, {106, true, 1},
               {115, true, 1},  {116, true, 2},  {149, true, 5},  {150, true, 5},      {400, true, 5},
               {99, true, 0},   {0, true, 0},    {120, false, 0}, {400, false, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(EditPositionAt(c.x, c.within, 100, 5, widths), c.expected) << c.x << (c.within ? "" : " outside");
}

TEST(EditRules, InPlaceWindowRectangle) {
  // The sides move in by 4, the top is y + 53 and the bottom y + 45 + h. A result higher than 22
  // is cut to 22 and centred: for y 185 and h 40 that is 238 to 270, 32 high, so 5 come off each
  // end and 243 to 265 remain.
  const struct {
    int x, y, w, h;
    RECT expected;
  } cases[] = {{40, 185, 271, 26, {44, 238, 307, 256}},   // 18 high: no centring
               {40, 185, 271, 40, {44, 243, 307, 265}},   // 22 high from y + 58
               {0, 0, 100, 30, {4, 53, 96, 75}}};         // exactly 22: kept
  for (const auto& c : cases) {
    const RECT r = CXEditCtrl::InPlaceRect(c.x, c.y, c.w, c.h);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// The width of a text in the toolkit's default font, which the boxes draw
// with.
int TextWidth(const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  // The former font goes back before the DC is released, so the toolkit's shared font is not left
  // selected in it.
  HGDIOBJ old = SelectObject(dc, UIObject::DefaultFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// An editor on a window, focused by a real click, and a host that records
// the change notifications.
class EditorTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 200, kTop = 200;
  void SetUp() override {
    // The skin comes out of the built program, so that has to exist before these tests can run.
    ASSERT_TRUE(LoadShippedSkin(skin_));
    MoveMouseAway();
    ASSERT_TRUE(host_.CreateAt(kLeft, kTop, 460, 300));
    edit_ = new CXEdit;
    edit_->ApplySkin(&skin_, "MainWindow/EditBoxPath", nullptr);  // at 54, 50: 334 × 32
    UIObject::AddChild(edit_, &host_);
    ShowWindow(host_.GetHwnd(), SW_SHOW);
    ASSERT_TRUE(Focus(host_.GetHwnd()));
  }
  void TearDown() override { MoveMouseAway(); }
  // A press on the editor runs its selection loop: the click comes from
  // another thread.
  void ClickEditor(int x) {
    // 66 is the middle of the editor, its top at 50 plus half its height of 32; x counts from the
    // host's left edge.
    ASSERT_TRUE(PlayInput([&] { Click(kLeft + x, kTop + 66); }));
    ASSERT_TRUE(PumpUntil([&] { return host_.GetFocusChild() == edit_; }));
  }
  int Changes() const {
    int count = 0;
    // Each notice adds 1 when sender and both parameters match, so reports from other controls, or
    // of another sort, do not count.
    for (const Notice& n : host_.notices) count += n.sender == edit_ && n.wParam == 0x04000000 && n.lParam == 0;
    return count;
  }

  UIResource skin_;
  ControlHost host_;
  CXEdit* edit_ = nullptr;
};

TEST_F(EditorTest, TypingAPathKeepsSpacesTildesAndChineseButNoReservedCharacters) {
  ClickEditor(60);
  EXPECT_TRUE(edit_->IsCaretVisible());
  EXPECT_NE(edit_->GetBlinkTimer(), static_cast<UINT_PTR>(-1));
  // "游戏" and the ideographic space come as an input method hands them over.
  TypeText(L"D:\\Program Files\\<Game|>\\\x6E38\x620F\x3000~1*?\"");
  // The six reserved characters typed are missing here, which leaves 27 of 33.
  const std::wstring typed = L"D:\\Program Files\\Game\\\x6E38\x620F\x3000~1";
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetText() == typed; })) << "got " << testing_support::Utf8(edit_->GetText());
  EXPECT_EQ(edit_->GetCaret(), static_cast<int>(typed.size()));
  // Refused characters must not notify, or the count would be 33 instead of 27.
  EXPECT_EQ(Changes(), static_cast<int>(typed.size())) << "one notification per taken character";

  edit_->SetText(L"C:\\Program Files\\Orvell");
  EXPECT_EQ(edit_->GetText(), L"C:\\Program Files\\Orvell");
  EXPECT_EQ(edit_->GetCaret(), 23) << "a different text moves the caret to its end";
  PressKey(VK_HOME);
  PumpUntil([&] { return edit_->GetCaret() == 0; });
  edit_->SetText(L"C:\\Program Files\\Orvell");
  EXPECT_EQ(edit_->GetCaret(), 0) << "the same text leaves the caret";
  // Setting the same text still notifies, which makes 29. Nothing is pumped after the last
  // SetText, so its notice has to reach the host within the call.
  EXPECT_EQ(Changes(), static_cast<int>(typed.size()) + 2) << "and one per SetText";
}

TEST_F(EditorTest, KeysWithAndWithoutASelection) {
  ClickEditor(60);
  edit_->SetText(L"abcdef");
  edit_->OnDoubleClick(0, nullptr);  // select all, as a double click does
  EXPECT_EQ(edit_->GetSelectionStart(), 0);
  EXPECT_EQ(edit_->GetSelectionEnd(), 6);
  PressKey(VK_LEFT);
  // The same rule as in the table: with everything selected, Left goes to 5, one before the end,
  // and the empty selection to 6.
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetCaret() == 5; }));
  EXPECT_EQ(edit_->GetSelectionStart(), 6);
  PressKey(VK_HOME);
  PressKey(VK_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetText() == L"bcdef"; }));
  // Nothing changes that could be waited for, so the test waits until the key itself has been
  // handled.
  ASSERT_TRUE(host_.PressKeyAndSettle(VK_BACK));
  EXPECT_EQ(edit_->GetText(), L"bcdef") << "Backspace at 0";
  // From here the caret goes to the end, 5, and Backspace takes the "f". Two steps left and one
  // right bring it from 4 to 3, where Delete takes the "e".
  PressKey(VK_END);
  PressKey(VK_BACK);
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetText() == L"bcde"; }));
  PressKey(VK_LEFT);
  PressKey(VK_LEFT);
  PressKey(VK_RIGHT);
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetCaret() == 3; }));
  PressKey(VK_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetText() == L"bcd"; }));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !edit_->IsCaretVisible(); }));
}

TEST_F(EditorTest, DraggingSelectsAndTheSelectionIsDrawnWhiteOnBlue) {
  edit_->SetText(L"abcdefghij");
  ClickEditor(60);
  const RECT& r = edit_->GetRect();
  const int y = kTop + (r.top + r.bottom) / 2;
  // From left of the text to well past its end, through the selection loop.
  ASSERT_TRUE(PlayInput([&] {
    MoveMouse(kLeft + r.left + 2, y);
    LeftDown();
    // The pointer travels in steps of 40 pixels, so the selection loop sees a real drag with moves
    // in between and not one jump.
    for (int x = r.left + 20; x <= r.left + 300; x += 40) MoveMouse(kLeft + x, y);
    LeftUp();
  }));
  EXPECT_EQ(edit_->GetSelectionStart(), 0);
  EXPECT_EQ(edit_->GetSelectionEnd(), 10);
  EXPECT_EQ(edit_->GetCaret(), 0) << "the caret stays where the press was";
  // A capture left behind would send later mouse input to this window, so the loop has to let go
  // of it when the button comes up.
  EXPECT_EQ(GetCapture(), nullptr);
  int blue = 0;
  // Pending paints are done first, because GetPixel reads what is on the window now. The row lies
  // 7 pixels above the middle, and only exact matches of the background count, so smoothed letter
  // edges drop out.
  UpdateWindow(host_.GetHwnd());
  HDC dc = GetDC(host_.GetHwnd());
  for (int x = r.left; x < r.right; ++x) blue += GetPixel(dc, x, (r.top + r.bottom) / 2 - 7) == RGB(0x33, 0x99, 0xFF);
  ReleaseDC(host_.GetHwnd(), dc);
  EXPECT_GT(blue, 20) << "the selection's background";
  ASSERT_TRUE(host_.PressKeyAndSettle(VK_BACK));
  EXPECT_EQ(edit_->GetText(), L"abcdefghij") << "a selection dragged from 0 keeps the caret at 0: no Backspace";
  // The selection 0..10 survived the Backspace, so the character replaces the whole text although
  // the caret is at 0.
  TypeText(L"x");
  ASSERT_TRUE(PumpUntil([&] { return edit_->GetText() == L"x"; })) << "a character replaces the selection";
}

TEST_F(EditorTest, InPlaceWindowTakesTypingAndCommitsWhenTheFocusLeaves) {
  // The uninstaller's reason box as the installer window holds it: at the
  // shipped skin's place (40, 185, 271 × 26) on a page that lies at y 48.
  auto* page = new UIPane();
  page->SetFixedOrigin();
  UIObject::AddChild(page, &host_);
  page->SetBounds(0, 48, 528, 300);
  auto* box = new CXEditCtrl;
  box->ApplySkin(&skin_, "MainWindow/EditBoxPath1", nullptr);
  UIObject::AddChild(box, page);
  EXPECT_EQ(box->GetText(), L"");
  box->Invalidate(nullptr, true);
  const RECT& r = box->GetRect();
  // GetRect counts from the window and not from the page, so the page's 48 is added to the skin's
  // y.
  const RECT skinPlace{40, 185 + 48, 40 + 271, 185 + 48 + 26};
  ASSERT_TRUE(EqualRect(&r, &skinPlace)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  const RECT textArea{r.left + 10, r.top + 3, r.left + 160, r.bottom - 4};
  // The typed text starts 2 pixels in, the placeholder 10: right of the
  // typed text's end, only the placeholder can leave pixels.
  const std::wstring typed = L"Too slow";
  // Both widths are measured in the font the box draws with, so the strip below fits whatever font
  // the system supplies.
  const int typedWidth = TextWidth(typed), placeholderWidth = TextWidth(CXEditCtrl::kPlaceholder);
  const RECT onlyPlaceholder{r.left + 2 + typedWidth + 2, r.top + 3, r.left + 10 + placeholderWidth, r.bottom - 4};
  // A narrower strip could be free of grey by chance, and the later check that the placeholder is
  // gone would prove little.
  ASSERT_GE(onlyPlaceholder.right - onlyPlaceholder.left, 8) << "the placeholder reaches beyond the typed text";
  EXPECT_GT(CountNear(host_.GetHwnd(), textArea, RGB(127, 127, 127), 40), 0)
      << "the placeholder in the normal style's grey";
  EXPECT_GT(CountNear(host_.GetHwnd(), onlyPlaceholder, RGB(127, 127, 127), 40), 0);

  Click(kLeft + 100, kTop + 245);
  ASSERT_TRUE(PumpUntil([&] { return box->GetInPlaceWindow() != nullptr; }));
  // The bare handle is kept because the object behind GetInPlaceWindow goes away on commit, and
  // IsWindow is asked about this window afterwards.
  HWND edit = box->GetInPlaceWindow()->GetHwnd();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_TRUE(box->IsFocused());
  wchar_t className[16] = {};
  GetClassNameW(edit, className, 16);
  EXPECT_STREQ(className, L"Edit");
  RECT placed{};
  GetWindowRect(edit, &placed);
  // A RECT is two points in a row, so a count of 2 turns both corners from screen into client
  // coordinates.
  MapWindowPoints(nullptr, host_.GetHwnd(), reinterpret_cast<POINT*>(&placed), 2);
  // 4 pixels inside the box's sides, 5 below its top, 3 above its bottom.
  const RECT expected{r.left + 4, r.top + 5, r.right - 4, r.bottom - 3};
  // With the box at 40, 233, 311, 259 this is 44, 238, 307, 256, the first row of the rectangle
  // table.
  EXPECT_TRUE(EqualRect(&placed, &expected)) << placed.left << "," << placed.top << "," << placed.right << ","
                                             << placed.bottom << " in the box " << r.left << "," << r.top << ","
                                             << r.right << "," << r.bottom;
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 255);

  TypeText(typed);
  // 8 is the length of "Too slow"; once it is reached, the real edit window has taken all the
  // keys.
  ASSERT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(edit) == 8; }));
  EXPECT_EQ(box->GetText(), L"") << "nothing is taken before the focus leaves";

  Click(kLeft + 400, kTop + 20);  // elsewhere in the window
  // The commit happens as the in-place window closes, so its disappearance is the moment to read
  // the text from the box.
  ASSERT_TRUE(PumpUntil([&] { return box->GetInPlaceWindow() == nullptr; }));
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(box->GetText(), typed);
  EXPECT_FALSE(box->IsFocused());
  // Typed text and placeholder share the same grey, so the colour alone cannot tell them apart;
  // the strip past the typed text does.
  EXPECT_GT(CountNear(host_.GetHwnd(), textArea, RGB(127, 127, 127), 40), 0) << "the typed text, drawn by the box";
  EXPECT_EQ(CountNear(host_.GetHwnd(), onlyPlaceholder, RGB(127, 127, 127), 40), 0) << "and no placeholder";

  // Opened again, it holds the text, all of it selected.
  Click(kLeft + 100, kTop + 245);
  ASSERT_TRUE(PumpUntil([&] { return box->GetInPlaceWindow() != nullptr; }));
  // The handle is fetched again: the first edit window was destroyed, and opening the box makes a
  // new one.
  edit = box->GetInPlaceWindow()->GetHwnd();
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  // 0 to 8 covers the whole text, so the next character typed would replace it.
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 8u);
}

}  // namespace
