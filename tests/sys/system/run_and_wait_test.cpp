/*
 * Checks how a command line is split into program and arguments, and that running one blocks until
 * the program has ended. The table of lines only compares text and starts nothing. The run test
 * copies a helper program into a temporary folder and has it write a file, which must be complete
 * as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/files/file_contents.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/run_and_wait.h"
#include "tests/common/test_support.h"

using testing_support::TempFolder;

namespace {

TEST(RunAndWait, SplitsProgramFromArguments) {
  const struct {
    // A quoted program keeps its quotes, and blanks and line ends around the whole line are
    // dropped.
    std::wstring line, program, arguments;
  } cases[] = {
      {L"C:\\a\\uninst.exe /udeletedata", L"C:\\a\\uninst.exe", L"/udeletedata"},
      {L"  \"C:\\Program Files\\x\\u.exe\" /ureservedata  \r\n", L"\"C:\\Program Files\\x\\u.exe\"", L"/ureservedata"},
      {L"\"C:\\Program Files\\x\\u.exe\"", L"\"C:\\Program Files\\x\\u.exe\"", L""},
      {L"C:\\a\\u.exe", L"C:\\a\\u.exe", L""},
      {L"u.exe one \"two three\"", L"u.exe", L"one \"two three\""},
      {L"   ", L"", L""},
  };
  for (const auto& c : cases) {
    // The old text shows that both outputs are overwritten even when the result is empty, as for a
    // line of blanks.
    std::wstring program = L"stale", arguments = L"stale";
    SplitProgramAndArguments(c.line, program, arguments);
    EXPECT_EQ(program, c.program) << testing_support::Utf8(c.line);
    EXPECT_EQ(arguments, c.arguments) << testing_support::Utf8(c.line);
  }
}

TEST(RunAndWait, StartsTheProgramAndReturnsAfterItEnded) {
  // The helper in a folder with a blank, so that the program path is quoted.
  TempFolder temp;
  const std::wstring folder = temp.Join(L"with blank");
  ASSERT_TRUE(CreateFolderTree(folder));
  const std::wstring program = folder + L"\\uninstaller.exe";
  ASSERT_TRUE(CopyFileW((testing_support::TestProgramFolder() + L"\\corvane_test_helper.exe").c_str(), program.c_str(),
                        FALSE));
  const std::wstring output = temp.Join(L"out.txt");

  ASSERT_TRUE(RunAndWait(L"  \"" + program + L"\" write \"" + output + L"\" removed all  "));
  // The helper writes its words just before it ends, so they are there now.
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(output, bytes));
  // The file holds two bytes for each character and no NUL: "removed all" has 11 characters, so 22
  // bytes.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2), L"removed all");

  EXPECT_FALSE(RunAndWait(L"\"" + temp.Join(L"missing.exe") + L"\" /udeletedata"));
}

}  // namespace
