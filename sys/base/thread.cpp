#include "sys/base/thread.h"

#include <process.h>

namespace {

unsigned __stdcall DetachedThreadMain(void* param) {
  std::function<void()>* body = static_cast<std::function<void()>*>(param);
  (*body)();
  delete body;
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
  auto* owned = new std::function<void()>(std::move(body));
  const uintptr_t handle = _beginthreadex(nullptr, 0, &DetachedThreadMain, owned, 0, nullptr);
  if (!handle) {
    delete owned;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  return true;
}

CHThread::~CHThread() { Terminate(); }

bool CHThread::IsRunning() const { return InterlockedCompareExchange(const_cast<LONG*>(&running_), 0, 0) != 0; }

bool CHThread::Start(void* data, PlainFunction function) {
  if (IsRunning()) return false;
  data_ = data;
  plain_ = function;
  return Launch();
}

bool CHThread::Start(Body body) {
  if (IsRunning()) return false;
  plain_ = nullptr;
  body_ = std::move(body);
  return Launch();
}

bool CHThread::Launch() {
  CloseThreadHandle();  // a thread that ended by itself
  InterlockedExchange(&running_, 1);
  uintptr_t handle = _beginthreadex(nullptr, 0, &CHThread::ThreadMain, this, 0, nullptr);
  if (!handle) {
    InterlockedExchange(&running_, 0);
    return false;
  }
  InterlockedExchangePointer(reinterpret_cast<PVOID*>(&thread_), reinterpret_cast<HANDLE>(handle));
  return true;
}

unsigned __stdcall CHThread::ThreadMain(void* param) {
  auto* self = static_cast<CHThread*>(param);
  if (self->onStart) self->onStart();
  if (self->plain_) {
    self->plain_(self, self->data_);
  } else if (self->body_) {
    self->body_(self);
  }
  if (self->onExit) self->onExit();
  InterlockedExchange(&self->running_, 0);
  return 0;
}

void CHThread::CloseThreadHandle() {
  HANDLE handle = InterlockedExchangePointer(reinterpret_cast<PVOID*>(&thread_), nullptr);
  if (handle) CloseHandle(handle);
}

void CHThread::Terminate() {
  if (thread_ && IsRunning()) {
    TerminateThread(thread_, static_cast<DWORD>(-1));
    InterlockedExchange(&running_, 0);
  }
  CloseThreadHandle();
}

void CHThread::Wait() {
  if (!thread_) return;
  WaitForSingleObject(thread_, INFINITE);
  InterlockedExchange(&running_, 0);
  CloseThreadHandle();
}

void CHThread::WaitWithMessages() {
  if (!thread_) return;
  for (;;) {
    DWORD result = MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) {
      InterlockedExchange(&running_, 0);
      CloseThreadHandle();
      return;
    }
    if (result != WAIT_OBJECT_0 + 1) {
      Terminate();
      return;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        Terminate();
        PostQuitMessage(0);
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}
