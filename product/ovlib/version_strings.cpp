#include "product/ovlib/version_strings.h"

#include <cstring>

namespace {

// One node of the version block: a length-prefixed record with a key, a value
// and child records, each part aligned to 4 bytes from the block start.
struct Node {
  size_t begin = 0;      // offset of the record
  size_t end = 0;        // offset just past the record
  std::wstring key;
  size_t valueBegin = 0;
  size_t valueLength = 0;  // as stored: bytes for binary values, characters for text
  bool isText = false;
  size_t childrenBegin = 0;
};

size_t Align4(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

unsigned ReadWord(const unsigned char* bytes, size_t offset) {
  return static_cast<unsigned>(bytes[offset]) | (static_cast<unsigned>(bytes[offset + 1]) << 8);
}

bool ReadNode(const unsigned char* bytes, size_t limit, size_t offset, Node& node) {
  if (offset + 6 > limit) return false;
  size_t length = ReadWord(bytes, offset);
  if (length < 6 || offset + length > limit) return false;
  node.begin = offset;
  node.end = offset + length;
  node.valueLength = ReadWord(bytes, offset + 2);
  node.isText = ReadWord(bytes, offset + 4) == 1;
  node.key.clear();
  size_t cursor = offset + 6;
  for (;;) {
    if (cursor + 2 > node.end) return false;
    wchar_t c = static_cast<wchar_t>(ReadWord(bytes, cursor));
    cursor += 2;
    if (c == 0) break;
    node.key.push_back(c);
  }
  node.valueBegin = Align4(cursor);
  size_t valueBytes = node.isText ? node.valueLength * 2 : node.valueLength;
  if (node.valueBegin + valueBytes > node.end) {
    // Some writers count the text value in bytes; keep what fits.
    valueBytes = node.valueBegin <= node.end ? node.end - node.valueBegin : 0;
    if (node.isText) node.valueLength = valueBytes / 2;
  }
  node.childrenBegin = Align4(node.valueBegin + valueBytes);
  return true;
}

std::wstring TextValue(const unsigned char* bytes, const Node& node) {
  std::wstring text;
  for (size_t i = 0; i < node.valueLength; ++i) {
    wchar_t c = static_cast<wchar_t>(ReadWord(bytes, node.valueBegin + i * 2));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

bool ReadVersionStrings(const unsigned char* block, size_t size, std::map<std::wstring, std::wstring>& strings) {
  Node root;
  if (!block || !ReadNode(block, size, 0, root) || root.key != L"VS_VERSION_INFO") return false;
  for (size_t offset = root.childrenBegin; offset < root.end;) {
    Node child;
    if (!ReadNode(block, root.end, offset, child)) return false;
    offset = Align4(child.end);
    if (child.key != L"StringFileInfo") continue;
    Node table;
    if (child.childrenBegin >= child.end || !ReadNode(block, child.end, child.childrenBegin, table)) return false;
    for (size_t entryOffset = table.childrenBegin; entryOffset < table.end;) {
      Node entry;
      if (!ReadNode(block, table.end, entryOffset, entry)) return false;
      entryOffset = Align4(entry.end);
      strings[entry.key] = TextValue(block, entry);
    }
    return true;
  }
  return false;
}
