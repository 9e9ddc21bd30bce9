#pragma once
// General helpers.

#include <map>
#include <string>

#include "product/ovlib/ovlib_api.h"

class OVLIB_API CHUtil {
 public:
  // Adds the strings of the version block of `path` to `fields` by field name
  // ("FileVersion", "ProductName", ...). 1 on success, 0 when the file has no
  // readable version block.
  static int GetFileVersion(const std::wstring& path, std::map<std::wstring, std::wstring>& fields);
};
