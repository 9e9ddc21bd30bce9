/*
 * Loads a file's version resource into memory and has ReadVersionStrings turn it into named
 * fields.
 */
#include "product/ovlib/util.h"

#include <windows.h>

#include <vector>

#include "product/ovlib/version_strings.h"
#include "product/trace/call_trace.h"

int CHUtil::GetFileVersion(const std::wstring& path, std::map<std::wstring, std::wstring>& fields) {
  int result = 0;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size != 0) {
    std::vector<unsigned char> block(size);
    if (GetFileVersionInfoW(path.c_str(), 0, size, block.data()) &&
        ReadVersionStrings(block.data(), block.size(), fields)) {
      result = 1;
    }
  }
  // Looked up even after a failure: the caller's map may already hold this field, or entries read
  // before a malformed record.
  auto version = fields.find(L"FileVersion");
  product_trace::Trace(L"CHUtil::GetFileVersion",
                       {path, version == fields.end() ? std::wstring() : version->second,
                        product_trace::Number(result)});
  return result;
}
