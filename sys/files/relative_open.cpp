#include "sys/files/relative_open.h"

#include <winternl.h>

namespace {

using NtCreateFileFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                              PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorFunction = ULONG(NTAPI*)(NTSTATUS);

// The relative open is only reachable through the native call.
template <typename Function>
Function NativeFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

}  // namespace

UniqueFile OpenRelative(HANDLE parent, const std::wstring& name, const RelativeOpen& how) {
  static const auto create = NativeFunction<NtCreateFileFunction>("NtCreateFile");
  static const auto toError = NativeFunction<StatusToErrorFunction>("RtlNtStatusToDosError");
  if (!create || name.empty() || name.size() * sizeof(wchar_t) > 0xfffe) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return UniqueFile();
  }
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, how.security);
  IO_STATUS_BLOCK status = {};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS result =
      create(&handle, how.access | SYNCHRONIZE, &attributes, &status, nullptr, how.attributes, how.share,
             how.disposition, how.options | kNtSynchronousIo | kNtOpenReparsePoint, nullptr, 0);
  if (result < 0) {
    SetLastError(toError ? toError(result) : ERROR_ACCESS_DENIED);
    return UniqueFile();
  }
  return UniqueFile(handle);
}

bool IsReparsePointHandle(HANDLE entry) {
  FILE_BASIC_INFO basic = {};
  return !GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic) ||
         (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
