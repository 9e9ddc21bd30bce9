/*
 * Checks the payload layout on strings in memory, with no files involved. Images are built whole
 * and then cut or patched at chosen bytes, and the locators must answer with a code or an empty
 * optional when a length or offset does not fit. LocateArchive is told the payload offset by its
 * caller, while LocateConfig takes it from the slot inside the image, so the two can disagree
 * about one image.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/package/payload_format.h"

namespace {

using payload::ArchiveLocation;

// A minimal image: 64-byte DOS header with e_lfanew = 0x80, a slot at 0x7C,
// "PE\0\0" at 0x80, then filler up to `stubSize`.
std::string MakeStub(size_t stubSize = 0x200) {
  std::string stub(stubSize, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[0x3C] = static_cast<char>(0x80);
  stub.replace(0x80, 4, std::string("PE\0\0", 4));
  return stub;
}

std::string Le32(uint32_t v) {
  std::string s;
  payload::AppendLe32(s, v);
  return s;
}

TEST(PayloadFormat, InstallerImageRoundTrip) {
  const std::string config = "{\"mode\":1}\n";
  const std::string archive = "PK\x05\x06" + std::string(18, '\0');
  std::string image = payload::BuildInstallerImage(MakeStub(), config, archive);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(payload::ReadPayloadOffset(image), 0x200u);

  ArchiveLocation where;
  ASSERT_EQ(payload::LocateArchive(image, 0x200, where), 0);
  EXPECT_EQ(where.configSize, config.size());
  EXPECT_EQ(where.config, config);
  EXPECT_EQ(where.archiveSize, archive.size());
  EXPECT_EQ(where.archive, archive);
  // The "?" cannot equal the configuration, so a missing one shows up as a failed comparison.
  EXPECT_EQ(payload::LocateConfig(image).value_or("?"), config);

  // A signature block after the archive changes nothing.
  std::string signedImage = image + std::string(1000, '\x5A');
  ASSERT_EQ(payload::LocateArchive(signedImage, 0x200, where), 0);
  EXPECT_EQ(where.archive, archive);
}

TEST(PayloadFormat, UninstallerImageKeepsTheStubAndDropsTheArchive) {
  std::string installer = payload::BuildInstallerImage(MakeStub(), "{\"mode\":1}", "ARCHIVE");
  const std::string config = "{\"mode\":0}\n";
  std::string uninstaller = payload::BuildUninstallerImage(installer, 0x200, config);
  ASSERT_EQ(uninstaller.size(), 0x200u + 4 + config.size());
  EXPECT_EQ(uninstaller.substr(0, 0x200), installer.substr(0, 0x200));
  EXPECT_EQ(payload::ReadPayloadOffset(uninstaller), 0x200u);
  EXPECT_EQ(payload::LocateConfig(uninstaller).value_or("?"), config);
  // No archive length after the configuration: the locator calls it code 5.
  ArchiveLocation where;
  EXPECT_EQ(payload::LocateArchive(uninstaller, 0x200, where), 5);
}

struct BrokenImage {
  const char* what;
  std::string image;
  uint32_t payloadOffset;
  int locatorCode;     // what LocateArchive answers
  bool configReadable; // whether LocateConfig finds a configuration
};

std::vector<BrokenImage> BrokenImages() {
  const std::string stub = MakeStub();
  const std::string config = "{\"mode\":1}";
  const std::string good = payload::BuildInstallerImage(stub, config, "ZIPDATA");
  const size_t nAt = 0x200, mAt = 0x200 + 4 + config.size();
  auto withLe32 = [&](size_t at, uint32_t v) {
    std::string s = good;
    s.replace(at, 4, Le32(v));
    return s;
  };
  // The good image has 537 bytes: 512 of stub, 4 + 10 of configuration, 4 + 7 of archive. Code 1
  // is for P, 3 for N and 5 for M. P equal to the size passes the first check and fails on N. One
  // byte too large is N = 537 - 512 - 4 + 1 = 22 where 21 bytes follow. Lengths near 2^32 would
  // wrap a 32-bit sum: 0x204 + 0xFFFFFFF0 gives 0x1F4, which looks like a place inside the file.
  return {
      {"P = 0", stub + Le32(2) + "{}", 0, 1, false},
      {"P beyond the file", good, static_cast<uint32_t>(good.size() + 1), 1, false},
      {"P at the very end", good.substr(0, 0x200), 0x200, 3, false},
      {"configuration length cut short", good.substr(0, 0x202), 0x200, 3, false},
      {"N one byte too large", withLe32(nAt, static_cast<uint32_t>(good.size() - 0x200 - 4 + 1)), 0x200, 3, false},
      {"N near 2^32", withLe32(nAt, 0xFFFFFFF0u), 0x200, 3, false},
      {"N = 2^32 - 1", withLe32(nAt, 0xFFFFFFFFu), 0x200, 3, false},
      {"archive length cut short", good.substr(0, mAt + 2), 0x200, 5, true},
      {"M one byte too large", withLe32(mAt, 8), 0x200, 5, true},
      {"M near 2^32", withLe32(mAt, 0xFFFFFFFCu), 0x200, 5, true},
      {"M = 2^32 - 1", withLe32(mAt, 0xFFFFFFFFu), 0x200, 5, true},
      {"empty archive", payload::BuildInstallerImage(stub, config, ""), 0x200, 0, true},
  };
}

TEST(PayloadFormat, BrokenImagesGiveTheirErrorCodes) {
  for (const BrokenImage& c : BrokenImages()) {
    ArchiveLocation where;
    EXPECT_EQ(payload::LocateArchive(c.image, c.payloadOffset, where), c.locatorCode) << c.what;
    if (c.locatorCode != 0) {
      EXPECT_TRUE(where.archive.empty()) << c.what;
    }
    // LocateConfig reads P from the image's own slot. In the row with P beyond the file only the
    // argument is wrong and the slot still says 0x200, so its answer would not match that row.
    if (c.payloadOffset == 0x200) {
      EXPECT_EQ(payload::LocateConfig(c.image).has_value(), c.configReadable) << c.what;
    }
  }
}

TEST(PayloadFormat, SlotOutsideTheFileIsNotRead) {
  std::string header = MakeStub().substr(0, 64);  // e_lfanew points past the end
  EXPECT_FALSE(payload::SlotOffset(header, header.size()).has_value());
  // An image without a readable slot gives the same zero as an empty slot, so both count as having
  // no payload. Writing must fail and leave the string as it was.
  EXPECT_EQ(payload::ReadPayloadOffset(header), 0u);
  std::string copy = header;
  EXPECT_FALSE(payload::WritePayloadOffset(copy, 5));
  EXPECT_EQ(copy, header);

  std::string tiny = "MZ";
  EXPECT_FALSE(payload::SlotOffset(tiny, 2).has_value());

  std::string lowLfanew = MakeStub();
  lowLfanew[0x3C] = 2;  // slot would start before the file
  EXPECT_FALSE(payload::SlotOffset(lowLfanew, lowLfanew.size()).has_value());

  std::string huge = MakeStub();
  huge.replace(0x3C, 4, Le32(0xFFFFFFFFu));  // slot + 4 would wrap a 32-bit sum
  EXPECT_FALSE(payload::SlotOffset(huge, huge.size()).has_value());
}

TEST(PayloadFormat, WritePayloadOffsetPatchesOnlyTheSlot) {
  std::string image = MakeStub();
  std::string before = image;
  // The offset lies far beyond this 0x200-byte image and is still accepted: the place of the slot
  // is checked, not the value. Putting the four old bytes back must then restore the whole image.
  ASSERT_TRUE(payload::WritePayloadOffset(image, 0xC5600));
  EXPECT_EQ(payload::ReadPayloadOffset(image), 0xC5600u);
  EXPECT_EQ(image.substr(0x7C, 4), Le32(0xC5600));
  image.replace(0x7C, 4, before.substr(0x7C, 4));
  EXPECT_EQ(image, before);
}

}  // namespace
