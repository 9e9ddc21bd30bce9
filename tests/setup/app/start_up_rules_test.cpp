// The pure rules of the installer's start: switches, installation folders,
// the relaunch parameters and the finish page's launch path.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "setup/app/command_line.h"
#include "setup/engine/install_folder.h"
#include "setup/window/launch_path.h"
#include "tests/common/test_support.h"

using testing_support::Utf8;

namespace {

// Feeds tables of inputs to the functions that read the installer's switches, build the parameter
// string for a relaunch, derive the installation folder and split a launch path. Each table row
// carries its expected result, and a failed check prints the row's label or input. Where
// parameters are built, the string also goes through this splitter, so the quoting is judged both
// by its literal text and by what a new process would read from it. The splitter is declared ahead
// of its definition because the log file test already needs it.
std::vector<std::wstring> SplitAsNewInstance(const std::wstring& parameters);

// Parsing starts at the first element, so a lone "/q" counts as a switch. "/D" takes the next
// element whatever it looks like: in {"/D", "/q"} the folder becomes "/q" and quiet stays false.
// With nothing after it, "/D" leaves the folder empty.
TEST(CommandLine, SwitchesAreExactAndTheLastFolderWins) {
  struct Case {
    const char* what;
    std::vector<std::wstring> elements;
    bool quiet, update;
    std::wstring folder;
  } cases[] = {
      {"nothing", {L"setup.exe"}, false, false, L""},
      {"all three", {L"setup.exe", L"/q", L"/update", L"/D", L"C:\\Games"}, true, true, L"C:\\Games"},
      {"case-sensitive", {L"setup.exe", L"/Q", L"/d", L"C:\\x", L"/UPDATE"}, false, false, L""},
      {"/D last has no effect", {L"setup.exe", L"/q", L"/D"}, true, false, L""},
      {"a later /D wins", {L"setup.exe", L"/D", L"C:\\a", L"/D", L"D:\\b c"}, false, false, L"D:\\b c"},
      {"the folder is skipped", {L"setup.exe", L"/D", L"/q"}, false, false, L"/q"},
      {"the program path counts", {L"/q"}, true, false, L""},
  };
  for (const Case& c : cases) {
    const CommandLineOptions options = ParseCommandLine(c.elements);
    EXPECT_EQ(options.quiet, c.quiet) << c.what;
    EXPECT_EQ(options.update, c.update) << c.what;
    EXPECT_EQ(options.folderArgument, c.folder) << c.what;
  }
}

// "/log" and "/D" each use up the element that follows. So "/log /?" names a file "/?" and asks
// for no help, and in "/D /log x" the "/log" is a folder, which leaves the log file empty and x
// without effect.
TEST(CommandLine, HelpAndTheLogFile) {
  struct Case {
    const char* what;
    std::vector<std::wstring> elements;
    bool help;
    std::wstring log;
  } cases[] = {
      {"neither", {L"setup.exe", L"/q"}, false, L""},
      {"/?", {L"setup.exe", L"/?"}, true, L""},
      {"/help", {L"setup.exe", L"/q", L"/help"}, true, L""},
      {"case-sensitive", {L"setup.exe", L"/HELP", L"/Log", L"x.log", L"/LOG", L"y.log"}, false, L""},
      {"a log file", {L"setup.exe", L"/log", L"C:\\logs\\run one.log"}, false, L"C:\\logs\\run one.log"},
      {"a later /log wins", {L"setup.exe", L"/log", L"a.log", L"/log", L"b.log"}, false, L"b.log"},
      {"/log last has no effect", {L"setup.exe", L"/log"}, false, L""},
      {"the file is skipped", {L"setup.exe", L"/log", L"/?"}, false, L"/?"},
      {"a folder named /log is a folder", {L"setup.exe", L"/D", L"/log", L"x"}, false, L""},
  };
  for (const Case& c : cases) {
    const CommandLineOptions options = ParseCommandLine(c.elements);
    EXPECT_EQ(options.help, c.help) << c.what;
    EXPECT_EQ(options.logFile, c.log) << c.what;
  }
}

// The lists here have no program path in front, unlike those given to ParseCommandLine. A relative
// name would depend on the current folder of the new instance, so the element after each effective
// "/log" is replaced by the full path.
TEST(CommandLine, TheLogFileIsHandedOnAsAFullPath) {
  using List = std::vector<std::wstring>;
  const std::wstring full = L"C:\\Users\\me\\run one.log";
  struct Case {
    const char* what;
    List arguments, handedOn;
  } cases[] = {
      {"no log", {L"/q", L"/D", L"C:\\Games"}, {L"/q", L"/D", L"C:\\Games"}},
      {"the log's file", {L"/q", L"/log", L"run one.log", L"/update"}, {L"/q", L"/log", full, L"/update"}},
      {"every /log", {L"/log", L"a", L"/log", L"b"}, {L"/log", full, L"/log", full}},
      {"/log last", {L"/q", L"/log"}, {L"/q", L"/log"}},
      {"a folder named /log", {L"/D", L"/log", L"x"}, {L"/D", L"/log", L"x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithLogFile(c.arguments, full), c.handedOn) << c.what;
    // An empty path means that no log is in use: the arguments must then stay as they are, even
    // where they contain "/log" and a name.
    EXPECT_EQ(WithLogFile(c.arguments, L""), c.arguments) << c.what << ": without a log";
    // What the new instance gets back from the parameter string.
    EXPECT_EQ(SplitAsNewInstance(RelaunchParameters(WithLogFile(c.arguments, full))), c.handedOn) << c.what;
  }
}

// Blanks and tabs around the chosen folder are dropped, and a trailing backslash must not be
// doubled: "D:\" gives "D:\Orvell\ZanticGC".
TEST(CommandLine, InstallationFolders) {
  EXPECT_EQ(InstallFolderBelow(L"C:\\Games"), L"C:\\Games\\Orvell\\ZanticGC");
  struct Case {
    const wchar_t* chosen;
    const wchar_t* folder;
  } chosen[] = {
      {L"D:\\", L"D:\\Orvell\\ZanticGC"},
      {L"D:\\Games", L"D:\\Games\\Orvell\\ZanticGC"},
      {L"  D:\\My Games \t", L"D:\\My Games\\Orvell\\ZanticGC"},
      {L"\\\\server\\share\\", L"\\\\server\\share\\Orvell\\ZanticGC"},
  };
  for (const Case& c : chosen) EXPECT_EQ(InstallFolderForChosenFolder(c.chosen), c.folder) << Utf8(c.chosen);
  struct Root {
    const wchar_t* folder;
    bool usable;
  } roots[] = {
      {L"C:\\Program Files\\Orvell\\ZanticGC", true},
      {L"\\\\server\\share\\Orvell", true},
      {L"abc", false},
      {L"", false},
      {L"Orvell\\ZanticGC", false},
  };
  // A drive path or a network share counts as a usable root; a relative or empty path does not.
  for (const Root& r : roots) EXPECT_EQ(HasUsableRoot(r.folder), r.usable) << Utf8(r.folder);
}

// What a new instance gets from the parameter string, by the system's own
// splitting (a program path in front, as the shell puts it).
std::vector<std::wstring> SplitAsNewInstance(const std::wstring& parameters) {
  // No blank is added here because a parameter string that isn't empty starts with its own. The
  // program path has to be there: CommandLineToArgvW reads the first element by simpler rules,
  // without backslash escapes, so an argument in that place would not test the quoting.
  const std::wstring line = L"\"C:\\Temp\\setup.exe\"" + parameters;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> elements;
  // Starts at 1 to leave out the program path. The strings are copied because they lie in the same
  // block as the list, which LocalFree releases.
  for (int i = 1; i < count; ++i) elements.emplace_back(list[i]);
  LocalFree(list);
  return elements;
}

// Backslashes are doubled only in front of a quotation mark, the closing one included. "D:\My
// Games\" needs quotes for its blank, so its last backslash is doubled; otherwise it would escape
// the closing quote. "D:\Games\" needs no quotes and stays as it is. An empty argument must be
// written as two quotation marks or it would vanish.
TEST(RelaunchParameters, EveryArgumentComesBackUnchanged) {
  struct Case {
    const char* what;
    std::vector<std::wstring> arguments;
    std::wstring parameters;
  } cases[] = {
      {"none", {}, L""},
      {"plain switches", {L"/q", L"/update"}, L" /q /update"},
      {"a folder with spaces", {L"/D", L"C:\\Program Files (x86)\\My Games"},
       L" /D \"C:\\Program Files (x86)\\My Games\""},
      {"an empty argument", {L"/D", L""}, L" /D \"\""},
      {"quotation marks", {L"say \"hi\""}, L" \"say \\\"hi\\\"\""},
      {"a bare quotation mark", {L"\""}, L" \"\\\"\""},
      {"backslashes before a quotation mark", {L"a\\\"b"}, L" \"a\\\\\\\"b\""},
      {"a folder with spaces ending in a backslash", {L"D:\\My Games\\"}, L" \"D:\\My Games\\\\\""},
      {"backslashes without spaces stay", {L"D:\\Games\\"}, L" D:\\Games\\"},
      {"tabs", {L"a\tb"}, L" \"a\tb\""},
      {"non-ASCII", {L"D:\\\x6E38\x620F \x76EE\x5F55"}, L" \"D:\\\x6E38\x620F \x76EE\x5F55\""},
  };
  for (const Case& c : cases) {
    const std::wstring parameters = RelaunchParameters(c.arguments);
    EXPECT_EQ(parameters, c.parameters) << c.what;
    EXPECT_EQ(SplitAsNewInstance(parameters), c.arguments) << c.what;
  }
}

TEST(CommandLine, InternalArgumentsComeFirstAndTheUsersPassOnUnchanged) {
  const FileIdentity origin{0xDEADBEEFu, 0x0123456789ABCDEFull};
  struct Case {
    const char* what;
    std::vector<std::wstring> user;
    std::wstring folder;
  } cases[] = {
      {"none", {}, L""},
      {"a /D given last, which has no effect", {L"/q", L"/D"}, L""},
      {"a log and a folder with spaces", {L"/log", L"C:\\a b\\run.log", L"/D", L"C:\\Program Files"},
       L"C:\\Program Files"},
      {"the user's own /origin, which never counts", {L"/q", L"/origin", L"1", L"2"}, L""},
  };
  for (const Case& c : cases) {
    // As the unelevated instance hands them on, then as the elevated one
    // reads them: its identity, and the user's arguments as they were.
    std::vector<std::wstring> elements = SplitAsNewInstance(OriginParameters(origin) + RelaunchParameters(c.user));
    elements.insert(elements.begin(), L"C:\\setup.exe");
    const CommandLineOptions options = ParseCommandLine(elements);
    EXPECT_TRUE(options.hasOrigin) << c.what;
    EXPECT_EQ(options.origin, origin) << c.what;
    EXPECT_EQ(std::vector<std::wstring>(elements.begin() + options.firstUserElement, elements.end()), c.user)
        << c.what;
    EXPECT_EQ(options.folderArgument, c.folder) << c.what;
    // The uninstaller's temporary copy: the same for its relocation.
    std::vector<std::wstring> relocated = RelocationArguments(1234, L"C:\\Games\\unins000.exe");
    relocated.insert(relocated.end(), c.user.begin(), c.user.end());
    relocated.insert(relocated.begin(), L"C:\\Temp\\unins000.exe");
    EXPECT_EQ(ParseCommandLine(relocated).relocatedFrom, L"C:\\Games\\unins000.exe") << c.what;
    EXPECT_EQ(ParseCommandLine(relocated).firstInstance, 1234u) << c.what;
  }
  // Internal arguments in front of the user's are never the user's: an
  // instance started with them by hand does not hand them on.
  EXPECT_EQ(ParseCommandLine({L"x", L"/origin", L"1", L"2", L"/relocated", L"3", L"x", L"/q"}).firstUserElement, 7u);
  EXPECT_EQ(ParseCommandLine({L"x", L"/q", L"/origin", L"1", L"2"}).firstUserElement, 1u);
  EXPECT_EQ(ParseCommandLine({L"x"}).firstUserElement, 1u);
  EXPECT_EQ(ParseCommandLine({}).firstUserElement, 0u);
  // Only a whole identity counts; the user's own elsewhere is ignored.
  for (const std::vector<std::wstring>& bad :
       {std::vector<std::wstring>{L"x", L"/origin", L"1"}, {L"x", L"/origin", L"-1", L"2"},
        {L"x", L"/origin", L"4294967296", L"2"}, {L"x", L"/origin", L"1", L"2x"}, {L"x", L"/D", L"/origin", L"1", L"2"}}) {
    EXPECT_FALSE(ParseCommandLine(bad).hasOrigin) << Utf8(bad[2]);
  }
}

// The split is at the last blank that is followed by a slash: "ZanticGC.exe /a /b" keeps "/a" in
// the program and gives " /b" as parameters, blank included. Only a program that was split off
// gets quotation marks. Without such a blank the whole text is a path, and its slashes become
// backslashes.
TEST(LaunchPath, SwitchesAfterABlankAreParameters) {
  struct Case {
    const wchar_t* path;
    const wchar_t* program;
    const wchar_t* parameters;
  } cases[] = {
      {L"C:\\Program Files\\Orvell\\ZanticGC\\ZanticGC.exe", L"C:\\Program Files\\Orvell\\ZanticGC\\ZanticGC.exe", L""},
      {L"C:\\P F\\ZanticGC.exe /from=setup", L"\"C:\\P F\\ZanticGC.exe\"", L" /from=setup"},
      {L"C:\\P F\\ZanticGC.exe /a /b", L"\"C:\\P F\\ZanticGC.exe /a\"", L" /b"},
      {L"C:\\P F\\bin/ZanticGC.exe", L"C:\\P F\\bin\\ZanticGC.exe", L""},
      {L"C:\\P F\\", L"C:\\P F\\", L""},
      {L"/x", L"\\x", L""},
  };
  for (const Case& c : cases) {
    const LaunchCommand command = SplitLaunchPath(c.path);
    EXPECT_EQ(command.program, c.program) << Utf8(c.path);
    EXPECT_EQ(command.parameters, c.parameters) << Utf8(c.path);
  }
}

}  // namespace
