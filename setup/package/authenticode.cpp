#include "setup/package/authenticode.h"

#include <string>

#include "setup/package/pe_image.h"

namespace authenticode {

namespace {

// One DER element after another; every length is checked against what is
// left, and only the definite forms of up to four length bytes are read.
class DerReader {
 public:
  explicit DerReader(std::string_view bytes) : rest_(bytes) {}

  // The contents of the next element when its tag is `tag`.
  bool Next(unsigned char tag, std::string_view& contents) {
    if (rest_.size() < 2 || static_cast<unsigned char>(rest_[0]) != tag) return false;
    size_t length = static_cast<unsigned char>(rest_[1]), at = 2;
    if (length & 0x80) {
      const size_t count = length & 0x7F;
      if (count == 0 || count > 4 || rest_.size() < at + count) return false;
      length = 0;
      for (size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<unsigned char>(rest_[at++]);
    }
    if (length > rest_.size() - at) return false;
    contents = rest_.substr(at, length);
    rest_.remove_prefix(at + length);
    return true;
  }

  // Steps into the next element, which must have `tag`.
  bool Enter(unsigned char tag) {
    std::string_view contents;
    if (!Next(tag, contents)) return false;
    rest_ = contents;
    return true;
  }

  bool Skip(unsigned char tag) {
    std::string_view contents;
    return Next(tag, contents);
  }

  bool NextIs(unsigned char tag, std::string_view expected) {
    std::string_view contents;
    return Next(tag, contents) && contents == expected;
  }

 private:
  std::string_view rest_;
};

constexpr unsigned char kSequence = 0x30, kSet = 0x31, kInteger = 0x02, kOctetString = 0x04, kOid = 0x06;
constexpr unsigned char kExplicit0 = 0xA0;

// Object identifiers, as their DER contents.
constexpr std::string_view kSignedDataOid("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 9);          // 1.2.840.113549.1.7.2
constexpr std::string_view kIndirectDataOid("\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x04", 10);   // 1.3.6.1.4.1.311.2.1.4

struct KnownAlgorithm {
  std::string_view oid;
  DigestAlgorithm algorithm;
  size_t size;
};
const KnownAlgorithm kAlgorithms[] = {
    {std::string_view("\x2B\x0E\x03\x02\x1A", 5), DigestAlgorithm::kSha1, 20},                        // 1.3.14.3.2.26
    {std::string_view("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9), DigestAlgorithm::kSha256, 32},     // 2.16.840.1.101.3.4.2.1
    {std::string_view("\x60\x86\x48\x01\x65\x03\x04\x02\x02", 9), DigestAlgorithm::kSha384, 48},
    {std::string_view("\x60\x86\x48\x01\x65\x03\x04\x02\x03", 9), DigestAlgorithm::kSha512, 64},
};

constexpr uint16_t kRevision2 = 0x0200;
constexpr uint16_t kPkcsSignedData = 0x0002;
constexpr uint32_t kChunk = 1u << 16;

uint16_t Le16(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

}  // namespace

std::optional<SignedDigest> ReadSignedDigest(std::string_view table) {
  // WIN_CERTIFICATE: length (its own 8 bytes included), revision, type.
  if (table.size() < 8) return std::nullopt;
  const uint32_t length = pe::ReadLe32(table.data());
  if (length < 8 || length > table.size() || Le16(table.data() + 4) != kRevision2 ||
      Le16(table.data() + 6) != kPkcsSignedData) {
    return std::nullopt;
  }
  // ContentInfo { signedData, [0] SignedData { version, digestAlgorithms,
  // ContentInfo { SpcIndirectDataContent, [0] { data, DigestInfo } } } }
  DerReader der(table.substr(8, length - 8));
  std::string_view algorithm, digest;
  if (!der.Enter(kSequence) || !der.NextIs(kOid, kSignedDataOid) || !der.Enter(kExplicit0) || !der.Enter(kSequence) ||
      !der.Skip(kInteger) || !der.Skip(kSet) || !der.Enter(kSequence) || !der.NextIs(kOid, kIndirectDataOid) ||
      !der.Enter(kExplicit0) || !der.Enter(kSequence) || !der.Skip(kSequence) || !der.Enter(kSequence)) {
    return std::nullopt;
  }
  DerReader info = der;
  if (!info.Enter(kSequence) || !info.Next(kOid, algorithm) || !der.Skip(kSequence) ||
      !der.Next(kOctetString, digest)) {
    return std::nullopt;
  }
  for (const KnownAlgorithm& known : kAlgorithms) {
    if (known.oid == algorithm && digest.size() == known.size) return SignedDigest{known.algorithm, std::string(digest)};
  }
  return std::nullopt;
}

Signature CheckSignature(uint64_t fileSize, ByteSource& file, Hasher& hasher) {
  std::string buffer(static_cast<size_t>(fileSize < pe::kHeadersRoom ? fileSize : pe::kHeadersRoom), '\0');
  if (!file.Read(0, buffer.data(), static_cast<uint32_t>(buffer.size()))) return Signature::kBroken;
  if (!pe::FindCertificateTable(buffer)) return Signature::kNone;
  const auto signedRanges = pe::FindDigestedRanges(buffer, fileSize);
  if (!signedRanges || signedRanges->table.size > kLargestCertificateTable) return Signature::kBroken;
  std::string table(signedRanges->table.size, '\0');
  if (!file.Read(signedRanges->table.offset, table.data(), signedRanges->table.size)) return Signature::kBroken;
  const auto expected = ReadSignedDigest(table);
  if (!expected || !hasher.Start(expected->algorithm)) return Signature::kBroken;
  buffer.resize(kChunk);
  for (const pe::ByteRange& range : signedRanges->ranges) {
    for (uint64_t done = 0; done < range.size;) {
      const uint32_t count = static_cast<uint32_t>(range.size - done < kChunk ? range.size - done : kChunk);
      if (!file.Read(range.offset + done, buffer.data(), count) || !hasher.Add(buffer.data(), count))
        return Signature::kBroken;
      done += count;
    }
  }
  return hasher.Finish() == expected->digest ? Signature::kIntact : Signature::kBroken;
}

}  // namespace authenticode
