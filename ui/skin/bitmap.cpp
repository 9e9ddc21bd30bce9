/*
 * Holds an image as a 24 or 32 bit DIB section, loads it through GDI+ or from raw DIB bits, and
 * draws, reads or recolours it. CreateSurface makes the surface and the loaders then fill it; a
 * failed load leaves the object empty. The section can be selected into a memory device context,
 * and DeselectDC undoes that. Rows lie bottom-up in memory, which PixelAt hides from its callers.
 * Stretches of 24 bit images go through one DrawDib handle shared by the process.
 */
#include "ui/skin/bitmap.h"

#include "ui/skin/gdiplus_session.h"

#include <gdiplus.h>
#include <vfw.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

namespace gp = Gdiplus::DllExports;

struct DrawDibOwner {
  HDRAWDIB handle = DrawDibOpen();
  ~DrawDibOwner() {
    if (handle) DrawDibClose(handle);
  }
};

// Opened at the first stretch, not at start-up: the video library brings the
// common controls with it, whose start asks for the desktop, and a quiet
// run, which draws nothing, would wait for the desktop process to start.
DrawDibOwner& TheDrawDib() {
  static DrawDibOwner owner;
  return owner;
}

// DIB rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes, and (120 + 31) / 32 * 4 gives
// 16.
int StrideOf(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

struct GdipBitmapOwner {
  Gdiplus::GpBitmap* bitmap = nullptr;
  ~GdipBitmapOwner() {
    if (bitmap) gp::GdipDisposeImage(bitmap);
  }
};

struct GdipGraphicsOwner {
  Gdiplus::GpGraphics* graphics = nullptr;
  ~GdipGraphicsOwner() {
    if (graphics) gp::GdipDeleteGraphics(graphics);
  }
};

}  // namespace

HANDLE SharedDrawDib() { return TheDrawDib().handle; }

bool StretchSurfaceBits(const CHBitmap& image, HDC target, int x, int y, int width, int height,
                        int srcX, int srcY, int srcWidth, int srcHeight) {
  if (image.empty()) return false;
  // No DDF_SAME_HDC: the handle is shared by every window and back buffer,
  // and with that flag a stretch of the same image at the same size as the
  // last one goes to the device context of the last call, which may be gone.
  return DrawDibDraw(TheDrawDib().handle, target, x, y, width, height,
                     const_cast<BITMAPINFOHEADER*>(image.header()), image.bits(), srcX, srcY,
                     srcWidth, srcHeight, 0) != FALSE;
}

CHBitmap::CHBitmap() { GdiplusAddUser(); }

CHBitmap::~CHBitmap() {
  Clear();
  GdiplusReleaseUser();
}

void CHBitmap::Clear() {
  // GDI does not delete a bitmap that is selected into a device context, so it has to come out
  // first.
  DeselectDC();
  if (section_) DeleteObject(section_);
  dc_ = nullptr;
  bitsPerPixel_ = width_ = height_ = stride_ = 0;
  bits_ = nullptr;
  size_ = 0;
  header_ = {};
  section_ = previous_ = nullptr;
}

bool CHBitmap::CreateSurface(int width, int height, int bitsPerPixel) {
  Clear();
  if ((bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0) return false;
  header_.header.biSize = sizeof(BITMAPINFOHEADER);
  header_.header.biWidth = width;
  header_.header.biHeight = height;
  header_.header.biPlanes = 1;
  header_.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  header_.header.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header_), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    Clear();
    return false;
  }
  section_ = section;
  bits_ = static_cast<BYTE*>(bits);
  bitsPerPixel_ = bitsPerPixel;
  width_ = width;
  height_ = height;
  stride_ = StrideOf(width, bitsPerPixel);
  size_ = static_cast<size_t>(stride_) * height;
  return true;
}

// The source must not be this object's own header or bits, since Clear runs before they are read;
// CopyFrom catches that case.
bool CHBitmap::CopyFromDib(const BITMAPINFOHEADER* header, const void* bits, size_t byteCount) {
  Clear();
  if (!header || !bits || byteCount == 0) return false;
  if ((header->biBitCount != 24 && header->biBitCount != 32) || header->biCompression != BI_RGB) return false;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (!CreateSurface(header->biWidth, height, header->biBitCount)) return false;
  // The bytes must match the padded size exactly: 5 by 10 pixels at 24 bits need 16 * 10 = 160.
  if (byteCount != size_) {
    Clear();
    return false;
  }
  std::memcpy(bits_, bits, size_);
  return true;
}

bool CHBitmap::CopyFrom(const CHBitmap& other) {
  if (&other == this) return !empty();
  return CopyFromDib(other.header(), other.bits(), other.size());
}

bool CHBitmap::LoadFromBytes(const void* bytes, size_t count) {
  Clear();
  if (!bytes || count == 0) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED, count);
  if (!memory) return false;
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, so it is freed by hand only when no stream was made.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
    GlobalFree(memory);
    return false;
  }
  ULONG written = 0;
  // The cast cuts counts above 32 bits; comparing with the full count then makes the load fail
  // instead of decoding part of the data.
  bool ok = SUCCEEDED(stream->Write(bytes, static_cast<ULONG>(count), &written)) && written == count;
  if (ok) {
    LARGE_INTEGER start = {};
    // Writing left the position at the end, and the decoder reads from the current one.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ok = LoadFromStream(stream);
  }
  stream->Release();  // frees the memory block as well
  return ok;
}

