#pragma once
// UIPane: a skinned background ("bkgnd") that holds other controls.

#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIPane : public UIObject {
 public:
  UIPane();

  // "id", "size", "bkgnd". Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

 private:
  SkinPart background_;
};
