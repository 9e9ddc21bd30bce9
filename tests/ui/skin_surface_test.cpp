// Image surfaces and the skin painters, checked pixel by pixel on surfaces
// that the tests draw into and read back.

#include "tests/ui/png_bytes.h"
#include "ui/skin/bitmap.h"
#include "ui/skin/default_fonts.h"
#include "ui/skin/gdiplus_session.h"
#include "ui/skin/skin_paint.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Draws with the image class and the skin painters into memory surfaces, then compares the pixels
// read back with colours and positions worked out by hand. Sources are either small PNGs encoded
// in memory or surfaces written byte by byte, mostly a 3 x 3 grid in which a wrong source offset
// or piece shows as a wrong colour. Destinations start as a known background, or transparent for
// layered windows, so untouched pixels can be recognised. Text is judged by the box its ink fills,
// because glyph shapes depend on the fonts. The text tests keep a decoded image alive while they
// draw, since GDI+ runs only while such a surface exists.
constexpr COLORREF kBackground = RGB(10, 20, 30);
// Serves both as the frame around the grid image and as the exact colour key that
// RegionFromColorKey looks for.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Fills a surface with a colour (alpha 255 on 32-bit surfaces).
void Fill(CHBitmap& surface, int x0, int y0, int x1, int y1, COLORREF color) {
  // The right and bottom edges are exclusive, so (0, 0, 1, 1) fills exactly one pixel.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // PixelAt hands out read-only memory, so the cast is what lets a test write it. The pointer
      // is used unchecked: the rectangle must lie inside the surface.
      BYTE* p = const_cast<BYTE*>(surface.PixelAt(x, y));
      // Pixels are stored blue, green, red, while a COLORREF has red in its lowest byte, so the
      // channels are moved one by one.
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
      // A 24-bit pixel has no fourth byte; writing one there would change the blue of the next
      // pixel.
      if (surface.bitsPerPixel() == 32) p[3] = 255;
    }
}

COLORREF ColorAt(const CHBitmap& surface, int x, int y) {
  // GDI may batch drawing calls, so the pixel memory can be stale until they are flushed.
  GdiFlush();
  const BYTE* p = surface.PixelAt(x, y);
  // CLR_INVALID has its top byte set and so equals no RGB value: a position without a pixel fails
  // the comparison instead of crashing the test.
  return p ? RGB(p[2], p[1], p[0]) : CLR_INVALID;
}

// A target surface that stays selected into its DC for the test's drawing.
struct Target {
  CHBitmap surface;
  explicit Target(int width = 40, int height = 30) {
    surface.CreateSurface(width, height, 32);
    // The background goes in before any drawing, with alpha 255, so a pixel that a painter leaves
    // alone still reads as kBackground.
    Fill(surface, 0, 0, width, height, kBackground);
    surface.SelectIntoDC();
  }
  HDC dc() const { return surface.dc(); }
  COLORREF At(int x, int y) const { return ColorAt(surface, x, y); }
};

// Nine distinct cell colours; cell (column, row) of a 3 x 3 grid.
COLORREF CellColor(int column, int row) { return RGB(40 + 70 * column, 40 + 70 * row, 200 - 30 * (column + row)); }

// A source image whose "bg" rectangle (1, 1, 6, 6) is a grid of 2 x 2 cells,
// framed by magenta so that a wrong source offset shows.
std::unique_ptr<CHBitmap> GridImage(int bitsPerPixel) {
  auto image = std::make_unique<CHBitmap>();
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
  // the image.
  EXPECT_TRUE(image->CreateSurface(8, 8, bitsPerPixel));
  Fill(*image, 0, 0, 8, 8, kMagenta);
  // Cell n covers 1 + 2n up to but not including 3 + 2n, so the last one ends at pixel 6, and row
  // and column 0 and 7 stay magenta. The centre cell, for example, is RGB(110, 110, 140).
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      Fill(*image, 1 + 2 * column, 1 + 2 * row, 3 + 2 * column, 3 + 2 * row, CellColor(column, row));
  return image;
}

// The margins come in the order left, top, right, bottom. The part keeps only a pointer, so the
// image must outlive it; null is enough for NineGridPieces, which is given no image to read in
// these tests.
SkinPart GridPart(CHBitmap* image, int l, int t, int r, int b) {
  SkinPart part;
  part.bgImage = image;
  part.bgX = part.bgY = 1;
  part.bgWidth = part.bgHeight = 6;
  part.marginLeft = l;
  part.marginTop = t;
  part.marginRight = r;
  part.marginBottom = b;
  return part;
}

