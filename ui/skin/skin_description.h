#pragma once
// The skin description of a skin package, without Win32: reading it, finding
// a node by its "/"-separated path, and sorting the package's blobs into the
// sections that the description lists. UIResource builds on these.

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The integer that a skin value stands for: integers as they are (low 32
// bits), booleans 1/0, fractions truncated towards zero, decimal strings
// parsed, anything else 0.
int SkinInt(const Json::Value& value);

// Member `key` of an object node, or null.
const Json::Value* SkinMember(const Json::Value* node, std::string_view key);

// Lenient parse: what was read before an error stays.
void ParseSkinDescription(std::string_view text, Json::Value& out);

// The node at `path` below `start` (empty components are skipped); null when
// a component is missing or `start` is null.
const Json::Value* FindSkinNode(const Json::Value* start, const char* path);

// Section name -> blob id -> bytes: for every entry {"id": n} of the arrays
// under "res", the blob with that id when the package has one.
using SkinSections = std::map<std::string, std::map<int, std::string>>;
SkinSections SortSkinBlobs(const Json::Value& description,
                           std::vector<std::pair<std::uint32_t, std::string>> blobs);
