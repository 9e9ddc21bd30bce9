#pragma once
// Private window messages of the skinned toolkit.

#include <windows.h>

// Sent by a layered host element to its own window, synchronously, to redraw
// its per-pixel-alpha surface. wParam: const RECT* area in client
// coordinates, or null for the whole client area. lParam: 0.
constexpr UINT WM_UI_REDRAWLAYERED = WM_USER + 0x6000;  // 0x6400

// Broadcast to the skinned windows after the skin package changed its
// colour adjustment.
constexpr UINT WM_UI_SKINCHANGED = 0x6A60;
