/*
 * Wraps a critical section and counts the entries held, so a Leave with none held returns without
 * releasing anything.
 */
#include "ui/core/lock.h"

CHLock::CHLock() { InitializeCriticalSection(&section_); }

CHLock::~CHLock() { DeleteCriticalSection(&section_); }

void CHLock::Enter() {
  EnterCriticalSection(&section_);
  InterlockedIncrement(&count_);
}

void CHLock::Leave() {
  if (InterlockedCompareExchange(&count_, 0, 0) <= 0) return;
  InterlockedDecrement(&count_);
  LeaveCriticalSection(&section_);
}
