#pragma once
// Finding a control's own node in the skin and reading the keys that most
// controls share.

#include "ui/resource.h"
#include "ui/ui_object.h"

// The control's node, or null when the skin has none (then nothing is read:
// a missing node must not make the keys resolve from the skin's root).
const Json::Value* FindControlNode(IResource* skin, const char* path, const Json::Value* base);
// The node as above, after its "id" and "size" went into the element.
const Json::Value* ReadIdAndSize(IResource* skin, const char* path, const Json::Value* base, UIObject& element);
