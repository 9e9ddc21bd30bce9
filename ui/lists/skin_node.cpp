#include "ui/lists/skin_node.h"

const Json::Value* FindControlNode(IResource* skin, const char* path, const Json::Value* base) {
  if (!skin) return nullptr;
  return skin->FindNode(path ? path : "", base);
}

const Json::Value* ReadIdAndSize(IResource* skin, const char* path, const Json::Value* base, UIObject& element) {
  const Json::Value* node = FindControlNode(skin, path, base);
  if (!node) return nullptr;
  element.SetId(skin->GetInt("id", node));
  const SkinRect size = skin->GetRect("size", node);
  element.SetSpec(LayoutSpec{size.x, size.y, size.width, size.height});
  return node;
}
