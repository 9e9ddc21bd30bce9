/*
 * Reads the system's icon title font, with the message font as fallback, and hands out shared
 * fonts derived from it, one per weight and underline pair.
 */
#include "ui/default_fonts.h"

#include "ui/lock.h"

#include <map>
#include <utility>

LOGFONTW IconTitleLogFont() {
  LOGFONTW font = {};
  if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), &font, 0)) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) font = metrics.lfMessageFont;
  }
  return font;
}

HFONT SharedIconTitleFont(LONG weight, bool underline) {
  static CHLock lock;
  static std::map<std::pair<LONG, bool>, HFONT> fonts;  // live until the process ends
  CHLockGuard guard(lock);
  HFONT& font = fonts[{weight, underline}];
  // A failed creation leaves null in the map, so the next call tries again. Weight 0 keeps the
  // system's weight.
  if (!font) {
    LOGFONTW description = IconTitleLogFont();
    if (weight != 0) description.lfWeight = weight;
    if (underline) description.lfUnderline = 1;
    font = CreateFontIndirectW(&description);
  }
  return font;
}
