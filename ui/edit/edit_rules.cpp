#include "ui/edit/edit_rules.h"

#include <algorithm>
#include <cwchar>

namespace {

// The box holds an installation folder: what the folder picker could give
// must be typeable too. Control characters (C0, DEL and C1) are never part
// of a path, and < > " | ? * are refused by every file system Windows writes.
bool IsPathCharacter(wchar_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return std::wcschr(L"<>\"|?*", c) == nullptr;
}

void RemoveSelection(EditState& s) {
  s.text.erase(static_cast<size_t>(s.start), static_cast<size_t>(s.end - s.start));
  s.caret = s.end = s.start;
}

}  // namespace

void ClampEditState(EditState& s) {
  const int length = static_cast<int>(s.text.size());
  s.caret = std::clamp(s.caret, 0, length);
  s.start = std::clamp(s.start, 0, length);
  s.end = std::clamp(s.end, s.start, length);
}

EditOutcome ApplyEditKey(EditState& s, unsigned key) {
  ClampEditState(s);
  const int length = static_cast<int>(s.text.size());
  switch (key) {
    case 8:  // Backspace
      if (s.caret <= 0) return EditOutcome::kNothing;
      if (s.HasSelection()) {
        RemoveSelection(s);
      } else {
        --s.caret;
        s.text.erase(static_cast<size_t>(s.caret), 1);
      }
      return EditOutcome::kTextChanged;
    case 46:  // Delete
      if (s.HasSelection()) {
        RemoveSelection(s);
        return EditOutcome::kTextChanged;
      }
      if (s.caret >= length) return EditOutcome::kNothing;
      s.text.erase(static_cast<size_t>(s.caret), 1);
      return EditOutcome::kTextChanged;
    case 37:  // Left: a selection first collapses to the end of the text
      if (s.HasSelection()) s.caret = s.start = s.end = length;
      s.caret = (std::max)(s.caret - 1, 0);
      return EditOutcome::kMoved;
    case 39:  // Right: a selection first collapses to its start
      if (s.HasSelection()) s.end = s.caret = s.start;
      s.caret = (std::min)(s.caret + 1, length);
      return EditOutcome::kMoved;
    case 36:  // Home
      s.caret = s.start = s.end = 0;
      return EditOutcome::kMoved;
    case 35:  // End
      s.caret = s.start = s.end = length;
      return EditOutcome::kMoved;
    case 27:  // Escape
      return EditOutcome::kCaretHidden;
    default:
      return EditOutcome::kNothing;
  }
}

bool ApplyEditCharacter(EditState& s, wchar_t character) {
  if (!IsPathCharacter(character)) return false;
  ClampEditState(s);
  if (s.HasSelection()) RemoveSelection(s);
  s.text.insert(static_cast<size_t>(s.caret), 1, character);
  ++s.caret;
  return true;
}

int EditPositionAt(int x, bool withinHeight, int left, int length, const std::function<int(int)>& widthOf) {
  const int whole = widthOf(length);
  if (withinHeight && x >= left && x < left + whole) {
    int before = 0;
    for (int n = 1; n <= length; ++n) {
      const int w = widthOf(n);
      if (x < left + w) {
        // Strictly nearer to the end of character n than to its start.
        return (left + w - x) < (x - (left + before)) ? n : n - 1;
      }
      before = w;
    }
  }
  if (x >= left + whole) return length;
  return 0;
}
