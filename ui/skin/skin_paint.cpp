#include "ui/skin/skin_paint.h"

#include "sys/base/unique_handle.h"
#include "ui/skin/bitmap.h"
#include "ui/skin/default_fonts.h"
#include "ui/skin/gdiplus_session.h"

#include <gdiplus.h>

#include <cwchar>

namespace {

namespace gp = Gdiplus::DllExports;

// A memory DC that holds a bitmap of its own for one colour-keyed stretch.
bool ColorKeyedStretch(CHBitmap& image, HDC target, const SkinPiece& piece, COLORREF key) {
  // TransparentBlt needs a DC as its source, so the stretched bits first go into a bitmap of the
  // piece's size and are keyed from there without further scaling.
  UniqueHdc scratch(CreateCompatibleDC(target));
  UniqueBitmap bitmap(CreateCompatibleBitmap(target, piece.width, piece.height));
  if (!scratch || !bitmap) return false;
  HGDIOBJ previous = SelectObject(scratch.get(), bitmap.get());
  bool ok = StretchSurfaceBits(image, scratch.get(), 0, 0, piece.width, piece.height, piece.srcX,
                               piece.srcY, piece.srcWidth, piece.srcHeight) &&
            TransparentBlt(target, piece.x, piece.y, piece.width, piece.height, scratch.get(), 0, 0,
                           piece.width, piece.height, key);
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back before
  // the wrappers end.
  SelectObject(scratch.get(), previous);
  return ok;
}

bool ColorKeyedCopy(CHBitmap& image, HDC target, int x, int y, int width, int height, int srcX,
                    int srcY, COLORREF key) {
  // Only a surface selected by this call is deselected again; one that already sits in its DC
  // stays there.
  const bool selectedHere = !image.dc() && image.SelectIntoDC();
  const bool ok = image.dc() && TransparentBlt(target, x, y, width, height, image.dc(), srcX, srcY,
                                               width, height, key);
  if (selectedHere) image.DeselectDC();
  return ok;
}

// For backgrounds a key of 0 means no key, so black pixels are copied like the rest. Surfaces of
// 32 bits ignore the key and use their alpha. Pieces of equal source and destination size, such as
// the nine-grid corners, need no scratch bitmap.
void DrawPiece(CHBitmap& image, HDC target, const SkinPiece& piece, COLORREF key) {
  if (image.bitsPerPixel() != 32 && key != 0) {
    if (piece.width == piece.srcWidth && piece.height == piece.srcHeight)
      ColorKeyedCopy(image, target, piece.x, piece.y, piece.width, piece.height, piece.srcX, piece.srcY, key);
    else
      ColorKeyedStretch(image, target, piece, key);
    return;
  }
  image.DrawTo(target, piece.x, piece.y, piece.width, piece.height, piece.srcX, piece.srcY,
               piece.srcWidth, piece.srcHeight);
}

// Holds the GDI+ objects of one text call and deletes those that were made on every return path.
// It must be declared after the GdiplusUse, so that it is destroyed first, while GDI+ is still
// running.
struct GdipObjects {
  Gdiplus::GpGraphics* graphics = nullptr;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpSolidFill* brush = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;
  ~GdipObjects() {
    if (format) gp::GdipDeleteStringFormat(format);
    if (brush) gp::GdipDeleteBrush(brush);
    if (font) gp::GdipDeleteFont(font);
    if (graphics) gp::GdipDeleteGraphics(graphics);
  }
};

// The GDI+ font for a GDI font handle, or the DC's font when the handle
// cannot be read.
Gdiplus::GpFont* MakeFont(HDC dc, HFONT font) {
  Gdiplus::GpFont* result = nullptr;
  LOGFONTA description = {};
  // GetObjectA returns the number of bytes it wrote, so anything but a full LOGFONTA counts as
  // unreadable.
  if (font && GetObjectA(font, sizeof(description), &description) == sizeof(description) &&
      gp::GdipCreateFontFromLogfontA(dc, &description, &result) == Gdiplus::Ok)
    return result;
  result = nullptr;
  gp::GdipCreateFontFromDC(dc, &result);
  return result;
}

const wchar_t* TextToUse(const wchar_t* text, const TextStyle& style) {
  return text ? text : style.text.c_str();
}

}  // namespace

