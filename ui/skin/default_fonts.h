#pragma once
// Fonts made from the system's icon-title font, created once per process and
// kept until it ends.

#include <windows.h>

// `weight` 0 keeps the system font's weight.
HFONT SharedIconTitleFont(LONG weight, bool underline);
// The system's icon-title font description (LOGFONTW of 92 bytes).
LOGFONTW IconTitleLogFont();
// What text without a font of its own is drawn in: weight 400.
inline HFONT DefaultTextFont() { return SharedIconTitleFont(400, false); }
