#pragma once
// UITabCtrl: a row of tabs, one of them selected. Pressing another tab
// selects it and sends the tab's id as WM_COMMAND, up the element tree and
// to the owning window.
//
// Tabs are added by code: AddTab appends, RemoveTab and ClearTabs take them
// away, SelectTab selects without notifying anybody.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UITabCtrl : public UIObject {
 public:
  struct Tab {
    int id = 0;
    std::wstring text;
    RECT rect{};
    bool visible = true;
  };

  UITabCtrl();

  // Reads "bkgnd", "Item/normal", "Item/pressed", "Text/normal" and
  // "Text/pressed". The owner places the control.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Layout() override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  LRESULT OnPress(WPARAM keys, POINT* point) override;

  // --- Tabs ---
  // Returns the new tab's index.
  int AddTab(int id, const wchar_t* text);
  // false for an index out of range; the selection stays on the same tab, or
  // none when that one is removed.
  bool RemoveTab(int index);
  void ClearTabs();
  int GetTabCount() const { return static_cast<int>(tabs_.size()); }
  const Tab& GetTab(int index) const { return tabs_.at(static_cast<size_t>(index)); }
  void SetTabVisible(int index, bool visible);
  // -1 selects none; no notification.
  void SelectTab(int index);
  int GetSelected() const { return selected_; }

 private:
  // Measures the texts in the normal font and places the tabs.
  void PlaceTabs(HDC dc);
  void TabsChanged();

  std::vector<Tab> tabs_;
  int selected_ = -1;
  SkinPart background_;
  SkinPart itemNormal_;
  SkinPart itemSelected_;
  TextStyle textNormal_;
  TextStyle textSelected_;
};
