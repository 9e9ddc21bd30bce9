#pragma once
// The Authenticode self-check of a signed package: the digest that its
// signature names, taken from the signature's DER, against the digest of
// the bytes the signature covers. A signed installer whose configuration,
// archive or image was changed after signing fails it. Pure code over the
// file's bytes; the hash function is the caller's, so the same check runs on
// Windows (with the system's hash functions) and natively in the tests and
// the fuzzer.
//
// What it does not do: check who signed, or that the signature itself is
// valid. A package stripped of its signature is unsigned, and passes as
// every unsigned package does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/package/pe_image.h"

namespace authenticode {

enum class DigestAlgorithm { kSha1, kSha256, kSha384, kSha512 };

struct SignedDigest {
  DigestAlgorithm algorithm = DigestAlgorithm::kSha256;
  std::string_view digest;  // the raw bytes, as long as the algorithm's digest (in the table read)
};

// The digest in the SpcIndirectDataContent of the first signature of a
// certificate table (its WIN_CERTIFICATE entries as the file holds them).
// Empty when the table holds no PKCS #7 signature of a known digest
// algorithm, or its DER does not read.
std::optional<SignedDigest> ReadSignedDigest(std::string_view certificateTable);

// What the self-check of a whole file comes to. For a signed file whose
// signature reads, `ranges` are the bytes its digest covers (in this order)
// and `expected` the digest they must hash to with its algorithm; the hash
// itself is the caller's (the system's on Windows).
enum class Signature {
  kNone,    // no certificate table: nothing to check
  kCheck,   // hash `ranges` and compare with `expected`
  kBroken,  // a signature that cannot be checked: refused as altered
};
struct SignatureCheck {
  Signature state = Signature::kNone;
  SignedDigest expected;
  pe::ByteRange ranges[3];
};
SignatureCheck PlanSignatureCheck(std::string_view file);
// The same for a file read in parts (one too large to map whole): `head` its
// first bytes (its headers at least), `fileSize` its size, and
// `certificateTable` the bytes at the certificate table that
// pe::FindDigestedRanges locates in `head` (empty when there is none, or it
// could not be read); the expected digest points into those bytes.
SignatureCheck PlanSignatureCheck(std::string_view head, uint64_t fileSize, std::string_view certificateTable);

}  // namespace authenticode