TEST(CHBitmapTest, DecodesPngWithAlphaTo32BitPremultipliedAndPlainPngTo24Bit) {
  // Each value is alpha, red, green, blue from the highest byte down, row by row: with a width of
  // 3, the fourth value, opaque green, is pixel (0, 1).
  const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0x80FF0000, 0x00000000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF};
  CHBitmap withAlpha;
  const std::string png = EncodePng(3, 2, true, pixels);
  // ASSERT here, because the pixel pointers below are dereferenced without a check.
  ASSERT_TRUE(withAlpha.LoadFromBytes(png.data(), png.size()));
  EXPECT_EQ(withAlpha.bitsPerPixel(), 32);
  EXPECT_EQ(withAlpha.width(), 3);
  EXPECT_EQ(withAlpha.height(), 2);
  EXPECT_EQ(withAlpha.stride(), 12);
  const BYTE* opaqueRed = withAlpha.PixelAt(0, 0);
  // The bytes are widened to int so that a mismatch prints numbers rather than characters. The
  // order is blue, green, red, alpha.
  EXPECT_EQ((std::vector<int>{opaqueRed[0], opaqueRed[1], opaqueRed[2], opaqueRed[3]}),
            (std::vector<int>{0, 0, 255, 255}));
  const BYTE* halfRed = withAlpha.PixelAt(1, 0);
  EXPECT_NEAR(halfRed[2], 128, 1);  // colour premultiplied by alpha
  EXPECT_EQ(halfRed[3], 0x80);
  EXPECT_EQ(withAlpha.PixelAt(2, 0)[3], 0);
  const BYTE* quarterBlue = withAlpha.PixelAt(1, 1);
  // Full blue at alpha 0x40 becomes 255 * 64 / 255 = 64; the tolerance of 1 leaves room for
  // rounding in the decoder.
  EXPECT_NEAR(quarterBlue[0], 64, 1);
  EXPECT_EQ(quarterBlue[3], 0x40);

  CHBitmap plain;
  const std::string rgbPng = EncodePng(3, 2, false, pixels);
  ASSERT_TRUE(plain.LoadFromBytes(rgbPng.data(), rgbPng.size()));
  // The stride is 12 for both images, so the bit depth is what tells the two formats apart.
  EXPECT_EQ(plain.bitsPerPixel(), 24);
  EXPECT_EQ(plain.stride(), 12);  // 9 bytes rounded up to a multiple of 4
  EXPECT_EQ(ColorAt(plain, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(ColorAt(plain, 1, 0), RGB(255, 0, 0));  // alpha ignored
  EXPECT_EQ(ColorAt(plain, 0, 1), RGB(0, 255, 0));
  EXPECT_EQ(ColorAt(plain, 2, 1), RGB(255, 255, 255));
}

TEST(CHBitmapTest, RejectsWhatIsNoImageAndBadSurfaces) {
  CHBitmap surface;
  const char notAnImage[] = "GIF? no, just text that is not an image at all";
  EXPECT_FALSE(surface.LoadFromBytes(notAnImage, sizeof(notAnImage)));
  EXPECT_TRUE(surface.empty());
  EXPECT_FALSE(surface.LoadFromBytes(notAnImage, 0));
  const std::string png = EncodePng(2, 2, true, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
  // Half a file must fail as a whole and leave the surface empty, not holding the rows that could
  // be decoded.
  EXPECT_FALSE(surface.LoadFromBytes(png.data(), png.size() / 2));  // cut off
  EXPECT_TRUE(surface.empty());

  EXPECT_FALSE(surface.CreateSurface(10, 10, 16));
  EXPECT_FALSE(surface.CreateSurface(0, 10, 24));
  // At this point the surface is still empty and the DC is null as well.
  EXPECT_FALSE(surface.DrawTo(nullptr, 0, 0, 1, 1, 0, 0, 1, 1));

  CHBitmap source;
  ASSERT_TRUE(source.CreateSurface(5, 3, 24));
  Fill(source, 0, 0, 5, 3, RGB(1, 2, 3));
  // A buffer one byte short is refused before anything is kept, so the surface is still empty for
  // the full copy that follows.
  EXPECT_FALSE(surface.CopyFromDib(source.header(), source.bits(), source.size() - 1));
  EXPECT_TRUE(surface.empty());
  ASSERT_TRUE(surface.CopyFromDib(source.header(), source.bits(), source.size()));
  EXPECT_EQ(surface.width(), 5);
  // The last pixel of the last row shows that the copy reached the end and kept the row order.
  EXPECT_EQ(ColorAt(surface, 4, 2), RGB(1, 2, 3));
}

std::vector<RECT> RegionRects(HRGN region) {
  // With a null buffer GetRegionData only returns the size needed; the second call then fills a
  // buffer of that size.
  std::vector<BYTE> data(GetRegionData(region, 0, nullptr));
  std::vector<RECT> rects;
  // An invalid region handle gives size 0. A valid but empty region gives a header with a count of
  // 0, so both end as an empty list.
  if (data.empty()) return rects;
  GetRegionData(region, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
  const auto* header = reinterpret_cast<RGNDATA*>(data.data());
  const auto* first = reinterpret_cast<const RECT*>(header->Buffer);
  // The rectangles follow the header inside the byte buffer, so they are copied out before that
  // buffer goes away.
  rects.assign(first, first + header->rdh.nCount);
  return rects;
}

TEST(CHBitmapTest, ColorKeyRegionCoversTheMagentaRuns) {
  CHBitmap surface;
  ASSERT_TRUE(surface.CreateSurface(3, 2, 24));
  Fill(surface, 0, 0, 3, 2, RGB(255, 255, 255));
  // The top row becomes magenta, white, magenta and the second row stays white, so the region must
  // consist of two separate single pixels.
  Fill(surface, 0, 0, 1, 1, kMagenta);
  Fill(surface, 2, 0, 3, 1, kMagenta);
  HRGN region = surface.RegionFromColorKey();
  ASSERT_NE(region, nullptr);
  const std::vector<RECT> rects = RegionRects(region);
  // The size is asserted first because the comparisons below index both rectangles.
  ASSERT_EQ(rects.size(), 2u);
  const RECT expected[] = {{0, 0, 1, 1}, {2, 0, 3, 1}};
  EXPECT_TRUE(EqualRect(&rects[0], &expected[0]));
  EXPECT_TRUE(EqualRect(&rects[1], &expected[1]));
  // The region belongs to the caller, so each one made here is deleted before the variable is
  // reused.
  DeleteObject(region);

  // More runs than the first block of rectangles holds, and none at all.
  CHBitmap stripes;
  ASSERT_TRUE(stripes.CreateSurface(300, 2, 24));
  Fill(stripes, 0, 0, 300, 2, RGB(0, 0, 0));
  // Even columns of the lower row are keyed, and the black odd ones keep the runs from merging:
  // 300 / 2 = 150 rectangles.
  for (int x = 0; x < 300; x += 2) Fill(stripes, x, 1, x + 1, 2, kMagenta);
  region = stripes.RegionFromColorKey();
  EXPECT_EQ(RegionRects(region).size(), 150u);
  EXPECT_TRUE(PtInRegion(region, 298, 1));
  EXPECT_FALSE(PtInRegion(region, 299, 1));
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  DeleteObject(region);
  // Blue is off by one, which shows that the key is matched exactly.
  Fill(stripes, 0, 0, 300, 2, RGB(255, 0, 254));
  region = stripes.RegionFromColorKey();
  RECT box;
  // Without a keyed pixel the result is a real, empty region: for a null handle GetRgnBox would
  // return an error instead of NULLREGION.
  EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
  DeleteObject(region);
}

TEST(CHBitmapTest, LastSurfaceShutsGdiplusDownAndTheNextDecodeStartsItAgain) {
  // The count is shared by the whole process, so this holds only if earlier tests have destroyed
  // each surface they decoded into.
  ASSERT_EQ(GdiplusUserCount(), 0);
  const std::string png = EncodePng(1, 1, true, {0xFF123456});
  {
    CHBitmap first;
    EXPECT_FALSE(GdiplusIsRunning());  // a surface alone does not start it
    ASSERT_TRUE(first.LoadFromBytes(png.data(), png.size()));
    EXPECT_TRUE(GdiplusIsRunning());
    {
      CHBitmap second;
      // The second decode adds a user to the running session, and the end of this block takes it
      // away again while the outer surface keeps the session alive.
      ASSERT_TRUE(second.LoadFromBytes(png.data(), png.size()));
    }
    EXPECT_TRUE(GdiplusIsRunning());  // `first` still lives
  }
  EXPECT_FALSE(GdiplusIsRunning());
  EXPECT_EQ(GdiplusUserCount(), 0);
  CHBitmap again;
  // GDI+ was shut down above, so this decode has to start it afresh in the same process; reading
  // the colour back shows that the new session works.
  ASSERT_TRUE(again.LoadFromBytes(png.data(), png.size()));
  EXPECT_TRUE(GdiplusIsRunning());
  EXPECT_EQ(ColorAt(again, 0, 0), RGB(0x12, 0x34, 0x56));
}

TEST(CHBitmapTest, ColorAdjustRewritesColourAndKeepsAlpha) {
  CHBitmap surface;
  ASSERT_TRUE(surface.CreateSurface(2, 1, 32));
  Fill(surface, 0, 0, 2, 1, RGB(255, 0, 0));
  // Only this pixel gets an alpha other than 255, so an adjustment that reset alpha to opaque
  // would be noticed.
  const_cast<BYTE*>(surface.PixelAt(1, 0))[3] = 200;
  ASSERT_TRUE(surface.ApplyColorAdjust(ColorAdjustment{120, 0, 0}));
  // A shift of 120 degrees on the hue circle turns pure red into pure green.
  EXPECT_EQ(ColorAt(surface, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(surface.PixelAt(1, 0)[3], 200);
  CHBitmap empty;
  EXPECT_FALSE(empty.ApplyColorAdjust(ColorAdjustment{120, 0, 0}));
}

TEST(ColorAdjustmentTest, TransformsInHueSaturationLightness) {
  // The three numbers shift hue, saturation and lightness. Removing all saturation from red, whose
  // lightness is one half, leaves mid grey 128, and the lightness extremes end in white and black
  // whatever the hue.
  struct Case {
    ColorAdjustment adjustment;
    COLORREF in, out;
  } cases[] = {
      {{0, 0, 0}, RGB(12, 34, 56), RGB(12, 34, 56)},
      {{180, 0, 0}, RGB(255, 0, 0), RGB(0, 255, 255)},
      {{-120, 0, 0}, RGB(255, 0, 0), RGB(0, 0, 255)},
      {{500, 0, 0}, RGB(255, 0, 0), RGB(0, 255, 255)},  // limited to 180
      {{0, -100, 0}, RGB(255, 0, 0), RGB(128, 128, 128)},
      {{0, 0, 255}, RGB(255, 0, 0), RGB(255, 255, 255)},
      {{0, 0, -255}, RGB(255, 0, 0), RGB(0, 0, 0)},
  };
  // The message shows only the hue shift, which is 0 for the first row and the last three, so the
  // colours in the failure text have to tell those apart.
  for (const Case& c : cases) EXPECT_EQ(c.adjustment.Apply(c.in), c.out) << c.adjustment.hueShift;
}

// --------------------------------------------------------------- nine-grid

TEST(NineGridTest, PieceTable) {
  SkinPart part = GridPart(nullptr, 2, 2, 2, 2);
  SkinPiece pieces[9];
  // The destination is 20 x 14, so margins of 2 leave a middle of 16 x 10. Piece 0 is the top
  // left, 4 the centre and 8 the bottom right.
  ASSERT_EQ(NineGridPieces(RECT{10, 10, 30, 24}, part, pieces), 9);
  EXPECT_EQ(pieces[0].srcX, 1);
  EXPECT_EQ(pieces[4].x, 12);
  EXPECT_EQ(pieces[4].width, 16);
  EXPECT_EQ(pieces[4].srcWidth, 2);
  EXPECT_EQ(pieces[4].height, 10);
  EXPECT_EQ(pieces[8].x, 28);
  // The far source pieces start at offset + size - margin, 1 + 6 - 2 = 5, and the far destination
  // pieces at the edge less the margin: 30 - 2 = 28 and 24 - 2 = 22.
  EXPECT_EQ(pieces[8].srcY, 5);
  EXPECT_EQ(pieces[8].y, 22);

  part = GridPart(nullptr, 0, 0, 0, 0);  // no margins: one stretched piece
  ASSERT_EQ(NineGridPieces(RECT{0, 0, 50, 7}, part, pieces), 1);
  EXPECT_EQ(pieces[0].srcWidth, 6);
  EXPECT_EQ(pieces[0].width, 50);

  part = GridPart(nullptr, 3, 2, 3, 2);  // l + r = w: no middle column
  // The source middle is 6 - 3 - 3 = 0 wide, so only two columns of three rows remain.
  EXPECT_EQ(NineGridPieces(RECT{0, 0, 20, 20}, part, pieces), 6);

  part = GridPart(nullptr, 2, 2, 2, 2);  // destination narrower than l + r
  // Here the source has a middle, but the destination does not: 3 - 2 - 2 is negative. The column
  // is dropped, not drawn with a negative width.
  EXPECT_EQ(NineGridPieces(RECT{0, 0, 3, 20}, part, pieces), 6);
}

// The parameter is the bit depth of the source image. The plain TEST cases that share this name do
// not use the class and run once.
class DrawSkinPartTest : public ::testing::TestWithParam<int> {};

TEST_P(DrawSkinPartTest, NineGridPiecesLandInTheirPlaces) {
  auto image = GridImage(GetParam());
  Target target;
  DrawSkinPart(RECT{10, 10, 30, 24}, GridPart(image.get(), 2, 2, 2, 2), target.dc());
  // Columns: left 10..11, middle 12..27, right 28..29; rows: 10..11, 12..21, 22..23.
  const int xs[3][2] = {{10, 11}, {12, 27}, {28, 29}};
  // Both ends of every range are sampled, so a piece that is one pixel off, or a stretch that
  // mixes neighbouring colours, shows up.
  const int ys[3][2] = {{10, 11}, {12, 21}, {22, 23}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      for (int x : xs[column])
        for (int y : ys[row])
          EXPECT_EQ(target.At(x, y), CellColor(column, row)) << "x " << x << " y " << y;
  // One point just beyond each side. The right edge 30 and the bottom edge 24 are exclusive and
  // must stay background.
  const POINT outside[] = {{9, 15}, {30, 15}, {20, 9}, {20, 24}};
  for (POINT p : outside) EXPECT_EQ(target.At(p.x, p.y), kBackground);
}

TEST_P(DrawSkinPartTest, MarginsThatFillTheWidthLeaveTheMiddleColumnUndrawn) {
  auto image = GridImage(GetParam());
  Target target;
  // l + r = 6 = w: left 3 columns (cells 0 and half of 1), right 3 columns.
  DrawSkinPart(RECT{0, 0, 20, 12}, GridPart(image.get(), 3, 2, 3, 2), target.dc());
  EXPECT_EQ(target.At(0, 0), CellColor(0, 0));
  // The left piece copies source columns 1 to 3, and column 3 already belongs to the second cell.
  EXPECT_EQ(target.At(2, 0), CellColor(1, 0));
  // The right piece starts at 20 - 3 = 17 and reads from source column 1 + 6 - 3 = 4, the other
  // half of the second cell.
  EXPECT_EQ(target.At(17, 0), CellColor(1, 0));
  EXPECT_EQ(target.At(19, 11), CellColor(2, 2));
  EXPECT_EQ(target.At(0, 6), CellColor(0, 1));
  for (int x = 3; x < 17; ++x)
    for (int y : {0, 6, 11}) EXPECT_EQ(target.At(x, y), kBackground) << x << "," << y;
}

TEST_P(DrawSkinPartTest, DestinationNarrowerThanTheMarginsSkipsTheMiddleColumn) {
  auto image = GridImage(GetParam());
  Target target;
  DrawSkinPart(RECT{5, 5, 8, 15}, GridPart(image.get(), 2, 2, 2, 2), target.dc());
  EXPECT_EQ(target.At(5, 5), CellColor(0, 0));
  // The left piece covers 5 and 6 and the right piece 6 and 7. They overlap at 6, where the right
  // one wins because it is drawn later.
  EXPECT_EQ(target.At(6, 5), CellColor(2, 0));  // the right piece starts at R - r
  EXPECT_EQ(target.At(7, 10), CellColor(2, 1));
  EXPECT_EQ(target.At(5, 14), CellColor(0, 2));
  EXPECT_EQ(target.At(8, 10), kBackground);
  EXPECT_EQ(target.At(4, 10), kBackground);

  // An empty destination draws nothing at all.
  DrawSkinPart(RECT{20, 5, 20, 15}, GridPart(image.get(), 0, 0, 0, 0), target.dc());
  // The height is 4 - 5 = -1: a reversed rectangle counts as empty, like the one of zero width
  // before it.
  DrawSkinPart(RECT{20, 5, 30, 4}, GridPart(image.get(), 0, 0, 0, 0), target.dc());
  for (int x = 19; x < 31; ++x) EXPECT_EQ(target.At(x, 5), kBackground);
}

INSTANTIATE_TEST_SUITE_P(BitDepths, DrawSkinPartTest, ::testing::Values(24, 32));

TEST(DrawSkinPartTest, TheSameStretchLandsInEachTarget) {
  // Two windows' back buffers, one after the other, with the same image at
  // the same size: the second must be drawn into its own device context,
  // not into the first one's.
  auto image = GridImage(24);
  const SkinPart part = GridPart(image.get(), 0, 0, 0, 0);
  // Both targets are alive at once, so their device contexts differ and a painter that held on to
  // the first one would leave the second blank.
  Target first, second;
  DrawSkinPart(RECT{0, 0, 40, 20}, part, first.dc());
  DrawSkinPart(RECT{0, 0, 40, 20}, part, second.dc());
  for (const Target* target : {&first, &second}) {
    EXPECT_EQ(target->At(0, 0), CellColor(0, 0)) << (target == &first ? "first" : "second");
    EXPECT_EQ(target->At(39, 19), CellColor(2, 2)) << (target == &first ? "first" : "second");
  }
}

TEST(DrawSkinPartTest, AlphaIsBlendedOverWhatIsThere) {
  CHBitmap image;
  ASSERT_TRUE(image.CreateSurface(1, 1, 32));
  BYTE* p = const_cast<BYTE*>(image.PixelAt(0, 0));
  p[0] = 0, p[1] = 0, p[2] = 100, p[3] = 128;  // half-transparent red, premultiplied
  SkinPart part;
  part.bgImage = &image;
  part.bgWidth = part.bgHeight = 1;
  Target target;
  DrawSkinPart(RECT{0, 0, 4, 4}, part, target.dc());
  const COLORREF blended = target.At(2, 2);
  // Premultiplied blending adds the source to what the remaining alpha lets through: red is 100 +
  // 10 * 127 / 255 = 104 and blue 0 + 30 * 127 / 255 = 14. The tolerance covers rounding.
  EXPECT_NEAR(GetRValue(blended), 100 + 10 * 127 / 255, 2);
  EXPECT_NEAR(GetBValue(blended), 30 * 127 / 255, 2);
}

TEST(DrawSkinPartTest, ColorKeyLeavesKeyedPixelsOfA24BitImageUndrawn) {
  auto image = GridImage(24);
  SkinPart part = GridPart(image.get(), 2, 2, 2, 2);
  part.bgTransparent = CellColor(1, 1);  // the centre cell is the key
  for (RECT destination : {RECT{0, 0, 6, 6}, RECT{0, 10, 30, 28}}) {  // same size, stretched
    Target target;
    DrawSkinPart(destination, part, target.dc());
    // The centres are (3, 3) and (15, 19), both within the keyed middle piece. The same row at the
    // right edge belongs to another cell and must still be drawn.
    const int cx = (destination.left + destination.right) / 2, cy = (destination.top + destination.bottom) / 2;
    EXPECT_EQ(target.At(cx, cy), kBackground);
    EXPECT_EQ(target.At(destination.left, destination.top), CellColor(0, 0));
    EXPECT_EQ(target.At(destination.right - 1, cy), CellColor(2, 1));
  }
}

TEST(DrawSkinPartTest, ForegroundFollowsThePlacementCode) {
  CHBitmap icon;
  ASSERT_TRUE(icon.CreateSurface(6, 4, 24));
  Fill(icon, 0, 0, 6, 4, RGB(0, 0, 0));  // black: the key when "fc" is 0
  Fill(icon, 1, 1, 5, 3, RGB(250, 200, 0));  // 4 x 2 icon at (1, 1)
  const RECT area = {10, 10, 31, 25};  // L 10, T 10, R 31, B 25
  // The area is 21 x 15 and the image 6 x 4, so centring gives 10 + 15 / 2 = 17 and 10 + 11 / 2 =
  // 15, and the far sides give 31 - 6 = 25 and 25 - 4 = 21. The codes are single values, not
  // combined flags: 3 is centred both ways like 0, not top left plus top centre.
  struct Case {
    int align, x, y;
  } cases[] = {
      {1, 10, 10}, {2, 17, 10}, {4, 25, 10}, {8, 10, 15}, {16, 25, 15},
      {32, 10, 21}, {64, 17, 21}, {128, 25, 21}, {0, 17, 15}, {3, 17, 15},
  };
  for (const Case& c : cases) {
    SkinPart part;
    part.fgImage = &icon;
    part.fgX = part.fgY = 0;
    part.fgWidth = 6;
    part.fgHeight = 4;
    part.fgAlign = c.align;
    // The two offsets have opposite signs, so swapping them would move the icon to the wrong
    // place.
    part.fgOffsetX = 1;
    part.fgOffsetY = -1;
    Target target;
    DrawSkinPart(area, part, target.dc());
    const int x = c.x + 1, y = c.y - 1;  // moved by the offset
    EXPECT_EQ(target.At(x + 1, y + 1), RGB(250, 200, 0)) << "al " << c.align;
    // Opposite corners of the coloured 4 x 2 area are checked, so both position and size must be
    // right.
    EXPECT_EQ(target.At(x + 4, y + 2), RGB(250, 200, 0)) << "al " << c.align;
    EXPECT_EQ(target.At(x, y), kBackground) << "al " << c.align;  // black border keyed out
    EXPECT_EQ(target.At(x + 5, y + 2), kBackground) << "al " << c.align;
  }
}

TEST(DrawSkinPartTest, ForegroundWithoutBackgroundAndAlphaForeground) {
  auto grid = GridImage(32);
  CHBitmap icon;
  ASSERT_TRUE(icon.CreateSurface(2, 2, 32));
  Fill(icon, 0, 0, 2, 2, RGB(0, 0, 255));
  SkinPart part = GridPart(grid.get(), 0, 0, 0, 0);
  // A zero width switches the background off although its image is still set; the corner pixel at
  // the end confirms that none of the grid was drawn.
  part.bgWidth = 0;  // no background
  part.fgImage = &icon;
  part.fgWidth = part.fgHeight = 2;
  Target target;
  DrawSkinPart(RECT{0, 0, 10, 10}, part, target.dc());
  // With the alignment left at its default, the 2 x 2 icon is centred in 10 x 10 and fills pixels
  // 4 and 5 in both directions.
  EXPECT_EQ(target.At(4, 4), RGB(0, 0, 255));
  EXPECT_EQ(target.At(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(target.At(3, 3), kBackground);
  EXPECT_EQ(target.At(0, 0), kBackground);
}

// --------------------------------------------------------------- text

// The rectangle that holds every pixel differing from the background.
RECT InkBox(const Target& target) {
  // The box starts inside out so that the first ink pixel sets all four sides. Without ink, right
  // stays -1, which is why callers check that it is above 0 before trusting the rest.
  RECT box = {LONG_MAX, LONG_MAX, -1, -1};
  for (int y = 0; y < target.surface.height(); ++y)
    for (int x = 0; x < target.surface.width(); ++x)
      if (target.At(x, y) != kBackground) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // One is added so that right and bottom are exclusive, as in any RECT. The explicit LONG
        // lets int coordinates be compared with the fields.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

TEST(DrawSkinTextTest, AlignmentOffsetAndClip) {
  const std::string png = EncodePng(1, 1, true, {0xFFFFFFFF});
  CHBitmap keepsGdiplus;  // as the skin package's images do
  ASSERT_TRUE(keepsGdiplus.LoadFromBytes(png.data(), png.size()));

  TextStyle style;
  style.color = RGB(255, 255, 255);
  style.align = 0x2 | 0x4 | 0x20;  // right, vertically centred, one line
  style.text = L"Wide text";
  Target plain(200, 40), shifted(200, 40);
  // A null text means the style's own text, and a null clip means no extra clipping.
  DrawSkinText(RECT{20, 0, 120, 40}, nullptr, nullptr, plain.dc(), style);
  style.offsetX = 5;
  DrawSkinText(RECT{20, 0, 120, 40}, nullptr, nullptr, shifted.dc(), style);
  const RECT a = InkBox(plain), b = InkBox(shifted);
  ASSERT_GT(a.right, 0);
  EXPECT_LE(a.right, 120);
  // The last glyph ends close to, but not exactly at, the edge, so ten pixels are allowed.
  EXPECT_GT(a.right, 110);
  EXPECT_EQ(b.right, a.right + 5);  // laid out over the same width, 5 further right
  EXPECT_GT(b.right, 120);
  EXPECT_GT(a.top, 5);  // centred vertically
  EXPECT_LT(a.bottom, 35);

  // Explicit text replaces the style's; the clip cuts it.
  Target clipped(200, 40);
  style.offsetX = 0;
  style.align = 0x20;
  const RECT clip = {20, 0, 40, 40};
  DrawSkinText(RECT{20, 0, 200, 40}, L"WWWWWWWWWW", &clip, clipped.dc(), style);
  const RECT c = InkBox(clipped);
  EXPECT_GE(c.left, 20);
  EXPECT_LE(c.right, 40);
  // Ink beyond 30 proves that the text was cut at the clip edge rather than left out because it
  // did not fit.
  EXPECT_GT(c.right, 30);
}

TEST(DrawSkinTextTest, AlignmentFlagsPlaceTheText) {
  const std::string png = EncodePng(1, 1, true, {0xFFFFFFFF});
  CHBitmap keepsGdiplus;
  ASSERT_TRUE(keepsGdiplus.LoadFromBytes(png.data(), png.size()));
  const RECT box = {20, 10, 180, 70};  // centre (100, 40)
  // One scale serves both axes: near is left or top, far is right or bottom.
  enum Expect { kNear, kCentre, kFar };
  struct Case {
    // Bits 1 and 2 choose the horizontal place and bits 4 and 8 the vertical one; 0x20 is set in
    // every row. For example, 0x2C is 0x20 + 8 + 4, bottom and centred together.
    UINT32 align;
    Expect horizontal, vertical;
  } cases[] = {
      {0x20, kNear, kNear},          {0x21, kCentre, kNear}, {0x22, kFar, kNear},
      {0x23, kCentre, kNear},        // centring wins over right alignment
      {0x24, kNear, kCentre},        {0x25, kCentre, kCentre}, {0x28, kNear, kFar},
      {0x2C, kNear, kCentre},        // vertical centring wins over bottom
  };
  for (const Case& c : cases) {
    TextStyle style;
    style.color = RGB(255, 255, 255);
    style.align = c.align;
    style.text = L"Ab";
    Target target(200, 80);
    DrawSkinText(box, nullptr, nullptr, target.dc(), style);
    const RECT ink = InkBox(target);
    ASSERT_GT(ink.right, 0) << c.align;
    // The middle of the ink is not quite the middle of the line of text, hence the tolerance of 4
    // pixels in the centred cases.
    const LONG cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
    switch (c.horizontal) {
      case kNear: EXPECT_LT(ink.left, box.left + 6) << c.align; break;
      case kCentre: EXPECT_NEAR(cx, 100, 4) << c.align; break;
      case kFar: EXPECT_GT(ink.right, box.right - 8) << c.align; break;
    }
    switch (c.vertical) {
      case kNear: EXPECT_LT(ink.top, box.top + 8) << c.align; break;
      case kCentre: EXPECT_NEAR(cy, 40, 4) << c.align; break;
      case kFar: EXPECT_GT(ink.bottom, box.bottom - 8) << c.align; break;
    }
    EXPECT_GE(ink.left, box.left) << c.align;
    EXPECT_LE(ink.right, box.right) << c.align;
  }
}

TEST(DrawSkinTextTest, WithoutFontDrawsInTheDefaultFontButMeasuresInTheDcFont) {
  const std::string png = EncodePng(1, 1, true, {0xFFFFFFFF});
  CHBitmap keepsGdiplus;
  ASSERT_TRUE(keepsGdiplus.LoadFromBytes(png.data(), png.size()));
  Target target(300, 100);
  LOGFONTW big = IconTitleLogFont();
  // A negative height asks for the size of the characters themselves, without the font's internal
  // leading.
  big.lfHeight = -60;
  HFONT bigFont = CreateFontIndirectW(&big);
  HGDIOBJ previous = SelectObject(target.dc(), bigFont);

  TextStyle style;
  style.color = RGB(255, 255, 255);
  style.text = L"Hg";
  DrawSkinText(RECT{0, 0, 300, 100}, nullptr, nullptr, target.dc(), style);
  const RECT ink = InkBox(target);
  EXPECT_LT(ink.bottom - ink.top, 30);  // the small default font, not the DC's

  const SkinTextSize inDcFont = MeasureSkinText(target.dc(), style, RECT{0, 0, 300, 100}, nullptr);
  // With no font in the style, measuring uses whatever the DC has selected, so the result does not
  // match what DrawSkinText just drew. Callers that need matching sizes must set style.font.
  EXPECT_GE(inDcFont.height, 55);
  style.font = DefaultTextFont();
  const SkinTextSize inStyleFont = MeasureSkinText(target.dc(), style, RECT{0, 0, 300, 100}, nullptr);
  EXPECT_LT(inStyleFont.height, 30);
  EXPECT_GT(inStyleFont.width, 0);
  const SkinTextSize longer = MeasureSkinText(target.dc(), style, RECT{0, 0, 300, 100}, L"Hg Hg Hg");
  // Three words and two spaces are more than twice as wide as one word, which shows that the
  // explicit text was measured, not the style's.
  EXPECT_GT(longer.width, inStyleFont.width * 2);
  // Wrapping stays on: a narrow rectangle makes the text taller.
  const SkinTextSize narrow = MeasureSkinText(target.dc(), style, RECT{0, 0, 20, 100}, L"Hg Hg Hg");
  EXPECT_GT(narrow.height, inStyleFont.height);
  // The DC keeps its own font.
  EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_FONT), bigFont);

  // The old font goes back first, because a font must not be deleted while it is selected into a
  // DC.
  SelectObject(target.dc(), previous);
  DeleteObject(bigFont);
}

// A layered window's back buffer: 32 bits, transparent where nothing is drawn.
struct LayeredSurface {
  CHBitmap surface;
  LayeredSurface(int width, int height) {
    // Unlike Target, nothing is filled in, so alpha stays 0 until something is drawn.
    surface.CreateSurface(width, height, 32);
    surface.SelectIntoDC();
  }
  HDC dc() const { return surface.dc(); }
  // Returns the raw bytes rather than a colour, since these tests look at alpha.
  const BYTE* At(int x, int y) const {
    GdiFlush();
    return surface.PixelAt(x, y);
  }
};

// A big, heavy font, so that glyph stems cover whole pixels.
struct HeavyFont {
  HFONT font;
  explicit HeavyFont(int height) {
    LOGFONTW logFont = IconTitleLogFont();
    logFont.lfHeight = -height;
    logFont.lfWeight = FW_BLACK;
    font = CreateFontIndirectW(&logFont);
  }
  ~HeavyFont() { DeleteObject(font); }
};

// Points the test program's import of one GDI+ function elsewhere for the
// life of the object, so that a test sees what is asked of GDI+ where Wine
// does not draw it (Wine draws no ellipsis).
class ImportPatch {
 public:
  // Walks the import table of the running program and finds the slot by the function's address,
  // not by its name. Only calls that go through this module's own table are redirected; other DLLs
  // keep calling the real function.
  ImportPatch(const char* dll, const char* name, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // If the DLL or the function cannot be found this is null, the loop below ends at once and
    // patched() stays false.
    void* real = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name));
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); real && d->Name; ++d) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
      // After loading, this array holds the resolved addresses and ends with a zero entry.
      for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t) {
        if (reinterpret_cast<void*>(t->u1.Function) == real) slot_ = reinterpret_cast<void**>(&t->u1.Function);
      }
    }
    if (!slot_) return;
    // The old address has to be saved before the slot is overwritten, as the destructor writes it
    // back.
    original_ = *slot_;
    Write(replacement);
  }
  ~ImportPatch() {
    if (slot_) Write(original_);
  }
  // A copy would put the original address back when it died, while the other object still relied
  // on the replacement.
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool patched() const { return slot_ != nullptr; }
  void* original() const { return original_; }

 private:
  void Write(void* value) {
    DWORD previous;
    // The import table may lie in read-only memory, so the slot is made writable just for the
    // store, and then gets its former protection back.
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &previous);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, previous, &previous);
  }
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

