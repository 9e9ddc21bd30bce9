#pragma once
#include <string>
#include <vector>

// Each returns the process exit code: 0 on success, 1 on refused input, 2 on
// a usage error.
int RunPack(const std::vector<std::wstring>& args);
int RunInspect(const std::vector<std::wstring>& args);
