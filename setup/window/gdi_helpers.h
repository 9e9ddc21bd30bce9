#pragma once
#include <windows.h>

#include <string>

// Width in pixels of `text` in the font selected into `dc`; with no device
// context the screen's is used.
int GetTextWidth(HDC dc, const std::wstring& text);
// Paints the rectangle white; the brush selected into `dc` is restored.
void FillWhite(HDC dc, int x, int y, int width, int height);
