#include "setup/package/payload_format.h"

#include <algorithm>
#include <cstring>

#include "setup/package/pe_image.h"

namespace payload {

void AppendLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::optional<uint32_t> SlotOffset(std::string_view dosHeader, uint64_t fileSize) {
  if (dosHeader.size() < kDosHeaderSize) return std::nullopt;
  uint32_t lfanew = ReadLe32(dosHeader.data() + kLfanewOffset);
  // A smaller value would wrap the subtraction below. With lfanew 0x80 the slot is 0x7C, and the
  // file needs at least 0x80 bytes.
  if (lfanew < 4) return std::nullopt;
  uint64_t slot = static_cast<uint64_t>(lfanew) - 4;
  if (slot + 4 > fileSize) return std::nullopt;
  return static_cast<uint32_t>(slot);
}

uint32_t ReadPayloadOffset(std::string_view image) {
  auto slot = SlotOffset(image, image.size());
  return slot ? ReadLe32(image.data() + *slot) : 0;
}

bool WritePayloadOffset(std::string& image, uint32_t payloadOffset) {
  auto slot = SlotOffset(image, image.size());
  if (!slot) return false;
  for (int i = 0; i < 4; ++i) image[*slot + i] = static_cast<char>((payloadOffset >> (8 * i)) & 0xFF);
  return true;
}

InstallError LocatePayload(uint64_t fileSize, uint32_t payloadOffset, const Le32Reader& readLe32,
                           PayloadLayout& layout) {
  layout = PayloadLayout{};
  // Every subtraction below is made only after checking that it cannot wrap.
  const uint64_t size = fileSize;
  const uint64_t p = payloadOffset;
  if (p == 0 || p > size) return kBadPackage;
  if (size - p < 4) return kBadConfig;  // the length field itself would pass the end
  uint32_t n = 0;
  if (!readLe32(p, n)) return kPackageReadFailed;
  if (n > size - p - 4) return kBadConfig;
  const uint64_t archiveField = p + 4 + n;
  if (size - archiveField < 4) return kBadArchive;
  uint32_t m = 0;
  if (!readLe32(archiveField, m)) return kPackageReadFailed;
  if (m > size - archiveField - 4) return kBadArchive;
  layout.payloadOffset = payloadOffset;
  layout.configSize = n;
  layout.archiveSize = m;
  return kInstallOk;
}

int LocateArchive(std::string_view image, uint32_t payloadOffset, ArchiveLocation& location) {
  location = ArchiveLocation{};
  PayloadLayout layout;
  const int code = LocatePayload(
      image.size(), payloadOffset,
      [image](uint64_t at, uint32_t& value) {
        // Needs no check of its own: LocatePayload asks only for offsets with four bytes left.
        value = ReadLe32(image.data() + at);
        return true;
      },
      layout);
  if (code != 0) return code;
  location.payloadOffset = payloadOffset;
  location.configSize = layout.configSize;
  location.config = image.substr(static_cast<size_t>(layout.ConfigOffset()), layout.configSize);
  location.archiveSize = layout.archiveSize;
  location.archive = image.substr(static_cast<size_t>(layout.ArchiveOffset()), layout.archiveSize);
  return 0;
}

std::optional<std::string_view> LocateConfig(std::string_view image) {
  const uint64_t size = image.size();
  const uint64_t p = ReadPayloadOffset(image);
  // An offset past the end must be refused before size - p, which would wrap to a huge number.
  if (p == 0 || p >= size || size - p < 4) return std::nullopt;
  const uint32_t n = ReadLe32(image.data() + p);
  if (n > size - p - 4) return std::nullopt;
  return image.substr(static_cast<size_t>(p + 4), n);
}

std::string BuildUninstallerImage(std::string_view installer, uint32_t payloadOffset, std::string_view configText) {
  return BuildUninstallerImage(installer, payloadOffset, configText.size(),
                               [configText](std::string& out) { out.append(configText); });
}

std::string BuildUninstallerImage(std::string_view installer, uint32_t payloadOffset, size_t textBound,
                                  const std::function<void(std::string&)>& appendText) {
  std::string out;
  // Made once at its full size: growing it would copy the image and hold
  // both copies at once. (What the bound leaves unused is never touched.)
  out.reserve(std::min<size_t>(installer.size(), payloadOffset) + 4 + textBound);
  // The stub keeps its slot, so when payloadOffset is the value stored there, the length field
  // appended next lies where the slot points.
  out.append(installer.substr(0, payloadOffset));
  // A signature appended to a signed installer is not copied, so the copy
  // must not claim one.
  pe::DropCertificateTable(out);
  // The length is known only after appendText has run, so a zero holds its place until then. An
  // index is kept, not a pointer, because appending may move the string's buffer.
  const size_t lengthAt = out.size();
  AppendLe32(out, 0);
  appendText(out);
  const uint32_t length = static_cast<uint32_t>(out.size() - lengthAt - 4);
  for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return out;
}

std::string BuildInstallerImage(std::string_view stub, std::string_view configText, std::string_view archive) {
  std::string out(stub);
  if (!WritePayloadOffset(out, static_cast<uint32_t>(stub.size()))) return {};
  AppendLe32(out, static_cast<uint32_t>(configText.size()));
  out.append(configText);
  AppendLe32(out, static_cast<uint32_t>(archive.size()));
  out.append(archive);
  return out;
}

}  // namespace payload
