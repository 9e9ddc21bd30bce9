// The packed Corvane.exe as a deployment tool runs it: quietly with a log
// ("/log"), detected by the uninstall entry it registers, and removed with
// the entry's quiet uninstall command. Real installers, the prefix's
// registry and folders, the relocated uninstaller, and a statistics service
// on 127.0.0.1.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/build_version.h"
#include "setup/engine/post_install.h"
#include "sys/files/known_folders.h"
#include "sys/json/json_text.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"

using namespace engine_testing;
using testing_support::ProductBinFolder;
using testing_support::Quote;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::TempFolder;
using testing_support::Utf8;

namespace {

const std::wstring kName = kProductDisplayName;
// Relative, with a blank: every instance must write to the same file
// whatever folder it starts in.
const wchar_t kLogName[] = L"deploy run.log";

std::string ConfigText() { return ConfigWithDesktopShortcut(30088); }
bool UninstallKeyExists() { return KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey); }

std::wstring Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t text[16];
  swprintf(text, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
  return text;
}

uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string SystemErrorText(DWORD error) {
  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
                 error, 0, text, 512, nullptr);
  std::string utf8 = Utf8(text);
  while (!utf8.empty() && (utf8.back() == ' ' || utf8.back() == '\r' || utf8.back() == '\n')) utf8.pop_back();
  return utf8;
}

