#pragma once
// Export marker of Vistrel.dll.
#ifdef VISTREL_BUILD
#define VISTREL_API __declspec(dllexport)
#else
#define VISTREL_API __declspec(dllimport)
#endif