// `align` is one code, not a set of flags: 0 or a sum such as 1 + 8 lands in the default and
// centres. In an area from 0 to 100 a foreground 30 wide is centred at 50 - 15 = 35, and one 130
// wide at 50 - 65 = -15, outside the area.
POINT ForegroundOrigin(const RECT& area, int align, int fw, int fh) {
  const LONG L = area.left, T = area.top, R = area.right, B = area.bottom;
  const LONG centreX = (L + R) / 2 - fw / 2, centreY = (T + B) / 2 - fh / 2;
  switch (align) {
    case 1: return {L, T};
    case 2: return {centreX, T};
    case 4: return {R - fw, T};
    case 8: return {L, centreY};
    case 16: return {R - fw, centreY};
    case 32: return {L, B - fh};
    case 64: return {centreX, B - fh};
    case 128: return {R - fw, B - fh};
    default: return {centreX, centreY};
  }
}

// Corners keep their size, edges stretch along one axis and the middle along both. With side
// margins of 10, a source 30 wide drawn into 100 gives columns of 10, 10 and 10 pixels that fill
// 10, 80 and 10. With all margins zero only the middle band remains, and the whole source becomes
// one stretched piece.
int NineGridPieces(const RECT& area, const SkinPart& part, SkinPiece pieces[9]) {
  const int L = area.left, T = area.top, R = area.right, B = area.bottom;
  const int W = R - L, H = B - T;
  const int x = part.bgX, y = part.bgY, w = part.bgWidth, h = part.bgHeight;
  const int l = part.marginLeft, t = part.marginTop, r = part.marginRight, b = part.marginBottom;
  // Rows (top, middle, bottom) and columns (left, middle, right) of the grid:
  // whether drawn, source start and extent, destination start and extent.
  struct Band {
    bool drawn;
    int src, srcExtent, dst, dstExtent;
  };
  // The middle band is drawn only if the margins leave source pixels between them: margins of 10
  // and 10 in a source of 20 leave none.
  const Band rows[3] = {{t > 0, y, t, T, t},
                        {t + b < h, y + t, h - t - b, T + t, H - t - b},
                        {b > 0, y + h - b, b, B - b, b}};
  const Band columns[3] = {{l > 0, x, l, L, l},
                           {l + r < w, x + l, w - l - r, L + l, W - l - r},
                           {r > 0, x + w - r, r, R - r, r}};
  int count = 0;
  for (const Band& row : rows) {
    for (const Band& column : columns) {
      if (!row.drawn || !column.drawn) continue;
      // A destination narrower (or lower) than the margins leaves the middle
      // column (row) without room: nothing to draw there.
      if (column.dstExtent <= 0 || row.dstExtent <= 0) continue;
      pieces[count++] = {column.src, row.src, column.srcExtent, row.srcExtent,
                         column.dst, row.dst, column.dstExtent, row.dstExtent};
    }
  }
  return count;
}

void DrawSkinPart(const RECT& destination, const SkinPart& part, HDC target) {
  if (destination.right - destination.left <= 0 || destination.bottom - destination.top <= 0) return;
  if (part.bgImage && part.bgWidth > 0 && part.bgHeight > 0) {
    SkinPiece pieces[9];
    const int count = NineGridPieces(destination, part, pieces);
    for (int i = 0; i < count; ++i) DrawPiece(*part.bgImage, target, pieces[i], part.bgTransparent);
  }
  if (part.fgImage && part.fgWidth > 0 && part.fgHeight > 0) {
    // The offset is added after the placement, and nothing here clips the foreground to
    // `destination`.
    POINT at = ForegroundOrigin(destination, part.fgAlign, part.fgWidth, part.fgHeight);
    at.x += part.fgOffsetX;
    at.y += part.fgOffsetY;
    CHBitmap& image = *part.fgImage;
    if (image.bitsPerPixel() == 32)
      image.DrawTo(target, at.x, at.y, part.fgWidth, part.fgHeight, part.fgX, part.fgY, part.fgWidth,
                   part.fgHeight);
    else  // black is the key when the part names none
      ColorKeyedCopy(image, target, at.x, at.y, part.fgWidth, part.fgHeight, part.fgX, part.fgY,
                     part.fgTransparent);
  }
}

