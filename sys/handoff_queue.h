#pragma once
// HandoffQueue: hands items from one producing thread to one consuming
// thread, bounded by the bytes the queued items hold, so that a fast
// producer never runs far ahead of a slow consumer and the memory stays flat
// however much passes through.
//
// A side waits only when it must, and a wait is the only time it makes a
// system call: the producer when the queue is full (and then until it has
// drained to half, so that it is not woken for every item taken), the
// consumer when the queue is empty (and then, when asked for, until a batch
// of items has come, so that it is not woken for every item either).

#include <windows.h>

#include <cstddef>
#include <deque>
#include <utility>

#include "sys/lock.h"
#include "sys/unique_handle.h"

template <typename Item>
class HandoffQueue {
 public:
  // `wakeBatch`: the items a waiting consumer is woken for (or fewer, when
  // the producer has closed the queue or waits itself).
  explicit HandoffQueue(size_t byteBudget, size_t wakeBatch = 1)
      : budget_(byteBudget),
        wakeBatch_(wakeBatch),
        spaceFreed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        itemAdded_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  HandoffQueue(const HandoffQueue&) = delete;
  HandoffQueue& operator=(const HandoffQueue&) = delete;

  // False when the queue could not be set up; then it must not be used.
  bool Ready() const { return spaceFreed_.valid() && itemAdded_.valid(); }

  // Producer: adds `item`, which holds `bytes`. Waits while that would pass
  // the budget (an empty queue takes an item of any size). False when the
  // consumer has given up; the item is dropped then.
  bool Push(Item item, size_t bytes) {
    CHLockGuard guard(lock_);
    while (!cancelled_ && !items_.empty() && held_ + bytes > budget_) {
      producerWaits_ = true;
      WakeConsumer(true);
      WaitOutside(spaceFreed_.get());
    }
    if (cancelled_) return false;
    items_.emplace_back(std::move(item), bytes);
    held_ += bytes;
    WakeConsumer(items_.size() >= wakeBatch_);
    return true;
  }

  // Producer: there will be no more items.
  void Close() {
    CHLockGuard guard(lock_);
    closed_ = true;
    WakeConsumer(true);
  }

  // Consumer: takes the next item, waiting for one. False once the queue is
  // closed and empty, or given up.
  bool Pop(Item& item) {
    CHLockGuard guard(lock_);
    while (!cancelled_ && items_.empty() && !closed_) {
      consumerWaits_ = true;
      WaitOutside(itemAdded_.get());
    }
    if (cancelled_ || items_.empty()) return false;
    item = std::move(items_.front().first);
    held_ -= items_.front().second;
    items_.pop_front();
    if (producerWaits_ && held_ <= budget_ / 2) {
      producerWaits_ = false;
      SetEvent(spaceFreed_.get());
    }
    return true;
  }

  // Consumer: gives up. What is queued is dropped, and the producer's Push
  // returns false from now on.
  void Cancel() {
    CHLockGuard guard(lock_);
    cancelled_ = true;
    items_.clear();
    held_ = 0;
    SetEvent(spaceFreed_.get());
  }

 private:
  // Called with the lock held; waits for `event` without it.
  void WaitOutside(HANDLE event) {
    lock_.Leave();
    WaitForSingleObject(event, INFINITE);
    lock_.Enter();
  }
  void WakeConsumer(bool now) {
    if (!consumerWaits_ || !now) return;
    consumerWaits_ = false;
    SetEvent(itemAdded_.get());
  }

  const size_t budget_;
  const size_t wakeBatch_;
  CHLock lock_;
  std::deque<std::pair<Item, size_t>> items_;
  size_t held_ = 0;
  bool closed_ = false;
  bool cancelled_ = false;
  bool producerWaits_ = false;
  bool consumerWaits_ = false;
  UniqueHandle spaceFreed_;  // auto-reset: set for a producer that waits
  UniqueHandle itemAdded_;   // auto-reset: set for a consumer that waits
};
