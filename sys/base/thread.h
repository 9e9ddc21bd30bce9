#pragma once
// CHThread: one worker thread at a time, with a wait that keeps the calling
// thread's windows alive.

#include <windows.h>

#include <functional>

class CHThread {
 public:
  using PlainFunction = void (*)(CHThread* thread, void* data);
  using Body = std::function<void(CHThread*)>;

  CHThread() = default;
  // Ends a thread that still runs (forcibly).
  ~CHThread();
  CHThread(const CHThread&) = delete;
  CHThread& operator=(const CHThread&) = delete;

  // Both refuse (false) while a thread runs; false also when no thread could
  // be created.
  bool Start(void* data, PlainFunction function);
  bool Start(Body body);

  // Ends a running thread forcibly, with exit code -1.
  void Terminate();

  // Waits for the thread's end while dispatching this thread's window
  // messages. A WM_QUIT during the wait ends the worker forcibly and is posted
  // again (code 0) so that the outer message loop ends too.
  void WaitWithMessages();
  // Waits for the thread's end, for a thread that has no windows to serve.
  void Wait();

  bool IsRunning() const;
  void* GetData() const { return data_; }

  // Run on the new thread before and after the body, when set.
  std::function<void()> onStart;
  std::function<void()> onExit;

 private:
  bool Launch();
  void CloseThreadHandle();
  static unsigned __stdcall ThreadMain(void* self);

  // The handle stays with the object until the thread is waited for, ended or
  // restarted, so that no wait ever sees it closed underneath; `running_` is
  // what the thread clears when its work is done.
  HANDLE thread_ = nullptr;
  volatile LONG running_ = 0;
  void* data_ = nullptr;
  PlainFunction plain_ = nullptr;
  Body body_;
};

// Runs `body` on a thread of its own that nobody waits for: it ends by
// itself, and may outlive its caller. False when no thread could be had
// (`body` is not run then).
bool StartDetachedThread(std::function<void()> body);
