#pragma once
// Cross-thread calls: InitXThread makes the calling thread the library's
// home thread, and RunOnXThread runs a function there from any thread (the
// home thread must pump messages). Calls pair up: the last UnInitXThread
// releases the home thread.

#include "product/ovlib/ovlib_api.h"

using XThreadFunction = void (*)(void* context);

OVLIB_API void InitXThread();
OVLIB_API void UnInitXThread();
// Runs `function` on the home thread and returns after it has run; false when
// no home thread is set up.
OVLIB_API bool RunOnXThread(XThreadFunction function, void* context);
