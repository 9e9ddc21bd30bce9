// The PE facts that packing and signing use, on hand-made images.
#include <gtest/gtest.h>

#include <string>

#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"

namespace {

void Put16(std::string& image, size_t at, uint16_t v) {
  image[at] = static_cast<char>(v & 0xFF);
  image[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// DOS header with e_lfanew 0x80, "PE\0\0", a COFF header with one section, an
// optional header of the given kind with 16 data directories, and a ".rsrc"
// section at RVA 0x1000, file offset 0x400, holding a version resource for
// 1.2.3.4 when `withVersion`.
std::string Image(bool pe32plus, bool withVersion) {
  std::string image(0x800, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x80);
  image.replace(0x80, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x84, optional = coff + 20;
  const uint16_t optionalSize = pe32plus ? 240 : 224;
  Put16(image, coff + 2, 1);
  Put16(image, coff + 16, optionalSize);
  Put16(image, optional, pe32plus ? 0x20B : 0x10B);
  const size_t count = optional + (pe32plus ? 108 : 92);
  Put32(image, count, 16);
  const size_t dirs = count + 4, section = optional + optionalSize;
  image.replace(section, 5, ".rsrc");
  Put32(image, section + 8, 0x200);    // virtual size
  Put32(image, section + 12, 0x1000);  // RVA
  Put32(image, section + 16, 0x200);   // raw size
  Put32(image, section + 20, 0x400);   // raw offset
  if (!withVersion) return image;
  Put32(image, dirs + 8 * 2, 0x1000);
  Put32(image, dirs + 8 * 2 + 4, 0x200);
  // Root: one id entry, type 16 -> directory at 0x18; name level: one entry ->
  // directory at 0x30; language level: one entry -> data entry at 0x48.
  const size_t rsrc = 0x400;
  Put16(image, rsrc + 14, 1);
  Put32(image, rsrc + 16, 16);
  Put32(image, rsrc + 20, 0x80000018);
  Put16(image, rsrc + 0x18 + 14, 1);
  Put32(image, rsrc + 0x18 + 16, 1);
  Put32(image, rsrc + 0x18 + 20, 0x80000030);
  Put16(image, rsrc + 0x30 + 14, 1);
  Put32(image, rsrc + 0x30 + 16, 0x804);
  Put32(image, rsrc + 0x30 + 20, 0x48);
  Put32(image, rsrc + 0x48, 0x1060);  // data RVA
  Put32(image, rsrc + 0x48 + 4, 0x5C);
  const size_t info = rsrc + 0x60;    // VS_VERSIONINFO: fixed part at +40
  Put32(image, info + 40, 0xFEEF04BD);
  Put32(image, info + 48, 0x00010002);
  Put32(image, info + 52, 0x00030004);
  return image;
}

size_t SecurityEntry(bool pe32plus) { return 0x84 + 20 + (pe32plus ? 112 : 96) + 8 * 4; }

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
