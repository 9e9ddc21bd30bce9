#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <windows.h>

#include "sys/base/lock.h"
#include "sys/base/thread.h"

namespace {

void DrainQuit() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Waits with a generous deadline for a condition set by another thread.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

struct PlainRecord {
  CHThread* thread = nullptr;
  void* data = nullptr;
  DWORD threadId = 0;
};

void PlainFunction(CHThread* thread, void* data) {
  auto* record = static_cast<PlainRecord*>(data);
  record->thread = thread;
  record->data = data;
  record->threadId = GetCurrentThreadId();
}

TEST(CHThreadTest, PlainFormRunsHooksAroundTheFunctionOnTheNewThread) {
  CHThread thread;
  std::vector<std::string> order;
  DWORD hookThread = 0;
  thread.onStart = [&] {
    order.push_back("start");
    hookThread = GetCurrentThreadId();
  };
  thread.onExit = [&] { order.push_back("exit"); };
  PlainRecord record;
  ASSERT_TRUE(thread.Start(&record, &PlainFunction));
  thread.WaitWithMessages();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(record.thread, &thread);
  EXPECT_EQ(record.data, &record);
  EXPECT_NE(record.threadId, GetCurrentThreadId());
  EXPECT_EQ(hookThread, record.threadId);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "exit"}));
}

TEST(CHThreadTest, StartIsRefusedWhileAThreadRuns) {
  CHThread thread;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> runs{0};
  ASSERT_TRUE(thread.Start([&](CHThread*) {
    ++runs;
    WaitForSingleObject(release, INFINITE);
  }));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Start([&](CHThread*) { runs += 100; }));
  PlainRecord record;
  EXPECT_FALSE(thread.Start(&record, &PlainFunction));
  SetEvent(release);
  thread.WaitWithMessages();
  EXPECT_EQ(runs.load(), 1);

  // Idle again: a new start works, and the thread also clears itself when its
  // work is done without anybody waiting.
  ASSERT_TRUE(thread.Start([&](CHThread*) { runs += 10; }));
  EXPECT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
  EXPECT_EQ(runs.load(), 11);
  CloseHandle(release);
}

TEST(CHThreadTest, TerminateEndsABlockedThreadWithMinusOne) {
  CHThread thread;
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> id{0};
  ASSERT_TRUE(thread.Start([&](CHThread*) {
    id = GetCurrentThreadId();
    WaitForSingleObject(never, INFINITE);
  }));
  ASSERT_TRUE(Eventually([&] { return id.load() != 0; }));
  HANDLE observer = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id);
  ASSERT_NE(observer, nullptr);
  thread.Terminate();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(WaitForSingleObject(observer, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(observer, &code);
  EXPECT_EQ(code, static_cast<DWORD>(-1));
  CloseHandle(observer);
  CloseHandle(never);
  thread.Terminate();  // idle: nothing happens
  thread.WaitWithMessages();  // idle: returns at once
}

// A window on the waiting thread that the worker talks to with SendMessage:
// without the message-pumping wait this would deadlock. It answers WM_APP
// with twice its wParam.
LRESULT CALLBACK EchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) return static_cast<LRESULT>(wParam) * 2;
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeEchoWindow() {
  static const ATOM registered = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = EchoProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CorvaneThreadTestEcho";
    return RegisterClassW(&windowClass);
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, L"CorvaneThreadTestEcho", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST(CHThreadTest, WaitDispatchesMessagesOfTheWaitingThread) {
  HWND target = MakeEchoWindow();
  ASSERT_NE(target, nullptr);
  CHThread thread;
  std::vector<LRESULT> answers;
  ASSERT_TRUE(thread.Start([&](CHThread*) {
    for (int i = 1; i <= 3; ++i) answers.push_back(SendMessageW(target, WM_APP, i, 0));
    PostMessageW(target, WM_APP, 4, 0);
  }));
  thread.WaitWithMessages();
  EXPECT_EQ(answers, (std::vector<LRESULT>{2, 4, 6}));
  DestroyWindow(target);
  DrainQuit();
}

TEST(CHThreadTest, QuitDuringTheWaitEndsTheWorkerAndIsPostedAgainWithZero) {
  const DWORD waiter = GetCurrentThreadId();
  CHThread thread;
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> id{0};
  ASSERT_TRUE(thread.Start([&](CHThread*) {
    id = GetCurrentThreadId();
    PostThreadMessageW(waiter, WM_QUIT, 5, 0);
    WaitForSingleObject(never, INFINITE);
  }));
  thread.WaitWithMessages();
  EXPECT_FALSE(thread.IsRunning());
  HANDLE observer = OpenThread(SYNCHRONIZE, FALSE, id);
  if (observer) {
    EXPECT_EQ(WaitForSingleObject(observer, 10000), WAIT_OBJECT_0);
    CloseHandle(observer);
  }
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
  CloseHandle(never);
}

TEST(CHLockTest, LeaveWithoutEnterIsHarmless) {
  CHLock lock;
  lock.Leave();
  EXPECT_EQ(lock.EntryCount(), 0);
  lock.Enter();
  lock.Enter();
  EXPECT_EQ(lock.EntryCount(), 2);
  lock.Leave();
  lock.Leave();
  lock.Leave();
  EXPECT_EQ(lock.EntryCount(), 0);
}

TEST(CHLockTest, LeaveFromAThreadThatDoesNotHoldItDoesNothing) {
  CHLock lock;
  lock.Enter();
  CHThread stranger;
  ASSERT_TRUE(stranger.Start([&](CHThread*) { lock.Leave(); }));
  stranger.WaitWithMessages();
  EXPECT_EQ(lock.EntryCount(), 1);

  // The holder still keeps a third thread out until it leaves.
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CHThread third;
  ASSERT_TRUE(third.Start([&](CHThread*) {
    CHLockGuard guard(lock);
    SetEvent(entered);
  }));
  EXPECT_EQ(WaitForSingleObject(entered, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  lock.Leave();
  EXPECT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  third.WaitWithMessages();
  EXPECT_EQ(lock.EntryCount(), 0);
  CloseHandle(entered);
}

TEST(CHLockTest, ExcludesOtherThreads) {
  CHLock lock;
  long counter = 0;
  auto work = [&](CHThread*) {
    for (int i = 0; i < 20000; ++i) {
      CHLockGuard guard(lock);
      long seen = counter;
      if (i % 1000 == 0) SwitchToThread();
      counter = seen + 1;
    }
  };
  CHThread a, b;
  ASSERT_TRUE(a.Start(work));
  ASSERT_TRUE(b.Start(work));
  a.WaitWithMessages();
  b.WaitWithMessages();
  EXPECT_EQ(counter, 40000);
}

}  // namespace
