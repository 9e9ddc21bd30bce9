#pragma once
// Owner of one open registry key with the few typed value operations that the
// installer and the uninstaller need. Every operation returns a Win32 error
// code (0 on success); nothing is cached.

#include <windows.h>

#include "sys/base/unique_handle.h"

class RegKey {
 public:
  // Access used for keys that are only read, and for keys that are written
  // or whose subkeys are deleted.
  static constexpr REGSAM kReadAccess = 0x20019;
  static constexpr REGSAM kWriteAccess = 0x2001F;

  RegKey() = default;
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  ~RegKey() = default;

  // Both replace the held key only when the new one was obtained; a failure
  // leaves the object as it was.
  LONG Open(HKEY root, const wchar_t* subkey, REGSAM access);
  LONG Create(HKEY root, const wchar_t* subkey);
  LONG Close();

  // REG_SZ with its terminating NUL; a null text is refused with
  // ERROR_INVALID_DATA and nothing is written.
  LONG WriteString(const wchar_t* name, const wchar_t* text);
  // Reads a REG_SZ or REG_EXPAND_SZ (unexpanded) into `buffer` of `count`
  // characters. On success `count` holds the stored length in characters,
  // terminating NUL included; on failure it is 0. A value that does not fit
  // gives ERROR_MORE_DATA; another type, or text that is not NUL-terminated,
  // gives ERROR_INVALID_DATA. `buffer` may be null to ask for the length.
  LONG ReadString(const wchar_t* name, wchar_t* buffer, DWORD& count);
  // A REG_DWORD of 4 bytes; any other type gives ERROR_INVALID_DATA.
  LONG ReadDword(const wchar_t* name, DWORD& value);
  // Deletes a direct subkey that has no subkeys of its own, in the registry
  // view the key was opened in.
  LONG DeleteChild(const wchar_t* name);

  HKEY handle() const { return key_.get(); }
  REGSAM view_flags() const { return view_flags_; }

 private:
  UniqueHkey key_;
  REGSAM view_flags_ = 0;
};
