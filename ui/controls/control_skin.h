#pragma once
// What the skinned controls share: the five visual states of a clickable
// control with their skin parts and text styles, reading "id" and "size",
// and the two ways a control reports a click.

#include <windows.h>

#include "ui/skin/resource.h"

class UIObject;
namespace Json {
class Value;
}

// Indices into the state arrays and the skin keys that name them.
enum StateIndex : int { kStateNormal = 0, kStateGrayed = 1, kStateLighted = 2, kStatePressed = 3, kStateFocused = 4 };
constexpr int kStateCount = 5;
extern const char* const kStateKeys[kStateCount];  // "normal", "grayed", "lighted", "pressed", "focused"

// The visual state a control is in (the focused entries are loaded but
// never drawn).
enum class VisualState : int { kNormal = 0, kLighted = 2, kPressed = 3 };

struct StateSkin {
  SkinPart parts[kStateCount];
  TextStyle styles[kStateCount];
  RECT margins{};  // left, top, right, bottom
};

// Reads the five parts below `node`, then from its child "Text" the margins
// ("margin") and the five text styles; without "Text" the margins stay 0 and
// the styles empty.
void LoadStateSkin(IResource* skin, const Json::Value* node, StateSkin& out);

// "id" as the control's id and "size" as its layout spec.
void LoadIdAndSize(IResource* skin, const Json::Value* node, UIObject* control);
void LoadSize(IResource* skin, const Json::Value* node, UIObject* control);

// `area` shrunk by `margins` (left, top, right, bottom).
RECT ShrinkBy(const RECT& area, const RECT& margins);

// The click report to the parent chain: the parent's OnChildNotify with
// (control, WM_COMMAND, low 16 bits of the id, control). Nothing without a
// parent.
void NotifyParentOfClick(UIObject* control);
// The click report to the window that owns the control: WM_COMMAND with the
// low 16 bits of the id and that window's handle.
void NotifyHostOfClick(UIObject* control);
