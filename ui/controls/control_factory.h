#pragma once
// CreateControl: makes a control by its kind number (control_kinds.h),
// loads it from the skin and appends it to its parent.

class IResource;
class UIObject;
namespace Json {
class Value;
}

// Null for kinds without a class (5 and unknown numbers) and without a
// parent, which is required: the parent owns the control. With a skin, the
// control's ApplySkin reads `path` below `base` (below the skin's "cfg" when
// base is null); its result is ignored.
UIObject* CreateControl(int kind, IResource* skin, UIObject* parent, const char* path, const Json::Value* base);
