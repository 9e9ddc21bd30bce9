#pragma once
// A blocking call that has no time limit of its own (a host name lookup, a
// proxy configuration script) run on a thread of its own, waited for at most
// a given time. A call that takes longer is left to finish by itself: it
// owns copies of its inputs and a share of the result's slot, and its late
// result is dropped, so the caller may go on (and end) at once.
//
// Built on a mutex and a condition variable rather than a packaged task: the
// future machinery brings its error categories and exception transport into
// the installer, about 50 KB of the stub for two calls.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

template <typename Result, typename Work>
std::optional<Result> CallWithin(std::chrono::milliseconds limit, Work work) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto slot = std::make_shared<Slot>();
  try {
    std::thread([slot, work = std::move(work)]() mutable {
      Result made = work();
      std::lock_guard<std::mutex> lock(slot->mutex);
      slot->result.emplace(std::move(made));
      slot->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had: the call is not made
  }
  std::unique_lock<std::mutex> lock(slot->mutex);
  if (!slot->done.wait_for(lock, limit, [&] { return slot->result.has_value(); })) return std::nullopt;
  return std::move(slot->result);
}
