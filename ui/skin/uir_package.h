#pragma once
// The ".uir" skin container: magic ".uir", the description length J and the
// J description bytes, the blob count N and N blobs of (id, size, bytes); all
// integers are unsigned 32-bit little-endian. Pure byte handling, shared by
// the toolkit and the skin packer.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct UirPackage {
  std::string description;  // all J bytes, as stored
  std::vector<std::pair<std::uint32_t, std::string>> blobs;  // in stored order
};

enum class UirError {
  kNone,
  kBadMagic,       // not a skin package
  kTruncated,      // a length runs past the end of the data
};

// Reads a package; never reads past `bytes`. Bytes after the last blob are
// ignored.
UirError ParseUirPackage(std::string_view bytes, UirPackage& package);
std::string WriteUirPackage(const UirPackage& package);
// The description text up to its first NUL.
std::string_view UirDescriptionText(const UirPackage& package);
