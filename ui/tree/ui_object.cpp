// The element tree: construction and destruction, layout, state changes,
// tooltip hooks and the notification path up to the host window.

#include "ui/tree/ui_object.h"

#include <windows.h>

#include <commctrl.h>

#include "ui/skin/default_fonts.h"

// The element fonts are the process's shared icon-title fonts; the first
// element makes them.
HFONT UIObject::DefaultFont() { return DefaultTextFont(); }
HFONT UIObject::DefaultBoldFont() { return SharedIconTitleFont(FW_BOLD, false); }

// The returned fonts are dropped; the calls are made only so that the shared fonts exist.
UIObject::UIObject() {
  previousProc_ = &DefWindowProcW;
  DefaultFont();
  DefaultBoldFont();
}

// An element owns its children, so they must be created with new and not be deleted elsewhere
// while they are listed here.
UIObject::~UIObject() {
  for (UIObject* child : children_) delete child;
  children_.clear();
  hoverChild_ = focusChild_ = nullptr;
  // The buffer DC may still hold the brush selected; it goes first.
  buffer_.Release();
  backgroundBrush_.reset();
  if (tooltipWindow_ && IsWindow(tooltipWindow_)) DestroyWindow(tooltipWindow_);
  tooltipWindow_ = nullptr;
  // Timers belong to the window, so they are stopped only while it still exists.
  if (hwnd_ && IsWindow(hwnd_)) {
    for (const auto& timer : timers_) ::KillTimer(hwnd_, timer.first);
  }
  timers_.clear();
}

// Takes ownership of `child`. Add an element only once, since the destructor deletes each entry.
// Later children win the hit test where siblings overlap, because Track searches from the back.
void UIObject::AddChild(UIObject* child, UIObject* parent) {
  if (!child || !parent) return;
  child->parent_ = parent;
  parent->children_.push_back(child);
  Relayout(child);
}

// Unlike Layout, this reaches the direct children even when the element itself has no size yet.
void UIObject::Relayout(UIObject* element) {
  if (!element) return;
  if (HasLayoutSize(element->spec_)) element->Layout();
  for (UIObject* child : element->children_) {
    if (HasLayoutSize(child->spec_)) child->Layout();
  }
}

// The element's own rectangle must be set before its children's, which are computed from it.
// Offsets add up: under a parent at left 100, x = 10 gives 110, and a child of that with x = 5
// lands at 115. An element without a size keeps its old rectangle and its subtree is not visited.
void UIObject::Layout() {
  if (HasLayoutSize(spec_)) {
    // A top element keeps the rectangle its window gave it.
    if (parent_) rect_ = PlaceInParent(spec_, parent_->rect_, fixedOrigin_ != false);
    for (UIObject* child : children_) {
      if (HasLayoutSize(child->spec_)) child->Layout();
    }
  }
  UpdateTooltipRect();
}

// A negative width or height keeps the current one, so a caller can move an element without
// resizing it. Zero is stored and suspends layout.
void UIObject::SetBounds(int x, int y, int width, int height) {
  spec_.x = x;
  spec_.y = y;
  if (width >= 0) spec_.w = width;
  if (height >= 0) spec_.h = height;
  if (HasLayoutSize(spec_)) Layout();
  Invalidate(nullptr, true);
}

void UIObject::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // Set before the calls below, because UpdateTooltipRect reads this flag on the element and on
  // its ancestors.
  visible_ = visible;
  OnShowChanged(visible);
  Invalidate(nullptr, true);
  // The tooltip rectangles of the whole subtree follow the visibility.
  std::vector<UIObject*> pending{this};
  while (!pending.empty()) {
    UIObject* element = pending.back();
    pending.pop_back();
    element->UpdateTooltipRect();
    pending.insert(pending.end(), element->children_.begin(), element->children_.end());
  }
}

void UIObject::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Invalidate(nullptr, true);
}

// Only top-level windows are accepted. The result is true as well when the window was already
// layered.
bool UIObject::MakeLayered() {
  if (!hwnd_ || !IsWindow(hwnd_) || (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD)) return false;
  if (!layered_) {
    ModifyExStyle(0, WS_EX_LAYERED);
    // The style is read back, so the flag reflects what the window really has.
    layered_ = (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED) ? TRUE : FALSE;
    Invalidate(nullptr, true);
  }
  return layered_ != FALSE;
}

