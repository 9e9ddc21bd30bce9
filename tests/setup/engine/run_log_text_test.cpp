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

// Names, paths and the command line's arguments in quotation marks: only
// printable text stays as it is, so that an argument can neither end its
// quotation, nor break or reorder its line, nor hide in the log.
TEST(RunLogText, QuotedTextsEscapeEverythingOutsidePrintableText) {
  const struct {
    const char* what;
    std::wstring text;
    const wchar_t* quoted;
  } cases[] = {
      {"a path", L"C:\\Program Files (x86)\\Orvell\\ZanticGC", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\""},
      {"empty", L"", L"\"\""},
      {"Chinese and other letters", L"\x5B89\x88C5 \x00E9\x00DF", L"\"\x5B89\x88C5 \x00E9\x00DF\""},
      {"quotation marks", L"a\"b\"", L"\"a\\x22b\\x22\""},
      {"line breaks", L"x\r\ny\nz", L"\"x\\x0D\\x0Ay\\x0Az\""},
      {"a batch file's commands", L"\"\r\n& calc & \"", L"\"\\x22\\x0D\\x0A& calc & \\x22\""},
      {"controls, DEL and C1", L"\x01\x1B[2J\x7F\x85\x9F", L"\"\\x01\\x1B[2J\\x7F\\x85\\x9F\""},
      {"a NUL inside", std::wstring(L"a\0b", 3), L"\"a\\x00b\""},
      {"line and paragraph separators", L"a\x2028" L"b\x2029", L"\"a\\u2028b\\u2029\""},
      {"direction overrides and isolates", L"\x202E" L"exe.txt\x2066\x2069\x200F", L"\"\\u202Eexe.txt\\u2066\\u2069\\u200F\""},
      {"zero width and byte-order mark", L"a\x200B" L"b\xFEFF\x2060", L"\"a\\u200Bb\\uFEFF\\u2060\""},
      {"noncharacters", L"\xFFFE\xFFFF", L"\"\\uFFFE\\uFFFF\""},
      {"a backslash followed by x stays", L"C:\\x41", L"\"C:\\x41\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.what;

  // Surrogates: a pair is one character and stays; a half alone is escaped
  // (built with 16-bit units, as Windows has them).
  if (sizeof(wchar_t) == 2) {
    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(Quoted(pair), L"\"" + pair + L"\"");
    EXPECT_EQ(Quoted(pair.substr(0, 1) + L"a"), L"\"\\uD83Da\"");
    EXPECT_EQ(Quoted(L"a" + pair.substr(1)), L"\"a\\uDE00\"");
    EXPECT_EQ(Quoted(pair.substr(1) + pair.substr(0, 1)), L"\"\\uDE00\\uD83D\"");
  }

  // In a line, the escapes are plain text: nothing is escaped twice.
  EXPECT_EQ(FormatLogLine(LogTime{2024, 5, 1, 9, 5, 3, 42}, 7, L"started: " + Quoted(L"/log") + L" " + Quoted(L"a\r\"b")),
            "2024-05-01 09:05:03.042 [7] started: \"/log\" \"a\\x0D\\x22b\"\r\n");
}

}  // namespace
