#pragma once
// UIToolBar: a row of image buttons and separators drawn from one image
// strip. The strip holds one column per image and four rows: normal,
// lighted, pressed and disabled. A click on an enabled item sends the item's
// command id as WM_COMMAND, up the element tree and to the owning window.
//
// Items are added by code: AddButton and AddSeparator append, RemoveItem and
// ClearItems take them away; the strip comes from SetImageStrip.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/lists/tooltip.h"
#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIToolBar : public UIObject {
 public:
  enum State { kNormal = 0, kLighted = 2, kPressed = 3 };

  struct Item {
    int commandId = 0;
    int imageIndex = 0;
    RECT rect{};
    bool visible = true;
    bool enabled = true;
    bool keepHover = false;  // stays hot when the pointer leaves the bar
    std::wstring tooltip;
    bool separator = false;
  };

  UIToolBar();
  ~UIToolBar() override;

  // Reads "id", "size", "bkgnd" and "seperator".
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Layout() override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  LRESULT OnHoverMove(WPARAM keys, POINT* point) override;
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  LRESULT OnClick(WPARAM keys, POINT* point) override;
  LRESULT OnMouseExit(WPARAM keys, POINT* point) override;
  void RelayToTooltips(MSG* message) override;

  // --- Items; each returns the new item's index ---
  int AddButton(int commandId, int imageIndex, const wchar_t* tooltip = nullptr);
  int AddSeparator();
  // false for an index out of range.
  bool RemoveItem(int index);
  void ClearItems();
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  const Item& GetItem(int index) const { return items_.at(static_cast<size_t>(index)); }
  void SetItemEnabled(int index, bool enabled);
  void SetItemVisible(int index, bool visible);
  void SetItemKeepHover(int index, bool keepHover);

  // The strip stays owned by the caller (normally the skin package) and must
  // outlive the bar.
  void SetImageStrip(CHBitmap* strip, int imageWidth, int imageHeight);
  // Room left and right of every item, and a downward shift of all items.
  void SetSpacing(int spacing);
  void SetTopOffset(int offset);

  int GetHotItem() const { return hotItem_; }
  int GetState() const { return state_; }
  CHTooltip& Tooltip() { return tooltip_; }

 private:
  // Places the items (and registers their tips) when something changed.
  void LayoutItems();
  void ItemsChanged();
  int ItemAt(const POINT& point) const;
  void SetState(int state);
  // The hand over an enabled item, the arrow elsewhere.
  void ChooseCursor(const POINT& point);
  void ForgetTip(const Item& item);

  std::vector<Item> items_;
  int hotItem_ = -1;
  int state_ = kNormal;
  CHBitmap* strip_ = nullptr;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  int spacing_ = 0;
  int topOffset_ = 0;
  bool layoutPending_ = true;
  SkinPart background_;
  SkinPart separator_;
  CHTooltip tooltip_;
};
