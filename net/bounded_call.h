#pragma once
// A blocking call that has no time limit of its own (a host name lookup, a
// proxy configuration script) run on a thread of its own, waited for at most
// a given time. A call that takes longer is left to finish by itself: it
// owns copies of its inputs, and its late result is dropped, so the caller
// may go on (and end) at once.

#include <chrono>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

template <typename Result, typename Work>
std::optional<Result> CallWithin(std::chrono::milliseconds limit, Work work) {
  std::packaged_task<Result()> task(std::move(work));
  std::future<Result> result = task.get_future();
  try {
    std::thread(std::move(task)).detach();
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had: the call is not made
  }
  // A future of a packaged task does not wait for the task when destroyed.
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return result.get();
}
