#pragma once
// GDI+ runs while someone uses it. Every image surface counts as a user for
// its whole life; the first decode starts GDI+ and the end of the last user
// shuts it down, so a later decode starts it again. Text drawing holds a use
// for the length of one call. Count and token sit under one process-wide lock.

#include <windows.h>

void GdiplusAddUser();
void GdiplusReleaseUser();
// Starts GDI+ when it is not running; false when it cannot be started.
bool GdiplusEnsureStarted();
bool GdiplusIsRunning();
LONG GdiplusUserCount();

// One use for the length of a scope, started at once.
class GdiplusUse {
 public:
  GdiplusUse() : started_((GdiplusAddUser(), GdiplusEnsureStarted())) {}
  ~GdiplusUse() { GdiplusReleaseUser(); }
  GdiplusUse(const GdiplusUse&) = delete;
  GdiplusUse& operator=(const GdiplusUse&) = delete;
  bool started() const { return started_; }

 private:
  bool started_;
};
