#pragma once
// Hand-made PE images for the tests of the PE facts and the signature check.
#include <cstdint>
#include <string>

namespace pe_test_image {

inline void Put16(std::string& image, size_t at, uint16_t v) {
  image[at] = static_cast<char>(v & 0xFF);
  image[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// DOS header with e_lfanew 0x80, "PE\0\0", a COFF header with one section, an
// optional header of the given kind with 16 data directories, and a ".rsrc"
// section at RVA 0x1000, file offset 0x400, holding a version resource for
// 1.2.3.4 when `withVersion`.
inline std::string Image(bool pe32plus, bool withVersion) {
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

inline size_t SecurityEntry(bool pe32plus) { return 0x84 + 20 + (pe32plus ? 112 : 96) + 8 * 4; }

}  // namespace pe_test_image
