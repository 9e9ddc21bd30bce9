// The layout rule and the alpha clearing of layered back buffers, as plain
// arithmetic.

#include <gtest/gtest.h>

#include <vector>

#include "ui/tree/alpha_clear.h"
#include "ui/tree/layout_rule.h"

namespace {

struct PlacementCase {
  const char* what;
  LayoutSpec spec;
  RECT parent;
  bool fixedOrigin;
  RECT expected;
};

TEST(LayoutRule, PlacesElementsByTheSignOfTheirOffsets) {
  const PlacementCase cases[] = {
      {"close button from the right edge", {-40, 10, 34, 28}, {0, 0, 528, 348}, false, {488, 10, 522, 38}},
      {"same spec with a fixed origin", {-40, 10, 34, 28}, {0, 0, 528, 348}, true, {-40, 10, -6, 38}},
      {"page placed by code", {13, 0, 200, 40}, {0, 48, 528, 348}, false, {13, 48, 213, 88}},
      {"from the bottom edge", {5, -30, 100, 20}, {10, 20, 310, 220}, false, {15, 190, 115, 210}},
      {"from the bottom-right corner", {-50, -25, 40, 20}, {100, 100, 300, 200}, false, {250, 175, 290, 195}},
      {"fixed origin ignores both signs", {-5, -6, 10, 10}, {100, 100, 300, 200}, true, {95, 94, 105, 104}},
      {"zero offsets at the top-left", {0, 0, 528, 300}, {0, 48, 528, 348}, false, {0, 48, 528, 348}},
  };
  for (const auto& c : cases) {
    const RECT placed = PlaceInParent(c.spec, c.parent, c.fixedOrigin);
    EXPECT_EQ(placed.left, c.expected.left) << c.what;
    EXPECT_EQ(placed.top, c.expected.top) << c.what;
    EXPECT_EQ(placed.right, c.expected.right) << c.what;
    EXPECT_EQ(placed.bottom, c.expected.bottom) << c.what;
  }
}

TEST(LayoutRule, OnlySpecsWithBothSizesPositiveAreLaidOut) {
  EXPECT_TRUE(HasLayoutSize({0, 0, 1, 1}));
  EXPECT_FALSE(HasLayoutSize({0, 0, 0, 0}));
  EXPECT_FALSE(HasLayoutSize({5, 5, 10, 0}));
  EXPECT_FALSE(HasLayoutSize({5, 5, 0, 10}));
  EXPECT_FALSE(HasLayoutSize({5, 5, -1, 10}));
}

// A 4 x 3 bottom-up buffer whose bytes are all 0xFF; returns which pixels
// (top-down, row by row) lost their alpha, and checks the colours stayed.
std::vector<int> ClearedPixels(const RECT& area) {
  const int width = 4, height = 3, stride = width * 4;
  std::vector<std::uint8_t> bits(stride * height, 0xFF);
  ClearAlpha(bits.data(), width, height, stride, area);
  std::vector<int> cleared;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bits.data() + (height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(row[x * 4] & row[x * 4 + 1] & row[x * 4 + 2], 0xFF) << "colour kept at " << x << "," << y;
      if (row[x * 4 + 3] == 0) cleared.push_back(y * width + x);
    }
  }
  return cleared;
}

TEST(AlphaClear, ClearsOnlyTheAreaCountingRowsFromTheTop) {
  EXPECT_EQ(ClearedPixels({1, 0, 3, 1}), (std::vector<int>{1, 2}));            // top row, bottom-up storage
  EXPECT_EQ(ClearedPixels({0, 2, 1, 3}), (std::vector<int>{8}));               // bottom-left pixel
  EXPECT_EQ(ClearedPixels({-5, -5, 100, 100}).size(), 12u);                    // cut to the buffer
  EXPECT_TRUE(ClearedPixels({2, 1, 2, 3}).empty());                            // empty area
  EXPECT_EQ(ClearedPixels({3, 1, 9, 2}), (std::vector<int>{7}));               // beyond the right edge
}

}  // namespace
