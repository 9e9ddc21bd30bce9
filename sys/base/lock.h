#pragma once
// CHLock: a critical section with an entry counter, so that a Leave without a
// matching Enter is harmless: a Leave from a thread that does not hold the
// lock, or one more than its Enters, does nothing.

#include <windows.h>

class CHLock {
 public:
  CHLock();
  ~CHLock();
  CHLock(const CHLock&) = delete;
  CHLock& operator=(const CHLock&) = delete;

  void Enter();
  void Leave();
  // Enters not yet left by the thread that holds the lock; 0 when free.
  LONG EntryCount() const { return count_; }

  // For the thread that holds the lock: leaves it, waits until `condition`
  // is woken (or `ms` have passed), and holds it again as before. Waiting on
  // a condition costs no call to the system's object manager (an event
  // does), for hand-overs between threads many times a second.
  bool SleepOn(CONDITION_VARIABLE& condition, DWORD ms = INFINITE);

 private:
  CRITICAL_SECTION section_;
  volatile LONG count_ = 0;
  // The thread that holds the lock, 0 when none. Only the holder writes it,
  // so a thread that reads its own id is certain to hold the lock.
  volatile LONG owner_ = 0;
};

// Holds a CHLock for one scope.
class CHLockGuard {
 public:
  explicit CHLockGuard(CHLock& lock) : lock_(lock) { lock_.Enter(); }
  ~CHLockGuard() { lock_.Leave(); }
  CHLockGuard(const CHLockGuard&) = delete;
  CHLockGuard& operator=(const CHLockGuard&) = delete;

 private:
  CHLock& lock_;
};
