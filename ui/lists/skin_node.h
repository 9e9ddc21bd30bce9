#pragma once
// Finding a control's own node in the skin.

#include "ui/skin/resource.h"

// The control's node, or null when the skin has none (then nothing is read:
// a missing node must not make the keys resolve from the skin's root).
const Json::Value* FindControlNode(IResource* skin, const char* path, const Json::Value* base);
