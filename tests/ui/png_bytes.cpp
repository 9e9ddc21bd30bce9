/*
 * Builds PNG files in memory with zlib and saves surfaces through the same encoder. EncodePng
 * turns pixels into one stream of unfiltered rows, compresses it and frames it with AppendChunk,
 * which relies on AppendU32 for lengths and checksums. SaveSurfacePng first converts a surface to
 * the straight-alpha values EncodePng takes.
 */
#include "tests/ui/png_bytes.h"

#include "ui/skin/bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// PNG integers are big-endian, so the high byte goes first: 470 is written as 00 00 01 D6.
void AppendU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void AppendChunk(std::string& out, const char* kind, const std::string& data) {
  AppendU32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the kind and the data but not the length, so those two are joined first.
  const std::string body = std::string(kind, 4) + data;
  out += body;
  AppendU32(out, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string EncodePng(int width, int height, bool alpha, const std::vector<std::uint32_t>& pixels) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<char>((p >> 16) & 0xFF));
      raw.push_back(static_cast<char>((p >> 8) & 0xFF));
      raw.push_back(static_cast<char>(p & 0xFF));
      if (alpha) raw.push_back(static_cast<char>((p >> 24) & 0xFF));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  // compress has replaced the worst-case bound in packedSize with the real length.
  packed.resize(packedSize);

  std::string header;
  AppendU32(header, static_cast<std::uint32_t>(width));
  AppendU32(header, static_cast<std::uint32_t>(height));
  header += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  return png;
}

bool SaveSurfacePng(const CHBitmap& surface, const std::wstring& path) {
  if (surface.empty()) return false;
  // GDI may still hold batched drawing, which must reach the bitmap before its bytes are read
  // directly.
  GdiFlush();
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      const BYTE* p = surface.PixelAt(x, y);
      std::uint32_t a = surface.bitsPerPixel() == 32 ? p[3] : 255;
      // A stored 64 at alpha 128 becomes 64 * 255 / 128 = 127; alpha 0 would divide by zero, so it
      // gives 0.
      auto undo = [a](BYTE c) -> std::uint32_t { return a == 0 ? 0 : std::min<std::uint32_t>(255, c * 255u / a); };
      pixels.push_back(a << 24 | undo(p[2]) << 16 | undo(p[1]) << 8 | undo(p[0]));
    }
  }
  const std::string png = EncodePng(surface.width(), surface.height(), true, pixels);
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool ok = fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose comes first so the file is closed even after a short write.
  return fclose(file) == 0 && ok;
}
