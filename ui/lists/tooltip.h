#pragma once
// CHTooltip: a common-controls tooltip window through which a tool bar shows
// the tips of its items. Tools are registered by (owner window, item id) with
// their rectangle and text; the owner relays its mouse messages to it.
// Without a window (CreateFor never called) every operation does nothing.

#include <windows.h>

#include "ui/core/window.h"

class CHTooltip : public CHWindow {
 public:
  // Creates the tooltip window for tools of `owner`; false when it cannot be
  // made or one exists already.
  bool CreateFor(HWND owner);
  // Registers or updates the tool (owner, id) with its area (client
  // coordinates of the owner) and text.
  bool SetTool(HWND owner, UINT_PTR id, const RECT& area, const wchar_t* text);
  // Removes the tool (owner, id); false when there was none.
  bool RemoveTool(HWND owner, UINT_PTR id);
  // Number of registered tools (0 without a window).
  int ToolCount() const;
  // Hands a mouse message to the tooltip window so that it can show and hide tips.
  void Relay(MSG* message);
};