bool CHBitmap::LoadFromStream(IStream* stream) {
  Clear();
  if (!stream || !GdiplusEnsureStarted()) return false;
  GdipBitmapOwner image;
  if (gp::GdipCreateBitmapFromStream(stream, &image.bitmap) != Gdiplus::Ok || !image.bitmap) return false;
  UINT width = 0, height = 0;
  Gdiplus::PixelFormat format = 0;
  if (gp::GdipGetImageWidth(image.bitmap, &width) != Gdiplus::Ok ||
      gp::GdipGetImageHeight(image.bitmap, &height) != Gdiplus::Ok ||
      gp::GdipGetImagePixelFormat(image.bitmap, &format) != Gdiplus::Ok)
    return false;
  // Images with an alpha channel get 32 bits, which later makes DrawTo blend them; others get 24.
  const bool hasAlpha = (format & PixelFormatAlpha) != 0;
  if (!CreateSurface(static_cast<int>(width), static_cast<int>(height), hasAlpha ? 32 : 24)) return false;
  if (!SelectIntoDC()) {
    Clear();
    return false;
  }
  bool drawn = false;
  {
    // The inner scope deletes the graphics object before DeselectDC deletes the device context it
    // draws to.
    GdipGraphicsOwner graphics;
    if (gp::GdipCreateFromHDC(dc_, &graphics.graphics) == Gdiplus::Ok)
      drawn = gp::GdipDrawImageRectI(graphics.graphics, image.bitmap, 0, 0, static_cast<INT>(width),
                                     static_cast<INT>(height)) == Gdiplus::Ok;
  }
  DeselectDC();
  if (!drawn) {
    Clear();
    return false;
  }
  return true;
}

// Fails when already selected: a second context would overwrite dc_ and previous_ and lose the
// first. On success the context lives until DeselectDC.
bool CHBitmap::SelectIntoDC() {
  if (dc_ || !section_) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  previous_ = static_cast<HBITMAP>(SelectObject(dc, section_));
  dc_ = dc;
  return true;
}

HBITMAP CHBitmap::DeselectDC() {
  if (dc_) {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    dc_ = nullptr;
    previous_ = nullptr;
  }
  return section_;
}

bool CHBitmap::DrawTo(HDC target, int x, int y, int width, int height,
                      int srcX, int srcY, int srcWidth, int srcHeight) {
  if (!section_) return false;
  // A context that was already selected stays selected; only one made here is taken down again.
  const bool selectedHere = !dc_ && SelectIntoDC();
  BOOL result = FALSE;
  // 32 bit images blend with their own alpha, scaled or not. 24 bit ones are copied straight at
  // equal size and otherwise stretched by DrawDib, which reads the bits and not dc_.
  if (bitsPerPixel_ == 32) {
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    result = AlphaBlend(target, x, y, width, height, dc_, srcX, srcY, srcWidth, srcHeight, blend);
  } else if (width == srcWidth && height == srcHeight) {
    result = BitBlt(target, x, y, width, height, dc_, srcX, srcY, SRCCOPY);
  } else {
    result = StretchSurfaceBits(*this, target, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
  }
  if (selectedHere) DeselectDC();
  return result != FALSE;
}

// Takes y from the top and flips it: with height 10, stride 16 and 24 bits, (2, 0) lies at 9 * 16
// + 2 * 3 = 150. Outside the image the result is null.
const BYTE* CHBitmap::PixelAt(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return bits_ + static_cast<size_t>(height_ - 1 - y) * stride_ + static_cast<size_t>(x) * (bitsPerPixel_ / 8);
}

// Builds a region from the magenta pixels, row by row. Each run becomes a rectangle one pixel high
// with exclusive right and bottom edges, so pixels 2 to 4 of row 7 give (2, 7, 5, 8). The caller
// owns the returned handle. Depths other than 24 give null.
HRGN CHBitmap::RegionFromColorKey() const {
  if (!bits_ || bitsPerPixel_ != 24) return nullptr;
  std::vector<RECT> rects;
  rects.reserve(100);
  RECT bounds = {LONG_MAX, LONG_MAX, 0, 0};
  for (int y = 0; y < height_; ++y) {
    int x = 0;
    while (x < width_) {
      auto magenta = [&](int px) {
        const BYTE* p = PixelAt(px, y);
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
      };
      if (!magenta(x)) {
        ++x;
        continue;
      }
      const int x1 = x;
      while (x < width_ && magenta(x)) ++x;
      rects.push_back(RECT{x1, y, x, y + 1});
      bounds.left = std::min<LONG>(bounds.left, x1);
      bounds.top = std::min<LONG>(bounds.top, y);
      bounds.right = std::max<LONG>(bounds.right, x);
      bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
    }
  }
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* region = reinterpret_cast<RGNDATA*>(data.data());
  region->rdh.dwSize = sizeof(RGNDATAHEADER);
  region->rdh.iType = RDH_RECTANGLES;
  region->rdh.nCount = static_cast<DWORD>(rects.size());
  region->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  // Without a run, bounds still holds its inverted start values, so an empty rectangle replaces
  // it.
  region->rdh.rcBound = rects.empty() ? RECT{0, 0, 0, 0} : bounds;
  if (!rects.empty()) std::memcpy(region->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
}

bool CHBitmap::ApplyColorAdjust(const ColorAdjustment& adjustment) {
  if (!section_ || !bits_) return false;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // Bytes lie as blue, green, red. The fourth byte of 32 bit images stays as it is.
      BYTE* p = const_cast<BYTE*>(PixelAt(x, y));
      const COLORREF adjusted = adjustment.Apply(RGB(p[2], p[1], p[0]));
      p[0] = GetBValue(adjusted);
      p[1] = GetGValue(adjusted);
      p[2] = GetRValue(adjusted);
    }
  }
  return true;
}
