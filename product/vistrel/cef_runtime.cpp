/*
 * Counts starts and stops of the runtime and traces the count; a start reports success and the
 * work step reports nothing pending.
 */
#include "product/vistrel/cef_runtime.h"

#include <windows.h>

#include "product/trace/call_trace.h"

namespace {
LONG startCount = 0;
}  // namespace

int InitCefInstance() {
  LONG count = InterlockedIncrement(&startCount);
  product_trace::Trace(L"InitCefInstance", {product_trace::Number(count)});
  return 1;
}

void ShutDownCefInstance() {
  LONG count = startCount;
  // A stop without a start leaves the count at 0.
  if (count > 0) count = InterlockedDecrement(&startCount);
  product_trace::Trace(L"ShutDownCefInstance", {product_trace::Number(count)});
}

int DoCefWork() { return 0; }
