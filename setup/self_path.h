#pragma once
#include <string>

// Full path of the running program's file.
std::wstring OwnModulePath();
