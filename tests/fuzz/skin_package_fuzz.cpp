// The skin package container, its description and the path lookup.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "ui/skin/skin_description.h"
#include "ui/skin/uir_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string path = input.ConsumeRandomLengthString(64);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  UirPackage package;
  if (ParseUirPackage(bytes, package) != UirError::kNone) return 0;
  // What was read writes back to bytes that read as the same package.
  UirPackage again;
  // The packages are compared by content, not by bytes, so an input may differ from what the
  // writer produces as long as both read the same.
  FUZZ_CHECK(ParseUirPackage(WriteUirPackage(package), again) == UirError::kNone);
  FUZZ_CHECK(again.description == package.description && again.blobs == package.blobs);

  Json::Value description;
  // The result is ignored on purpose: the sorting and lookups below must cope with whatever a
  // failed parse leaves in the description.
  ParseSkinDescription(UirDescriptionText(package), description);
  const SkinSections sections = SortSkinBlobs(description, package.blobs);
  // A section may exist only when at least one blob was sorted into it.
  for (const auto& [name, blobs] : sections) FUZZ_CHECK(!blobs.empty());
  const Json::Value* cfg = SkinMember(&description, "cfg");
  // The pointer from SkinMember is passed on unchecked. c_str() also ends the path at its first
  // zero byte.
  if (const Json::Value* node = FindSkinNode(cfg, path.c_str())) SkinInt(*node);
  if (const Json::Value* node = FindSkinNode(&description, path.c_str())) SkinInt(*node);
  return 0;
}
