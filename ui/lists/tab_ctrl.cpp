#include "ui/lists/tab_ctrl.h"

#include "sys/base/unique_handle.h"
#include "ui/controls/control_kinds.h"
#include "ui/lists/bar_layout.h"
#include "ui/lists/skin_node.h"
#include "ui/skin/skin_paint.h"

namespace {

// Centred on one line.
constexpr UINT32 kTabTextFormat = 37;

// The previous font goes back before returning, since the device context belongs to the caller. A
// failed measurement leaves the width at 0.
int TextWidth(HDC dc, HFONT font, const std::wstring& text) {
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  return size.cx;
}

}  // namespace

UITabCtrl::UITabCtrl() { kind_ = kKindTabCtrl; }

bool UITabCtrl::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = FindControlNode(skin, path, base);
  if (!node) return true;
  background_ = skin->GetImagePart("bkgnd", node);
  itemNormal_ = skin->GetImagePart("Item/normal", node);
  itemSelected_ = skin->GetImagePart("Item/pressed", node);
  textNormal_ = skin->GetTextStyle("Text/normal", node);
  textSelected_ = skin->GetTextStyle("Text/pressed", node);
  TabsChanged();
  return true;
}

void UITabCtrl::PlaceTabs(HDC dc) {
  // Widths come from the normal font even for the selected tab, so selecting another tab does not
  // shift the row.
  HFONT font = textNormal_.font ? textNormal_.font : DefaultFont();
  std::vector<int> widths;
  std::vector<bool> visible;
  for (const Tab& tab : tabs_) {
    widths.push_back(TabWidth(TextWidth(dc, font, tab.text)));
    visible.push_back(tab.visible);
  }
  // The :: is needed because the member of the same name hides the free function. Hidden tabs keep
  // their entry in both vectors, so rects[i] belongs to tabs_[i].
  const std::vector<RECT> rects = ::PlaceTabs(rect_, widths, visible);
  for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i].rect = rects[i];
}

void UITabCtrl::Layout() {
  UIObject::Layout();
  // Presses may come before the first paint: the tabs are placed now too.
  UniqueHdc measuring(CreateCompatibleDC(nullptr));
  if (measuring) PlaceTabs(measuring.get());
}

void UITabCtrl::TabsChanged() {
  Layout();
  Invalidate(nullptr, true);
}

void UITabCtrl::Paint(HDC dc, const RECT* elementRect, const RECT*) {
  DrawSkinPart(*elementRect, background_, dc);
  PlaceTabs(dc);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const Tab& tab = tabs_[i];
    if (!tab.visible) continue;
    const bool selected = static_cast<int>(i) == selected_;
    DrawSkinPart(tab.rect, selected ? itemSelected_ : itemNormal_, dc);
    TextStyle style = selected ? textSelected_ : textNormal_;
    style.align = kTabTextFormat;
    DrawSkinText(tab.rect, tab.text.c_str(), nullptr, dc, style);
  }
}

LRESULT UITabCtrl::OnPress(WPARAM, POINT* point) {
  if (!enabled_ || !visible_ || !point) return 0;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const Tab& tab = tabs_[i];
    if (!tab.visible || !PtInRect(&tab.rect, *point)) continue;
    if (static_cast<int>(i) == selected_) return 0;
    selected_ = static_cast<int>(i);
    Invalidate(nullptr, true);
    // Copied before the calls out, so a handler that changes the tabs cannot alter the id sent to
    // the host. Only the low 16 bits travel: 65537 would arrive as 1.
    const WORD command = static_cast<WORD>(tab.id);
    if (parent_) parent_->OnChildNotify(this, WM_COMMAND, command, reinterpret_cast<LPARAM>(this));
    SendToHost(WM_COMMAND, command, reinterpret_cast<LPARAM>(GetHostWindow()));
    return 0;
  }
  return 0;
}

int UITabCtrl::AddTab(int id, const wchar_t* text) {
  Tab tab;
  tab.id = id;
  if (text) tab.text = text;
  tabs_.push_back(std::move(tab));
  TabsChanged();
  return GetTabCount() - 1;
}

bool UITabCtrl::RemoveTab(int index) {
  if (index < 0 || index >= GetTabCount()) return false;
  tabs_.erase(tabs_.begin() + index);
  // Selected 2 becomes 1 when tab 0 goes.
  selected_ = IndexAfterRemoval(selected_, index);
  TabsChanged();
  return true;
}

void UITabCtrl::ClearTabs() {
  tabs_.clear();
  selected_ = -1;
  TabsChanged();
}

void UITabCtrl::SetTabVisible(int index, bool visible) {
  if (index < 0 || index >= GetTabCount()) return;
  tabs_[static_cast<size_t>(index)].visible = visible;
  TabsChanged();
}

void UITabCtrl::SelectTab(int index) {
  selected_ = index >= 0 && index < GetTabCount() ? index : -1;
  Invalidate(nullptr, true);
}
