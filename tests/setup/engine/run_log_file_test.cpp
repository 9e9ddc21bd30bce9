// The run's log file ("/log"): the program may run as administrator with a
// path that someone else chose, so the file is written only when it is a
// plain file of its own, reached without a link. Unix symbolic links stand
// in for junctions and symbolic links (Wine follows them even when asked to
// open the link itself; the program then sees the target's path), a hard
// link made on the Unix side for a second name.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "setup/engine/run_log_file.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"

using namespace engine_testing;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::Utf8;
using testing_support::WriteFileBytes;

namespace {

// Runs `commands` on the Unix side; true when they all succeeded.
bool OnUnixSide(const std::string& commands) {
  return RunUnixScript("if " + commands + "; then r=made; else r=failed; fi\n" +
                       "echo $r > \"$1.part\" && mv \"$1.part\" \"$1\"\n") == "made";
}

std::string Q(const std::wstring& path) { return "'" + Utf8(UnixPath(path)) + "'"; }

class RunLogFileTest : public testing::Test {
 protected:
  TempFolder temp;
  // A folder and a file in it that the log must never reach: as an
  // administrator's folder (the Startup folder of all users) would be.
  std::wstring guarded = temp.Join(L"guarded");
  std::wstring target = guarded + L"\\z.bat";
  const std::string targetText = "@echo off\r\n";
  std::wstring links = temp.Join(L"user");

  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(guarded.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(links.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(target, targetText));
  }
  void TearDown() override { RemoveLinksBelow(temp.path()); }

  void ExpectGuardedUntouched() {
    std::string text;
    EXPECT_TRUE(ReadFileBytes(target, text));
    EXPECT_EQ(text, targetText);
    EXPECT_EQ(FolderListing(guarded), std::vector<std::wstring>{L"z.bat"});
  }
};

TEST_F(RunLogFileTest, APlainFileIsCreatedOrAppendedToThroughOneHandlePerWriter) {
  const std::wstring path = links + L"\\run.log";
  RunLogFile first;
  ASSERT_TRUE(first.Open(path));
  EXPECT_TRUE(first.Writes());
  EXPECT_EQ(first.Path(), path);
  first.Line(L"one");
  // A second writer (as another instance of the program is) with a handle of
  // its own: each line goes to the end of the file as it is then.
  RunLogFile second;
  ASSERT_TRUE(second.Open(path));
  second.Line(L"two, a longer line than the first");
  first.Line(L"three");
  second.Line(L"four");
  // The file stays shared while held: others may read it, and open it again.
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(path, bytes));
  const std::vector<RunLogLine> lines = ReadRunLog(path);
  ASSERT_EQ(lines.size(), 4u) << bytes;
  EXPECT_EQ(lines[0].text, "one");
  EXPECT_EQ(lines[1].text, "two, a longer line than the first");
  EXPECT_EQ(lines[2].text, "three");
  EXPECT_EQ(lines[3].text, "four");
  for (const RunLogLine& line : lines) EXPECT_TRUE(line.wellFormed) << line.text;

  // Handed over: the writer holds nothing and writes nothing more.
  first.HandOver();
  EXPECT_FALSE(first.Writes());
  first.Line(L"five");
  EXPECT_EQ(ReadRunLog(path).size(), 4u);

  // An existing file keeps what it holds.
  const std::wstring existing = links + L"\\kept.log";
  ASSERT_TRUE(WriteFileBytes(existing, "earlier\r\n"));
  RunLogFile appending;
  ASSERT_TRUE(appending.Open(existing));
  appending.Line(L"later");
  ASSERT_TRUE(ReadFileBytes(existing, bytes));
  EXPECT_EQ(bytes.rfind("earlier\r\n", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("] later\r\n"), std::string::npos) << bytes;
}

TEST_F(RunLogFileTest, LinksSecondNamesFoldersAndDevicesAreRefusedAndNothingIsWritten) {
  ASSERT_TRUE(OnUnixSide("ln -s " + Q(target) + " " + Q(links) + "/file.log && " +        //
                         "ln -s " + Q(guarded) + " " + Q(links) + "/folder && " +         //
                         "ln -s " + Q(guarded) + "/new.bat " + Q(links) + "/dangling.log && " +
                         "ln " + Q(target) + " " + Q(links) + "/second.log && " +          //
                         "mkdir " + Q(links) + "/logs"));
  ASSERT_TRUE(WriteFileBytes(links + L"\\own.log", ""));
  ASSERT_TRUE(OnUnixSide("ln " + Q(links + L"\\own.log") + " " + Q(links) + "/own-again.log"));
  const struct {
    const char* what;
    std::wstring path;
  } cases[] = {
      {"a link to a file", links + L"\\file.log"},
      {"a link to a file, through \\\\?\\", L"\\\\?\\" + links + L"\\file.log"},
      {"a link to a file that is not there", links + L"\\dangling.log"},
      {"a file in a linked folder", links + L"\\folder\\z.bat"},
      {"a new file in a linked folder", links + L"\\folder\\new.log"},
      {"a second hard link of a file", links + L"\\second.log"},
      {"a user's own file with a second hard link", links + L"\\own.log"},
      {"a folder", links + L"\\logs"},
      {"a folder, written with a slash at its end", links + L"\\logs\\"},
      {"a stream of a file", guarded + L"\\z.bat::$DATA"},
      {"a device", L"NUL"},
      {"a device path", L"\\\\.\\C:"},
      {"a folder that is not there", links + L"\\missing\\run.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunLogFile log;
    EXPECT_FALSE(log.Open(c.path));
    EXPECT_FALSE(log.Writes());
    log.Line(L"\"\r\n& calc & \"");
    log.Step(L"step", L"result");
    ExpectGuardedUntouched();
  }
  std::string own;
  EXPECT_TRUE(ReadFileBytes(links + L"\\own.log", own));
  EXPECT_EQ(own, "");
  EXPECT_EQ(FolderListing(links + L"\\logs"), std::vector<std::wstring>{});
  EXPECT_FALSE(PathExists(links + L"\\missing"));

  // The refused path is still the one handed on to a new instance, as a
  // full path: never a name that another current folder would complete.
  RunLogFile refused;
  EXPECT_FALSE(refused.Open(links + L"\\file.log"));
  EXPECT_EQ(refused.Path(), links + L"\\file.log");
}

}  // namespace