// Bytes that deflate cannot shrink, so that the archive holds them as they
// are and one changed byte shows only in the check sum.
std::string Incompressible(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// The processes that wrote the lines, each run of lines of one process once.
std::vector<unsigned long> WriterSequence(const std::vector<RunLogLine>& lines, size_t from) {
  std::vector<unsigned long> writers;
  for (size_t i = from; i < lines.size(); ++i) {
    if (writers.empty() || writers.back() != lines[i].processId) writers.push_back(lines[i].processId);
  }
  return writers;
}

class Deployment : public testing::Test {
 protected:
  TempFolder temp;
  std::wstring base = temp.Join(L"Game Files (x86)");
  std::wstring folder = base + L"\\Orvell\\ZanticGC";
  std::wstring installer = temp.Join(L"ZanticGC setup.exe");
  std::wstring log = temp.Join(kLogName);

  void SetUp() override {
    RemoveInstallationTraces(kName);
    // Started in the temporary folder, where the relative log name points.
    SetCurrentDirectoryW(temp.path().c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryW(testing_support::TestProgramFolder().c_str());
    RemoveInstallationTraces(kName);
    ForgetPendingRemovals();
  }

  std::wstring At(const std::wstring& name) const { return folder + L"\\" + name; }

  // Runs a command line as given, as a deployment tool runs one; its exit
  // code.
  DWORD Run(const std::wstring& commandLine) {
    auto result = RunProcess(commandLine, 120000);
    EXPECT_TRUE(result.finished) << Utf8(commandLine);
    return result.exitCode;
  }
  DWORD InstallQuietly(const std::vector<ZipItem>& items, const std::wstring& logArgument = kLogName) {
    EXPECT_TRUE(WriteInstaller(installer, CorvaneProgram(), ConfigText(), MakeZip(items)));
    return Run(Quote(installer) + L" /q /D " + Quote(base) + L" /log " + Quote(logArgument));
  }

  // The shipped launcher, whose version resource gives the product's version.
  std::vector<ZipItem> Product() {
    std::string launcher;
    EXPECT_TRUE(ReadFileBytes(ProductBinFolder() + L"\\ZanticGC.exe", launcher));
    return {{"ZanticGC.exe", launcher}, {"bin/", ""}, {"bin/Hubframe.dll", "module"},
            {"res.data", std::string(5000, 'r')}};
  }

  // Expects `texts` as line beginnings in this order, from `from` on; the
  // index after the last one found.
  size_t ExpectInOrder(const std::vector<RunLogLine>& lines, const std::vector<std::string>& texts, size_t from = 0) {
    for (const std::string& text : texts) {
      const size_t at = FindRunLogLine(lines, text, from);
      EXPECT_LT(at, lines.size()) << "no line \"" << text << "\" in order in\n" << RunLogText(lines);
      if (at < lines.size()) from = at + 1;
    }
    return from;
  }
};

TEST_F(Deployment, QuietInstallAndQuietUninstallWriteOneLogAndTheEntryDescribesTheInstallation) {
  StatsService stats;
  const std::wstring dayBefore = Today();
  ASSERT_EQ(InstallQuietly(Product()), 0u);
  const std::wstring dayAfter = Today();

  // The install's log: one process, every line stamped, each step in order.
  std::vector<RunLogLine> lines = ReadRunLog(log);
  ASSERT_FALSE(lines.empty()) << "no log at " << Utf8(log);
  for (const RunLogLine& line : lines) EXPECT_TRUE(line.wellFormed) << line.text;
  EXPECT_EQ(WriterSequence(lines, 0).size(), 1u) << RunLogText(lines);
  const std::string version = ZANTIC_FILE_VERSION_TEXT;
  const std::string u = Utf8(folder);
  const size_t installEnd = ExpectInOrder(
      lines, {"Corvane ", "package check: passed: an installer", "quiet run: install",
              "installation folder: \"" + u + "\"", "package check: passed (archive of ",
              "earlier installation: none registered", "unpack: 3 files written", "shortcuts: desktop, ",
              "uninstaller: written: \"" + u + "\\unins000.exe\"",
              "registration: written (DisplayVersion " + version + ", EstimatedSize ", "report: sent",
              "install: done", "exit code: 0"});
  EXPECT_EQ(installEnd, lines.size()) << RunLogText(lines);
  EXPECT_NE(lines[0].text.find(" \"/q\" \"/D\" \"" + Utf8(base) + "\" \"/log\" \"deploy run.log\""), std::string::npos)
      << lines[0].text;
  EXPECT_EQ(lines[0].text.find("machid"), std::string::npos);

  // The uninstall entry: the values it always had, and what deployment
  // tools read.
  EXPECT_EQ(UninstallEntryString(L"DisplayName"), kName);
  EXPECT_EQ(UninstallEntryString(L"UninstallString"), L"\"" + At(L"unins000.exe") + L"\"");
  EXPECT_EQ(UninstallEntryString(L"DisplayVersion"), testing_support::Wide(version));
  EXPECT_EQ(UninstallEntryString(L"InstallLocation"), folder);
  uint64_t bytes = 0;
  for (const wchar_t* file : {L"ZanticGC.exe", L"bin\\Hubframe.dll", L"res.data", L"unins000.exe"})
    bytes += FileSize(At(file));
  EXPECT_EQ(UninstallEntryDword(L"EstimatedSize"), (bytes + 1023) / 1024);
  const std::wstring date = UninstallEntryString(L"InstallDate");
  EXPECT_TRUE(date == dayBefore || date == dayAfter) << Utf8(date);
  EXPECT_EQ(UninstallEntryDword(L"NoModify"), 1u);
  EXPECT_EQ(UninstallEntryDword(L"NoRepair"), 1u);
  const std::wstring quietUninstall = UninstallEntryString(L"QuietUninstallString");
  EXPECT_EQ(quietUninstall, L"\"" + At(L"unins000.exe") + L"\" /q");

  // The packer tells beforehand the version that the installer registers.
  auto inspected = RunProcess(Quote(ProductBinFolder() + L"\\corvane-pack.exe") + L" inspect --json " +
                              Quote(installer));
  ASSERT_EQ(inspected.exitCode, 0u) << inspected.output;
  Json::Value inspection;
  ASSERT_TRUE(ParseJson(inspected.output, inspection)) << inspected.output;
  EXPECT_EQ(inspection["displayVersion"].asString(), version);

  // The entry's quiet command, run as a deployment tool runs it, with a log
  // in the same file: the uninstaller moves itself to the temporary folder
  // and that copy writes on while the first instance waits.
  ASSERT_EQ(Run(quietUninstall + L" /log " + Quote(kLogName)), 0u);
  EXPECT_FALSE(UninstallKeyExists());
  EXPECT_FALSE(PathExists(At(L"ZanticGC.exe")));
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_FALSE(PathExists(At(L"res.data")));
  // Gone by the time the command returns: the copy moves the first
  // instance's file out of the folder and removes the folder before it
  // hands the exit code over.
  EXPECT_FALSE(PathExists(folder));

  // Whole by the time the command returns: the copy writes its last line
  // and closes the log before it ends the waiting first instance.
  lines = ReadRunLog(log);
  for (const RunLogLine& line : lines) EXPECT_TRUE(line.wellFormed) << line.text;
  ASSERT_GT(lines.size(), installEnd);
  // Appended: the install's lines stay as they were.
  EXPECT_EQ(lines[installEnd - 1].text, "exit code: 0");
  // The first instance, then the relocated copy, which ends the waiting
  // first instance with its result: never two at a time.
  const std::vector<unsigned long> writers = WriterSequence(lines, installEnd);
  ASSERT_EQ(writers.size(), 2u) << RunLogText(lines);
  EXPECT_NE(writers[0], writers[1]);
  const size_t starting = ExpectInOrder(
      lines, {"Corvane ", "package check: passed: an uninstaller", "starting \"" + Utf8(GetTempFolder()) + "ZanticGC-"},
      installEnd);
  ASSERT_LT(starting, lines.size());
  const std::string& startLine = lines[starting - 1].text;
  const size_t quote = startLine.find('"');
  const std::string relocated = startLine.substr(quote + 1, startLine.find('"', quote + 1) - quote - 1);
  EXPECT_NE(relocated.find("\\unins000.exe"), std::string::npos) << startLine;
  const size_t copyStart = starting;
  ASSERT_LT(copyStart, lines.size());
  EXPECT_EQ(lines[copyStart].processId, writers[1]);
  // The copy got the log as the full path the first instance writes to,
  // after the relocation's own arguments, which come first; every argument
  // is logged in quotation marks.
  const std::string& copyLine = lines[copyStart].text;
  EXPECT_EQ(copyLine.find("Corvane "), 0u);
  EXPECT_EQ(copyLine.find("\"" + relocated + "\" \"/relocated\" "), copyLine.find('"')) << copyLine;
  EXPECT_NE(copyLine.find("\\unins000.exe\" \"/q\" \"/log\" \"" + Utf8(log) + "\""), std::string::npos) << copyLine;
  ExpectInOrder(lines,
                {"package check: passed: an uninstaller", "quiet run: uninstall",
                 "uninstaller configuration of \"" + relocated + "\": installation folder \"" + u + "\"",
                 "shortcuts: removed", "files: 3 files removed", "registration: removed", "report: sent",
                 "feedback report: nothing to send", "uninstall: done",
                 "\"" + u + "\\unins000.exe\": moved out of the installation folder to \"" +
                     Utf8(GetTempFolder()) + "ZanticGC-",
                 "empty folders: removed: \"" + u + "\", \"" + Utf8(base) + "\\Orvell\", \"" + Utf8(base) + "\"",
                 "exit code: 0"},
                copyStart + 1);
  // The first instance still runs from its file while the copy works.
  EXPECT_LT(FindRunLogLine(lines, "could not delete \"" + u + "\\unins000.exe\": error ", installEnd), lines.size())
      << RunLogText(lines);
  EXPECT_EQ(lines.back().processId, writers[1]);
  EXPECT_EQ(lines.back().text, "exit code: 0");
  EXPECT_EQ(stats.Paths().size(), 2u);
}

TEST_F(Deployment, AFailingPackageLogNamesTheFailingEntryAndCode8) {
  std::string damaged = MakeZip({{"bin/", ""}, {"bin/a.dll", "a"}, {"res.data", Incompressible(3000)}});
  const size_t name = damaged.find("res.data");
  ASSERT_NE(name, std::string::npos);
  const size_t header = name - 30;
  const size_t extra = static_cast<unsigned char>(damaged[header + 28]) |
                       static_cast<unsigned char>(damaged[header + 29]) << 8;
  damaged[name + 8 + extra + 1500] ^= 0x55;
  struct Case {
    const char* what;
    std::string archive;
    std::vector<std::string> lines;
  } cases[] = {
      {"an entry that leads out of the folder",
       MakeZip({{"bin/", ""}, {"bin/a.dll", "a"}, {"../../escaped.txt", "x"}}),
       // Named as a Windows path, as the extraction reads every name.
       {"archive entry \"..\\..\\escaped.txt\": refused: its name leads out of the installation folder",
        "package check: failed with code 8", "report: sent", "exit code: 8"}},
      {"an entry whose data are damaged", damaged,
       {"package check: passed", "archive entry \"res.data\": damaged: ",
        "unpack: failed at entry \"res.data\"; what it wrote is taken back", "install: failed with code 8",
        "report: sent", "exit code: 8"}},
  };
  StatsService stats;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(log.c_str());
    ASSERT_TRUE(WriteInstaller(installer, CorvaneProgram(), ConfigText(), c.archive));
    EXPECT_EQ(Run(Quote(installer) + L" /q /D " + Quote(base) + L" /log " + Quote(log)), 8u);
    const std::vector<RunLogLine> lines = ReadRunLog(log);
    ExpectInOrder(lines, c.lines);
    EXPECT_EQ(lines.back().text, "exit code: 8");
    EXPECT_FALSE(UninstallKeyExists());
  }
}

TEST_F(Deployment, AFileThatCannotBeDeletedIsNamedWithTheSystemsErrorCodeAndText) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly(Product()), 0u);
  // Held open by another program that lets nobody delete it.
  UniqueFile held(CreateFileW(At(L"res.data").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  ASSERT_FALSE(DeleteFileW(At(L"res.data").c_str()));
  const DWORD error = GetLastError();
  DeleteFileW(log.c_str());
  EXPECT_EQ(Run(Quote(At(L"unins000.exe")) + L" /q /log " + Quote(log)), 0u);
  const std::vector<RunLogLine> lines = ReadRunLog(log);
  const std::string expected = "could not delete \"" + Utf8(At(L"res.data")) + "\": error " + std::to_string(error) +
                               " (" + SystemErrorText(error) + ")";
  EXPECT_LT(FindRunLogLine(lines, expected), lines.size()) << expected << "\n" << RunLogText(lines);
  ExpectInOrder(lines, {"files: 2 files removed", "uninstall: done", "exit code: 0"});
  EXPECT_TRUE(PathExists(At(L"res.data")));
}

TEST_F(Deployment, ALogThatCannotBeWrittenChangesNothingAndWithoutLogNothingIsWritten) {
  StatsService stats;
  // A folder that does not exist, and a folder in the file's place.
  for (const std::wstring& where : {temp.Join(L"no such folder\\run.log"), temp.path()}) {
    SCOPED_TRACE(Utf8(where));
    ASSERT_EQ(InstallQuietly(Product(), where), 0u);
    EXPECT_TRUE(UninstallKeyExists());
    EXPECT_TRUE(PathExists(At(L"res.data")));
    EXPECT_FALSE(PathExists(temp.Join(L"no such folder")));
  }
  ASSERT_EQ(Run(Quote(At(L"unins000.exe")) + L" /q"), 0u);
  EXPECT_FALSE(UninstallKeyExists());
  EXPECT_FALSE(PathExists(log));
  // The folders the install made went with the product.
  EXPECT_EQ(FolderListing(temp.path()), (std::vector<std::wstring>{L"ZanticGC setup.exe"}));
}

// "/log" as an attacker would give it to the program that an administrator
// lets run elevated: a file reached through a link (a Unix symbolic link
// stands in for a junction or symbolic link; Wine follows it even when asked
// to open the link itself, and shows the target's path), or with a second
// hard link (made on the Unix side), in a folder that only an administrator
// may write (the Startup folder of all users). Nothing is written there and
// the run does its work without a log.
TEST_F(Deployment, ALogThroughALinkOrWithASecondNameIsRefusedAndTheRunGoesOn) {
  StatsService stats;
  const std::wstring guarded = temp.Join(L"Startup"), user = temp.Join(L"user");
  const std::wstring batch = guarded + L"\\z.bat";
  ASSERT_TRUE(CreateDirectoryW(guarded.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(user.c_str(), nullptr));
  ASSERT_TRUE(testing_support::WriteFileBytes(batch, "@echo off\r\n"));
  const auto onUnix = [](const std::wstring& path) { return "'" + Utf8(UnixPath(path)) + "'"; };
  ASSERT_EQ(RunUnixScript("ln -s " + onUnix(batch) + " " + onUnix(user) + "/link.log && ln -s " + onUnix(guarded) + " " +
                          onUnix(user) + "/folder && ln " + onUnix(batch) + " " + onUnix(user) +
                          "/second.log && echo made > \"$1.part\" && mv \"$1.part\" \"$1\"\n"),
            "made");
  for (const wchar_t* name : {L"link.log", L"folder\\run.log", L"second.log"}) {
    SCOPED_TRACE(Utf8(name));
    ASSERT_EQ(InstallQuietly(Product(), user + L"\\" + name), 0u);
    EXPECT_TRUE(UninstallKeyExists());
    std::string text;
    EXPECT_TRUE(testing_support::ReadFileBytes(batch, text));
    EXPECT_EQ(text, "@echo off\r\n");
    EXPECT_EQ(FolderListing(guarded), std::vector<std::wstring>{L"z.bat"});
  }
  RemoveLinksBelow(temp.path());
}

// Whatever the arguments hold, the first line shows each of them in
// quotation marks, with everything outside printable text escaped, on one
// line: an argument cannot end its quotation or start a line of its own.
TEST_F(Deployment, TheArgumentsAreLoggedQuotedAndEscapedOnOneLine) {
  StatsService stats;
  ASSERT_TRUE(WriteInstaller(installer, CorvaneProgram(), ConfigText(), MakeZip(Product())));
  // On the command line: "x\"\r\n& calc & \"<ESC>[2J<BEL>"
  const std::wstring hostile = L" \"x\\\"\r\n& calc & \\\"\x1B[2J\x07\"";
  ASSERT_EQ(Run(Quote(installer) + L" /q /D " + Quote(base) + L" /log " + Quote(kLogName) + hostile), 0u);
  const std::vector<RunLogLine> lines = ReadRunLog(log);
  ASSERT_FALSE(lines.empty());
  for (const RunLogLine& line : lines) EXPECT_TRUE(line.wellFormed) << line.text;
  EXPECT_EQ(lines[0].text.rfind("Corvane ", 0), 0u) << lines[0].text;
  const std::string expected = " \"/q\" \"/D\" \"" + Utf8(base) + "\" \"/log\" \"deploy run.log\" " +
                               "\"x\\x22\\x0D\\x0A& calc & \\x22\\x1B[2J\\x07\"";
  EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - std::min(lines[0].text.size(), expected.size())), expected)
      << lines[0].text;
  EXPECT_EQ(FindRunLogLine(lines, "& calc"), lines.size());
  EXPECT_EQ(lines.back().text, "exit code: 0");
}

}  // namespace
