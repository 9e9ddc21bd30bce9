#pragma once
// The calling thread's COM apartment, entered for the owner's lifetime and
// left only when entering it succeeded (a thread already in another
// apartment can still use COM objects, but must not leave one it did not
// enter).

#include <objbase.h>

class ComApartment {
 public:
  // COINIT_APARTMENTTHREADED for a thread with windows (and for the shell's
  // verbs), COINIT_MULTITHREADED for one without: it makes no hidden window.
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED)
      : entered_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool Entered() const { return entered_; }

 private:
  const bool entered_;
};
