#include "ui/skin/gdiplus_session.h"

#include "sys/base/lock.h"

#include <gdiplus.h>

namespace {

struct Session {
  CHLock lock;
  ULONG_PTR token = 0;
  LONG users = 0;
};

// Never destroyed: surfaces owned by static objects end after every other
// static, and they still count themselves out.
Session& TheSession() {
  static Session* session = new Session;
  return *session;
}

}  // namespace

void GdiplusAddUser() {
  Session& s = TheSession();
  CHLockGuard guard(s.lock);
  ++s.users;
}

void GdiplusReleaseUser() {
  Session& s = TheSession();
  CHLockGuard guard(s.lock);
  if (s.users > 0) --s.users;
  if (s.users == 0 && s.token != 0) {
    Gdiplus::GdiplusShutdown(s.token);
    s.token = 0;
  }
}

bool GdiplusEnsureStarted() {
  Session& s = TheSession();
  CHLockGuard guard(s.lock);
  if (s.token != 0) return true;
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  s.token = token;
  return true;
}

bool GdiplusIsRunning() {
  Session& s = TheSession();
  CHLockGuard guard(s.lock);
  return s.token != 0;
}

LONG GdiplusUserCount() {
  Session& s = TheSession();
  CHLockGuard guard(s.lock);
  return s.users;
}
