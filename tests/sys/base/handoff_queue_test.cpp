// The queue between the extraction's inflating thread and its writer, and
// StartDetachedThread.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "sys/base/handoff_queue.h"
#include "sys/base/thread.h"

namespace {

// Items of varied sizes pass in order, whole, and never more than the budget
// waits in the queue (beyond a single item larger than the budget), whatever
// the consumer's and the producer's pace and however the consumer batches.
TEST(HandoffQueue, ItemsPassInOrderWithinTheBudget) {
  struct Case {
    const char* what;
    size_t budget;
    size_t batch;
    DWORD consumerPauseEvery;  // items; 0: never
  } cases[] = {{"fast consumer", 1000, 1, 0}, {"slow consumer", 1000, 1, 7}, {"batches of 16", 1000, 16, 0},
               {"one item over the budget at a time", 10, 4, 3}};
  for (const Case& c : cases) {
    HandoffQueue<std::string> queue(c.budget, c.batch);
    // Counted before each Push: never behind what the consumer has taken.
    std::atomic<size_t> offered{0}, popped{0}, mostWaiting{0};
    constexpr size_t kItems = 2000;
    CHThread producer;
    ASSERT_TRUE(producer.Start([&](CHThread*) {
      for (size_t i = 0; i < kItems; ++i) {
        const std::string item(i % 300, static_cast<char>('a' + i % 26));
        ++offered;
        if (!queue.Push(item + std::to_string(i), item.size() + 10)) break;
      }
      queue.Close();
    })) << c.what;
    std::string item;
    for (size_t i = 0; queue.Pop(item); ++i) {
      const size_t waiting = offered - ++popped;
      if (waiting > mostWaiting) mostWaiting = waiting;
      ASSERT_EQ(item, std::string(i % 300, static_cast<char>('a' + i % 26)) + std::to_string(i)) << c.what;
      if (c.consumerPauseEvery && i % c.consumerPauseEvery == 0) Sleep(0);
    }
    producer.Wait();
    EXPECT_EQ(popped, kItems) << c.what;
    // The smallest item costs 10 bytes: at most budget / 10 wait (and one
    // item is always let in), and one more may be on its way in.
    EXPECT_LE(mostWaiting.load(), std::max<size_t>(c.budget / 10, 1) + 1) << c.what;
  }
}

// A consumer that gives up releases a producer waiting for room, and every
// later Push fails at once.
TEST(HandoffQueue, ACancelReleasesAWaitingProducer) {
  HandoffQueue<int> queue(2);
  std::atomic<int> refusedAt{-1};
  CHThread producer;
  ASSERT_TRUE(producer.Start([&](CHThread*) {
    for (int i = 0; i < 100; ++i) {
      if (!queue.Push(i, 1)) {
        refusedAt = i;
        return;
      }
    }
  }));
  int item = -1;
  ASSERT_TRUE(queue.Pop(item));
  EXPECT_EQ(item, 0);
  queue.Cancel();
  producer.Wait();
  EXPECT_GE(refusedAt.load(), 1);
  EXPECT_LE(refusedAt.load(), 4);
  EXPECT_FALSE(queue.Push(7, 1));
  EXPECT_FALSE(queue.Pop(item));
}

// A detached thread runs its body by itself, the caller waiting for nothing.
TEST(HandoffQueue, ADetachedThreadRunsItsBody) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(done, nullptr);
  DWORD ranOn = 0;
  ASSERT_TRUE(StartDetachedThread([done, &ranOn] {
    ranOn = GetCurrentThreadId();
    SetEvent(done);
  }));
  EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
  EXPECT_NE(ranOn, 0u);
  EXPECT_NE(ranOn, GetCurrentThreadId());
  CloseHandle(done);
}

}  // namespace
