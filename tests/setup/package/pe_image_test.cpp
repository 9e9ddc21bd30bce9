// The PE facts that packing and signing use, on hand-made images.
#include <gtest/gtest.h>

#include <string>

#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "tests/setup/package/pe_test_image.h"

namespace {

using namespace pe_test_image;

TEST(PeImage, FindsAndDropsTheCertificateTableOfBothKinds) {
  for (bool plus : {false, true}) {
    std::string image = Image(plus, false);
    EXPECT_FALSE(pe::FindCertificateTable(image)) << plus;
    Put32(image, SecurityEntry(plus), 0x700);
    Put32(image, SecurityEntry(plus) + 4, 0x100);
    Put32(image, 0x84 + 20 + 64, 0x1234);  // checksum
    auto table = pe::FindCertificateTable(image);
    ASSERT_TRUE(table) << plus;
    EXPECT_EQ(table->offset, 0x700u);
    EXPECT_EQ(table->size, 0x100u);
    ASSERT_TRUE(pe::DropCertificateTable(image));
    EXPECT_FALSE(pe::FindCertificateTable(image));
    EXPECT_EQ(image, Image(plus, false)) << "entry and checksum cleared, nothing else";
  }
}

// The hand-made stub has no checksum, so here the copies are equal byte for byte.
TEST(PeImage, TheUninstallerCopyOfASignedInstallerIsTheUnsignedOnesCopy) {
  const std::string stub = Image(false, false);
  const std::string unsignedInstaller = payload::BuildInstallerImage(stub, "{\"mode\":1}\n", "PK\x05\x06");
  std::string signedInstaller = unsignedInstaller + std::string(8, '\0') + "signature";
  Put32(signedInstaller, SecurityEntry(false), static_cast<uint32_t>(unsignedInstaller.size() + 8));
  Put32(signedInstaller, SecurityEntry(false) + 4, 9);
  Put32(signedInstaller, 0x84 + 20 + 64, 0xBEEF);
  const uint32_t p = static_cast<uint32_t>(stub.size());
  EXPECT_EQ(payload::BuildUninstallerImage(signedInstaller, p, "{\"mode\":0}\n"),
            payload::BuildUninstallerImage(unsignedInstaller, p, "{\"mode\":0}\n"));
  EXPECT_FALSE(pe::FindCertificateTable(payload::BuildUninstallerImage(signedInstaller, p, "{}")));
}

TEST(PeImage, TheSameProgramLoadedElsewhereIsTheSameAndAnyOtherChangeIsNot) {
  for (const bool pe32plus : {false, true}) {
    SCOPED_TRACE(pe32plus ? "PE32+" : "PE32");
    const std::string file = Image(pe32plus, true);
    const size_t optional = 0x84 + 20;
    std::string loaded = file;
    EXPECT_TRUE(pe::SameProgramHeaders(file, loaded));
    // Loaded at another base, which the system notes in the header.
    Put32(loaded, optional + (pe32plus ? 24 : 28), 0x12340000);
    EXPECT_TRUE(pe::SameProgramHeaders(file, loaded));
    struct Change {
      const char* what;
      size_t at;
    };
    for (const Change& change : {Change{"time stamp", 0x84 + 4}, Change{"entry point", optional + 16},
                                 Change{"image size", optional + 56}, Change{"section size", optional + (pe32plus ? 240 : 224) + 16}}) {
      SCOPED_TRACE(change.what);
      std::string other = loaded;
      other[change.at] = static_cast<char>(other[change.at] ^ 0x5A);
      EXPECT_FALSE(pe::SameProgramHeaders(file, other));
    }
  }
  EXPECT_FALSE(pe::SameProgramHeaders("MZ", "MZ"));
  EXPECT_FALSE(pe::SameProgramHeaders(Image(false, false), Image(true, false)));
}

TEST(PeImage, ReadsTheFileVersion) {
  EXPECT_EQ(pe::FileVersion(Image(false, true)).value_or("none"), "1.2.3.4");
  EXPECT_EQ(pe::FileVersion(Image(true, true)).value_or("none"), "1.2.3.4");
  EXPECT_FALSE(pe::FileVersion(Image(false, false)));
  std::string cut = Image(false, true).substr(0, 0x460);  // the data entry names bytes past the end
  EXPECT_FALSE(pe::FileVersion(cut));
  EXPECT_FALSE(pe::FileVersion("MZ"));
}

TEST(PeImage, VersionTextOfTheFixedHalves) {
  EXPECT_EQ(pe::VersionText(0x00020000, 0x00020006), "2.0.2.6");
  EXPECT_EQ(pe::VersionText(0xFFFFFFFF, 0x0001000A), "65535.65535.1.10");
  EXPECT_EQ(pe::VersionText(0, 0), "0.0.0.0");
}

}  // namespace
