#pragma once
// Fonts made from the system's icon-title font, created once per process and
// kept until it ends.

#include <windows.h>

// `weight` 0 keeps the system font's weight.
HFONT SharedIconTitleFont(LONG weight, bool underline);
// The system's icon-title font description (LOGFONTW of 92 bytes).
LOGFONTW IconTitleLogFont();
// The toolkit's one default font: what text without a font of its own is
// drawn in and what every back buffer starts with. Weight 400.
inline HFONT DefaultTextFont() { return SharedIconTitleFont(400, false); }
