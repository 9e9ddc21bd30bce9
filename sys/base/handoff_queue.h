#pragma once
// HandoffQueue: hands items from one producing thread to one consuming
// thread, bounded by the bytes the queued items hold, so that a fast
// producer never runs far ahead of a slow consumer and the memory stays flat
// however much passes through.
//
// A side waits only when it must, and is woken only when there is reason:
// the producer when the queue is full (and then until it has
// drained to half, so that it is not woken for every item taken), the
// consumer when the queue is empty (and then, when asked for, until a batch
// of items or half the budget has come, so that it is not woken for every
// item either).

#include <windows.h>

#include <cstddef>
#include <deque>
#include <utility>

#include "sys/base/lock.h"

template <typename Item>
class HandoffQueue {
 public:
  // `wakeBatch`: the items a waiting consumer is woken for (or fewer, when
  // they hold half the budget, or the producer has closed the queue or waits
  // itself).
  explicit HandoffQueue(size_t byteBudget, size_t wakeBatch = 1) : budget_(byteBudget), wakeBatch_(wakeBatch) {}
  HandoffQueue(const HandoffQueue&) = delete;
  HandoffQueue& operator=(const HandoffQueue&) = delete;

  // Producer: adds `item`, which holds `bytes`. Waits while that would pass
  // the budget (an empty queue takes an item of any size). False when the
  // consumer has given up; the item is dropped then.
  bool Push(Item item, size_t bytes) {
    CHLockGuard guard(lock_);
    while (!cancelled_ && !items_.empty() && held_ + bytes > budget_) {
      producerWaits_ = true;
      WakeConsumer(true);
      lock_.SleepOn(spaceFreed_);
    }
    if (cancelled_) return false;
    items_.emplace_back(std::move(item), bytes);
    held_ += bytes;
    WakeConsumer(items_.size() >= wakeBatch_ || held_ >= budget_ / 2);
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
      lock_.SleepOn(itemAdded_);
    }
    if (cancelled_ || items_.empty()) return false;
    item = std::move(items_.front().first);
    held_ -= items_.front().second;
    items_.pop_front();
    if (producerWaits_ && held_ <= budget_ / 2) {
      producerWaits_ = false;
      WakeConditionVariable(&spaceFreed_);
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
    WakeConditionVariable(&spaceFreed_);
  }

 private:
  void WakeConsumer(bool now) {
    if (!consumerWaits_ || !now) return;
    consumerWaits_ = false;
    WakeConditionVariable(&itemAdded_);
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
  CONDITION_VARIABLE spaceFreed_ = CONDITION_VARIABLE_INIT;  // for a producer that waits
  CONDITION_VARIABLE itemAdded_ = CONDITION_VARIABLE_INIT;   // for a consumer that waits
};
