#pragma once
// The off-screen surface a host element paints its whole subtree into: a
// memory DC with a compatible bitmap for plain windows, or with a 32-bit
// bottom-up DIB section for per-pixel-alpha layered windows.

#include <windows.h>

#include <cstdint>

#include "sys/base/unique_handle.h"

class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer();
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // Keeps the current surface when it has this size and kind; otherwise
  // makes a new one compatible with `window`. A new DC gets a transparent
  // background mode, `font` and, when given, `brush`. True when a new
  // surface was made.
  bool Ensure(HWND window, int width, int height, bool withAlpha, HFONT font, HBRUSH brush);
  void Release();

  HDC dc() const { return dc_.get(); }
  HBITMAP bitmap() const { return bitmap_.get(); }
  // Pixel memory of the DIB section (null for plain surfaces).
  std::uint8_t* bits() const { return bits_; }
  int stride() const { return stride_; }
  int size() const { return size_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  UniqueHdc dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ previousBitmap_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  int size_ = 0;
  int stride_ = 0;
  int width_ = 0;
  int height_ = 0;
};
