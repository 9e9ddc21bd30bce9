#include "setup/window/gdi_helpers.h"

#include "sys/base/unique_handle.h"

int GetTextWidth(HDC dc, const std::wstring& text) {
  HDC screen = dc ? nullptr : GetDC(nullptr);
  HDC target = dc ? dc : screen;
  SIZE extent = {};
  BOOL measured = target && GetTextExtentPoint32W(target, text.c_str(), static_cast<int>(text.size()), &extent);
  if (screen) ReleaseDC(nullptr, screen);
  return measured ? extent.cx : 0;
}

void FillWhite(HDC dc, int x, int y, int width, int height) {
  UniqueBrush white(CreateSolidBrush(RGB(255, 255, 255)));
  if (!white) return;
  HGDIOBJ previous = SelectObject(dc, white.get());
  PatBlt(dc, x, y, width, height, PATCOPY);
  SelectObject(dc, previous);  // the brush must be deselected before it is deleted
}
