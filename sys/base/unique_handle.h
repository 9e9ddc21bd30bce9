#pragma once
// One owner for every kind of Win32 handle: the handle type, the function that
// releases it and the value that means "no handle" are template arguments.

#include <windows.h>

#include <cstdint>
#include <utility>

template <typename T, auto Close, std::intptr_t InvalidValue = 0>
class UniqueAny {
 public:
  UniqueAny() = default;
  explicit UniqueAny(T handle) : handle_(handle) {}
  ~UniqueAny() { reset(); }

  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) noexcept : handle_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  static T invalid() { return (T)InvalidValue; }
  T get() const { return handle_; }
  bool valid() const { return handle_ != invalid(); }
  explicit operator bool() const { return valid(); }

  T release() { return std::exchange(handle_, invalid()); }
  void reset(T handle = invalid()) {
    T old = std::exchange(handle_, handle);
    if (old != invalid()) Close(old);
  }
  // For functions that return a handle through an out parameter.
  T* put() {
    reset();
    return &handle_;
  }

 private:
  T handle_ = invalid();
};

using UniqueHandle = UniqueAny<HANDLE, &CloseHandle>;                 // threads, processes, events, snapshots
using UniqueFile = UniqueAny<HANDLE, &CloseHandle, -1>;               // CreateFileW, CreateToolhelp32Snapshot
using UniqueFind = UniqueAny<HANDLE, &FindClose, -1>;                 // FindFirstFileW
using UniqueHkey = UniqueAny<HKEY, &RegCloseKey>;
using UniqueHdc = UniqueAny<HDC, &DeleteDC>;                          // memory DCs
using UniqueBitmap = UniqueAny<HBITMAP, &DeleteObject>;
using UniqueFont = UniqueAny<HFONT, &DeleteObject>;
using UniqueBrush = UniqueAny<HBRUSH, &DeleteObject>;
using UniqueRegion = UniqueAny<HRGN, &DeleteObject>;
using UniqueHglobal = UniqueAny<HGLOBAL, &GlobalFree>;
using UniqueHlocal = UniqueAny<HLOCAL, &LocalFree>;
using UniqueModule = UniqueAny<HMODULE, &FreeLibrary>;
using UniqueIcon = UniqueAny<HICON, &DestroyIcon>;
