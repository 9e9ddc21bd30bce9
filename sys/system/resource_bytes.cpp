#include "sys/system/resource_bytes.h"

bool LoadResourceBytes(HMODULE module, const wchar_t* type, WORD id, std::string& bytes) {
  bytes.clear();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);  // not to be freed: part of the loaded image
  const void* data = loaded ? LockResource(loaded) : nullptr;
  DWORD size = SizeofResource(module, found);
  if (!data || size == 0) return false;
  bytes.assign(static_cast<const char*>(data), size);
  return true;
}
