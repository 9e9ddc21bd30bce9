#pragma once
// Clearing the alpha byte of a 32-bit bottom-up pixel buffer (the layout of
// the back buffer of a layered window) inside one area. Pure memory work.

#include <windows.h>

#include <cstdint>

// `area` is in top-down pixel coordinates and is cut to the buffer first.
// The colour bytes are kept.
void ClearAlpha(std::uint8_t* bits, int width, int height, int stride, const RECT& area);
