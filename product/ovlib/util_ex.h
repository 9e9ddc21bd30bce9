#pragma once
// Helpers about the desktop.

#include "product/ovlib/ovlib_api.h"

class OVLIB_API CHUtilEx {
 public:
  // Non-zero while the foreground window belongs to another program and covers
  // its whole monitor (a game or a video running full-screen).
  static int HasFullScreenRuning();
};
