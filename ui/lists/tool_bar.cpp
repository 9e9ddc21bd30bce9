/*
 * Keeps a row of image buttons and separators, draws them and reports clicks as WM_COMMAND.
 * Changes to the items only mark the layout as pending; the next Paint or OnHoverMove places them,
 * while Layout does it at once. Hovering sets hotItem_, and a click acts on that index rather than
 * on its own point, so a hover has to come first. state_ belongs to the whole bar but shows only
 * on the hot item.
 */
#include "ui/lists/tool_bar.h"

#include "ui/controls/control_kinds.h"
#include "ui/controls/control_skin.h"
#include "ui/skin/bitmap.h"
#include "ui/lists/bar_layout.h"
#include "ui/lists/skin_node.h"
#include "ui/skin/skin_paint.h"

namespace {

constexpr int kStripRowDisabled = 3;

}  // namespace

UIToolBar::UIToolBar() { kind_ = kKindToolBar; }

UIToolBar::~UIToolBar() = default;

bool UIToolBar::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = FindControlNode(skin, path, base);
  if (!node) return true;
  LoadIdAndSize(skin, node, this);
  background_ = skin->GetImagePart("bkgnd", node);
  separator_ = skin->GetImagePart("seperator", node);
  ItemsChanged();
  return true;
}

void UIToolBar::Layout() {
  UIObject::Layout();
  layoutPending_ = true;
  LayoutItems();
}

void UIToolBar::LayoutItems() {
  layoutPending_ = false;
  std::vector<ToolBarSlot> slots;
  slots.reserve(items_.size());
  // One slot per item, hidden ones included, so that rects[i] matches items_[i]. A separator takes
  // its width from its skin image, a button from the strip's cell.
  for (const Item& item : items_) slots.push_back({item.separator ? separator_.bgWidth : imageWidth_, item.visible});
  const std::vector<RECT> rects = PlaceToolBarItems(rect_, slots, spacing_, imageHeight_, topOffset_);
  const HWND owner = GetHostWindow();
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    item.rect = rects[i];
    if (item.tooltip.empty() || item.separator) continue;
    if (item.visible) {
      // Repeated on each layout so that the tip follows the item's rectangle. The command id is
      // the key: two items with tips and the same id share one registration, and the later one
      // sets its area and text.
      tooltip_.SetTool(owner, static_cast<UINT_PTR>(item.commandId), item.rect, item.tooltip.c_str());
    } else {
      tooltip_.RemoveTool(owner, static_cast<UINT_PTR>(item.commandId));
    }
  }
}

void UIToolBar::ItemsChanged() {
  layoutPending_ = true;
  Invalidate(nullptr, true);
}

void UIToolBar::Paint(HDC dc, const RECT* elementRect, const RECT*) {
  if (layoutPending_) LayoutItems();
  DrawSkinPart(*elementRect, background_, dc);
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (!item.visible) continue;
    if (item.separator) {
      DrawSkinPart(item.rect, separator_, dc);
      continue;
    }
    if (!strip_) continue;
    // Disabled wins over hot. With 16 by 16 cells and image 2, the source corner is (32, 0)
    // normally, (32, 16) lighted, (32, 32) pressed and (32, 48) disabled.
    int row = 0;
    if (!item.enabled) {
      row = kStripRowDisabled;
    } else if (static_cast<int>(i) == hotItem_ && (state_ == kLighted || state_ == kPressed)) {
      row = state_ == kLighted ? 1 : 2;
    }
    strip_->DrawTo(dc, item.rect.left, item.rect.top, imageWidth_, imageHeight_, imageWidth_ * item.imageIndex,
                   imageHeight_ * row, imageWidth_, imageHeight_);
  }
}

int UIToolBar::ItemAt(const POINT& point) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (item.visible && !item.separator && PtInRect(&item.rect, point)) return static_cast<int>(i);
  }
  return -1;
}

void UIToolBar::SetState(int state) {
  state_ = state;
  Invalidate(nullptr, true);
}

void UIToolBar::ChooseCursor(const POINT& point) {
  const int under = ItemAt(point);
  const bool hand = under >= 0 && items_[static_cast<size_t>(under)].enabled;
  cursor_ = LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW);
  ::SetCursor(cursor_);
}

LRESULT UIToolBar::OnHoverMove(WPARAM, POINT* point) {
  if (!enabled_ || !visible_ || !point) return 0;
  if (layoutPending_) LayoutItems();
  const int hot = ItemAt(*point);
  ChooseCursor(*point);
  // Acts only on a change of item, so small moves within a pressed button leave it pressed.
  if (hot != hotItem_) {
    hotItem_ = hot;
    SetState(hot >= 0 ? kLighted : kNormal);
  }
  return 0;
}

