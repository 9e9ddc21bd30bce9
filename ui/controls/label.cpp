#include "ui/controls/label.h"

#include "ui/controls/control_skin.h"
#include "ui/skin/skin_paint.h"

namespace {
// Centred, vertically centred, one line.
constexpr UINT32 kLabelAlign = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}  // namespace

UILabel::UILabel() {
  style_.align = kLabelAlign;
  // A label lying in the title band does not stop the window from being
  // dragged there.
  SetDragThrough(true);
}

bool UILabel::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  TextStyle style = skin->GetTextStyle("text", node);
  {
    CHLockGuard guard(lock_);
    style_ = std::move(style);
  }
  LoadSize(skin, node, this);
  return true;
}

void UILabel::Paint(HDC dc, const RECT* elementRect, const RECT*) {
  CHLockGuard guard(lock_);
  if (!style_.text.empty()) DrawSkinText(*elementRect, nullptr, nullptr, dc, style_);
}

void UILabel::SetText(const wchar_t* text) {
  {
    CHLockGuard guard(lock_);
    style_.text = text ? text : L"";
  }
  Invalidate(nullptr, true);
}

std::wstring UILabel::GetText() {
  CHLockGuard guard(lock_);
  return style_.text;
}

TextStyle UILabel::GetTextStyle() {
  CHLockGuard guard(lock_);
  return style_;
}
