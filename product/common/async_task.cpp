#include "product/common/async_task.h"

#include <windows.h>

#include "product/trace/call_trace.h"

namespace {

// The queue is a completion port: posting never blocks and the worker sleeps
// in the kernel while there is nothing to do. It lives until the process ends.
HANDLE volatile queue = nullptr;

DWORD WINAPI Worker(void* port) {
  for (;;) {
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    if (!GetQueuedCompletionStatus(static_cast<HANDLE>(port), &bytes, &key, &overlapped, INFINITE)) continue;
    auto function = reinterpret_cast<AysncTask::Function>(key);
    if (function) function(overlapped);
  }
}

}  // namespace

void AysncTask::InitAsyncSystem() {
  product_trace::Trace(L"AysncTask::InitAsyncSystem");
  if (queue) return;
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (!port) return;
  HANDLE thread = CreateThread(nullptr, 0, Worker, port, 0, nullptr);
  if (!thread) {
    CloseHandle(port);
    return;
  }
  CloseHandle(thread);
  queue = port;
}

bool AysncTask::Post(Function function, void* context) {
  HANDLE port = queue;
  if (!port || !function) return false;
  // The completion key carries the function, the overlapped pointer the context.
  return PostQueuedCompletionStatus(port, 0, reinterpret_cast<ULONG_PTR>(function),
                                    static_cast<OVERLAPPED*>(context)) != 0;
}
