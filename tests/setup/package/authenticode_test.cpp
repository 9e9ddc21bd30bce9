// The signature self-check on hand-made signed images: which bytes the
// digest covers, and how the DER of a signature is read. The real
// signatures of osslsigncode are checked by signed_package_test.sh.
#include <gtest/gtest.h>

#include <string>

#include "setup/package/authenticode.h"
#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "tests/setup/package/pe_test_image.h"

namespace {

using namespace pe_test_image;
using authenticode::DigestAlgorithm;
using authenticode::Signature;

std::string Der(unsigned char tag, const std::string& contents) {
  std::string out(1, static_cast<char>(tag));
  const size_t n = contents.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else if (n < 0x100) {
    out += "\x81" + std::string(1, static_cast<char>(n));
  } else {
    out += "\x82" + std::string(1, static_cast<char>(n >> 8)) + std::string(1, static_cast<char>(n & 0xFF));
  }
  return out + contents;
}

const std::string kSha256Oid("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9);
const std::string kSha1Oid("\x2B\x0E\x03\x02\x1A", 5);

// A PKCS #7 SignedData as Authenticode lays it out, with `digest` in its
// SpcIndirectDataContent, inside a WIN_CERTIFICATE padded to 8 bytes.
std::string CertificateTable(const std::string& algorithmOid, const std::string& digest,
                             const std::string& contentOid = "\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x04") {
  const std::string algorithm = Der(0x30, Der(0x06, algorithmOid) + Der(0x05, ""));
  const std::string indirect = Der(0x30, Der(0x30, Der(0x06, "\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x0F") +
                                                  Der(0x30, "")) +
                                             Der(0x30, algorithm + Der(0x04, digest)));
  const std::string signedData =
      Der(0x30, Der(0x02, "\x01") + Der(0x31, algorithm) + Der(0x30, Der(0x06, contentOid) + Der(0xA0, indirect)) +
                    Der(0xA0, std::string(300, 'c')) + Der(0x31, ""));
  const std::string der =
      Der(0x30, Der(0x06, std::string("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 9)) + Der(0xA0, signedData));
  std::string table(8, '\0');
  Put32(table, 0, static_cast<uint32_t>(8 + der.size()));
  Put16(table, 4, 0x0200);
  Put16(table, 6, 0x0002);
  table += der;
  table.resize((table.size() + 7) / 8 * 8, '\0');
  return table;
}

// Keeps what it is given; its "digest" is a fixed text of the algorithm's
// size, so that a table naming that text is intact exactly when the bytes
// given were the right ones (checked apart).
// The bytes a check hashes, one range after the other.
std::string DigestedBytes(const std::string& file, const authenticode::SignatureCheck& check) {
  std::string bytes;
  for (const pe::ByteRange& range : check.ranges) bytes += file.substr(range.offset, range.size);
  return bytes;
}

// An installer of the hand-made stub, signed: checksum set, the table after
// the payload, padded to 8 bytes as signing tools do.
std::string SignedInstaller(bool pe32plus, const std::string& table) {
  std::string image = payload::BuildInstallerImage(Image(pe32plus, false), "{\"mode\":1}\n", "PK\x05\x06 archive");
  image.resize((image.size() + 7) / 8 * 8, '\0');
  Put32(image, 0x84 + 20 + 64, 0xC0FFEE);
  Put32(image, SecurityEntry(pe32plus), static_cast<uint32_t>(image.size()));
  Put32(image, SecurityEntry(pe32plus) + 4, static_cast<uint32_t>(table.size()));
  return image + table;
}

TEST(Authenticode, TheDigestCoversTheFileUpToTheTableWithoutChecksumAndEntry) {
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    const std::string table = CertificateTable(kSha256Oid, std::string(32, 'd'));
    const std::string file = SignedInstaller(plus, table);
    const auto check = authenticode::PlanSignatureCheck(file);
    EXPECT_EQ(check.state, Signature::kCheck);
    EXPECT_EQ(check.expected.digest, std::string(32, 'd'));
    const size_t checksum = 0x84 + 20 + 64, entry = SecurityEntry(plus);
    const std::string expected = file.substr(0, checksum) + file.substr(checksum + 4, entry - checksum - 4) +
                                 file.substr(entry + 8, file.size() - table.size() - entry - 8);
    EXPECT_EQ(DigestedBytes(file, check), expected);
  }
}

TEST(Authenticode, AFileReadInPartsIsPlannedAsTheWholeFile) {
  // The program reads only the headers and the table of a large package;
  // the plan must be the one of the whole file, and a table that was not
  // read whole (too large, or the read failed) refuses the package.
  const std::string table = CertificateTable(kSha256Oid, std::string(32, 'd'));
  const std::string file = SignedInstaller(false, table);
  const std::string head = file.substr(0, pe::kHeadersRoom);
  const std::string tail = file.substr(file.size() - table.size());
  const auto whole = authenticode::PlanSignatureCheck(file);
  const auto parts = authenticode::PlanSignatureCheck(head, file.size(), tail);
  EXPECT_EQ(parts.state, Signature::kCheck);
  EXPECT_EQ(parts.expected.digest, whole.expected.digest);
  EXPECT_EQ(DigestedBytes(file, parts), DigestedBytes(file, whole));
  EXPECT_EQ(authenticode::PlanSignatureCheck(head, file.size(), "").state, Signature::kBroken);
  EXPECT_EQ(authenticode::PlanSignatureCheck(head, file.size(), tail.substr(1)).state, Signature::kBroken);
  const std::string unsigned_ = payload::BuildInstallerImage(Image(false, false), "{\"mode\":1}\n", "PK");
  EXPECT_EQ(authenticode::PlanSignatureCheck(unsigned_.substr(0, pe::kHeadersRoom), unsigned_.size(), "").state,
            Signature::kNone);
}

TEST(Authenticode, ReadsTheSignedDigestOfEachAlgorithm) {
  // The digest lies in the table read: the tables live as long as the results.
  const std::string sha256Table = CertificateTable(kSha256Oid, std::string(32, '\x11'));
  const std::string sha1Table = CertificateTable(kSha1Oid, std::string(20, '\x22'));
  const auto sha256 = authenticode::ReadSignedDigest(sha256Table);
  ASSERT_TRUE(sha256);
  EXPECT_EQ(sha256->algorithm, DigestAlgorithm::kSha256);
  EXPECT_EQ(sha256->digest, std::string(32, '\x11'));
  const auto sha1 = authenticode::ReadSignedDigest(sha1Table);
  ASSERT_TRUE(sha1);
  EXPECT_EQ(sha1->algorithm, DigestAlgorithm::kSha1);
  EXPECT_EQ(sha1->digest, std::string(20, '\x22'));
}

TEST(Authenticode, RefusesWhatItCannotCheck) {
  const std::string good = CertificateTable(kSha256Oid, std::string(32, 'd'));
  std::string wrongRevision = good, wrongType = good, longer = good, cut = good;
  Put16(wrongRevision, 4, 0x0100);
  Put16(wrongType, 6, 0x0001);
  Put32(longer, 0, static_cast<uint32_t>(good.size() + 1));
  Put32(cut, 0, 40);
  std::string indefinite = good;
  indefinite[9] = '\x80';  // the outer sequence's length: indefinite form
  struct Case {
    const char* what;
    std::string table;
  } cases[] = {
      {"empty", ""},
      {"a header alone", good.substr(0, 8)},
      {"another revision", wrongRevision},
      {"another certificate type", wrongType},
      {"a length past the table", longer},
      {"DER cut short", cut},
      {"an indefinite length", indefinite},
      {"an unknown digest algorithm", CertificateTable("\x2A\x86\x48\x86\xF7\x0D\x02\x05", std::string(16, 'd'))},
      {"a digest of the wrong size", CertificateTable(kSha256Oid, std::string(20, 'd'))},
      {"not indirect data", CertificateTable(kSha256Oid, std::string(32, 'd'), "\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(authenticode::ReadSignedDigest(c.table)) << c.what;
    const std::string file = SignedInstaller(false, c.table.empty() ? std::string(8, '\0') : c.table);
    EXPECT_EQ(authenticode::PlanSignatureCheck(file).state, Signature::kBroken) << c.what;
  }
}

TEST(Authenticode, AMisplacedTableIsRefusedAndNoTableIsUnsigned) {
  const std::string file = SignedInstaller(false, CertificateTable(kSha256Oid, std::string(32, 'd')));
  const auto state = [](const std::string& bytes) { return authenticode::PlanSignatureCheck(bytes).state; };
  EXPECT_EQ(state(file), Signature::kCheck);
  EXPECT_EQ(state(file + "x"), Signature::kBroken) << "bytes after the table";
  EXPECT_EQ(state(file.substr(0, file.size() - 1)), Signature::kBroken) << "the table cut short";
  std::string overlapping = file;
  Put32(overlapping, SecurityEntry(false), 0x100);
  Put32(overlapping, SecurityEntry(false) + 4, static_cast<uint32_t>(file.size() - 0x100));
  EXPECT_EQ(state(overlapping), Signature::kBroken) << "a table over the headers";
  const std::string unsignedInstaller = payload::BuildInstallerImage(Image(false, false), "{\"mode\":1}\n", "PK");
  EXPECT_EQ(state(unsignedInstaller), Signature::kNone);
  EXPECT_EQ(state("MZ"), Signature::kNone);
}

}  // namespace
