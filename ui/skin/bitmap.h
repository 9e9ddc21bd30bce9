#pragma once
// CHBitmap: one image surface, a device-independent section of 24 or 32 bits
// per pixel (32-bit surfaces hold colour premultiplied by alpha). It is
// selected into a memory DC only for the moment of a copy.

#include <windows.h>
#include <objidl.h>

#include "ui/skin/color_adjust.h"

#include <cstddef>

class CHBitmap {
 public:
  CHBitmap();
  virtual ~CHBitmap();
  CHBitmap(const CHBitmap&) = delete;
  CHBitmap& operator=(const CHBitmap&) = delete;

  void Clear();
  bool CreateSurface(int width, int height, int bitsPerPixel);
  // Copies a 24- or 32-bit BI_RGB image; `byteCount` must be stride x height.
  bool CopyFromDib(const BITMAPINFOHEADER* header, const void* bits, size_t byteCount);
  bool CopyFrom(const CHBitmap& other);
  // Decodes an image file (PNG and whatever else GDI+ reads).
  bool LoadFromBytes(const void* bytes, size_t count);
  bool LoadFromStream(IStream* stream);

  bool SelectIntoDC();
  HBITMAP DeselectDC();
  // Copies the source rectangle to the destination rectangle: 32-bit surfaces
  // with per-pixel alpha, others plainly or with a halftone stretch.
  bool DrawTo(HDC target, int x, int y, int width, int height,
              int srcX, int srcY, int srcWidth, int srcHeight);
  // The area of the magenta pixels of a 24-bit surface; null for others.
  HRGN RegionFromColorKey() const;
  bool ApplyColorAdjust(const ColorAdjustment& adjustment);

  HDC dc() const { return dc_; }
  int bitsPerPixel() const { return bitsPerPixel_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  BYTE* bits() const { return bits_; }
  size_t size() const { return size_; }
  const BITMAPINFOHEADER* header() const { return &header_.header; }
  HBITMAP section() const { return section_; }
  bool empty() const { return section_ == nullptr; }
  // The pixel at (x, y), y counted from the top; for tests and the frame.
  const BYTE* PixelAt(int x, int y) const;

 private:
  struct Header {
    BITMAPINFOHEADER header;
    DWORD extra;  // room for one colour mask word
  };

  HDC dc_ = nullptr;
  int bitsPerPixel_ = 0;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  BYTE* bits_ = nullptr;
  size_t size_ = 0;
  Header header_ = {};
  HBITMAP section_ = nullptr;
  HBITMAP previous_ = nullptr;
};

// The process-wide DrawDib handle for halftone stretching of DIB bits.
HANDLE SharedDrawDib();
// Halftone stretch of a surface's bits into `target` (no alpha).
bool StretchSurfaceBits(const CHBitmap& image, HDC target, int x, int y, int width, int height,
                        int srcX, int srcY, int srcWidth, int srcHeight);
