#pragma once
// UIEditBox: a skinned box that shows a text, the base of the two editors
// (CXEdit, CXEditCtrl). It owns a scroll bar that it configures from the
// skin's "ScrollBar" node and whose scroll codes it handles; it never places
// the bar itself. Notifications of its children stop here.

#include <string>

#include "ui/controls/scroll_bar.h"
#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIEditBox : public UIObject {
 public:
  UIEditBox();

  // "id", "size", "bkgnd"; "Text": "margin", styles "normal" and "grayed";
  // "ScrollBar" for the bar when present. Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  // The element layout; the text area follows a non-empty rectangle.
  void Layout() override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  // Scroll codes from the own bar move it; nothing goes further up.
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override;

  // A copy of the text.
  virtual std::wstring GetText();
  // Stores the text (null gives the empty string) and repaints.
  virtual void SetText(const wchar_t* text);

  UIScrollBar* GetScrollBar() const { return scrollBar_; }
  int GetScrollOffset() const { return scrollOffset_; }
  const RECT& GetTextArea() const { return textArea_; }
  const RECT& GetTextMargins() const { return margins_; }
  const TextStyle& GetNormalStyle() const { return normalStyle_; }

 protected:
  TextStyle normalStyle_;
  TextStyle grayedStyle_;  // loaded; nothing draws with it
  SkinPart background_;
  std::wstring text_;
  RECT margins_{};
  RECT textArea_{};
  UIScrollBar* scrollBar_ = nullptr;  // a child: owned by the tree
  int scrollOffset_ = 0;
};
