// The signature self-check of the installer, run on the build machine with
// OpenSSL's hash functions in place of the system's: signed_package_test.sh
// compares what it finds with osslsigncode.
//   authenticode_probe <file>
// prints "none", "intact" or "broken", then, when the signature's DER reads,
// the algorithm and the signed digest in hex. Exit code 2 when the file
// cannot be read.
#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "setup/package/authenticode.h"
#include "setup/package/pe_image.h"

namespace {

// The digest of the check's ranges with OpenSSL; empty on failure.
std::string OpenSslDigest(const std::string& file, const authenticode::SignatureCheck& check) {
  const EVP_MD* kinds[] = {EVP_sha1(), EVP_sha256(), EVP_sha384(), EVP_sha512()};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  bool ok = context && EVP_DigestInit_ex(context, kinds[static_cast<int>(check.expected.algorithm)], nullptr) == 1;
  for (const pe::ByteRange& range : check.ranges)
    ok = ok && EVP_DigestUpdate(context, file.data() + range.offset, range.size) == 1;
  ok = ok && EVP_DigestFinal_ex(context, digest, &size) == 1;
  EVP_MD_CTX_free(context);
  return ok ? std::string(reinterpret_cast<char*>(digest), size) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return 2;
  const auto check = authenticode::PlanSignatureCheck(bytes);
  const bool intact =
      check.state == authenticode::Signature::kCheck && OpenSslDigest(bytes, check) == check.expected.digest;
  std::printf("%s\n", check.state == authenticode::Signature::kNone ? "none" : intact ? "intact" : "broken");
  if (const auto table = pe::FindCertificateTable(bytes)) {
    if (table->offset <= bytes.size()) {
      if (const auto found = authenticode::ReadSignedDigest(std::string_view(bytes).substr(table->offset))) {
        static const char* const kNames[] = {"sha1", "sha256", "sha384", "sha512"};
        std::printf("%s ", kNames[static_cast<int>(found->algorithm)]);
        for (unsigned char c : found->digest) std::printf("%02X", c);
        std::printf("\n");
      }
    }
  }
  return 0;
}
