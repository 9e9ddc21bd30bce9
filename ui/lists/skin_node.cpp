/*
 * Finds a control's skin node; a null skin gives null.
 */
#include "ui/lists/skin_node.h"

const Json::Value* FindControlNode(IResource* skin, const char* path, const Json::Value* base) {
  if (!skin) return nullptr;
  return skin->FindNode(path ? path : "", base);
}
