#pragma once
// The registration of an earlier installation as it was before an install
// touched it: the values of the uninstall key and of the product key, so that
// a failed install can write them back.

#include <windows.h>

#include <string>
#include <vector>

class RegistrationSnapshot {
 public:
  // Reads both keys as they are now.
  void Take();
  // Writes back every value read by Take into keys that existed then; keys
  // that did not exist then are left as they are (the failed install has
  // already taken back what it wrote). Values added since are not removed.
  void Restore() const;

 private:
  struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  struct Key {
    bool existed = false;
    std::vector<Value> values;
  };
  static Key Read(HKEY root, const wchar_t* path);
  static void Write(HKEY root, const wchar_t* path, const Key& key);

  Key uninstall_;
  Key product_;
};
