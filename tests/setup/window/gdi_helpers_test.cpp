#include <gtest/gtest.h>

#include <windows.h>

#include "setup/window/gdi_helpers.h"
#include "sys/base/unique_handle.h"

namespace {

// A 32-bit top-down DIB section, all black, selected into a memory DC.
struct Canvas {
  UniqueHdc dc{CreateCompatibleDC(nullptr)};
  UniqueBitmap bitmap;
  DWORD* pixels = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  Canvas(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap.reset(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    pixels = static_cast<DWORD*>(bits);
    previousBitmap = SelectObject(dc.get(), bitmap.get());
  }
  ~Canvas() { SelectObject(dc.get(), previousBitmap); }
};

TEST(GdiHelpers, FillWhitePaintsOnlyTheRectangleAndRestoresTheBrush) {
  Canvas canvas(10, 10);
  ASSERT_NE(canvas.pixels, nullptr);
  HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
  SelectObject(canvas.dc.get(), brush);
  FillWhite(canvas.dc.get(), 2, 3, 4, 5);
  GdiFlush();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      EXPECT_EQ(canvas.pixels[y * 10 + x] & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
  EXPECT_EQ(GetCurrentObject(canvas.dc.get(), OBJ_BRUSH), brush);
}

TEST(GdiHelpers, TextWidthUsesTheGivenOrTheScreenContext) {
  HDC screen = GetDC(nullptr);
  SIZE expected = {};
  ASSERT_TRUE(GetTextExtentPoint32W(screen, L"Zantic", 6, &expected));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(GetTextWidth(nullptr, L"Zantic"), expected.cx);
  EXPECT_GT(expected.cx, 0);
  EXPECT_EQ(GetTextWidth(nullptr, L""), 0);

  // A large font in a memory context measures wider than the default one.
  Canvas canvas(1, 1);
  UniqueFont font(CreateFontW(-48, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  HGDIOBJ previous = SelectObject(canvas.dc.get(), font.get());
  EXPECT_GT(GetTextWidth(canvas.dc.get(), L"Zantic"), expected.cx);
  SelectObject(canvas.dc.get(), previous);
}

}  // namespace
