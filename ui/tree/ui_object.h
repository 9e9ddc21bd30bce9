#pragma once
// UIObject: the base of every skinned element. Elements form a tree; the
// elements bound to a window ("hosts") paint their whole subtree into one
// back buffer and route mouse, keyboard, focus and timers to their windowless
// descendants (ui_input.cpp, ui_timers.cpp).

#include <windows.h>

#include <map>
#include <vector>

#include "sys/base/unique_handle.h"
#include "ui/tree/back_buffer.h"
#include "ui/tree/layout_rule.h"
#include "ui/tree/ui_messages.h"
#include "ui/core/window.h"

class IResource;
namespace Json {
class Value;
}

class UIObject : public CHWindow {
 public:
  UIObject();
  // Destroys the children first, then the element's own resources, then
  // (as CHWindow does) unbinds and destroys its window.
  ~UIObject() override;

  // --- Window-message handlers taken over from CHWindow ---
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnRButtonUp(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnChar(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG* message) override;
  // Runs the layered repaint for WM_UI_REDRAWLAYERED; everything else goes
  // to the previous window procedure.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- Element operations ---
  // The buffer DC of the host (its back buffer made current), or null.
  virtual HDC GetPaintDC();
  // Recomputes the rectangle from the layout spec and the parent's rectangle, then
  // lays out the children.
  virtual void Layout();
  // The own window when bound, else the nearest ancestor's; null without.
  virtual HWND GetHostWindow();
  // Draws the element itself (not its children); `clip` is already selected
  // as the DC's clip region. The base draws nothing.
  virtual void Paint(HDC dc, const RECT* elementRect, const RECT* clip);
  // Requests a repaint of `area` (client coordinates of the host) or of the
  // whole element when null.
  virtual void Invalidate(const RECT* area, bool erase);
  // Loads the element's skin from the package; the base has none.
  virtual bool ApplySkin(IResource* skin, const char* path, const Json::Value* base);

  // Input events; the point is in client coordinates of the host (screen
  // coordinates for the wheel). The bases of OnClick, OnDoubleClick,
  // OnRightClick, OnRightPress and OnKeyRelease hand the call to the deepest
  // hovered descendant when that one is enabled and visible.
  virtual LRESULT OnClick(WPARAM keys, POINT* point);
  virtual LRESULT OnPress(WPARAM keys, POINT* point);
  virtual LRESULT OnDoubleClick(WPARAM keys, POINT* point);
  virtual LRESULT OnRightClick(WPARAM keys, POINT* point);
  virtual LRESULT OnRightPress(WPARAM keys, POINT* point);
  virtual LRESULT OnHoverMove(WPARAM keys, POINT* point);
  virtual LRESULT OnMouseEnter(WPARAM keys, POINT* point);
  virtual LRESULT OnMouseExit(WPARAM keys, POINT* point);
  // `delta` is the wheel's high word as an unsigned 16-bit value; receivers
  // turn it into a signed turn with static_cast<short>.
  virtual LRESULT OnWheel(UINT keys, UINT delta, POINT* point);
  virtual bool OnShowChanged(bool visible);
  virtual void OnTooltipText(NMHDR* header);
  virtual void OnTimerFired(UINT_PTR timerId);
  virtual LRESULT OnKeyPress(WPARAM virtualKey, LPARAM keyData);
  virtual LRESULT OnKeyRelease(WPARAM virtualKey, LPARAM keyData);
  virtual LRESULT OnCharInput(WPARAM character, LPARAM keyData);
  virtual LRESULT OnFocusLost(UIObject* newFocus);
  virtual LRESULT OnFocusGained(UIObject* previousFocus);
  // True when the element set the cursor itself.
  virtual bool OnQueryCursor();
  virtual LRESULT SendToHost(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool PostToHost(UINT message, WPARAM wParam, LPARAM lParam);
  // A notification from a child (WM_COMMAND for clicked controls); the base
  // passes it up to the own parent.
  virtual LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam);
  // After the host's client size changed.
  virtual void OnSized();
  virtual void RelayToTooltips(MSG* message);

  // --- Tree, layout and state ---
  // Appends `child` to `parent`'s children (the parent owns it from now on)
  // and lays it out.
  static void AddChild(UIObject* child, UIObject* parent);
  // Layout of the element when it has a size, then of its sized children.
  static void Relayout(UIObject* element);
  // Stores the layout spec (negative sizes keep the current ones), lays out and
  // repaints.
  void SetBounds(int x, int y, int width, int height);
  void SetVisible(bool visible);
  void SetEnabled(bool enabled);
  void SetFixedOrigin() { fixedOrigin_ = true; }
  // Makes a top-level host a per-pixel-alpha layered window; returns
  // whether it is one.
  bool MakeLayered();

  // --- Element timers, dispatched to `target` on the host window ---
  // 0 when the element has no live host window.
  static UINT_PTR SetTimer(UIObject* element, UINT intervalMs, UIObject* target);
  // false (timer left running) when there is no host or it is hidden.
  static bool KillTimer(UIObject* element, UINT_PTR timerId);

  // The shared element fonts (icon-title font at weight 400 and 700), the
  // same handles as DefaultTextFont and SharedIconTitleFont hand out.
  static HFONT DefaultFont();
  static HFONT DefaultBoldFont();

  // --- Fields ---
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  int GetKind() const { return kind_; }
  bool IsEnabled() const { return enabled_; }
  bool IsVisible() const { return visible_; }
  bool IsHovered() const { return hovered_; }
  bool IsDragThrough() const { return dragThrough_; }
  void SetDragThrough(bool value) { dragThrough_ = value; }
  bool HasFixedOrigin() const { return fixedOrigin_; }
  bool HasTooltip() const { return hasTooltip_; }
  void SetHasTooltip(bool value) { hasTooltip_ = value; }
  const RECT& GetRect() const { return rect_; }
  const LayoutSpec& GetSpec() const { return spec_; }
  // Stores a spec without laying out (skins read "size" before AddChild).
  void SetSpec(const LayoutSpec& spec) { spec_ = spec; }
  HCURSOR GetCursor() const { return cursor_; }
  void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
  UIObject* GetParent() const { return parent_; }
  UIObject* GetHoverChild() const { return hoverChild_; }
  UIObject* GetFocusChild() const { return focusChild_; }
  const std::vector<UIObject*>& GetChildren() const { return children_; }
  // The element takes ownership of the brush.
  void SetBackgroundBrush(HBRUSH brush);
  HBRUSH GetBackgroundBrush() const { return backgroundBrush_.get(); }
  // The element takes ownership of the tooltip window.
  void SetTooltipWindow(HWND tooltip) { tooltipWindow_ = tooltip; }
  HWND GetTooltipWindow() const { return tooltipWindow_; }
  bool IsLayered() const { return layered_ != FALSE; }
  // True while a size change of the host is being laid out.
  bool IsResizing() const { return resizing_ != FALSE; }
  // The back buffer of a host (empty before the first paint).
  const BackBuffer& GetBackBuffer() const { return buffer_; }
  // The end of the hover chain below this element, or null.
  UIObject* DeepestHovered() const;

 protected:
  // Remakes the back buffer when the size or the layered flag changed;
  // true when a new one was made.
  bool EnsureBackBuffer();
  // Paints the visible children of `element` into `dc`, each clipped to its
  // own rectangle, its ancestors' rectangles and `clip`.
  static void PaintChildren(UIObject* element, HDC dc, const RECT& clip);
  // The layered paint pipeline; the area is the client rectangle cut to
  // `area` when given.
  BOOL RedrawLayered(const RECT* area);
  // Sends the element's rectangle to the host's tooltip window.
  void UpdateTooltipRect();
  // The element itself or its nearest ancestor with a window.
  UIObject* FindHost();

  int id_ = 0;
  int kind_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool hovered_ = false;
  bool dragThrough_ = false;
  bool fixedOrigin_ = false;
  bool hasTooltip_ = false;
  RECT rect_{};
  LayoutSpec spec_;
  HCURSOR cursor_ = nullptr;
  UIObject* parent_ = nullptr;
  UIObject* hoverChild_ = nullptr;
  UIObject* focusChild_ = nullptr;
  std::vector<UIObject*> children_;
  std::map<UINT_PTR, UIObject*> timers_;
  BOOL tracking_ = FALSE;
  UniqueBrush backgroundBrush_;
  HWND tooltipWindow_ = nullptr;
  BOOL layered_ = FALSE;
  BOOL shownOnce_ = FALSE;
  BOOL resizing_ = FALSE;
  BackBuffer buffer_;

 private:
  // Hover tracking of one element and its chain (ui_input.cpp).
  static LRESULT Track(UIObject* element, WPARAM keys, POINT* point);
  // The deepest hovered descendant when it takes input, else null.
  UIObject* InputTarget() const;
  using PointEvent = LRESULT (UIObject::*)(WPARAM keys, POINT* point);
  using KeyEvent = LRESULT (UIObject::*)(WPARAM key, LPARAM keyData);
  // Default processing of a button message, then `event` on the host itself.
  LRESULT DefaultThenOwn(UINT message, WPARAM wParam, LPARAM lParam, PointEvent event);
  // Default processing of a key message, then `event` on the focus child or
  // on the host itself.
  LRESULT DefaultThenFocus(UINT message, WPARAM wParam, LPARAM lParam, KeyEvent event);
  // `event` on the input target (see InputTarget); returns 0.
  LRESULT HandOn(PointEvent event, WPARAM keys, POINT* point);
};