using SetTrimmingFunction = Gdiplus::GpStatus(WINGDIPAPI*)(Gdiplus::GpStringFormat*, Gdiplus::StringTrimming);
// Must be set before anything is drawn with the patch in place, because RecordTrimming calls
// through it.
SetTrimmingFunction g_realSetTrimming = nullptr;
std::vector<Gdiplus::StringTrimming> g_trimmings;

Gdiplus::GpStatus WINGDIPAPI RecordTrimming(Gdiplus::GpStringFormat* format, Gdiplus::StringTrimming trimming) {
  // The request is noted and then passed on, so drawing goes on as it would without the patch.
  g_trimmings.push_back(trimming);
  return g_realSetTrimming(format, trimming);
}

// The back buffer of a layered window starts transparent: the text's own
// alpha shows where glyphs cover whole pixels, and must stay below 255.
TEST(DrawSkinTextTest, TextOnALayeredSurfaceHasAlphaFE) {
  const std::string png = EncodePng(1, 1, true, {0xFFFFFFFF});
  CHBitmap keepsGdiplus;
  ASSERT_TRUE(keepsGdiplus.LoadFromBytes(png.data(), png.size()));
  HeavyFont heavy(48);
  TextStyle style;
  style.font = heavy.font;
  style.color = RGB(255, 255, 255);
  style.text = L"H";
  LayeredSurface target(120, 70);
  DrawSkinText(RECT{0, 0, 120, 70}, nullptr, nullptr, target.dc(), style);
  int opaque = 0, alphaFE = 0, brightest = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 120; ++x) {
      const BYTE* p = target.At(x, y);
      // Each comparison counts as 0 or 1, so these are pixel totals over the whole surface.
      opaque += p[3] == 0xFF;
      alphaFE += p[3] == 0xFE;
      brightest = std::max<int>(brightest, std::max<int>(p[0], std::max<int>(p[1], p[2])));
    }
  EXPECT_EQ(opaque, 0);
  EXPECT_GT(alphaFE, 100);   // the stems of the H
  EXPECT_EQ(brightest, 0xFE);  // white, premultiplied by 0xFE
}

