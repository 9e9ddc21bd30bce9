#pragma once
// File and folder helpers.

#include <string>

#include "product/ovlib/ovlib_api.h"

class OVLIB_API CHiFile {
 public:
  // Folder of the running program, without a trailing separator.
  static std::wstring GetModuleFolder();
};
