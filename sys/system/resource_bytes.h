#pragma once
#include <windows.h>

#include <string>

// Replaces `bytes` with the raw bytes of the resource `type`/`id` of
// `module` (null: the running program). True when the resource was found and
// is not empty.
bool LoadResourceBytes(HMODULE module, const wchar_t* type, WORD id, std::string& bytes);
