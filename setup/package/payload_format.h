#pragma once
// Byte layout of the payload that follows the executable image:
//
//   0x3C             e_lfanew, offset of the PE signature
//   e_lfanew - 4     P, the payload offset (in the DOS stub, right before "PE\0\0")
//   P                N, length of the configuration text
//   P + 4            N bytes of UTF-8 JSON configuration
//   P + 4 + N        M, length of the archive (installers only)
//   P + 8 + N        M bytes of ZIP archive
//   after that       ignored (for example a signature block)
//
// All integers are unsigned 32-bit little-endian. Pure code over byte
// strings: used by the program and by the packer tool alike.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "setup/package/install_errors.h"
#include "setup/package/pe_image.h"

namespace payload {

// The payload-offset slot lies in the DOS header's space, just before the PE
// headers.
using pe::kDosHeaderSize;
using pe::kLfanewOffset;
using pe::ReadLe32;

// Offset of the 4-byte payload-offset slot, read from a DOS header; empty when
// the header is too short or the slot would lie outside [0, fileSize).
std::optional<uint32_t> SlotOffset(std::string_view dosHeader, uint64_t fileSize);

// P as stored in an image (0 when the slot cannot be read).
uint32_t ReadPayloadOffset(std::string_view image);

// Writes P into the slot of an image held in memory; false when the image has
// no readable slot.
bool WritePayloadOffset(std::string& image, uint32_t payloadOffset);

void AppendLe32(std::string& out, uint32_t value);

// Where the parts of an installer lie in its file.
struct PayloadLayout {
  uint32_t payloadOffset = 0;  // P
  uint32_t configSize = 0;     // N, the text starts at P + 4
  uint32_t archiveSize = 0;    // M, the archive starts at P + 8 + N
  uint64_t ConfigOffset() const { return uint64_t(payloadOffset) + 4; }
  uint64_t ArchiveOffset() const { return ConfigOffset() + configSize + 4; }
};

// Reads the 4-byte little-endian number at a file offset that lies inside the
// file; false when the file cannot be read there.
using Le32Reader = std::function<bool(uint64_t offset, uint32_t& value)>;

// The archive locator over a file of `fileSize` bytes, reading only its two
// length fields. Returns kInstallOk, or the installation error: kBadPackage
// for P = 0 or P beyond the file (checked before anything is read),
// kPackageReadFailed when a length field cannot be read, kBadConfig for a
// configuration length that does not fit, kBadArchive for an archive length
// that does not fit. Length fields that would pass the end of
// the file count as not fitting.
InstallError LocatePayload(uint64_t fileSize, uint32_t payloadOffset, const Le32Reader& readLe32,
                           PayloadLayout& layout);

// Where the configuration and the archive lie in an installer image.
struct ArchiveLocation {
  uint32_t payloadOffset = 0;
  uint32_t configSize = 0;
  std::string_view config;
  uint32_t archiveSize = 0;
  std::string_view archive;
};

// The archive locator over a whole file image and its payload offset (read
// from the file beforehand). Returns 0, or the installation error code:
// 1 for P = 0 or P beyond the image, 3 for a configuration length that does
// not fit, 5 for an archive length that does not fit.
int LocateArchive(std::string_view image, uint32_t payloadOffset, ArchiveLocation& location);

// Where the configuration lies, for files with or without an archive. Empty
// when P or N do not fit in the image.
std::optional<std::string_view> LocateConfig(std::string_view image);

// unins000.exe: the first P bytes of the installer, then N' and the text. The
// copy of a signed installer's stub has its certificate table entry and
// checksum cleared (the signature itself lies after the payload and is not
// copied); apart from that checksum it is the copy the unsigned installer
// makes.
std::string BuildUninstallerImage(std::string_view installer, uint32_t payloadOffset, std::string_view configText);
// The same with the text that `appendText` appends to the image itself (at
// most `textBound` bytes), so that a long configuration is never held twice.
std::string BuildUninstallerImage(std::string_view installer, uint32_t payloadOffset, size_t textBound,
                                  const std::function<void(std::string&)>& appendText);

// An installer: the stub (which must carry no payload yet), then the
// configuration and the archive, with P written into the stub's slot. Empty
// when the stub has no slot.
std::string BuildInstallerImage(std::string_view stub, std::string_view configText, std::string_view archive);

}  // namespace payload
