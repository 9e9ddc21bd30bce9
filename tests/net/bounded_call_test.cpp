// Lookups that may hang are waited for only so long; one that ends late
// finishes on its own thread without touching what the caller has freed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "net/bounded_call.h"

namespace {

using std::chrono::milliseconds;

// A gate that a test opens, shared with calls that may outlive the test's
// own variables.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool finished = false;
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  void WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return open; });
  }
  void Finish() {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    changed.notify_all();
  }
  bool WaitFinished(milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [this] { return finished; });
  }
};

TEST(BoundedCall, AQuickCallGivesItsResult) {
  const std::string name = "stats.example";
  const auto result = CallWithin<std::string>(milliseconds(10000), [name] { return name + " found"; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "stats.example found");

  const auto empty = CallWithin<int>(milliseconds(10000), [] { return 0; });
  ASSERT_TRUE(empty.has_value()) << "a result that is zero is still a result";
  EXPECT_EQ(*empty, 0);
}

TEST(BoundedCall, ACallPastItsTimeIsGivenUpAndEndsOnItsOwn) {
  auto gate = std::make_shared<Gate>();
  {
    std::string input(1000, 'x');  // freed before the call ends
    const auto result = CallWithin<std::string>(milliseconds(200), [gate, input] {
      gate->WaitOpen();
      std::string out = input + "late";
      gate->Finish();
      return out;
    });
    EXPECT_FALSE(result.has_value());
  }
  EXPECT_FALSE(gate->WaitFinished(milliseconds(0))) << "given up while still running";
  gate->Open();
  EXPECT_TRUE(gate->WaitFinished(milliseconds(30000))) << "the abandoned call still ran to its end";
}

}  // namespace
