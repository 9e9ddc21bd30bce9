/*
 * Builds a skin package in memory from generated images and a JSON description that refers to them
 * by id. Package encodes the PNGs, composes the description from small text helpers and passes
 * both to WriteUirPackage. The colour functions use the same tables and formula as the images, so
 * a test's expected pixel changes together with the drawn one. An id has to agree between the
 * image list and the blocks that name it.
 */
#include "list_skin.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/ui/png_bytes.h"
#include "ui/skin/uir_package.h"

namespace list_skin {
namespace {

// Entry i becomes image 20 + i, so the order has to follow the state names in States.
constexpr COLORREF kDrop[] = {RGB(0, 120, 90), RGB(96, 96, 96), RGB(0, 160, 120), RGB(0, 90, 64), RGB(0, 200, 150)};
constexpr COLORREF kUnchecked[] = {RGB(70, 70, 80), RGB(100, 100, 100), RGB(90, 90, 110), RGB(110, 110, 140),
                                   RGB(75, 75, 85)};
constexpr COLORREF kChecked[] = {RGB(30, 150, 60), RGB(110, 130, 110), RGB(50, 190, 80), RGB(20, 110, 40),
                                 RGB(35, 155, 65)};

// COLORREF keeps red in the low byte, while the encoder's pixels have red above green and blue:
// RGB(0, 120, 90) is 0x005A7800 and becomes 0xFF00785A.
std::uint32_t Argb(COLORREF c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

std::string Solid(COLORREF c, int width = 4, int height = 4) {
  return EncodePng(width, height, false, std::vector<std::uint32_t>(static_cast<size_t>(width) * height, Argb(c)));
}

// Pixel (25, 20) lies in column 25 / 20 = 1 and row 20 / 16 = 1, so it gets StripColor(1, 1),
// which is RGB(100, 220, 100).
std::string Strip() {
  const int width = kImageWidth * kStripColumns, height = kImageHeight * 4;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = Argb(StripColor(x / kImageWidth, y / kImageHeight));
  return EncodePng(width, height, false, pixels);
}

// The skin's images: id and bytes.
struct Image {
  int id;
  std::string png;
};

// The size must match the one given to Solid for the same image. Both default to 4 x 4; the
// separator's 6 x 16 is passed in both places.
std::string Block(int id, int width = 4, int height = 4) {
  return "{\"bi\": " + std::to_string(id) + ", \"bg\": [0, 0, " + std::to_string(width) + ", " + std::to_string(height) +
         "]}";
}

// The colour is written as the decimal COLORREF: RGB(255, 214, 90) gives 5953279.
std::string Text(COLORREF c, int align) {
  return "{\"cr\": " + std::to_string(c) + ", \"al\": " + std::to_string(align) + "}";
}

// The five visual states, images firstId .. firstId + 4.
std::string States(int firstId) {
  static const char* const kNames[] = {"normal", "grayed", "lighted", "pressed", "focused"};
  std::string out;
  // The result has no outer braces, so it can stand beside other members, as in Drop, or be
  // wrapped, as in CheckEx.
  for (int i = 0; i < 5; ++i) out += (i ? ", \"" : "\"") + std::string(kNames[i]) + "\": " + Block(firstId + i);
  return out;
}

}  // namespace

COLORREF StripColor(int column, int row) {
  // Distinct for every cell: the column sets the hue, the row the brightness.
  static const BYTE base[kStripColumns][3] = {{200, 60, 60}, {60, 180, 60}, {70, 110, 220}};
  const int shade[4] = {0, 40, -60, -120};
  // Sums are cut to 0..255: in column 2 of row 1 blue is 220 + 40, which becomes 255.
  auto channel = [&](int v) { return static_cast<BYTE>(std::max(0, std::min(255, v + shade[row]))); };
  // Disabled cells are grey, 90, 110 and 130 by column, so they still differ from each other.
  if (row == 3) return RGB(90 + column * 20, 90 + column * 20, 90 + column * 20);
  return RGB(channel(base[column][0]), channel(base[column][1]), channel(base[column][2]));
}

COLORREF DropColor(int state) { return kDrop[state]; }
COLORREF CheckExColor(bool checked, int state) { return checked ? kChecked[state] : kUnchecked[state]; }

std::string Package() {
  std::vector<Image> images = {
      {1, Solid(kToolBarBackground)}, {2, Solid(kSeparator, kSeparatorWidth, 16)}, {3, Strip()},
      {4, Solid(kTabsBackground)},    {5, Solid(kTabNormal)},                       {6, Solid(kTabSelected)},
      {7, Solid(kHeaderBackground)},  {8, Solid(kHeaderSplitter)},                  {9, Solid(kRowEven)},
      {10, Solid(kRowOdd)},           {11, Solid(kRowSelected)},                    {12, Solid(kTrack, kTrackWidth, 40)},
      {13, Solid(kThumb)},
  };
  // Each run of five starts at its own round id, which must match the States call in the
  // description below.
  for (int i = 0; i < 5; ++i) images.push_back({20 + i, Solid(kDrop[i])});
  for (int i = 0; i < 5; ++i) images.push_back({30 + i, Solid(kUnchecked[i])});
  for (int i = 0; i < 5; ++i) images.push_back({40 + i, Solid(kChecked[i])});

  const std::string white = Text(RGB(235, 238, 245), 37), yellow = Text(RGB(255, 214, 90), 37);
  const std::string header = "{\"bkgnd\": " + Block(7) + ", \"splitter\": " + Block(8) +
                             ", \"text\": " + Text(RGB(220, 224, 232), 37) +
                             ", \"height\": " + std::to_string(kHeaderHeight) + "}";
  std::string description = "{\"cfg\": {\"Lists\": {\n";
  description += "\"ToolBar\": {\"id\": 300, \"size\": [10, 10, 200, 32], \"bkgnd\": " + Block(1) +
                 ", \"seperator\": " + Block(2, kSeparatorWidth, 16) + "},\n";
  description += "\"Tabs\": {\"bkgnd\": " + Block(4) + ", \"Item\": {\"normal\": " + Block(5) + ", \"pressed\": " +
                 Block(6) + "}, \"Text\": {\"normal\": " + white + ", \"pressed\": " + yellow + "}},\n";
  description += "\"Header\": " + header + ",\n";
  description += "\"List\": {\"Header\": " + header + ", \"ScrollBar\": {\"trackbar\": " + Block(12, kTrackWidth, 40) +
                 ", \"thumb\": " + Block(13) + "}, \"Item\": {\"odd\": " + Block(10) + ", \"even\": " + Block(9) +
                 ", \"selected\": " + Block(11) + ", \"height\": " + std::to_string(kRowHeight) + "}},\n";
  description += "\"Drop\": {\"id\": 401, \"size\": [0, 0, 0, 0], " + States(20) +
                 ", \"Text\": {\"margin\": [4, 0, 4, 0], \"normal\": " + white + ", \"lighted\": " + white +
                 ", \"pressed\": " + yellow + ", \"grayed\": " + Text(RGB(160, 160, 160), 37) + "}},\n";
  // The last node has no comma after it, since JSON allows none there; a node added behind it
  // needs one here.
  description += "\"CheckEx\": {\"id\": 402, \"size\": [0, 0, 0, 0], \"Unchecked\": {" + States(30) + "}, \"Checked\": {" +
                 States(40) + "}, \"Text\": {\"margin\": [24, 0, 0, 0], \"normal\": " +
                 Text(RGB(235, 238, 245), 36) + ", \"lighted\": " + Text(RGB(255, 255, 255), 36) +
                 ", \"pressed\": " + Text(RGB(255, 214, 90), 36) + ", \"grayed\": " + Text(RGB(150, 150, 150), 36) +
                 "}}\n";
  description += "}},\n\"res\": {\"images\": [";
  // The description lists only the ids; the bytes follow as blobs under the same ids.
  for (size_t i = 0; i < images.size(); ++i)
    description += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(images[i].id) + "}";
  description += "]}}\n";

  UirPackage package;
  package.description = description;
  for (const Image& image : images) package.blobs.emplace_back(static_cast<std::uint32_t>(image.id), image.png);
  return WriteUirPackage(package);
}

}  // namespace list_skin
