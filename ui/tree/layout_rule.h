#pragma once
// The rule that turns an element's layout spec (the skin's "size" values)
// into its rectangle inside the parent's rectangle. Pure arithmetic.

#include <windows.h>

struct LayoutSpec {
  int x = 0;
  int y = 0;
  int w = 0;  // 0 or less: not laid out until a size is given
  int h = 0;
};

// Elements are laid out only once both sizes are positive.
inline bool HasLayoutSize(const LayoutSpec& spec) { return spec.w > 0 && spec.h > 0; }

// A negative x counts from the parent's right edge and a negative y from its
// bottom edge; with a fixed origin both count from the top-left corner.
RECT PlaceInParent(const LayoutSpec& spec, const RECT& parent, bool fixedOrigin);
