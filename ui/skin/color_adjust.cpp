/*
 * Shifts one colour in hue/saturation/lightness space. Apply clamps the adjustment, converts red,
 * green and blue to hue, saturation and lightness, moves those, and rebuilds the three channels
 * through HueToChannel and ToByte. Nothing is stored between calls.
 */
#include "ui/skin/color_adjust.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

BYTE ToByte(double v) { return static_cast<BYTE>(std::lround(Clamp01(v) * 255.0)); }

}  // namespace

ColorAdjustment ColorAdjustment::Clamped() const {
  ColorAdjustment c;
  c.hueShift = std::clamp(hueShift, -180, 180);
  c.saturation = std::clamp(saturation, -100, 100);
  c.lightness = std::clamp(lightness, -255, 255);
  return c;
}

COLORREF ColorAdjustment::Apply(COLORREF color) const {
  const ColorAdjustment a = Clamped();
  if (a.IsIdentity()) return color;
  const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
  const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
  double h = 0, s = 0, l = (maxC + minC) / 2;
  const double d = maxC - minC;
  if (d > 0) {
    s = l > 0.5 ? d / (2 - maxC - minC) : d / (maxC + minC);
    // With red largest and green below blue the quotient is negative, and adding 6 brings the hue
    // back into one turn: (255, 0, 255) gives -1 + 6 = 5, or 5/6 after the division.
    if (maxC == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (maxC == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h /= 6;
  }
  // The hue is a fraction of a full turn, so dropping the whole part wraps it: red (0) shifted by
  // -180 gives -0.5, which becomes 0.5, cyan.
  h += a.hueShift / 360.0;
  h -= std::floor(h);
  // Saturation moves in steps of 255/100 on the 0..255 scale.
  s = Clamp01(s + a.saturation * 2.55 / 255.0);
  l = Clamp01(l + a.lightness / 255.0);
  double nr = l, ng = l, nb = l;
  if (s > 0) {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    nr = HueToChannel(p, q, h + 1.0 / 3);
    ng = HueToChannel(p, q, h);
    nb = HueToChannel(p, q, h - 1.0 / 3);
  }
  return RGB(ToByte(nr), ToByte(ng), ToByte(nb));
}
