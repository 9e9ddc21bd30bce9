/*
 * Reads and writes the container in one forward pass. While parsing, a single cursor, `at`, starts
 * behind the magic and advances only when a read succeeds, so each read begins where the last one
 * ended. The result is built in a local package and moved out at the end, so a failed parse leaves
 * the caller's package untouched.
 */
#include "ui/skin/uir_package.h"

namespace {

constexpr std::string_view kMagic(".uir", 4);

// The bytes are folded from the last to the first: 10 01 00 00 gives 0x110, which is 272.
bool ReadU32(std::string_view bytes, size_t& at, std::uint32_t& value) {
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  at += 4;
  return true;
}

// Needs `at` within `bytes`, or the subtraction wraps; the ReadU32 before each call ensures it.
// Comparing against the remainder also avoids an overflowing `at + count`.
bool ReadBytes(std::string_view bytes, size_t& at, std::uint32_t count, std::string& out) {
  if (bytes.size() - at < count) return false;
  out.assign(bytes.data() + at, count);
  at += count;
  return true;
}

void AppendU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

UirError ParseUirPackage(std::string_view bytes, UirPackage& package) {
  // Input shorter than four bytes yields a shorter view here, so it also counts as a bad magic.
  if (bytes.substr(0, 4) != kMagic) return UirError::kBadMagic;
  UirPackage parsed;
  size_t at = 4;
  std::uint32_t descriptionLength = 0, blobCount = 0;
  if (!ReadU32(bytes, at, descriptionLength) || !ReadBytes(bytes, at, descriptionLength, parsed.description) ||
      !ReadU32(bytes, at, blobCount))
    return UirError::kTruncated;
  // Nothing is reserved from blobCount, so an overstated count simply ends in kTruncated. Repeated
  // ids stay separate entries.
  for (std::uint32_t i = 0; i < blobCount; ++i) {
    std::uint32_t id = 0, size = 0;
    std::string data;
    if (!ReadU32(bytes, at, id) || !ReadU32(bytes, at, size) || !ReadBytes(bytes, at, size, data))
      return UirError::kTruncated;
    parsed.blobs.emplace_back(id, std::move(data));
  }
  package = std::move(parsed);
  return UirError::kNone;
}

std::string WriteUirPackage(const UirPackage& package) {
  std::string out(kMagic);
  AppendU32(out, static_cast<std::uint32_t>(package.description.size()));
  out += package.description;
  AppendU32(out, static_cast<std::uint32_t>(package.blobs.size()));
  for (const auto& [id, data] : package.blobs) {
    AppendU32(out, id);
    AppendU32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
  }
  return out;
}

// The view points into `package` and is valid only while its description is unchanged.
std::string_view UirDescriptionText(const UirPackage& package) {
  std::string_view text(package.description);
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}
