#pragma once
// The skin's colour adjustment: a hue shift in degrees (-180..180), a
// saturation change (-100..100) and a lightness change (-255..255), applied in
// hue/saturation/lightness space. All zero leaves every colour as it is.

#include <windows.h>

struct ColorAdjustment {
  int hueShift = 0;
  int saturation = 0;
  int lightness = 0;

  bool IsIdentity() const { return hueShift == 0 && saturation == 0 && lightness == 0; }
  // The values brought into their ranges.
  ColorAdjustment Clamped() const;
  // `color` and the result are COLORREF values (0x00BBGGRR).
  COLORREF Apply(COLORREF color) const;
};
