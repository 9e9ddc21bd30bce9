/*
 * Maps a kind number to a new control through a table of creator functions, so adding a control
 * needs no change to the lookup itself. The new control is skinned first and attached to its
 * parent afterwards.
 */
#include "ui/controls/control_factory.h"

#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control_kinds.h"
#include "ui/controls/label.h"
#include "ui/controls/pane.h"
#include "ui/controls/progress.h"
#include "ui/controls/radio_box.h"
#include "ui/controls/scroll_bar.h"
#include "ui/edit/edit_box.h"

namespace {

template <typename Control>
UIObject* Make() {
  return new Control;
}

// One row per kind that has a class; a new control adds its row here.
const struct {
  int kind;
  UIObject* (*make)();
} kControlClasses[] = {
    {kKindPane, &Make<UIPane>},
    {kKindButton, &Make<UIButton>},
    {kKindScrollBar, &Make<UIScrollBar>},
    {kKindLabel, &Make<UILabel>},
    {kKindCheckBox, &Make<UICheckBox>},
    {kKindRadioBox, &Make<UIRadioBox>},
    {kKindProgress, &Make<UIProgress>},
    {kKindEditBox, &Make<UIEditBox>},
};

}  // namespace

UIObject* CreateControl(int kind, IResource* skin, UIObject* parent, const char* path, const Json::Value* base) {
  if (!parent) return nullptr;
  UIObject* control = nullptr;
  // The scan does not stop at a match, so each kind may have only one row: a second would replace
  // the first control without freeing it.
  for (const auto& entry : kControlClasses) {
    if (entry.kind == kind) control = entry.make();
  }
  if (!control) return nullptr;
  if (skin) control->ApplySkin(skin, path, base);
  UIObject::AddChild(control, parent);
  return control;
}
