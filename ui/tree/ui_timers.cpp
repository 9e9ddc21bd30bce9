// Element timers: window timers of the host whose ids map to the element
// that registered them.

#include "ui/tree/ui_object.h"

UINT_PTR UIObject::SetTimer(UIObject* element, UINT intervalMs, UIObject* target) {
  UIObject* host = element ? element->FindHost() : nullptr;
  if (!host || !IsWindow(host->hwnd_)) return 0;
  const UINT_PTR id = host->timers_.empty() ? 1 : host->timers_.rbegin()->first + 1;
  host->timers_[id] = target;
  ::SetTimer(host->hwnd_, id, intervalMs, nullptr);
  return id;
}

bool UIObject::KillTimer(UIObject* element, UINT_PTR timerId) {
  UIObject* host = element ? element->FindHost() : nullptr;
  if (!host || !IsWindowVisible(host->hwnd_)) return false;
  host->timers_.erase(timerId);
  return ::KillTimer(host->hwnd_, timerId) != FALSE;
}

LRESULT UIObject::OnTimer(WPARAM wParam, LPARAM) {
  const UINT_PTR id = wParam;
  auto timer = timers_.find(id);
  if (timer == timers_.end()) {
    // Nobody owns this timer any more.
    ::KillTimer(hwnd_, id);
  } else if (timer->second) {
    timer->second->OnTimerFired(id);
  }
  return 0;
}

void UIObject::OnTimerFired(UINT_PTR) {}
