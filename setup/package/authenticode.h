#pragma once
// The Authenticode self-check of a signed package: the digest that its
// signature names, taken from the signature's DER, against the digest of
// the bytes the signature covers. A signed installer whose configuration,
// archive or image was changed after signing fails it. Pure code: the file
// and the hash function come through two small interfaces, so the same
// check runs on Windows (with the system's hash functions) and natively in
// the tests and the fuzzer.
//
// What it does not do: check who signed, or that the signature itself is
// valid. A package stripped of its signature is unsigned, and passes as
// every unsigned package does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace authenticode {

enum class DigestAlgorithm { kSha1, kSha256, kSha384, kSha512 };

struct SignedDigest {
  DigestAlgorithm algorithm = DigestAlgorithm::kSha256;
  std::string digest;  // the raw bytes, as long as the algorithm's digest
};

// The digest in the SpcIndirectDataContent of the first signature of a
// certificate table (its WIN_CERTIFICATE entries as the file holds them).
// Empty when the table holds no PKCS #7 signature of a known digest
// algorithm, or its DER does not read.
std::optional<SignedDigest> ReadSignedDigest(std::string_view certificateTable);

// The file under check: reads `count` bytes at `offset`.
class ByteSource {
 public:
  virtual bool Read(uint64_t offset, char* buffer, uint32_t count) = 0;

 protected:
  ~ByteSource() = default;
};

// One hash function: Start, then Add as often as needed, then Finish gives
// the digest (empty on failure).
class Hasher {
 public:
  virtual bool Start(DigestAlgorithm algorithm) = 0;
  virtual bool Add(const char* bytes, uint32_t count) = 0;
  virtual std::string Finish() = 0;

 protected:
  ~Hasher() = default;
};

// The largest certificate table read: a signature with its certificates and
// a timestamp takes some kilobytes.
constexpr uint32_t kLargestCertificateTable = 1u << 20;

enum class Signature {
  kNone,     // no certificate table: nothing to check
  kIntact,   // the signed digest is the digest of the file
  kBroken,   // altered after signing, or a signature that cannot be checked
};

// Checks a file of `fileSize` bytes.
Signature CheckSignature(uint64_t fileSize, ByteSource& file, Hasher& hasher);

}  // namespace authenticode
