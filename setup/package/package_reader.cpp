#include "setup/package/package_reader.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <new>
#include <string>

#include "setup/package/authenticode.h"
#include "setup/package/pe_image.h"
#include "sys/base/unique_handle.h"
#include "sys/json/json_text.h"

namespace {

// Nobody writes the file while it is read. A configuration read once may
// come from a file whose deletion is pending (the uninstaller's temporary
// copy runs from a file that is deleted when it ends; a rename or deletion
// does not change what the handle reads); the installer that an install
// keeps open is held against renames and deletions as well.
enum class Hold { kContents, kContentsAndName };
UniqueFile OpenForReading(const std::wstring& path, Hold hold = Hold::kContents) {
  const DWORD share = hold == Hold::kContents ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ;
  return UniqueFile(
      CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// File sizes are 32-bit: a file of 4 GiB or more is refused.
bool FileSize32(HANDLE file, uint32_t& size) {
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (high != 0) return false;
  size = low;
  return true;
}

bool ReadExact(HANDLE file, void* buffer, DWORD count) {
  DWORD done = 0;
  return ReadFile(file, buffer, count, &done, nullptr) && done == count;
}

bool SeekTo(HANDLE file, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

bool ReadAt(HANDLE file, uint64_t offset, char* buffer, uint32_t count) {
  return count == 0 || (SeekTo(file, offset) && ReadExact(file, buffer, count));
}

// Steps shared by the readers: DOS header, then P from its slot.
bool ReadPayloadOffset(HANDLE file, uint32_t size, uint32_t& p) {
  char header[payload::kDosHeaderSize];
  if (!SeekTo(file, 0) || !ReadExact(file, header, sizeof header)) return false;
  auto slot = payload::SlotOffset(std::string_view(header, sizeof header), size);
  char bytes[4];
  if (!slot || !SeekTo(file, *slot) || !ReadExact(file, bytes, 4)) return false;
  p = payload::ReadLe32(bytes);
  return true;
}

// A length taken from the file may be more than this process can hold: a
// 32-bit process has 2 GiB of address space and its strings hold at most
// 1 GiB. Such a file is refused like any other damaged one instead of ending
// the program.
bool ResizeToHold(std::string& buffer, uint64_t size) {
  if (size > buffer.max_size()) return false;
  try {
    buffer.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

namespace {

bool ReadConfigText(HANDLE file, std::string& text) {
  text.clear();
  uint32_t size = 0, p = 0;
  if (!FileSize32(file, size)) return false;
  if (!ReadPayloadOffset(file, size, p) || p == 0 || p >= size) return false;
  char lengthBytes[4];
  if (size - p < 4 || !SeekTo(file, p) || !ReadExact(file, lengthBytes, 4)) return false;
  const uint32_t n = payload::ReadLe32(lengthBytes);
  if (n > size - p - 4) return false;
  if (!ResizeToHold(text, n)) return false;
  return n == 0 || ReadExact(file, text.data(), n);
}

bool ParsePackageText(const std::string& text, PackageSettings& settings, Json::Value& config) {
  Json::Value parsed;
  if (!ParseJson(text, parsed) || !parsed.isObject()) return false;
  settings = ReadPackageSettings(parsed);
  if (!settings.hasMode) return false;
  config = std::move(parsed);
  return true;
}

}  // namespace

bool ReadPackageConfigText(const std::wstring& path, std::string& text) {
  text.clear();
  UniqueFile file = OpenForReading(path);
  return file && ReadConfigText(file.get(), text);
}

bool ReadPackage(HANDLE file, PackageSettings& settings, Json::Value& config) {
  settings = PackageSettings{};
  settings.theme = kDefaultTheme;
  std::string text;
  return file != INVALID_HANDLE_VALUE && ReadConfigText(file, text) && ParsePackageText(text, settings, config);
}

bool ReadPackage(const std::wstring& path, PackageSettings& settings, Json::Value& config) {
  UniqueFile file = OpenForReading(path);
  return ReadPackage(file.get(), settings, config);
}

UniqueFile OpenPackageHeld(const std::wstring& path) { return OpenForReading(path, Hold::kContentsAndName); }

namespace {

// Whether `ranges` of `file` hash to `expected`, with the system's hash
// functions (CryptoAPI, in advapi32 that the program links anyway), read a
// piece at a time: a large product's package does not fit in the address
// space of a 32-bit process.
bool DigestMatches(const authenticode::SignatureCheck& check, HANDLE file) {
  constexpr uint32_t kPiece = 1 << 20;
  // CALG_SHA_256, CALG_SHA_384 and CALG_SHA_512 follow one another.
  const int kind = static_cast<int>(check.expected.algorithm);
  const ALG_ID id = kind == 0 ? CALG_SHA1 : CALG_SHA_256 + kind - 1;
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  BYTE digest[64];
  DWORD size = sizeof digest;
  std::string piece;
  bool matches = CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
                 CryptCreateHash(provider, id, 0, 0, &hash) && ResizeToHold(piece, kPiece);
  for (const pe::ByteRange& range : check.ranges) {
    for (uint64_t done = 0; matches && done < range.size;) {
      const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kPiece, range.size - done));
      matches = ReadAt(file, range.offset + done, piece.data(), count) &&
                CryptHashData(hash, reinterpret_cast<const BYTE*>(piece.data()), count, 0);
      done += count;
    }
  }
  matches = matches && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) &&
            check.expected.digest == std::string_view(reinterpret_cast<const char*>(digest), size);
  if (hash) CryptDestroyHash(hash);
  if (provider) CryptReleaseContext(provider, 0);
  return matches;
}

}  // namespace

bool IsIntactRunningProgram(HANDLE file) {
  const auto* loaded = reinterpret_cast<const char*>(GetModuleHandleW(nullptr));
  LARGE_INTEGER size;
  if (!loaded || !GetFileSizeEx(file, &size) || size.QuadPart < 0) return false;
  const uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
  // The headers of both, up to the page the system maps them in; the
  // signature's table, when there is one, from the end of the file.
  std::string head(static_cast<size_t>(std::min<uint64_t>(pe::kHeadersRoom, fileSize)), '\0');
  if (!ReadAt(file, 0, head.data(), static_cast<uint32_t>(head.size())) ||
      !pe::SameProgramHeaders(head, std::string_view(loaded, pe::kHeadersRoom))) {
    return false;
  }
  // A signature's table is a few kilobytes; one that claims more than
  // kMaxCertificateTable is not read, and the package is refused as altered.
  constexpr uint32_t kMaxCertificateTable = 16u << 20;
  std::string table;
  const auto located = pe::FindDigestedRanges(head, fileSize);
  if (located && located->table.size <= kMaxCertificateTable &&
      (!ResizeToHold(table, located->table.size) ||
       !ReadAt(file, located->table.offset, table.data(), located->table.size))) {
    table.clear();
  }
  const auto check = authenticode::PlanSignatureCheck(head, fileSize, table);
  return check.state == authenticode::Signature::kNone ||
         (check.state == authenticode::Signature::kCheck && DigestMatches(check, file));
}
namespace {

InstallError LocateInstallerArchive(UniqueFile file, InstallerArchive& installer) {
  installer = InstallerArchive{};
  uint32_t size = 0, p = 0;
  if (!file || !FileSize32(file.get(), size) || !ReadPayloadOffset(file.get(), size, p)) return kBadPackage;
  const InstallError code = payload::LocatePayload(
      size, p,
      [&file](uint64_t at, uint32_t& value) {
        char bytes[4];
        if (!ReadAt(file.get(), at, bytes, 4)) return false;
        value = payload::ReadLe32(bytes);
        return true;
      },
      installer.layout);
  if (code != kInstallOk) return code;
  if (!ResizeToHold(installer.stub, p) || !ResizeToHold(installer.config, installer.layout.configSize) ||
      !ReadAt(file.get(), 0, installer.stub.data(), p) ||
      !ReadAt(file.get(), installer.layout.ConfigOffset(), installer.config.data(), installer.layout.configSize)) {
    return kPackageReadFailed;
  }
  installer.file = std::move(file);
  return kInstallOk;
}

}  // namespace

InstallError LoadInstallerArchive(const std::wstring& path, InstallerArchive& installer) {
  return LocateInstallerArchive(OpenForReading(path, Hold::kContentsAndName), installer);
}

InstallError LoadInstallerArchive(HANDLE heldPackage, InstallerArchive& installer) {
  // A handle of its own (its own file position), opened from the held one.
  return LocateInstallerArchive(UniqueFile(ReOpenFile(heldPackage, GENERIC_READ, FILE_SHARE_READ, 0)), installer);
}

bool RewritePayloadOffsetSlot(const std::wstring& path, uint32_t payloadOffset) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  uint32_t size = 0;
  if (!file || !FileSize32(file.get(), size)) return false;
  char header[payload::kDosHeaderSize];
  if (!ReadExact(file.get(), header, sizeof header)) return false;
  auto slot = payload::SlotOffset(std::string_view(header, sizeof header), size);
  if (!slot || !SeekTo(file.get(), *slot)) return false;
  std::string bytes;
  payload::AppendLe32(bytes, payloadOffset);
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), 4, &written, nullptr) && written == 4;
}
