/*
 * Cuts the area to the buffer, then zeroes every fourth byte row by row.
 */
#include "ui/tree/alpha_clear.h"

#include <algorithm>

void ClearAlpha(std::uint8_t* bits, int width, int height, int stride, const RECT& area) {
  if (!bits) return;
  const int left = std::max<int>(area.left, 0);
  const int right = std::min<int>(area.right, width);
  const int top = std::max<int>(area.top, 0);
  const int bottom = std::min<int>(area.bottom, height);
  // With height 10, y = 0 addresses stored row 9. An empty or outside area runs no iteration.
  for (int y = top; y < bottom; ++y) {
    // Rows are stored bottom-up.
    std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(height - 1 - y) * stride;
    for (int x = left; x < right; ++x) row[x * 4 + 3] = 0;
  }
}
