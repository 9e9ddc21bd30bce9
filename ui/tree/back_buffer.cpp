/*
 * Manages one memory DC and the bitmap selected into it. Ensure replaces only the bitmap when size
 * or kind changes and keeps the DC, while Release drops both. In either case the DC's original
 * bitmap is selected back first, because GDI does not delete a bitmap that is still selected.
 */
#include "ui/tree/back_buffer.h"

BackBuffer::~BackBuffer() { Release(); }

void BackBuffer::Release() {
  if (dc_ && previousBitmap_) SelectObject(dc_.get(), previousBitmap_);
  previousBitmap_ = nullptr;
  bitmap_.reset();
  dc_.reset();
  bits_ = nullptr;
  size_ = stride_ = width_ = height_ = 0;
}

bool BackBuffer::Ensure(HWND window, int width, int height, bool withAlpha, HFONT font, HBRUSH brush) {
  // The kind is read from bits_, so a DIB section that could not be created is tried again on the
  // next call.
  if (dc_ && width == width_ && height == height_ && (bits_ != nullptr) == withAlpha) return false;

  HDC windowDc = GetDC(window);
  if (dc_) {
    if (previousBitmap_) SelectObject(dc_.get(), previousBitmap_);
    previousBitmap_ = nullptr;
    bitmap_.reset();
  } else {
    dc_.reset(CreateCompatibleDC(windowDc));
    SetBkMode(dc_.get(), TRANSPARENT);
    // An existing DC keeps its selections: `font` and `brush` have no effect on later calls until
    // Release.
    if (font) SelectObject(dc_.get(), font);
    if (brush) SelectObject(dc_.get(), brush);
  }
  width_ = width;
  height_ = height;
  bits_ = nullptr;
  stride_ = size_ = 0;

  if (withAlpha) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows stored bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap_.reset(CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (bitmap_) {
      bits_ = static_cast<std::uint8_t*>(pixels);
      stride_ = width * 4;
      size_ = height * stride_;
    }
  } else {
    bitmap_.reset(CreateCompatibleBitmap(windowDc, width, height));
  }
  if (bitmap_) previousBitmap_ = SelectObject(dc_.get(), bitmap_.get());
  ReleaseDC(window, windowDc);
  return true;
}
