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
#include "tests/setup/package/memory_file.h"

namespace {

class OpenSslHasher final : public authenticode::Hasher {
 public:
  ~OpenSslHasher() { EVP_MD_CTX_free(context_); }
  bool Start(authenticode::DigestAlgorithm algorithm) override {
    const EVP_MD* kinds[] = {EVP_sha1(), EVP_sha256(), EVP_sha384(), EVP_sha512()};
    return context_ && EVP_DigestInit_ex(context_, kinds[static_cast<int>(algorithm)], nullptr) == 1;
  }
  bool Add(const char* bytes, uint32_t count) override { return EVP_DigestUpdate(context_, bytes, count) == 1; }
  std::string Finish() override {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context_, digest, &size) != 1) return {};
    return std::string(reinterpret_cast<char*>(digest), size);
  }

 private:
  EVP_MD_CTX* context_ = EVP_MD_CTX_new();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return 2;
  MemoryFile file(bytes);
  OpenSslHasher hasher;
  const auto result = authenticode::CheckSignature(bytes.size(), file, hasher);
  std::printf("%s\n", result == authenticode::Signature::kNone     ? "none"
                      : result == authenticode::Signature::kIntact ? "intact"
                                                                   : "broken");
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
