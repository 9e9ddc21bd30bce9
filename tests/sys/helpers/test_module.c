/* A DLL that the helper program loads, so that the tests can find a process
   by a module it has loaded. It also carries a version block without
   "PrivateBuild". */
#include <windows.h>

__declspec(dllexport) int CorvaneTestModuleAnswer(void) { return 42; }
