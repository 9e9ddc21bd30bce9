#include "setup/package/authenticode.h"

#include <string>

#include "setup/package/pe_image.h"

namespace authenticode {

namespace {

// The next DER element of `rest` when its tag is `tag`: its contents, and
// `rest` moved past it. Every length is checked against what is left; only
// the definite forms of up to four length bytes are read.
bool NextElement(std::string_view& rest, unsigned char tag, std::string_view& contents) {
  if (rest.size() < 2 || static_cast<unsigned char>(rest[0]) != tag) return false;
  size_t length = static_cast<unsigned char>(rest[1]), at = 2;
  if (length & 0x80) {
    const size_t count = length & 0x7F;
    if (count == 0 || count > 4 || rest.size() < at + count) return false;
    length = 0;
    for (size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<unsigned char>(rest[at++]);
  }
  if (length > rest.size() - at) return false;
  contents = rest.substr(at, length);
  rest.remove_prefix(at + length);
  return true;
}

// Object identifiers, as their DER contents: signedData
// (1.2.840.113549.1.7.2) and SpcIndirectDataContent (1.3.6.1.4.1.311.2.1.4).
constexpr std::string_view kSignedDataOid("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 9);
constexpr std::string_view kIndirectDataOid("\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x04", 10);

// The way from the signature to its digest: ContentInfo { signedData,
// [0] SignedData { version, digestAlgorithms, ContentInfo {
// SpcIndirectDataContent, [0] { data, DigestInfo { AlgorithmIdentifier
// { algorithm, ... }, digest } } } } }. Each step takes the next element
// with its tag and steps into it, or steps over it, or checks its contents.
enum class Move : unsigned char { kInto, kOver, kSignedData, kIndirectData };
struct Step {
  unsigned char tag;
  Move move;
};
constexpr Step kWayToDigest[] = {
    {0x30, Move::kInto}, {0x06, Move::kSignedData}, {0xA0, Move::kInto},  {0x30, Move::kInto},
    {0x02, Move::kOver}, {0x31, Move::kOver},       {0x30, Move::kInto},  {0x06, Move::kIndirectData},
    {0xA0, Move::kInto}, {0x30, Move::kInto},       {0x30, Move::kOver},  {0x30, Move::kInto},
};
constexpr unsigned char kSequence = 0x30, kOctetString = 0x04, kOid = 0x06;

// The digest algorithms, by the DER contents of their object identifiers:
// SHA-1 (1.3.14.3.2.26), SHA-256, SHA-384 and SHA-512 (2.16.840.1.101.3.4.2.1
// to .3).
struct KnownAlgorithm {
  char oid[11];  // its length, then the contents
  DigestAlgorithm algorithm;
  unsigned char size;
};
const KnownAlgorithm kAlgorithms[] = {
    {"\x05\x2B\x0E\x03\x02\x1A", DigestAlgorithm::kSha1, 20},
    {"\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01", DigestAlgorithm::kSha256, 32},
    {"\x09\x60\x86\x48\x01\x65\x03\x04\x02\x02", DigestAlgorithm::kSha384, 48},
    {"\x09\x60\x86\x48\x01\x65\x03\x04\x02\x03", DigestAlgorithm::kSha512, 64},
};

constexpr uint32_t kRevision2AndSignedData = 0x00020200;  // wRevision 0x0200, wCertificateType 2

}  // namespace

std::optional<SignedDigest> ReadSignedDigest(std::string_view table) {
  // WIN_CERTIFICATE: length (its own 8 bytes included), revision, type.
  if (table.size() < 8) return std::nullopt;
  const uint32_t length = pe::ReadLe32(table.data());
  if (length < 8 || length > table.size() || pe::ReadLe32(table.data() + 4) != kRevision2AndSignedData)
    return std::nullopt;
  std::string_view rest = table.substr(8, length - 8), contents;
  for (const Step& step : kWayToDigest) {
    if (!NextElement(rest, step.tag, contents) ||
        (step.move == Move::kSignedData && contents != kSignedDataOid) ||
        (step.move == Move::kIndirectData && contents != kIndirectDataOid)) {
      return std::nullopt;
    }
    if (step.move == Move::kInto) rest = contents;
  }
  std::string_view algorithm, oid, digest;
  if (!NextElement(rest, kSequence, algorithm) || !NextElement(algorithm, kOid, oid) ||
      !NextElement(rest, kOctetString, digest)) {
    return std::nullopt;
  }
  for (const KnownAlgorithm& known : kAlgorithms) {
    if (oid == std::string_view(known.oid + 1, static_cast<unsigned char>(known.oid[0])) && digest.size() == known.size)
      return SignedDigest{known.algorithm, digest};
  }
  return std::nullopt;
}

SignatureCheck PlanSignatureCheck(std::string_view file) {
  const auto located = pe::FindDigestedRanges(file, file.size());
  return PlanSignatureCheck(file, file.size(), located ? file.substr(located->table.offset) : std::string_view());
}

SignatureCheck PlanSignatureCheck(std::string_view head, uint64_t fileSize, std::string_view certificateTable) {
  SignatureCheck check;
  if (!pe::FindCertificateTable(head)) return check;
  check.state = Signature::kBroken;
  const auto signedRanges = pe::FindDigestedRanges(head, fileSize);
  if (!signedRanges || certificateTable.size() != signedRanges->table.size) return check;
  const auto expected = ReadSignedDigest(certificateTable);
  if (!expected) return check;
  check.state = Signature::kCheck;
  check.expected = *expected;
  for (int i = 0; i < 3; ++i) check.ranges[i] = signedRanges->ranges[i];
  return check;
}

}  // namespace authenticode
