#include "sys/base/lock.h"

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

bool CHLock::SleepOn(CONDITION_VARIABLE& condition, DWORD ms) {
  const LONG me = static_cast<LONG>(GetCurrentThreadId());
  if (InterlockedCompareExchange(&owner_, 0, 0) != me) return false;
  // The section is left and entered again inside the wait: the holder's
  // record follows it.
  const LONG entries = InterlockedExchange(&count_, 0);
  InterlockedExchange(&owner_, 0);
  const BOOL woken = SleepConditionVariableCS(&condition, &section_, ms);
  InterlockedExchange(&owner_, me);
  InterlockedExchange(&count_, entries);
  return woken != FALSE;
}
