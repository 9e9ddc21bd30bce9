/*
 * Picks the reference edge for each axis by sign.
 */
#include "ui/tree/layout_rule.h"

RECT PlaceInParent(const LayoutSpec& spec, const RECT& parent, bool fixedOrigin) {
  RECT placed{};
  if (fixedOrigin) {
    placed.left = parent.left + spec.x;
    placed.top = parent.top + spec.y;
  } else {
    // In a parent spanning 0 to 200, x = -30 with w = 20 gives left 170 and right 190.
    placed.left = spec.x < 0 ? parent.right + spec.x : parent.left + spec.x;
    placed.top = spec.y < 0 ? parent.bottom + spec.y : parent.top + spec.y;
  }
  placed.right = placed.left + spec.w;
  placed.bottom = placed.top + spec.h;
  return placed;
}
