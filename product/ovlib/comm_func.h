#pragma once
// Product-wide settings.

#include <string>

#include "product/ovlib/ovlib_api.h"

class OVLIB_API CCommFunc {
 public:
  // The edition theme the installer recorded under HKCU
  // "SOFTWARE\Orvell\ZanticGC", value "Theme"; "default" when there is none.
  static std::wstring GetGCTheme();
};
