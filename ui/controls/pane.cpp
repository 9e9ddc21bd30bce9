/*
 * Loads a pane's id, size and background from its skin node and paints that background over the
 * pane's own rectangle, not the one passed to Paint.
 */
#include "ui/controls/pane.h"

#include "ui/controls/control_kinds.h"
#include "ui/controls/control_skin.h"
#include "ui/skin/skin_paint.h"

UIPane::UIPane() { kind_ = kKindPane; }

bool UIPane::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  LoadIdAndSize(skin, node, this);
  background_ = skin->GetImagePart("bkgnd", node);
  return true;
}

void UIPane::Paint(HDC dc, const RECT*, const RECT*) { DrawSkinPart(rect_, background_, dc); }