// Takes ownership of `brush` and frees the previous one. For null, the stock empty brush is
// selected to push the old one out of the DC.
void UIObject::SetBackgroundBrush(HBRUSH brush) {
  // Never delete a brush that the buffer DC still holds.
  if (buffer_.dc()) SelectObject(buffer_.dc(), brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  backgroundBrush_.reset(brush);
}

// Returns the nearest element with a window, which may be this one, or null in a tree that has
// none yet.
UIObject* UIObject::FindHost() {
  UIObject* element = this;
  while (element && !element->hwnd_) element = element->parent_;
  return element;
}

HWND UIObject::GetHostWindow() {
  if (hwnd_) return hwnd_;
  return parent_ ? parent_->GetHostWindow() : nullptr;
}

// Null means that no child is hovered; the input handlers then treat the host itself as the
// receiver.
UIObject* UIObject::DeepestHovered() const {
  UIObject* deepest = hoverChild_;
  while (deepest && deepest->hoverChild_) deepest = deepest->hoverChild_;
  return deepest;
}

void UIObject::UpdateTooltipRect() {
  if (!hasTooltip_) return;
  UIObject* host = FindHost();
  if (!host || !host->tooltipWindow_) return;
  TTTOOLINFOW tool{};
  // The V2 size leaves out the trailing reserved field, which version 5 of the common controls
  // does not accept.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = host->hwnd_;
  // The tooltip control finds the tool by window and id together, so the element's address serves
  // as its id.
  tool.uId = reinterpret_cast<UINT_PTR>(this);
  // An element under a hidden ancestor is not shown either.
  bool shown = true;
  for (const UIObject* element = this; element && shown; element = element->parent_) shown = element->visible_;
  // The rectangle for hidden elements contains only the point (-1, -1), so no position inside the
  // client area hits it.
  tool.rect = shown ? rect_ : RECT{-1, -1, 0, 0};
  SendMessageW(host->tooltipWindow_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Walks the whole subtree, since a nested element may have a tooltip window of its own.
void UIObject::RelayToTooltips(MSG* message) {
  if (tooltipWindow_) SendMessageW(tooltipWindow_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
  for (UIObject* child : children_) child->RelayToTooltips(message);
}

bool UIObject::PreTranslateMessage(MSG* message) {
  RelayToTooltips(message);
  return false;
}

LRESULT UIObject::OnNotify(WPARAM wParam, LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // For this code, idFrom in the header carries the tool id, which is the element address used in
  // UpdateTooltipRect.
  if (header && header->code == TTN_GETDISPINFOW) OnTooltipText(header);
  return DefaultProc(WM_NOTIFY, wParam, lParam);
}

LRESULT UIObject::OnCommand(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultProc(WM_COMMAND, wParam, lParam);
  // For an owned popup GetParent returns the owner, so commands reach that window too.
  if (HWND parentWindow = ::GetParent(hwnd_)) SendMessageW(parentWindow, WM_COMMAND, wParam, lParam);
  return result;
}

// Waits for the host to handle the message. A result of 0 can also mean that no host was found.
LRESULT UIObject::SendToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd_) return SendMessageW(hwnd_, message, wParam, lParam);
  return parent_ ? parent_->SendToHost(message, wParam, lParam) : 0;
}

// The message is only queued, so anything its parameters point to must outlive this call.
bool UIObject::PostToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd_) return PostMessageW(hwnd_, message, wParam, lParam) != FALSE;
  return parent_ ? parent_->PostToHost(message, wParam, lParam) : false;
}

LRESULT UIObject::OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) {
  // The sender stays the original control all the way up.
  return parent_ ? parent_->OnChildNotify(sender, message, wParam, lParam) : 0;
}

bool UIObject::ApplySkin(IResource*, const char*, const Json::Value*) { return false; }
// SetVisible ignores this result, so an override cannot veto the change.
bool UIObject::OnShowChanged(bool) { return true; }
void UIObject::OnTooltipText(NMHDR*) {}
void UIObject::OnSized() {}
