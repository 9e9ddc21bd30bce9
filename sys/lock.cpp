#include "sys/lock.h"

CHLock::CHLock() { InitializeCriticalSection(&section_); }

CHLock::~CHLock() { DeleteCriticalSection(&section_); }

void CHLock::Enter() {
  EnterCriticalSection(&section_);
  InterlockedExchange(&owner_, static_cast<LONG>(GetCurrentThreadId()));
  InterlockedIncrement(&count_);
}

void CHLock::Leave() {
  // Leaving a critical section that another thread holds would let a third
  // thread in beside the holder.
  if (InterlockedCompareExchange(&owner_, 0, 0) != static_cast<LONG>(GetCurrentThreadId())) return;
  if (InterlockedCompareExchange(&count_, 0, 0) <= 0) return;
  if (InterlockedDecrement(&count_) == 0) InterlockedExchange(&owner_, 0);
  LeaveCriticalSection(&section_);
}
