#pragma once
// PNG files made by the tests themselves, and surfaces saved as PNG files.

#include <cstdint>
#include <string>
#include <vector>

class CHBitmap;

// `pixels` are 0xAARRGGBB, rows from the top. With `alpha` false the file is
// plain RGB (colour type 2) and the alpha bytes are ignored.
std::string EncodePng(int width, int height, bool alpha, const std::vector<std::uint32_t>& pixels);
// A 24- or 32-bit surface as an RGBA PNG file (premultiplied colour undone).
bool SaveSurfacePng(const CHBitmap& surface, const std::wstring& path);
