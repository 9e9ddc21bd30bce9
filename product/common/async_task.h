#pragma once
// The product's background tasks: one worker thread that runs posted tasks in
// the order they were posted.

#include "product/common/common_api.h"

class COMMON_API AysncTask {
 public:
  using Function = void (*)(void* context);

  // Starts the worker; the first call of the program. Later calls do nothing.
  static void InitAsyncSystem();
  // Queues a task; false before InitAsyncSystem or when the queue refuses it.
  static bool Post(Function function, void* context);
};