void DrawSkinText(const RECT& destination, const wchar_t* text, const RECT* clip, HDC target,
                  const TextStyle& style) {
  GdiplusUse gdiplus;
  if (!gdiplus.started()) return;
  GdipObjects g;
  if (gp::GdipCreateFromHDC(target, &g.graphics) != Gdiplus::Ok) return;
  g.font = MakeFont(target, style.font ? style.font : DefaultTextFont());
  if (!g.font) return;
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(destination.left + style.offsetX),
                              static_cast<Gdiplus::REAL>(destination.top + style.offsetY),
                              static_cast<Gdiplus::REAL>(destination.right - destination.left),
                              static_cast<Gdiplus::REAL>(destination.bottom - destination.top));
  // COLORREF keeps red in the low byte while ARGB keeps it in bits 16 to 23, so the channels
  // change places: 0x00332211 becomes 0xFE112233. The alpha is 254, one step short of opaque.
  const Gdiplus::ARGB color = 0xFE000000u | (static_cast<Gdiplus::ARGB>(GetRValue(style.color)) << 16) |
                              (static_cast<Gdiplus::ARGB>(GetGValue(style.color)) << 8) |
                              GetBValue(style.color);
  if (gp::GdipCreateSolidFill(color, &g.brush) != Gdiplus::Ok) return;
  if (gp::GdipCreateStringFormat(0, LANG_NEUTRAL, &g.format) != Gdiplus::Ok) return;
  // The bits have their DrawText meaning: 0x1 centre, 0x2 right, 0x4 vertical centre, 0x8 bottom,
  // 0x20 single line, 0x40000 word ellipsis. Centring is tested first, so 0x3 centres.
  const UINT32 al = style.align;
  gp::GdipSetStringFormatAlign(g.format, (al & 0x1) ? Gdiplus::StringAlignmentCenter
                                         : (al & 0x2) ? Gdiplus::StringAlignmentFar
                                                      : Gdiplus::StringAlignmentNear);
  gp::GdipSetStringFormatLineAlign(g.format, (al & 0x4) ? Gdiplus::StringAlignmentCenter
                                             : (al & 0x8) ? Gdiplus::StringAlignmentFar
                                                          : Gdiplus::StringAlignmentNear);
  if (al & 0x20) gp::GdipSetStringFormatFlags(g.format, Gdiplus::StringFormatFlagsNoWrap);
  if (al & 0x40000) gp::GdipSetStringFormatTrimming(g.format, Gdiplus::StringTrimmingEllipsisWord);
  if (clip)
    gp::GdipSetClipRectI(g.graphics, clip->left, clip->top, clip->right - clip->left,
                         clip->bottom - clip->top, Gdiplus::CombineModeReplace);
  const wchar_t* drawn = TextToUse(text, style);
  gp::GdipDrawString(g.graphics, drawn, static_cast<INT>(wcslen(drawn)), g.font, &layout, g.format, g.brush);
}

// The size stays 0 x 0 when GDI+ does not start or one of the objects cannot be made.
SkinTextSize MeasureSkinText(HDC dc, const TextStyle& style, const RECT& area, const wchar_t* text) {
  SkinTextSize size;
  GdiplusUse gdiplus;
  if (!gdiplus.started()) return size;
  const int saved = SaveDC(dc);
  {
    // The inner block deletes the graphics object before RestoreDC runs, so the DC is not restored
    // under a live GDI+ object.
    GdipObjects g;
    // A null style font means the DC's font here but DefaultTextFont() in DrawSkinText; measured
    // and drawn sizes belong together only when the DC holds that font.
    if (gp::GdipCreateFromHDC(dc, &g.graphics) == Gdiplus::Ok &&
        (g.font = MakeFont(dc, style.font)) != nullptr &&
        gp::GdipCreateStringFormat(0, LANG_NEUTRAL, &g.format) == Gdiplus::Ok) {
      const UINT32 al = style.align;
      gp::GdipSetStringFormatAlign(g.format, (al & 0x1) ? Gdiplus::StringAlignmentCenter
                                                        : Gdiplus::StringAlignmentNear);
      if ((al & 0x20) && (al & 0x4)) gp::GdipSetStringFormatLineAlign(g.format, Gdiplus::StringAlignmentCenter);
      // The height of 2^32 sets no practical limit, so the width alone decides where lines wrap.
      const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(area.left), static_cast<Gdiplus::REAL>(area.top),
                                  static_cast<Gdiplus::REAL>(area.right - area.left), 4294967296.0f);
      Gdiplus::RectF box;
      const wchar_t* measured = TextToUse(text, style);
      if (gp::GdipMeasureString(g.graphics, measured, static_cast<INT>(wcslen(measured)), g.font, &layout,
                                g.format, &box, nullptr, nullptr) == Gdiplus::Ok) {
        size.width = static_cast<int>(box.Width);
        size.height = static_cast<int>(box.Height);
      }
    }
  }
  RestoreDC(dc, saved);
  return size;
}
