/*
 * Finds the folder of the running executable by cutting its full path at the last separator;
 * C:\App\main.exe gives C:\App. If the path cannot be read, the result is empty.
 */
#include "product/ovlib/hi_file.h"

#include <windows.h>

#include <vector>

#include "product/trace/call_trace.h"

std::wstring CHiFile::GetModuleFolder() {
  // Grow the buffer until the whole path fits (long paths exceed MAX_PATH).
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) break;
    // A truncated path returns the full buffer size, so only a smaller length proves it fits.
    if (length < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::wstring folder(buffer.data(), length);
  size_t separator = folder.find_last_of(L"\\/");
  folder = separator == std::wstring::npos ? std::wstring() : folder.substr(0, separator);
  product_trace::Trace(L"CHiFile::GetModuleFolder", {folder});
  return folder;
}
