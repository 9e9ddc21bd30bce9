// The lines of the run's log, as texts: pure code, also built natively.
#include <gtest/gtest.h>

#include <string>

#include "setup/engine/run_log_text.h"

namespace {

// Each stamp field is padded to a fixed width, so month 5 becomes 05 and millisecond 42 becomes
// 042, while the number in brackets is not padded.
TEST(RunLogText, EachCallIsOneStampedUtf8Line) {
  const LogTime time{2024, 5, 1, 9, 5, 3, 42};
  EXPECT_EQ(FormatLogLine(time, 1234, L"unpack: 3 files written"),
            "2024-05-01 09:05:03.042 [1234] unpack: 3 files written\r\n");
  // Chinese text goes out as UTF-8.
  EXPECT_EQ(FormatLogLine(time, 7, L"\x5B89\x88C5"), "2024-05-01 09:05:03.042 [7] \xE5\xAE\x89\xE8\xA3\x85\r\n");
  // Whatever an entry name holds, it stays on its line.
  EXPECT_EQ(FormatLogLine(time, 7, L"a\r\nb\tc\x7F" L"d"), "2024-05-01 09:05:03.042 [7] a\\x0D\\x0Ab\\x09c\\x7Fd\r\n");
  // 4294967295 is the largest unsigned 32-bit value and must not come out negative; an empty text
  // still gives the stamp, the space after the bracket and the line end.
  EXPECT_EQ(FormatLogLine(LogTime{1999, 12, 31, 23, 59, 59, 999}, 4294967295ul, L""),
            "1999-12-31 23:59:59.999 [4294967295] \r\n");
}

TEST(RunLogText, StepsAndFailures) {
  EXPECT_EQ(StepText(L"report", L"sent"), L"report: sent");
  EXPECT_EQ(Quoted(L"C:\\a b"), L"\"C:\\a b\"");
  // The line end is trimmed from the message but its full stop stays. A message of nothing but
  // white space counts as none, and the parentheses go with it.
  EXPECT_EQ(ErrorText(5, L"Access denied.\r\n"), L"error 5 (Access denied.)");
  EXPECT_EQ(ErrorText(1234567, L""), L"error 1234567");
  EXPECT_EQ(ErrorText(112, L" \t\r\n"), L"error 112");
  const struct {
    FileAction action;
    const wchar_t* text;
  } cases[] = {
      {FileAction::kWrite, L"could not write \"C:\\x\\a.dll\": error 112 (Disk full.)"},
      {FileAction::kMove, L"could not move \"C:\\x\\a.dll\": error 112 (Disk full.)"},
      {FileAction::kKeep, L"could not keep a copy of \"C:\\x\\a.dll\": error 112 (Disk full.)"},
      {FileAction::kDelete, L"could not delete \"C:\\x\\a.dll\": error 112 (Disk full.)"},
      {FileAction::kCreateFolder, L"could not create the folder \"C:\\x\\a.dll\": error 112 (Disk full.)"},
  };
  // Path, code and message are the same in each case, so only the wording chosen by the action
  // differs.
  for (const auto& c : cases) EXPECT_EQ(FileFailureText(c.action, L"C:\\x\\a.dll", 112, L"Disk full.\r\n"), c.text);
}

}  // namespace
