#pragma once
// A file held in memory, as the signature check reads files: for its unit
// test, its fuzz target and its native probe.
#include <string_view>

#include "setup/package/authenticode.h"

class MemoryFile final : public authenticode::ByteSource {
 public:
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
  bool Read(uint64_t offset, char* buffer, uint32_t count) override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    bytes_.copy(buffer, count, static_cast<size_t>(offset));
    return true;
  }

 private:
  std::string_view bytes_;
};
