// Runs the build machine's corvane-pack as a program: packing, reproducible
// archives, inspect --json and the refusals.
#include <gtest/gtest.h>
#include <json/value.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "setup/package/payload_format.h"
#include "sys/json/json_text.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the program could not be started or did not end by exiting, which keeps such
  // runs apart from the tool's own codes 0, 1 and 2.
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// The command line goes through the shell. The environment text, such as "NAME=value", stands
// before the program and so holds for this one run; paths in the arguments have to be quoted by
// the caller.
Result Pack(const std::string& arguments, const std::string& environment = "") {
  Result result;
  // CORVANE_PACK_PROGRAM has to expand to a string literal, since it is joined with its neighbours
  // at compile time.
  const std::string command = environment + " " CORVANE_PACK_PROGRAM " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
  // Called after the output has been read to its end, so the program cannot block on a full pipe
  // while this side waits for it to exit.
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A file that cannot be opened reads as an empty string, so callers check the tool's exit code
// first.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the tool is run.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Single quotes keep the shell from splitting or expanding the path; the path itself must not
// contain one.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The smallest image the packer takes as a stub: MZ, e_lfanew 0x80 with its
// empty payload-offset slot before it, and "PE\0\0".
std::string Stub() {
  std::string stub(0x200, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  // The low byte of the little-endian e_lfanew; the three zero bytes after it complete the value
  // 0x80.
  stub[0x3C] = static_cast<char>(0x80);
  // The explicit length keeps the two NULs, at which a plain C string would end.
  stub.replace(0x80, 4, std::string("PE\0\0", 4));
  return stub;
}

// The ZIP time and date fields of every local header of an archive.
std::vector<std::pair<uint16_t, uint16_t>> EntryStamps(std::string_view zip) {
  std::vector<std::pair<uint16_t, uint16_t>> stamps;
  // The date field ends at offset 14 of a local header, hence the bound. The search runs over
  // entry data too, so it relies on the signature not occurring there; the test's check for five
  // stamps would notice an extra hit.
  for (size_t at = zip.find("PK\x03\x04"); at != std::string_view::npos && at + 14 <= zip.size();
       at = zip.find("PK\x03\x04", at + 4)) {
    // The casts to unsigned char stop a byte of 0x80 or more from being sign-extended and filling
    // the high bits of the result.
    auto le16 = [&](size_t k) { return static_cast<uint16_t>(static_cast<unsigned char>(zip[k]) | static_cast<unsigned char>(zip[k + 1]) << 8); };
    stamps.emplace_back(le16(at + 10), le16(at + 12));
  }
  return stamps;
}

// Gives every test a fresh folder with a stub, a configuration and a product tree of three files
// and two folders, one of them empty. Tests may change these files freely, since the folder is
// removed afterwards.
class PackToolNative : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be a writable array: mkdtemp puts the generated name in place of the X characters.
    char pattern[] = "/tmp/corvane-pack-test.XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    Write(dir_ / "stub.exe", Stub());
    // The keys are unsorted and spaced out over two lines on purpose, so that the stored form can
    // be told from the input.
    Write(dir_ / "config.json", u8"{ \"theme\": \"kestrel\", \"mode\": 1,\n  \"lastrun\": \"ZanticGC.exe\" }");
    fs::create_directories(dir_ / "product" / u8"数据");
    fs::create_directories(dir_ / "product" / "empty");
    Write(dir_ / "product" / "ZanticGC.exe", std::string(5000, 'x'));
    Write(dir_ / "product" / u8"数据" / u8"游戏.dat", "game data");
    Write(dir_ / "product" / "a.txt", "first");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Varies nothing but the output path and the environment, so two calls on the same tree can be
  // compared byte for byte.
  Result PackFolder(const fs::path& out, const std::string& environment = "") {
    return Pack("pack --stub " + Quote(dir_ / "stub.exe") + " --config " + Quote(dir_ / "config.json") +
                   " --folder " + Quote(dir_ / "product") + " --out " + Quote(out),
               environment);
  }

  fs::path dir_;
};

TEST_F(PackToolNative, HelpAndUsageErrors) {
  Result help = Pack("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("corvane-pack pack --stub"), std::string::npos);
  EXPECT_EQ(Pack("").exitCode, 2);
  EXPECT_EQ(Pack("unpack x").exitCode, 2);
  EXPECT_EQ(Pack("pack --stub a.exe --config c.json").exitCode, 2);
  EXPECT_EQ(Pack("inspect --json").exitCode, 2);
  EXPECT_EQ(Pack(std::string("inspect '\xff'")).exitCode, 2) << "an argument that is not UTF-8";
}

TEST_F(PackToolNative, PacksAFolderReproduciblyInNameOrderWithAFixedTime) {
  ASSERT_EQ(PackFolder(dir_ / "one.exe").exitCode, 0);
  // Other file times and another creation order must not change a byte.
  fs::remove(dir_ / "product" / "a.txt");
  Write(dir_ / "product" / "a.txt", "first");
  fs::last_write_time(dir_ / "product" / "ZanticGC.exe", fs::file_time_type::clock::now() - std::chrono::hours(1000));
  Result again = PackFolder(dir_ / "two.exe");
  ASSERT_EQ(again.exitCode, 0) << again.output;
  const std::string image = Read(dir_ / "one.exe");
  EXPECT_EQ(Read(dir_ / "two.exe"), image);

  payload::ArchiveLocation where;
  ASSERT_EQ(payload::LocateArchive(image, payload::ReadPayloadOffset(image), where), 0);
  EXPECT_EQ(where.payloadOffset, Stub().size());
  // The configuration is stored in a normal form: "theme" came first in the input but comes last
  // here, the spaces are gone and a line feed ends the text.
  EXPECT_EQ(where.config, "{\"lastrun\":\"ZanticGC.exe\",\"mode\":1,\"theme\":\"kestrel\"}\n");
  // 1980-01-01 00:00:00 in every entry: time 0, date (0 << 9) | (1 << 5) | 1.
  const auto stamps = EntryStamps(where.archive);
  // Three files and the two folders below "product"; "product" itself gets no entry.
  ASSERT_EQ(stamps.size(), 5u);
  const std::pair<uint16_t, uint16_t> earliest(0, 0x21);
  for (const auto& stamp : stamps) EXPECT_EQ(stamp, earliest);

  Result shown = Pack("inspect " + Quote(dir_ / "one.exe"));
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  // The names are in byte order: "Z" (0x5A) comes before "a" (0x61), names that begin with a
  // non-ASCII character follow the ASCII ones, and a folder precedes its contents.
  EXPECT_NE(shown.output.find(u8"entries: 5 (2 folders)\n  ZanticGC.exe  5000 bytes\n  a.txt  5 bytes\n  empty/\n"
                              u8"  数据/\n  数据/游戏.dat  9 bytes\n"),
            std::string::npos)
      << shown.output;

  // SOURCE_DATE_EPOCH sets the time instead: 2024-02-29 13:14:16 UTC.
  ASSERT_EQ(PackFolder(dir_ / "dated.exe", "SOURCE_DATE_EPOCH=1709212456").exitCode, 0);
  const std::string dated = Read(dir_ / "dated.exe");
  ASSERT_EQ(payload::LocateArchive(dated, payload::ReadPayloadOffset(dated), where), 0);
  // ZIP stores seconds in steps of two, so 16 becomes 8, and counts years from 1980, so 2024
  // becomes 44. The pair is 27080 for the time and 22621 for the date.
  const std::pair<uint16_t, uint16_t> expected((13 << 11) | (14 << 5) | (16 / 2), ((2024 - 1980) << 9) | (2 << 5) | 29);
  for (const auto& stamp : EntryStamps(where.archive)) EXPECT_EQ(stamp, expected);
  // A malformed value makes packing fail with code 1 instead of falling back to the fixed time.
  Result bad = PackFolder(dir_ / "bad.exe", "SOURCE_DATE_EPOCH=yesterday");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("SOURCE_DATE_EPOCH"), std::string::npos);
}

TEST_F(PackToolNative, InspectJsonListsConfigurationEntriesWithCrcsAndTrailingBytes) {
  ASSERT_EQ(PackFolder(dir_ / "setup.exe").exitCode, 0);
  std::string image = Read(dir_ / "setup.exe");
  Write(dir_ / "setup.exe", image + "a signature block");
  Result shown = Pack("inspect --json " + Quote(dir_ / "setup.exe"));
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  Json::Value report;
  ASSERT_TRUE(ParseJson(shown.output, report)) << shown.output;
  EXPECT_EQ(report["payloadOffset"].asUInt(), Stub().size());
  EXPECT_EQ(report["config"]["theme"].asString(), "kestrel");
  EXPECT_EQ(report["trailingBytes"].asUInt(), 17u);
  EXPECT_TRUE(report["stub"]["fileVersion"].isNull()) << "the hand-made stub has no version resource";
  EXPECT_TRUE(report.isMember("displayVersion"));
  EXPECT_TRUE(report["displayVersion"].isNull()) << "its ZanticGC.exe has no version resource";
  EXPECT_TRUE(report["signature"].isNull());
  const Json::Value& entries = report["archive"]["entries"];
  ASSERT_EQ(entries.size(), 5u);
  const std::string game = "game data";
  const Json::Value& last = entries[4];
  EXPECT_EQ(last["name"].asString(), u8"数据/游戏.dat");
  EXPECT_EQ(last["size"].asUInt(), game.size());
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08lx", crc32(0, reinterpret_cast<const Bytef*>(game.data()), game.size()));
  EXPECT_EQ(last["crc32"].asString(), crc);
  EXPECT_TRUE(entries[2]["folder"].asBool());

  // An uninstaller-style file: the recorded paths decoded.
  Write(dir_ / "u.json",
        "{\"createdparents\":[\"QzpcRw==\"],\"files\":[\"QzpcUFzmlbDmja4v5ri45oiPLmRhdA==\"],\"mode\":0,"
        "\"setup\":{\"root\":\"QzpcUA==\"}}");
  ASSERT_EQ(Pack("pack --stub " + Quote(dir_ / "stub.exe") + " --config " + Quote(dir_ / "u.json") +
                " --uninstaller --out " + Quote(dir_ / "unins000.exe"))
                .exitCode,
            0);
  shown = Pack("inspect --json " + Quote(dir_ / "unins000.exe"));
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  ASSERT_TRUE(ParseJson(shown.output, report));
  EXPECT_TRUE(report["archive"].isNull());
  EXPECT_EQ(report["recorded"]["root"].asString(), "C:\\P");
  EXPECT_EQ(report["recorded"]["files"][0].asString(), u8"C:\\P\\数据/游戏.dat");
  EXPECT_EQ(report["recorded"]["createdparents"][0].asString(), "C:\\G");
}

TEST_F(PackToolNative, RefusesBadInputWithAReasonAndWritesNothing) {
  std::string signedStub = Stub();
  // A PE32 optional header whose security directory names a table.
  signedStub[0x84 + 16] = static_cast<char>(224);
  // The optional header begins at 0x98: 0x80 plus 4 bytes of signature and 20 of file header.
  // These two bytes form the PE32 magic 0x010B.
  signedStub[0x98] = 0x0B;
  signedStub[0x99] = 0x01;
  // The number of data directories; with 16, the security directory, which has index 4, counts as
  // present.
  signedStub[0x98 + 92] = 16;
  // Directories begin 96 bytes into the header and take 8 bytes each, so index 4 is at 96 + 32.
  // Setting its second byte to 2 gives 0x200, which is where the stub ends.
  signedStub[0x98 + 96 + 32 + 1] = 0x02;  // offset 0x200
  signedStub[0x98 + 96 + 36] = 8;
  // The eight bytes appended are the table itself, matching the offset and size set above, so the
  // directory points inside the file.
  Write(dir_ / "signed.exe", signedStub + std::string(8, '\0'));
  Write(dir_ / "text.exe", std::string(80, 't'));
  Write(dir_ / "notjson.json", "mode: 1");
  Write(dir_ / "nomode.json", "{\"channel\":1}");
  Write(dir_ / "bad.zip", "PK but not really a zip file");
  struct Case {
    const char* what;
    std::string stub, config, source, reason;
  } cases[] = {
      {"stub is text", "text.exe", "config.json", "--uninstaller", "no MZ header"},
      {"stub is signed", "signed.exe", "config.json", "--uninstaller", "the stub is signed"},
      {"missing stub", "none.exe", "config.json", "--uninstaller", "cannot read"},
      {"config not JSON", "stub.exe", "notjson.json", "--uninstaller", "not a JSON object"},
      {"config without mode", "stub.exe", "nomode.json", "--uninstaller", "no integer \"mode\""},
      {"archive not a ZIP", "stub.exe", "config.json", "--archive " + Quote(dir_ / "bad.zip"), "not a ZIP file"},
      {"folder missing", "stub.exe", "config.json", "--folder " + Quote(dir_ / "nowhere"), "not a folder"},
  };
  for (const Case& c : cases) {
    Result result = Pack("pack --stub " + Quote(dir_ / c.stub) + " --config " + Quote(dir_ / c.config) + " " +
                        c.source + " --out " + Quote(dir_ / "out.exe"));
    // Code 1 marks refused input; a malformed command line gives 2.
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << c.what << ": " << result.output;
    // The cases share one output path and nothing deletes it in between, so a file left by one
    // case would make the later ones fail here as well.
    EXPECT_FALSE(fs::exists(dir_ / "out.exe")) << c.what;
  }
  Result noPayload = Pack("inspect --json " + Quote(dir_ / "stub.exe"));
  EXPECT_EQ(noPayload.exitCode, 1);
  EXPECT_NE(noPayload.output.find("carries no payload"), std::string::npos);
}

}  // namespace
