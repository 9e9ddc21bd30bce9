/*
 * Wraps a tooltip window whose tools are keyed by owner window and id. CreateFor comes first;
 * SetTool and RemoveTool ask the window whether the tool exists, and Relay feeds it the mouse
 * messages it needs to time its tips.
 */
#include "ui/lists/tooltip.h"

#include <commctrl.h>

namespace {

TTTOOLINFOW ToolRecord(HWND owner, UINT_PTR id) {
  TTTOOLINFOW tool{};
  // The V2 size leaves out the reserved last field, so older common controls accept the record
  // too. No flags are set: the id is a plain number, and the window sees the mouse only through
  // Relay.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = owner;
  tool.uId = id;
  return tool;
}

}  // namespace

bool CHTooltip::CreateFor(HWND owner) {
  if (hwnd_ || !IsWindow(owner)) return false;
  return Create(owner, nullptr, TOOLTIPS_CLASSW, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, WS_EX_TOPMOST, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
}

bool CHTooltip::SetTool(HWND owner, UINT_PTR id, const RECT& area, const wchar_t* text) {
  if (!hwnd_) return false;
  // The query copies the tool's text; the buffer takes the longest a tip holds.
  wchar_t known[INFOTIPSIZE] = {};
  TTTOOLINFOW tool = ToolRecord(owner, id);
  tool.lpszText = known;
  const bool exists = SendMessageW(hwnd_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
  // Built afresh, because the query overwrote the fields.
  tool = ToolRecord(owner, id);
  tool.rect = area;
  tool.lpszText = const_cast<wchar_t*>(text ? text : L"");
  if (exists) {
    SendMessageW(hwnd_, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
    return true;
  }
  return SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

bool CHTooltip::RemoveTool(HWND owner, UINT_PTR id) {
  if (!hwnd_) return false;
  TTTOOLINFOW tool = ToolRecord(owner, id);
  wchar_t known[INFOTIPSIZE] = {};
  tool.lpszText = known;
  // TTM_DELTOOLW returns nothing, so this query supplies the result.
  if (!SendMessageW(hwnd_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return false;
  tool = ToolRecord(owner, id);
  SendMessageW(hwnd_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

int CHTooltip::ToolCount() const {
  return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

void CHTooltip::Relay(MSG* message) {
  if (hwnd_ && message) SendMessageW(hwnd_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
}