LRESULT UIToolBar::OnPress(WPARAM, POINT* point) {
  state_ = kPressed;
  if (point) ChooseCursor(*point);
  Invalidate(nullptr, true);
  return 0;
}

LRESULT UIToolBar::OnClick(WPARAM keys, POINT* point) {
  UIObject::OnClick(keys, point);
  SetState(kLighted);
  if (hotItem_ < 0 || hotItem_ >= GetItemCount()) return 0;
  const Item& item = items_[static_cast<size_t>(hotItem_)];
  if (!item.enabled) return 0;
  // The hot index stays while the state turns normal, so the button looks unlit until the next
  // press or change of hot item.
  SetState(kNormal);
  // Command and owner are copied first; the item reference must not be used after the
  // notification, as a handler may add or remove items.
  const WORD command = static_cast<WORD>(item.commandId);
  const HWND owner = GetHostWindow();
  if (parent_) parent_->OnChildNotify(this, WM_COMMAND, command, reinterpret_cast<LPARAM>(owner));
  SendToHost(WM_COMMAND, command, reinterpret_cast<LPARAM>(owner));
  return 0;
}

LRESULT UIToolBar::OnMouseExit(WPARAM, POINT*) {
  // With keepHover the hot index and state survive the exit; a later hover over another spot in
  // the bar replaces them.
  if (hotItem_ >= 0 && hotItem_ < GetItemCount() && items_[static_cast<size_t>(hotItem_)].keepHover) return 0;
  hotItem_ = -1;
  SetState(kNormal);
  return 0;
}

void UIToolBar::RelayToTooltips(MSG* message) {
  if (message && message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST) tooltip_.Relay(message);
  UIObject::RelayToTooltips(message);
}

int UIToolBar::AddButton(int commandId, int imageIndex, const wchar_t* tooltip) {
  Item item;
  item.commandId = commandId;
  item.imageIndex = imageIndex;
  if (tooltip) item.tooltip = tooltip;
  items_.push_back(std::move(item));
  ItemsChanged();
  return GetItemCount() - 1;
}

int UIToolBar::AddSeparator() {
  Item item;
  item.separator = true;
  items_.push_back(item);
  ItemsChanged();
  return GetItemCount() - 1;
}

void UIToolBar::ForgetTip(const Item& item) {
  if (!item.tooltip.empty() && !item.separator)
    tooltip_.RemoveTool(GetHostWindow(), static_cast<UINT_PTR>(item.commandId));
}

bool UIToolBar::RemoveItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  // Must come before the erase, because the tip is found by the item's command id.
  ForgetTip(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  // Hot 3 becomes 2 when item 1 goes; if the hot item itself goes there is none, and the state
  // falls back with it.
  hotItem_ = IndexAfterRemoval(hotItem_, index);
  if (hotItem_ < 0) state_ = kNormal;
  ItemsChanged();
  return true;
}

void UIToolBar::ClearItems() {
  for (const Item& item : items_) ForgetTip(item);
  items_.clear();
  hotItem_ = -1;
  state_ = kNormal;
  ItemsChanged();
}

void UIToolBar::SetItemEnabled(int index, bool enabled) {
  if (index < 0 || index >= GetItemCount()) return;
  items_[static_cast<size_t>(index)].enabled = enabled;
  Invalidate(nullptr, true);
}

void UIToolBar::SetItemVisible(int index, bool visible) {
  if (index < 0 || index >= GetItemCount()) return;
  items_[static_cast<size_t>(index)].visible = visible;
  // OnClick does not check visibility, so a hidden item must not stay hot or it could still send
  // its command.
  if (!visible && hotItem_ == index) {
    hotItem_ = -1;
    state_ = kNormal;
  }
  ItemsChanged();
}

void UIToolBar::SetItemKeepHover(int index, bool keepHover) {
  if (index >= 0 && index < GetItemCount()) items_[static_cast<size_t>(index)].keepHover = keepHover;
}

// With a null strip the buttons are not drawn, but they keep their places and still react.
void UIToolBar::SetImageStrip(CHBitmap* strip, int imageWidth, int imageHeight) {
  strip_ = strip;
  imageWidth_ = imageWidth;
  imageHeight_ = imageHeight;
  ItemsChanged();
}

void UIToolBar::SetSpacing(int spacing) {
  spacing_ = spacing;
  ItemsChanged();
}

void UIToolBar::SetTopOffset(int offset) {
  topOffset_ = offset;
  ItemsChanged();
}
