#pragma once
// The editing rules of the single-line editor CXEdit: its text, caret and
// selection, and what each key and character does to them. Pure: no windows.

#include <functional>
#include <string>

struct EditState {
  std::wstring text;
  int caret = 0;
  int start = 0;  // the selection is [start, end)
  int end = 0;
  bool HasSelection() const { return start != end; }
};

// What a key did.
enum class EditOutcome {
  kNothing,      // nothing to do, no repaint
  kMoved,        // caret or selection moved: repaint
  kTextChanged,  // the text changed: notify the parent and repaint
  kCaretHidden,  // Escape: hide the caret without repainting
};

// Backspace, Delete, Left, Right, Home, End and Escape; any other key does
// nothing. There is no keyboard selection.
EditOutcome ApplyEditKey(EditState& state, unsigned virtualKey);
// Every character a Windows path may hold is taken (the space, "~" and any
// non-ASCII character, such as Chinese, included); control characters and
// the characters no file name may hold (< > " | ? *) are refused. A taken
// character replaces the selection and is inserted at the caret.
bool ApplyEditCharacter(EditState& state, wchar_t character);
// Keeps caret and selection inside the text.
void ClampEditState(EditState& state);

// The character boundary under a point at client x `x` of a text starting
// at `left`; `withinHeight` tells whether the point is between the box's top
// and bottom. `widthOf(n)` is the width of the first n characters. On the
// text, the nearer boundary of the character under x wins (ties go left);
// elsewhere at or right of the text's end the length, otherwise 0.
int EditPositionAt(int x, bool withinHeight, int left, int length, const std::function<int(int)>& widthOf);