TEST(DrawSkinTextTest, WordEllipsisFlagOnALayeredSurface) {
  const std::string png = EncodePng(1, 1, true, {0xFFFFFFFF});
  CHBitmap keepsGdiplus;
  ASSERT_TRUE(keepsGdiplus.LoadFromBytes(png.data(), png.size()));
  ImportPatch patch("gdiplus.dll", "GdipSetStringFormatTrimming", reinterpret_cast<void*>(&RecordTrimming));
  // Without the patch no request would be recorded and the saved function would be null, so the
  // test stops here.
  ASSERT_TRUE(patch.patched());
  g_realSetTrimming = reinterpret_cast<SetTrimmingFunction>(patch.original());
  const struct {
    UINT32 align;
    // The trimming requests expected during one draw, in order; an empty list means that none may
    // be made.
    std::vector<Gdiplus::StringTrimming> asked;
  } cases[] = {
      {0x20, {}},
      {0x20 | 0x40000, {Gdiplus::StringTrimmingEllipsisWord}},
      {0x40000, {Gdiplus::StringTrimmingEllipsisWord}},
  };
  for (const auto& c : cases) {
    g_trimmings.clear();
    TextStyle style;
    style.color = RGB(255, 255, 255);
    style.align = c.align;
    LayeredSurface target(300, 40);
    DrawSkinText(RECT{0, 0, 120, 40}, L"Alpha Beta Gamma Delta Epsilon", nullptr, target.dc(), style);
    EXPECT_EQ(g_trimmings, c.asked) << std::hex << c.align;
    // Drawn, and only inside its rectangle.
    int inside = 0, outside = 0;
    // The surface is 300 wide and the text rectangle 120, so each pixel with any alpha is counted
    // on one side or the other of column 120.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 300; ++x) (x < 120 ? inside : outside) += target.At(x, y)[3] != 0;
    EXPECT_GT(inside, 50) << std::hex << c.align;
    EXPECT_EQ(outside, 0) << std::hex << c.align;
  }
}

}  // namespace
