#include "ui/skin/default_fonts.h"

#include "sys/base/lock.h"

#include <map>
#include <utility>

// When both queries fail, the description stays all zero.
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
  // Never destroyed, like the fonts themselves, so that late users at exit
  // still find them.
  static CHLock* lock = new CHLock;
  static auto* fonts = new std::map<std::pair<LONG, bool>, HFONT>;
  CHLockGuard guard(*lock);
  // A new pair starts as a null entry, and a failed creation leaves it null, so the next call
  // tries again.
  HFONT& font = (*fonts)[{weight, underline}];
  if (!font) {
    LOGFONTW description = IconTitleLogFont();
    if (weight != 0) description.lfWeight = weight;
    if (underline) description.lfUnderline = 1;
    font = CreateFontIndirectW(&description);
  }
  return font;
}
