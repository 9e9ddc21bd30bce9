#pragma once
// Start and stop of the embedded browser runtime. There is no browser runtime
// on this platform: the calls keep their pairing (a count of starts) and the
// work step has nothing to do.

#include "product/vistrel/vistrel_api.h"

// Non-zero when the runtime is up after the call.
VISTREL_API int InitCefInstance();
// Releases one start; the runtime stops with the last one. Without a start it
// does nothing.
VISTREL_API void ShutDownCefInstance();

// One round of the runtime's pending work; 0 when there was none.
int DoCefWork();
