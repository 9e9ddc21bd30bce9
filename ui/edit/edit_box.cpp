/*
 * Loads, lays out and paints a skinned text box and keeps its scroll bar in step with the scroll
 * codes it sends. ApplySkin fills the styles, margins and background that Paint uses, and Layout
 * supplies the text area. Changes of text or scroll position request a repaint through Invalidate.
 */
#include "ui/edit/edit_box.h"

#include "ui/controls/control_kinds.h"
#include "ui/controls/control_skin.h"
#include "ui/skin/skin_paint.h"

namespace {
// The bar of an edit box has a longer thumb than other bars.
constexpr int kEditThumbLength = 30;
}  // namespace

UIEditBox::UIEditBox() {
  kind_ = kKindEditBox;
  scrollBar_ = new UIScrollBar;
  scrollBar_->SetMinThumbLength(kEditThumbLength);
  AddChild(scrollBar_, this);
}

bool UIEditBox::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  LoadIdAndSize(skin, node, this);
  background_ = skin->GetImagePart("bkgnd", node);
  if (const Json::Value* text = skin->FindNode("Text", node)) {
    const SkinRect margin = skin->GetRect("margin", text);
    // The fields are reused as left, top, right and bottom amounts for ShrinkBy; they do not
    // describe a rectangle.
    margins_ = RECT{margin.x, margin.y, margin.width, margin.height};
    normalStyle_ = skin->GetTextStyle("normal", text);
    grayedStyle_ = skin->GetTextStyle("grayed", text);
  }
  if (skin->FindNode("ScrollBar", node)) scrollBar_->ApplySkin(skin, "ScrollBar", node);
  return true;
}

void UIEditBox::Layout() {
  UIObject::Layout();
  // An empty rectangle leaves the previous text area in place.
  if (!IsRectEmpty(&rect_)) textArea_ = rect_;
}

void UIEditBox::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(rect_, background_, dc);
  if (text_.empty()) return;
  const RECT area = ShrinkBy(textArea_, margins_);
  DrawSkinText(area, text_.c_str(), &area, dc, normalStyle_);
}

LRESULT UIEditBox::OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM) {
  if (sender != scrollBar_ || message != WM_VSCROLL) return 0;
  // The low word holds the scroll code; the position of a dragged thumb is taken from the bar
  // itself, not from the message.
  const int position =
      ScrolledPosition(scrollBar_->GetRange(), LOWORD(wParam), scrollBar_->GetTrackPosition());
  scrollBar_->SetPosition(position);
  scrollBar_->Layout();
  scrollBar_->Invalidate(nullptr, true);
  scrollOffset_ = position;
  Invalidate(nullptr, true);
  return 0;
}

std::wstring UIEditBox::GetText() { return text_; }

void UIEditBox::SetText(const wchar_t* text) {
  text_ = text ? text : L"";
  Invalidate(nullptr, true);
}
