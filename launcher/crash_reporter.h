#pragma once
// Arms the product's crash reporter when "bugreport.exe" sits beside the
// launcher; without it the launcher runs unprotected.

#include <string>

void ArmCrashReporter(const std::wstring& displayName);
