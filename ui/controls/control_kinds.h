#pragma once
// The kind numbers of the controls: what CreateControl takes and what the
// constructors that record their kind store in the element's kind field.

enum ControlKind : int {
  kKindPane = 1,
  kKindButton = 2,
  kKindToolBar = 3,
  kKindTabCtrl = 4,
  kKindFrameWindow = 5,  // not made by the factory
  kKindListView = 6,
  kKindScrollBar = 7,
  kKindHeader = 8,
  kKindLabel = 9,
  kKindCheckBox = 10,
  kKindCheckBoxEx = 11,
  kKindRadioBox = 12,
  kKindProgress = 13,
  kKindDropButton = 14,
  kKindEditBox = 15,
};
