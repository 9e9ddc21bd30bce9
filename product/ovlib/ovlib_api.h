#pragma once
// Export marker of Ovlib.dll: exported while the library itself is built,
// imported by everything that links against it.
#ifdef OVLIB_BUILD
#define OVLIB_API __declspec(dllexport)
#else
#define OVLIB_API __declspec(dllimport)
#endif
