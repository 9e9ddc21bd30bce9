// The pure formats of the product libraries: version block strings, the
// resource package and the crash reporter's command line.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "product/common/bug_report_command.h"
#include "product/ovlib/version_strings.h"
#include "product/vistrel/resource_package.h"
#include "tests/common/test_support.h"

using testing_support::Utf8;

namespace {

// Returns an empty vector when the launcher is missing or has no version data, so the tests that
// use it check the size first.
std::vector<unsigned char> LauncherVersionBlock() {
  std::wstring path = testing_support::ProductBinFolder() + L"\\ZanticGC.exe";
  DWORD ignored = 0;
  std::vector<unsigned char> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  if (block.empty() || !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
    block.clear();
  }
  return block;
}

}  // namespace

TEST(VersionStrings, ReadsEveryStringOfARealVersionBlock) {
  std::vector<unsigned char> block = LauncherVersionBlock();
  ASSERT_FALSE(block.empty());
  std::map<std::wstring, std::wstring> strings;
  ASSERT_TRUE(ReadVersionStrings(block.data(), block.size(), strings));
  EXPECT_EQ(Utf8(strings[L"FileVersion"]), "2.0.2.6");
  EXPECT_EQ(Utf8(strings[L"ProductVersion"]), "2957");
  EXPECT_EQ(Utf8(strings[L"PrivateBuild"]), "2026");
  EXPECT_EQ(Utf8(strings[L"ProductName"]), "Zantic 手游助手");
  EXPECT_EQ(Utf8(strings[L"OriginalFilename"]), "ZanticGC.exe");
}

TEST(VersionStrings, RefusesDamagedBlocksWithoutReadingPastThem) {
  std::vector<unsigned char> block = LauncherVersionBlock();
  // Covers the fixed offsets used below: the cut of 40 bytes and the change at byte 6.
  ASSERT_GT(block.size(), 64u);
  // The block's own length covers only its first part; cut it everywhere.
  size_t declared = block[0] | (block[1] << 8);
  // The declared length is the block's first 16-bit word, low byte first, so the bytes 34 02 would
  // mean 0x0234 = 564. Even one byte less than that has to be refused.
  for (size_t size : {size_t(0), size_t(5), size_t(40), declared / 2, declared - 1}) {
    std::vector<unsigned char> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
    std::map<std::wstring, std::wstring> strings;
    EXPECT_FALSE(ReadVersionStrings(cut.data(), cut.size(), strings)) << size;
  }
  std::vector<unsigned char> wrongKey = block;
  // The key follows three 16-bit fields, hence offset 6, and is UTF-16, so this changes the low
  // byte of its first character.
  wrongKey[6] = 'X';  // first character of "VS_VERSION_INFO"
  std::map<std::wstring, std::wstring> strings;
  EXPECT_FALSE(ReadVersionStrings(wrongKey.data(), wrongKey.size(), strings));
  EXPECT_FALSE(ReadVersionStrings(nullptr, 0, strings));
}

TEST(ResourcePackage, WritesAndReadsEntries) {
  // The entries cover data with an embedded zero byte, which needs the explicit size of 6, an
  // entry without data and a name outside ASCII.
  ResourceEntries entries = {{"skin/main.png", std::string("\x89PNG\0\1", 6)}, {"empty", ""}, {"文字.txt", "abc"}};
  std::string bytes = WriteResourcePackage(entries);
  ResourceEntries read;
  ASSERT_TRUE(ParseResourcePackage(bytes, read));
  EXPECT_EQ(read, entries);
  // The map still holds the three entries from above, so it comes out empty only if parsing clears
  // it.
  EXPECT_TRUE(ParseResourcePackage(WriteResourcePackage({}), read));
  EXPECT_TRUE(read.empty());
}

TEST(ResourcePackage, RefusesDamagedPackages) {
  std::string good = WriteResourcePackage({{"a", "12345"}, {"b", "6"}});
  std::string duplicate = good;
  // Renaming in place keeps every length valid, which leaves the repeated name as the only thing
  // wrong.
  duplicate[duplicate.find('b')] = 'a';
  // The magic takes bytes 0 to 3 and the count bytes 4 to 7, low byte first. A cut at 6 therefore
  // falls inside the count, and the last case states 3 entries where 2 follow.
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"wrong magic", "XREZ" + good.substr(4)},
      {"cut in the count", good.substr(0, 6)},
      {"cut in the data", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"name repeats", duplicate},
      {"count larger than the entries", good.substr(0, 4) + std::string("\x03\0\0\0", 4) + good.substr(8)},
  };
  for (const auto& c : cases) {
    // Starts with an entry so that a refusal is seen to clear the map, not just to leave it alone.
    ResourceEntries read{{"stale", "x"}};
    EXPECT_FALSE(ParseResourcePackage(c.bytes, read)) << c.label;
    EXPECT_TRUE(read.empty()) << c.label;
  }
}

TEST(BugReportCommand, CarriesTheProgramsDetailsAndTheCrash) {
  BugReportSettings settings;
  settings.appName = L"Tallis手游助手";
  // Quotes inside a value are dropped, giving "Tallisx", because they would end the quoted
  // argument early.
  settings.productName = L"Tallis\"x\"";
  settings.programPath = L"C:\\Program Files\\Orvell\\ZanticGC\\ZanticGC.exe";
  settings.programName = L"ZanticGC.exe";
  settings.versionMajor = 2;
  settings.versionBuild = 2;
  settings.versionRevision = 6;
  settings.productVersion = 2957;
  settings.reportKind = 1;
  settings.showDialog = settings.restartProgram = settings.includeDump = 1;
  settings.languageId = 2052;
  EXPECT_EQ(Utf8(BugReportCommandLine(settings)),
            Utf8(L"\"C:\\Program Files\\Orvell\\ZanticGC\\bugreport.exe\" /app \"Tallis手游助手\" /product "
                 L"\"Tallisx\" /exe \"C:\\Program Files\\Orvell\\ZanticGC\\ZanticGC.exe\" /name \"ZanticGC.exe\" "
                 L"/version 2.0.2.6 /build 2957 /kind 1 /ui 1 /restart 1 /dump 1 /lang 2052 /flags 0"));

  // The details are added after the text already in the buffer, with the pointer as uppercase hex
  // without leading zeros. The second buffer has room for 8 characters, too few for the details,
  // and the call must report that.
  wchar_t buffer[64] = L"x";
  ASSERT_TRUE(AppendCrashDetails(buffer, ARRAYSIZE(buffer), 12, 34, reinterpret_cast<void*>(0xABC0)));
  EXPECT_EQ(Utf8(buffer), "x /pid 12 /tid 34 /exception 0xABC0");
  wchar_t small[8] = L"x";
  EXPECT_FALSE(AppendCrashDetails(small, ARRAYSIZE(small), 12, 34, nullptr));
}

// Only the last part of the path is replaced, even when a folder has the same name as the program,
// and a forward slash counts as a separator too.
TEST(BugReportCommand, ReporterSitsBesideTheProgram) {
  EXPECT_EQ(Utf8(BugReporterPath(L"C:\\a\\ZanticGC.exe\\ZanticGC.exe")), "C:\\a\\ZanticGC.exe\\bugreport.exe");
  EXPECT_EQ(Utf8(BugReporterPath(L"D:/x/y.exe")), "D:/x/bugreport.exe");
}
