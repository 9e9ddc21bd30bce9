#pragma once
// The product's name as the shell shows it, and the Start-menu folder its
// links go into: shared by the install, the uninstall and the taking back
// of a run.

#include <string>

// Texts of the registration (its keys: registration_snapshot.h).
extern const wchar_t kProductDisplayName[];  // "Zantic 游戏模拟器"

// The all-users Start-menu folder of the product.
std::wstring StartMenuFolder();
