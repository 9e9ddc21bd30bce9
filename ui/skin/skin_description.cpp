#include "ui/skin/skin_description.h"

#include "sys/json/json_text.h"

#include <cmath>
#include <cstdlib>

int SkinInt(const Json::Value& value) {
  if (value.isBool()) return value.asBool() ? 1 : 0;
  // The step through uint32_t keeps the low 32 bits, so 4294967295 reads as -1.
  if (value.isInt64()) return static_cast<int>(static_cast<std::uint32_t>(value.asInt64()));
  if (value.isUInt64()) return static_cast<int>(static_cast<std::uint32_t>(value.asUInt64()));
  if (value.isDouble()) {
    const double truncated = std::trunc(value.asDouble());
    // Only values that fit a 64-bit integer convert; the rest read as 0.
    if (!(std::fabs(truncated) < 9.2e18)) return 0;
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<long long>(truncated)));
  }
  if (value.isString()) {
    const std::string text = value.asString();
    return static_cast<int>(static_cast<std::uint32_t>(std::strtoll(text.c_str(), nullptr, 10)));
  }
  return 0;
}

const Json::Value* SkinMember(const Json::Value* node, std::string_view key) {
  if (!node || !node->isObject()) return nullptr;
  return node->find(key.data(), key.data() + key.size());
}

void ParseSkinDescription(std::string_view text, Json::Value& out) {
  out = Json::Value();
  ParseJsonPrefix(text, out);
}

// Each turn cuts the first component off `rest` and steps into that member: "a//b" visits a, skips
// the empty component, then visits b. An empty or null path returns `start` itself.
const Json::Value* FindSkinNode(const Json::Value* start, const char* path) {
  const Json::Value* node = start;
  std::string_view rest(path ? path : "");
  while (node && !rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (component.empty()) continue;  // leading, trailing or doubled "/"
    node = SkinMember(node, component);
  }
  return node;
}

SkinSections SortSkinBlobs(const Json::Value& description,
                           std::vector<std::pair<std::uint32_t, std::string>> blobs) {
  std::map<int, std::string> byId;
  // Of two blobs with the same id, the later one wins.
  for (auto& [id, blob] : blobs) byId[static_cast<int>(id)] = std::move(blob);
  SkinSections sections;
  const Json::Value* res = SkinMember(&description, "res");
  if (!res || !res->isObject()) return sections;
  for (const std::string& section : res->getMemberNames()) {
    const Json::Value& list = (*res)[section];
    if (!list.isArray()) continue;
    for (const Json::Value& entry : list) {
      const Json::Value* id = SkinMember(&entry, "id");
      auto blob = byId.find(id ? SkinInt(*id) : 0);
      // The bytes are copied, not moved, because several entries may name the same id. An entry
      // without an id looks up blob 0.
      if (blob != byId.end()) sections[section][blob->first] = blob->second;
    }
  }
  return sections;
}
