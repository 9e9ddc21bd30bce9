#pragma once

// Windows Vista or later (NT platform, major version above 5).
bool IsNt6OrLater();
// Windows 10 or 11 (NT platform, major version 10); the programs declare
// Windows 10 support in their manifests, so the real version is reported.
bool IsWindows10();
