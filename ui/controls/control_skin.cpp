/*
 * Reads the settings that skinned controls have in common out of their skin node and sends their
 * click reports. Controls call the loaders from ApplySkin and keep the result, so painting only
 * has to pick an entry by state index.
 */
#include "ui/controls/control_skin.h"

#include "ui/tree/ui_object.h"

// The order must match StateIndex, because the loaders use the same index for the key, the part
// and the style.
const char* const kStateKeys[kStateCount] = {"normal", "grayed", "lighted", "pressed", "focused"};

void LoadStateSkin(IResource* skin, const Json::Value* node, StateSkin& out) {
  for (int i = 0; i < kStateCount; ++i) out.parts[i] = skin->GetImagePart(kStateKeys[i], node);
  const Json::Value* text = skin->FindNode("Text", node);
  if (!text) return;
  const SkinRect margin = skin->GetRect("margin", text);
  // The four numbers are used as left, top, right and bottom insets, although the rectangle type
  // calls the last two width and height.
  out.margins = RECT{margin.x, margin.y, margin.width, margin.height};
  for (int i = 0; i < kStateCount; ++i) out.styles[i] = skin->GetTextStyle(kStateKeys[i], text);
}

void LoadSize(IResource* skin, const Json::Value* node, UIObject* control) {
  const SkinRect size = skin->GetRect("size", node);
  control->SetSpec(LayoutSpec{size.x, size.y, size.width, size.height});
}

void LoadIdAndSize(IResource* skin, const Json::Value* node, UIObject* control) {
  control->SetId(skin->GetInt("id", node));
  LoadSize(skin, node, control);
}

// An area of 0, 0, 100, 30 with margins 5, 2, 5, 2 becomes 5, 2, 95, 28. Nothing is clamped, so
// margins larger than the area give an inverted rectangle.
RECT ShrinkBy(const RECT& area, const RECT& margins) {
  return RECT{area.left + margins.left, area.top + margins.top, area.right - margins.right,
              area.bottom - margins.bottom};
}

void NotifyParentOfClick(UIObject* control) {
  if (UIObject* parent = control->GetParent())
    parent->OnChildNotify(control, WM_COMMAND, LOWORD(control->GetId()), reinterpret_cast<LPARAM>(control));
}

void NotifyHostOfClick(UIObject* control) {
  HWND owner = control->GetHostWindow();
  control->SendToHost(WM_COMMAND, LOWORD(control->GetId()), reinterpret_cast<LPARAM>(owner));
}
