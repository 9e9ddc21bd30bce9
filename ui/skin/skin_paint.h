#pragma once
// The painters of the skinned elements: a SkinPart over a rectangle (nine-grid
// background and a placed foreground), and text with a TextStyle.

#include <windows.h>

#include "ui/skin/resource.h"

struct SkinTextSize {
  int width = 0;
  int height = 0;
};

void DrawSkinPart(const RECT& destination, const SkinPart& part, HDC target);
// Draws `text` (or, when null, the style's own text) in `destination` moved by
// the style's offset; `clip`, when given, replaces the clip of the drawing.
void DrawSkinText(const RECT& destination, const wchar_t* text, const RECT* clip, HDC target,
                  const TextStyle& style);
// Size that `text` (or the style's text) takes when laid out from the left and
// top of `area` over its width; the style's font or else the DC's font.
SkinTextSize MeasureSkinText(HDC dc, const TextStyle& style, const RECT& area, const wchar_t* text);

// Top-left corner of a foreground of fw x fh in `area` for placement code `align`.
POINT ForegroundOrigin(const RECT& area, int align, int fw, int fh);

// One piece of the nine-grid: source and destination rectangles (x, y, w, h).
struct SkinPiece {
  int srcX, srcY, srcWidth, srcHeight;
  int x, y, width, height;
};
// The pieces that a background with these source rectangle and margins draws
// in `area` (at most nine, in row order); pieces of no width are left out.
int NineGridPieces(const RECT& area, const SkinPart& part, SkinPiece pieces[9]);
