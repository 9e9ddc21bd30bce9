#include "product/trace/call_trace.h"

#include <cwchar>

namespace product_trace {
namespace {

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring TraceFilePath() {
  wchar_t buffer[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableW(kTraceFileVariable, buffer, ARRAYSIZE(buffer));
  if (length == 0 || length >= ARRAYSIZE(buffer)) return {};
  return std::wstring(buffer, length);
}

}  // namespace

void Trace(const wchar_t* operation, std::initializer_list<std::wstring> arguments) {
  // Read the variable every time: tracing costs nothing when it is unset, and
  // a test may set it for one child process only.
  std::wstring path = TraceFilePath();
  if (path.empty()) return;

  std::wstring line = Unsigned(GetCurrentProcessId()) + L"\t" + operation;
  for (const std::wstring& argument : arguments) line += L"\t" + argument;
  line += L"\n";
  std::string bytes = ToUtf8(line);

  // One file per process: concurrent appends to a shared file can tear.
  path += L"." + Unsigned(GetCurrentProcessId());
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring Number(long long value) { return std::to_wstring(value); }

std::wstring Unsigned(unsigned long long value) { return std::to_wstring(value); }

std::wstring Hex(unsigned long long value) {
  wchar_t buffer[24];
  swprintf(buffer, ARRAYSIZE(buffer), L"0x%llX", value);
  return buffer;
}

}  // namespace product_trace
