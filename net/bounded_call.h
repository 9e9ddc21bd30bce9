#pragma once
// A blocking call that has no time limit of its own (a host name lookup, a
// proxy configuration script) run on a thread of its own, waited for at most
// a given time. A call that takes longer is left to finish by itself: it
// owns copies of its inputs and a share of the result's slot, and its late
// result is dropped, so the caller may go on (and end) at once.
//
// On Windows it is built on a plain thread and an event rather than the
// standard library's threads, mutexes and futures: those bring the POSIX
// thread layer, the system error categories and the exception transport into
// the installer, a good part of the stub for two calls. The build of the
// tests for this machine (under the sanitizers) runs the same steps on the
// standard library's threads.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "sys/base/thread.h"
#include "sys/base/unique_handle.h"
#else
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace bounded_call {

#ifdef _WIN32
// Set once, by the call's thread; waited for by the caller.
class DoneSignal {
 public:
  bool Ready() const { return event_.valid(); }
  void Set() { SetEvent(event_.get()); }
  bool WaitFor(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    const DWORD waitMs = ms <= 0 ? 0 : ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
    return WaitForSingleObject(event_.get(), waitMs) == WAIT_OBJECT_0;
  }

 private:
  UniqueHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

inline bool StartDetached(std::function<void()> body) { return StartDetachedThread(std::move(body)); }
#else
class DoneSignal {
 public:
  bool Ready() const { return true; }
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    done_.notify_all();
  }
  bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, limit, [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool set_ = false;
};

inline bool StartDetached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
#endif

}  // namespace bounded_call

template <typename Result, typename Work>
std::optional<Result> CallWithin(std::chrono::milliseconds limit, Work work) {
  struct Slot {
    bounded_call::DoneSignal done;
    std::optional<Result> result;  // written before `done` is set, read only after
  };
  auto slot = std::make_shared<Slot>();
  // No signal or no thread to be had: the call is not made.
  if (!slot->done.Ready()) return std::nullopt;
  if (!bounded_call::StartDetached([slot, work = std::move(work)]() mutable {
        slot->result.emplace(work());
        slot->done.Set();
      })) {
    return std::nullopt;
  }
  if (!slot->done.WaitFor(limit)) return std::nullopt;
  return std::move(slot->result);
}
