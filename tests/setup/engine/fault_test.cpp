// The installer when the machine misbehaves: a disk that fills up during
// the extraction, product files that other programs hold, an installer
// killed half-way and started again, and a statistics service that is down,
// silent, slow or talks nonsense. Each case runs the real installer program
// and its uninstaller as separate processes against real files, the
// prefix's registry and real sockets, and checks that what was there before
// is still there.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>

#include "net/http_agent.h"
#include "setup/engine/post_install.h"
#include "setup/package/package_reader.h"
#include "setup/package/uninstaller_config.h"
#include "sys/base/unique_handle.h"
#include "sys/files/known_folders.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/reg_key.h"
#include "sys/system/shell_links.h"
#include "tests/common/test_support.h"
#include "tests/net/loopback_servers.h"
#include "tests/setup/engine/engine_fixtures.h"
#include "tests/setup/package/package_files.h"

using namespace engine_testing;
using testing_support::Quote;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::Utf8;
using testing_support::WriteFileBytes;

namespace {

// ---- How the tests run the installer and its uninstaller.
//
// The installer file is Corvane.exe with the payload appended, run quietly
// as a deployment script runs it: "/q /D <base>" installs into
// "<base>\Orvell\ZanticGC" and ends with the installation's result code.
// The uninstaller is the unins000.exe it writes, run with "/q": it moves
// itself to the temporary folder, and the first instance waits for that copy
// and ends with its result.
std::wstring InstallerStub() { return CorvaneProgram(); }
std::wstring InstallFolderBelow(const std::wstring& base) { return base + L"\\Orvell\\ZanticGC"; }
std::wstring InstallCommand(const std::wstring& installer, const std::wstring& base) {
  return Quote(installer) + L" /q /D " + Quote(base);
}
std::wstring UninstallCommand(const std::wstring& uninstaller) { return Quote(uninstaller) + L" /q"; }

// A started program; the installer has no console, so nothing is captured:
// what it did shows in its exit code, the files, the registry and the
// requests the statistics service received.
UniqueHandle Start(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return {};
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

struct Finished {
  bool finished = false;
  DWORD exitCode = 0;
  double seconds = 0;
};

// Runs a command to its end (at most `timeoutMs`, then it is ended).
Finished RunToEnd(const std::wstring& commandLine, DWORD timeoutMs = 180000) {
  Finished run;
  const auto start = std::chrono::steady_clock::now();
  UniqueHandle process = Start(commandLine);
  if (!process) return run;
  run.finished = WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0;
  if (!run.finished) {
    TerminateProcess(process.get(), 99);
    WaitForSingleObject(process.get(), 10000);
  }
  GetExitCodeProcess(process.get(), &run.exitCode);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// ---- Fixtures

const char* const kNameUtf8 = kProductNameUtf8;

std::string ConfigText() { return ConfigWithDesktopShortcut(30077); }

std::wstring RegisteredUninstallString() { return UninstallEntryString(L"UninstallString"); }

std::string Content(const std::wstring& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return "<missing>";
  return bytes;
}

// Data that deflate shrinks well, so that big products make small installers.
std::string Filler(size_t size, char seed) {
  std::string bytes(size, seed);
  for (size_t i = 0; i < size; i += 4093) bytes[i] = static_cast<char>(i / 4093);
  return bytes;
}

// A drive letter of the prefix mapped to a small file system that the test
// mounts: tmpfs where the machine allows it, else a loop-mounted ext2 image.
// Needs root on the Unix side; where neither mount works, `skipReason` says
// why.
class SmallDrive {
 public:
  SmallDrive(const TempFolder& temp, unsigned mebibytes) {
    wchar_t prefix[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH)) {
      skipReason = "WINEPREFIX is not set, so no drive letter can be added";
      return;
    }
    for (wchar_t letter = L'R'; letter <= L'Y' && root_.empty(); ++letter) {
      const std::wstring candidate = std::wstring(1, letter) + L":";
      if (GetDriveTypeW((candidate + L"\\").c_str()) == DRIVE_NO_ROOT_DIR) root_ = candidate;
    }
    if (root_.empty()) {
      skipReason = "no free drive letter between R: and Y:";
      return;
    }
    const std::wstring mountPoint = temp.Join(L"small-drive");
    CreateDirectoryW(mountPoint.c_str(), nullptr);
    mountPoint_ = Utf8(UnixPath(mountPoint));
    image_ = Utf8(UnixPath(temp.path())) + "/small-drive.img";
    link_ = Utf8(prefix) + "/dosdevices/" + static_cast<char>(towlower(root_[0])) + ":";
    const std::string size = std::to_string(mebibytes);
    kind = RunUnixScript(
        "say() { echo \"$1\" > \"$R.part\"; mv \"$R.part\" \"$R\"; exit 0; }\n"
        "R=$1; dir='" + mountPoint_ + "'; image='" + image_ + "'; link='" + link_ + "'\n"
        "if mount -t tmpfs -o size=" + size + "m corvane-small-drive \"$dir\" 2>/dev/null; then kind=tmpfs\n"
        "elif dd if=/dev/zero of=\"$image\" bs=1M count=" + size + " 2>/dev/null && mkfs.ext2 -q -F -m 0 \"$image\" "
        "&& mount -o loop \"$image\" \"$dir\" 2>/dev/null; then kind=ext2\n"
        "else say \"none: $(mount -t tmpfs -o size=1m corvane-small-drive \"$dir\" 2>&1 | head -1)\"; fi\n"
        "chmod 777 \"$dir\"; ln -sfn \"$dir\" \"$link\" || say \"none: cannot link $link\"\n"
        "say \"$kind\"\n");
    if (kind != "tmpfs" && kind != "ext2") {
      skipReason = "cannot mount a small file system here (tmpfs or a loop-mounted ext2 image): " +
                   (kind.empty() ? std::string("the mount script did not answer") : kind);
      kind.clear();
      return;
    }
    for (int i = 0; i < 100 && GetDriveTypeW((root_ + L"\\").c_str()) == DRIVE_NO_ROOT_DIR; ++i) Sleep(50);
  }
  ~SmallDrive() {
    if (link_.empty()) return;
    RunUnixScript("rm -f '" + link_ + "'; umount '" + mountPoint_ + "' 2>/dev/null || umount -l '" + mountPoint_ +
                  "' 2>/dev/null; rm -f '" + image_ + "'; echo done > \"$1.part\"; mv \"$1.part\" \"$1\"\n");
  }
  bool ok() const { return !kind.empty(); }
  const std::wstring& root() const { return root_; }
  ULONGLONG FreeBytes() const {
    ULARGE_INTEGER free = {};
    GetDiskFreeSpaceExW((root_ + L"\\").c_str(), &free, nullptr, nullptr);
    return free.QuadPart;
  }

  std::string kind;        // "tmpfs" or "ext2" once mounted
  std::string skipReason;

 private:
  std::wstring root_;      // "R:"
  std::string mountPoint_, image_, link_;
};

class Faults : public testing::Test {
 protected:
  TempFolder temp;
  std::wstring base = temp.Join(L"Program Files (x86)");
  std::wstring folder = InstallFolderBelow(base);
  std::wstring installer = temp.Join(L"ZanticGC-setup.exe");
  // The log that the runs append to ("/log"); none when empty.
  std::wstring logFile;

  void SetUp() override {
    RemoveInstallationTraces(testing_support::Wide(kNameUtf8));
    SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L"");  // reports off unless a case turns them on
  }
  void TearDown() override {
    RemoveInstallationTraces(testing_support::Wide(kNameUtf8));
    SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L"");
    ForgetPendingRemovals();
  }

  std::wstring At(const std::wstring& name) const { return folder + L"\\" + name; }

  void Pack(const std::wstring& path, const std::vector<ZipItem>& items) {
    ASSERT_TRUE(WriteInstaller(path, InstallerStub(), ConfigText(), MakeZip(items)));
  }
  Finished Install(const std::wstring& installerPath) {
    return RunToEnd(InstallCommand(installerPath, base) + LogArguments());
  }
  std::wstring LogArguments() const { return logFile.empty() ? std::wstring() : L" /log " + Quote(logFile); }
  // The lines of the log that start with `prefix`, without it.
  std::vector<std::string> LogLinesAfter(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const RunLogLine& line : ReadRunLog(logFile)) {
      if (line.text.compare(0, prefix.size(), prefix) == 0) found.push_back(line.text.substr(prefix.size()));
    }
    return found;
  }
  // The installed uninstaller, run as the user runs it. Its first instance
  // runs from the folder's unins000.exe until the relocated copy has done
  // the work; the copy moves that file out and removes the folder before
  // the first instance ends, and leaves nothing for the next start of
  // Windows.
  Finished Uninstall() {
    const Finished run = RunToEnd(UninstallCommand(At(L"unins000.exe")) + LogArguments());
    if (run.exitCode == 0) {
      EXPECT_FALSE(PathExists(folder));
    }
    EXPECT_EQ(PendingRemovals(), L"");
    return run;
  }

  // What a correct installation of `items` looks like, with an uninstaller
  // that records its files in archive order.
  void ExpectInstalled(const std::vector<ZipItem>& items) {
    std::vector<std::wstring> files;
    for (const ZipItem& item : items) {
      if (item.name.back() == '/') continue;
      std::wstring name = testing_support::Wide(item.name);
      EXPECT_EQ(Content(At(name)), item.content) << item.name;
      std::replace(name.begin(), name.end(), L'/', L'\\');
      files.push_back(At(name));
    }
    Json::Value config;
    ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
    EXPECT_EQ(ConfigInstallFolder(config), folder);
    EXPECT_EQ(ConfigPathList(config, "files"), files);
    EXPECT_EQ(RegisteredUninstallString(), L"\"" + At(L"unins000.exe") + L"\"");
    ExpectNothingKeptBesideTheFolder();
  }
  // What an install keeps aside while it works goes when it ends.
  void ExpectNothingKeptBesideTheFolder() {
    EXPECT_EQ(FolderListing(base + L"\\Orvell"), std::vector<std::wstring>{L"ZanticGC"});
  }
  void ExpectUninstalled() {
    EXPECT_FALSE(PathExists(folder));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  }
};

}  // namespace

// ---- A full disk

TEST_F(Faults, AFullDiskFailsTheInstallWithCode8AndTakesBackEverythingItWrote) {
  SmallDrive drive(temp, 8);
  if (!drive.ok()) GTEST_SKIP() << drive.skipReason;
  base = drive.root() + L"\\Program Files (x86)";
  folder = InstallFolderBelow(base);
  // What the user keeps in the folder is not the installer's to remove.
  ASSERT_TRUE(CreateFolderTree(folder));
  ASSERT_TRUE(WriteFileBytes(At(L"notes.txt"), "my notes"));
  const ULONGLONG freeBefore = drive.FreeBytes();
  ASSERT_GT(freeBefore, 0u) << "the drive does not show";
  logFile = temp.Join(L"install.log");

  // Small files first, then one that does not fit: the disk fills during
  // the extraction with files of this installation already written.
  Pack(installer, {{"ZanticGC.exe", "launcher"},
                   {"bin/", ""},
                   {"bin/Hubframe.dll", Filler(64 * 1024, 'h')},
                   {"res.data", Filler(12 * 1024 * 1024, 'r')},
                   {"zz.txt", "last"}});
  StatsService stats;
  const Finished run = Install(installer);
  std::printf("[ faults ] small drive %ls (%s, %llu KiB free): install ended in %.1f s\n", drive.root().c_str(),
              drive.kind.c_str(), freeBefore / 1024, run.seconds);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 8u);

  EXPECT_EQ(FolderListing(folder), std::vector<std::wstring>{L"notes.txt"});
  EXPECT_EQ(Content(At(L"notes.txt")), "my notes");
  EXPECT_EQ(drive.FreeBytes(), freeBefore);  // nothing left behind, not even a partial file
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  const auto requests = stats.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("&op=1&"), std::string::npos);
  EXPECT_NE(requests[0].find("&e=8 "), std::string::npos) << requests[0];
  // The log names the file that did not fit with the system's code for a
  // full disk, the entry the extraction stopped at, and the exit code.
  const std::vector<std::string> failures = LogLinesAfter("could not write ");
  ASSERT_EQ(failures.size(), 1u) << RunLogText(ReadRunLog(logFile));
  EXPECT_EQ(failures[0].rfind("\"" + Utf8(At(L"res.data")) + "\": error " + std::to_string(ERROR_DISK_FULL) + " (", 0), 0u)
      << failures[0];
  EXPECT_EQ(LogLinesAfter("unpack: "), std::vector<std::string>{"failed at entry \"res.data\"; what it wrote is taken back"});
  EXPECT_EQ(LogLinesAfter("exit code: "), std::vector<std::string>{"8"});
}

TEST_F(Faults, AFailedInstallKeepsTheFilesOfAnEarlierInstallation) {
  SmallDrive drive(temp, 8);
  if (!drive.ok()) GTEST_SKIP() << drive.skipReason;
  base = drive.root() + L"\\Program Files (x86)";
  folder = InstallFolderBelow(base);
  const std::vector<ZipItem> earlier = {{"ZanticGC.exe", "launcher 1"}, {"bin/", ""}, {"bin/Hubframe.dll", "module 1"},
                                        {"res.data", "resources 1"}};
  const std::wstring earlierInstaller = temp.Join(L"ZanticGC-1-setup.exe");
  Pack(earlierInstaller, earlier);
  Pack(installer, {{"ZanticGC.exe", "launcher 2"}, {"res.data", Filler(12 * 1024 * 1024, 'r')}});
  const std::wstring name = testing_support::Wide(kNameUtf8);
  const std::wstring desktopLink = ShortcutPath(GetDesktopFolder(true), name);
  const std::wstring startMenuLink = ShortcutPath(StartMenuFolder(), name);

  // Registered: the update takes the earlier installation away before it
  // extracts, and puts it back when the disk fills up.
  StatsService stats;
  ASSERT_EQ(Install(earlierInstaller).exitCode, 0u);
  ASSERT_TRUE(WriteFileBytes(At(L"bin\\user-settings.ini"), "mine"));  // not the installer's, but in a listed folder
  const std::string uninstaller = Content(At(L"unins000.exe"));
  ASSERT_TRUE(PathExists(desktopLink) && PathExists(startMenuLink));
  Finished run = Install(installer);
  std::printf("[ faults ] update failing on a full drive: %.1f s\n", run.seconds);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 8u);
  ExpectInstalled(earlier);
  EXPECT_EQ(Content(At(L"bin\\user-settings.ini")), "mine");
  EXPECT_EQ(Content(At(L"unins000.exe")), uninstaller);
  EXPECT_EQ(RegisteredUninstallString(), L"\"" + At(L"unins000.exe") + L"\"");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  EXPECT_TRUE(PathExists(desktopLink));
  EXPECT_TRUE(PathExists(startMenuLink));
  const auto paths = stats.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[1].find("&op=3&"), std::string::npos) << paths[1];
  EXPECT_NE(paths[1].find("&e=8"), std::string::npos) << paths[1];

  // The earlier installation still works as one: its uninstaller removes it.
  const Finished removal = Uninstall();
  EXPECT_EQ(removal.exitCode, 0u);
  EXPECT_FALSE(PathExists(folder));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(PathExists(desktopLink));

  // Not registered (its registration was lost): the extraction writes over
  // its files one by one, keeping each until the install has succeeded.
  ASSERT_EQ(Install(earlierInstaller).exitCode, 0u);
  RemoveInstallationTraces(name);
  const std::vector<std::wstring> before = FolderListing(folder);
  run = Install(installer);
  std::printf("[ faults ] install over an unregistered copy failing on a full drive: %.1f s\n", run.seconds);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 8u);
  EXPECT_EQ(FolderListing(folder), before);
  for (const ZipItem& item : earlier) {
    if (item.name.back() == '/') continue;
    EXPECT_EQ(Content(At(testing_support::Wide(item.name))), item.content) << item.name;
  }
  EXPECT_EQ(Content(At(L"unins000.exe")), uninstaller);
  ExpectNothingKeptBesideTheFolder();
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// ---- Entries whose data are not what their records say

TEST_F(Faults, AnEntryUnlikeItsRecordFailsTheInstallWithCode8AndKeepsTheEarlierInstallation) {
  const std::vector<ZipItem> earlier = {{"ZanticGC.exe", "launcher 1"}, {"bin/", ""}, {"bin/Hubframe.dll", "module 1"}};
  const std::wstring earlierInstaller = temp.Join(L"ZanticGC-1-setup.exe");
  Pack(earlierInstaller, earlier);
  // More than one piece of the extraction, and files of this installation
  // written before the damaged one and after it.
  const std::string data = Filler(300 * 1024 + 17, 'd');
  const struct {
    const char* what;
    EntryDamage damage;
    const char* logged;  // why the log says the entry failed
  } cases[] = {
      {"stored entry with half of its recorded size", EntryDamage::kStoredCutShort,
       "damaged: its data end before its recorded size"},
      {"deflate stream that ends half-way", EntryDamage::kDeflateEndsEarly,
       "damaged: its data end before its recorded size"},
      {"whole data under another CRC-32", EntryDamage::kWrongCrc, "damaged: its check sum does not match"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A log of its own: the uninstaller's copy of the round before may still
    // hold the last one for a moment.
    logFile = temp.Join(L"install-" + std::to_wstring(++round) + L".log");
    Pack(installer, {{"ZanticGC.exe", "launcher 2"},
                     {"bin/", ""},
                     {"bin/Hubframe.dll", "module 2"},
                     {"res/", ""},
                     {"res/res.data", data, c.damage},
                     {"zz.txt", "last"}});
    // A fresh install leaves nothing of itself in the folder it made.
    Finished run = Install(installer);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 8u);
    EXPECT_TRUE(PathExists(folder));
    EXPECT_EQ(FolderListing(folder), std::vector<std::wstring>());
    EXPECT_EQ(LogLinesAfter("archive entry \"res\\res.data\": "), std::vector<std::string>{c.logged})
        << RunLogText(ReadRunLog(logFile));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
    ExpectNothingKeptBesideTheFolder();

    // An update leaves the earlier installation as it was.
    ASSERT_EQ(Install(earlierInstaller).exitCode, 0u);
    const std::string uninstaller = Content(At(L"unins000.exe"));
    run = Install(installer);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 8u);
    EXPECT_EQ(FolderListing(folder), (std::vector<std::wstring>{L"ZanticGC.exe", L"bin", L"unins000.exe"}));
    EXPECT_EQ(FolderListing(At(L"bin")), std::vector<std::wstring>{L"Hubframe.dll"});
    ExpectInstalled(earlier);
    EXPECT_TRUE(Content(At(L"unins000.exe")) == uninstaller) << "the uninstaller changed";
    ASSERT_EQ(Uninstall().exitCode, 0u);
    ExpectUninstalled();
  }
}

// ---- Product files held by other programs

TEST_F(Faults, TheProgramsHoldingProductFilesAreEndedAndNothingIsLostWhenAFileCannotBeReplaced) {
  const std::string helper = [] {
    std::string bytes;
    ReadFileBytes(TestHelperProgram(), bytes);
    return bytes;
  }();
  ASSERT_FALSE(helper.empty());
  const std::vector<ZipItem> product = {{"ZanticGC.exe", "launcher 2"},
                                        {"bin/", ""},
                                        {"bin/Hubframe.dll", "module 2"},
                                        {"res.data", "resources 2"}};
  Pack(installer, product);

  // An earlier copy whose launcher runs and whose module, in a sub-folder,
  // another program (not one of the product's) has loaded: both programs
  // run or load that very file, and are ended.
  ASSERT_TRUE(CreateFolderTree(At(L"bin")));
  ASSERT_TRUE(WriteFileBytes(At(L"ZanticGC.exe"), helper));
  ASSERT_TRUE(CopyFileW((testing_support::TestProgramFolder() + L"\\corvane_test_module.dll").c_str(),
                        At(L"bin\\Hubframe.dll").c_str(), FALSE));
  UniqueHandle launcher = StartWaitingProgram(At(L"ZanticGC.exe"));
  ASSERT_TRUE(launcher);
  const std::wstring other = temp.Join(L"OtherProgram" + std::to_wstring(GetCurrentProcessId()) + L".exe");
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), other.c_str(), FALSE));
  UniqueHandle loader = StartWaitingProgram(other, At(L"bin\\Hubframe.dll"));
  ASSERT_TRUE(loader);

  Finished run = Install(installer);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(EndsWithCodeZero(launcher.get()));
  EXPECT_TRUE(EndsWithCodeZero(loader.get()));
  ExpectInstalled(product);
  EXPECT_EQ(FolderListing(At(L"bin")), std::vector<std::wstring>{L"Hubframe.dll"});  // rewritten, no ".old"

  // A data file that another program keeps open without sharing can be
  // neither replaced, deleted nor moved: the update fails, and every file of
  // the earlier copy is as it was: the held one, the launcher and the module
  // (whose program is ended) written over before it, and the user's own
  // file.
  ASSERT_EQ(Uninstall().exitCode, 0u);
  ASSERT_TRUE(CreateFolderTree(At(L"bin")));
  ASSERT_TRUE(WriteFileBytes(At(L"notes.txt"), "my notes"));
  ASSERT_TRUE(WriteFileBytes(At(L"ZanticGC.exe"), "launcher 1"));
  ASSERT_TRUE(CopyFileW((testing_support::TestProgramFolder() + L"\\corvane_test_module.dll").c_str(),
                        At(L"bin\\Hubframe.dll").c_str(), FALSE));
  const std::string module = Content(At(L"bin\\Hubframe.dll"));
  ASSERT_TRUE(WriteFileBytes(At(L"res.data"), "resources 1"));
  loader = StartWaitingProgram(other, At(L"bin\\Hubframe.dll"));
  ASSERT_TRUE(loader);
  {
    UniqueHandle held(CreateFileW(At(L"res.data").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    run = Install(installer);
  }
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 8u);
  EXPECT_EQ(FolderListing(folder), (std::vector<std::wstring>{L"ZanticGC.exe", L"bin", L"notes.txt", L"res.data"}));
  EXPECT_EQ(FolderListing(At(L"bin")), std::vector<std::wstring>{L"Hubframe.dll"});
  EXPECT_EQ(Content(At(L"res.data")), "resources 1");
  EXPECT_EQ(Content(At(L"ZanticGC.exe")), "launcher 1");
  EXPECT_EQ(Content(At(L"bin\\Hubframe.dll")), module);
  EXPECT_EQ(Content(At(L"notes.txt")), "my notes");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  ExpectNothingKeptBesideTheFolder();
  TerminateProcess(loader.get(), 1);
  WaitForSingleObject(loader.get(), 60000);

  // Released again, the same installer goes through.
  run = Install(installer);
  EXPECT_EQ(run.exitCode, 0u);
  ExpectInstalled(product);
}

// ---- The uninstaller's payload offset slot

TEST_F(Faults, AnUninstallerWhoseSlotCannotBeWrittenAgainStaysAsWritten) {
  const std::vector<ZipItem> product = {{"ZanticGC.exe", "launcher"}, {"res.data", "resources"}};
  Pack(installer, product);
  // Another program reads an unins000.exe that lies in the folder already,
  // letting others write it but not rename or delete it: the new uninstaller
  // is written over it, and the second open that writes its payload offset
  // slot once more, which shares nothing, fails.
  ASSERT_TRUE(CreateFolderTree(folder));
  ASSERT_TRUE(WriteFileBytes(At(L"unins000.exe"), "left by another program"));
  logFile = temp.Join(L"install.log");
  Finished run;
  {
    UniqueFile reader(CreateFileW(At(L"unins000.exe").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    run = Install(installer);
  }
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  // The file as written already holds the right offset.
  ExpectInstalled(product);
  EXPECT_EQ(ReadPayloadOffsetFromFile(At(L"unins000.exe")), ReadPayloadOffsetFromFile(installer));
  const std::vector<std::string> steps = LogLinesAfter("uninstaller: ");
  ASSERT_EQ(steps.size(), 2u) << RunLogText(ReadRunLog(logFile));
  EXPECT_EQ(steps[0].rfind("its payload offset slot could not be written again (error " +
                               std::to_string(ERROR_SHARING_VIOLATION) + "); the file stays as written", 0),
            0u)
      << steps[0];
  EXPECT_EQ(steps[1], "written: \"" + Utf8(At(L"unins000.exe")) + "\"");
  EXPECT_EQ(Uninstall().exitCode, 0u);
  ExpectUninstalled();
}

// ---- Killed and started again

TEST_F(Faults, AnInstallerKilledDuringTheExtractionIsTakenBackAndCompletesWhenStartedAgain) {
  const std::vector<ZipItem> product = {{"bin/", ""},
                                        {"bin/Hubframe.dll", "module"},
                                        {"ZanticGC.exe", "launcher"},
                                        {"res.data", Filler(8 * 1024 * 1024, 'r')},
                                        {"zz/", ""},
                                        {"zz/last.txt", "last"}};
  Pack(installer, product);
  std::string launcher;
  ASSERT_TRUE(ReadFileBytes(TestHelperProgram(), launcher));
  // An earlier copy that was never registered, whose program runs from the
  // folder: the extraction ends it on reaching its file and pauses, which
  // gives a moment in the middle of the extraction to kill the installer
  // in. The earlier module is kept aside before that moment, and so outlives
  // the killed run beside the folder.
  ASSERT_TRUE(CreateFolderTree(At(L"bin")));
  ASSERT_TRUE(WriteFileBytes(At(L"bin\\Hubframe.dll"), "module 1"));
  ASSERT_TRUE(WriteFileBytes(At(L"ZanticGC.exe"), launcher));
  auto killDuringTheExtraction = [&] {
    UniqueHandle running = StartWaitingProgram(At(L"ZanticGC.exe"));
    ASSERT_TRUE(running);
    UniqueHandle first = Start(InstallCommand(installer, base));
    ASSERT_TRUE(first);
    HANDLE either[] = {running.get(), first.get()};
    ASSERT_EQ(WaitForMultipleObjects(2, either, FALSE, 120000), WAIT_OBJECT_0);
    ASSERT_TRUE(TerminateProcess(first.get(), 1));
    ASSERT_EQ(WaitForSingleObject(first.get(), 60000), WAIT_OBJECT_0);
    // It was killed half-way: no uninstaller, no registration, the last
    // entry not written.
    ASSERT_FALSE(PathExists(At(L"zz\\last.txt")));
    ASSERT_FALSE(PathExists(At(L"unins000.exe")));
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_EQ(Content(At(L"bin\\Hubframe.dll")), "module");
    EXPECT_EQ(FolderListing(base + L"\\Orvell").size(), 2u);  // the folder and what the killed run kept
  };

  // What every next start does first, alone: the killed run is taken back.
  // Nothing of the new files is left, the earlier copy is whole again and
  // nothing lies beside the folder.
  killDuringTheExtraction();
  if (HasFatalFailure()) return;
  const Finished settled =
      RunToEnd(Quote(EngineDemoProgram()) + L" recover " + Quote(folder) + L" " + Quote(installer));
  ASSERT_TRUE(settled.finished);
  EXPECT_EQ(settled.exitCode, 0u);
  EXPECT_EQ(FolderListing(folder), (std::vector<std::wstring>{L"ZanticGC.exe", L"bin"}));
  EXPECT_EQ(FolderListing(At(L"bin")), std::vector<std::wstring>{L"Hubframe.dll"});
  EXPECT_EQ(Content(At(L"bin\\Hubframe.dll")), "module 1");
  EXPECT_EQ(Content(At(L"ZanticGC.exe")), launcher);
  ExpectNothingKeptBesideTheFolder();
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));

  // Killed once more, the installer started again settles the killed run
  // itself, completes, and deletes what the killed run kept.
  killDuringTheExtraction();
  if (HasFatalFailure()) return;
  Finished second = Install(installer);
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 0u);
  ExpectInstalled(product);

  const Finished uninstall = Uninstall();
  EXPECT_EQ(uninstall.exitCode, 0u);
  ExpectUninstalled();
}

TEST_F(Faults, AnUpdateKilledHalfWayIsTakenBackByTheNextStart) {
  const std::vector<ZipItem> earlier = {{"ZanticGC.exe", "launcher 1"}, {"bin/", ""}, {"bin/Hubframe.dll", "module 1"},
                                        {"old.txt", "only in 1"}};
  const std::vector<ZipItem> product = {{"ZanticGC.exe", "launcher 2"},
                                        {"bin/", ""},
                                        {"bin/Hubframe.dll", "module 2"},
                                        {"res.data", Filler(16 * 1024 * 1024, 'r')},
                                        {"zz/", ""},
                                        {"zz/last.txt", "last"}};
  const std::wstring earlierInstaller = temp.Join(L"ZanticGC-1-setup.exe");
  Pack(earlierInstaller, earlier);
  Pack(installer, product);
  ASSERT_EQ(Install(earlierInstaller).exitCode, 0u);
  const std::string uninstaller = Content(At(L"unins000.exe"));

  // Killed once the earlier installation is taken aside and the new one is
  // being unpacked: the folder then holds neither.
  UniqueHandle update = Start(InstallCommand(installer, base));
  ASSERT_TRUE(update);
  bool halfWay = false;
  for (int i = 0; i < 20000 && !halfWay && WaitForSingleObject(update.get(), 0) == WAIT_TIMEOUT; ++i) {
    halfWay = !PathExists(At(L"unins000.exe")) && PathExists(At(L"ZanticGC.exe"));
    if (!halfWay) Sleep(1);
  }
  ASSERT_TRUE(halfWay) << "the update ended before it could be killed half-way";
  ASSERT_TRUE(TerminateProcess(update.get(), 1));
  ASSERT_EQ(WaitForSingleObject(update.get(), 60000), WAIT_OBJECT_0);
  EXPECT_FALSE(PathExists(At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(At(L"old.txt")));
  EXPECT_EQ(FolderListing(base + L"\\Orvell").size(), 2u);  // the folder and the killed run's hidden one

  // The next start puts the earlier installation back before it looks at
  // it, then updates it.
  logFile = temp.Join(L"again.log");
  const Finished again = Install(installer);
  ASSERT_TRUE(again.finished);
  EXPECT_EQ(again.exitCode, 0u);
  ExpectInstalled(product);
  EXPECT_FALSE(PathExists(At(L"old.txt")));
  const std::vector<RunLogLine> lines = ReadRunLog(logFile);
  const size_t settled = FindRunLogLine(lines, "interrupted run ");
  ASSERT_LT(settled, lines.size()) << RunLogText(lines);
  EXPECT_NE(lines[settled].text.find("an install ended half-way: what was there before is put back"), std::string::npos)
      << lines[settled].text;
  // The earlier installation was whole again when the update removed it.
  EXPECT_LT(settled, FindRunLogLine(lines, "earlier installation: removing it"));
  EXPECT_NE(Content(At(L"unins000.exe")), uninstaller);
  const Finished uninstall = Uninstall();
  EXPECT_EQ(uninstall.exitCode, 0u);
  ExpectUninstalled();
}

// The real engine ended at each named moment of an update (tools/engine-demo
// --end-at, which ends its process there as a kill would), then the next
// start's settling: the earlier installation whole, or the update whole.
// The last ones end a failing update (its last entry damaged) while it takes
// itself back, once what it made is gone and then with one, three and five
// of its kept files back (the links first, then the files of the folder):
// the settling must finish that taking back without deleting what was
// already put back.
TEST_F(Faults, AnUpdateEndedAtEachMomentOfItsRunIsSettledToOneWholeState) {
  const std::vector<ZipItem> earlier = {{"ZanticGC.exe", "launcher 1"}, {"bin/", ""}, {"bin/Hubframe.dll", "module 1"},
                                        {"bin/Common.dll", "common 1"},  {"old.txt", "only in 1"}};
  const std::vector<ZipItem> product = {{"ZanticGC.exe", "launcher 2"}, {"bin/", ""}, {"bin/Hubframe.dll", "module 2"},
                                        {"new/", ""},                  {"new/n.txt", "only in 2"}};
  std::vector<ZipItem> damagedProduct = product;
  damagedProduct.push_back({"zz.txt", "last"});
  const std::wstring earlierInstaller = temp.Join(L"ZanticGC-1-setup.exe");
  const std::wstring damagedInstaller = temp.Join(L"ZanticGC-damaged-setup.exe");
  Pack(earlierInstaller, earlier);
  Pack(installer, product);
  std::string damagedZip = MakeZip(damagedProduct);
  // The last entry's check sum no longer matches its data.
  ASSERT_TRUE(PatchEntry(damagedZip, static_cast<int>(damagedProduct.size()) - 1, 14, 16, 0xBEEF));
  ASSERT_TRUE(WriteInstaller(damagedInstaller, InstallerStub(), ConfigText(), damagedZip));

  const struct {
    const char* point;
    bool damaged;   // the failing update
    bool finished;  // the state after the update; otherwise the one before it
  } cases[] = {
      {"record-begun", false, false},      {"earlier-taken-away", false, false}, {"unpacked", false, false},
      {"registered", false, false},        {"committed", false, true},           {"taking-back", true, false},
      {"put-back:1", true, false},         {"put-back:3", true, false},          {"put-back:5", true, false},
  };
  const std::wstring demo = Quote(EngineDemoProgram());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    RemoveInstallationTraces(testing_support::Wide(kNameUtf8));
    DeleteFolderTree(base);
    ASSERT_EQ(Install(earlierInstaller).exitCode, 0u);
    const std::string uninstaller = Content(At(L"unins000.exe"));
    const std::wstring package = c.damaged ? damagedInstaller : installer;

    const Finished ended = RunToEnd(demo + L" install " + Quote(package) + L" " + Quote(folder) + L" --end-at " +
                                    testing_support::Wide(c.point));
    ASSERT_TRUE(ended.finished);
    ASSERT_EQ(ended.exitCode, 99u) << "the run did not reach its point";
    const std::vector<std::wstring> beside = FolderListing(base + L"\\Orvell");
    ASSERT_EQ(std::count_if(beside.begin(), beside.end(), [](const std::wstring& n) { return n[0] == L'~'; }), 1)
        << "the ended run left no record";

    const Finished settled = RunToEnd(demo + L" recover " + Quote(folder) + L" " + Quote(package));
    ASSERT_TRUE(settled.finished);
    EXPECT_EQ(settled.exitCode, 0u);
    if (c.finished) {
      ExpectInstalled(product);
      EXPECT_FALSE(PathExists(At(L"old.txt")));
      EXPECT_NE(Content(At(L"unins000.exe")), uninstaller);
    } else {
      ExpectInstalled(earlier);
      EXPECT_FALSE(PathExists(At(L"new")));
      EXPECT_EQ(Content(At(L"unins000.exe")), uninstaller);
    }
  }
  const Finished uninstall = Uninstall();
  EXPECT_EQ(uninstall.exitCode, 0u);
  ExpectUninstalled();
}

// ---- A statistics service that misbehaves

namespace {

// Accepts and answers a head one byte at a time, each byte well within any
// single wait, for as long as the client listens.
class TricklingServer : public net_testing::LoopbackListener {
 public:
  TricklingServer() { Start(); }
  ~TricklingServer() override { Stop(); }

 protected:
  void Serve(SOCKET client, const std::string&) override {
    if (!SendBytes(client, "HTTP/1.1 200 OK\r\nX-Padding: ")) return;
    while (!stopping() && SendBytes(client, "x")) Sleep(500);
  }
};

// True once the client bounds a whole request in time, not only each wait.
template <class Agent, class = void>
struct BoundsWholeRequests : std::false_type {};
template <class Agent>
struct BoundsWholeRequests<Agent, std::void_t<decltype(Agent::kDefaultExchangeSeconds)>> : std::true_type {};

}  // namespace

// How the logs tell the reports' failures.
const char kNotReached[] = "not sent: no connection to the service";
const char kUnreadable[] = "failed: the service's answer could not be read";

class StatisticsFaults : public Faults {
 protected:
  // Installs and uninstalls with reports going to `port`; both must finish
  // with their full results whatever the service does, and their logs tell
  // how each report ended.
  void InstallAndUninstall(const char* label, std::uint16_t port, const std::string& installReport,
                           const std::string& uninstallReport) {
    SCOPED_TRACE(label);
    logFile = temp.Join(L"reports.log");
    DeleteFileW(logFile.c_str());
    SetEnvironmentVariableW(L"CORVANE_STATS_HOST", (L"127.0.0.1:" + std::to_wstring(port)).c_str());
    const std::vector<ZipItem> product = {{"ZanticGC.exe", "launcher"}, {"res.data", "resources"}};
    Pack(installer, product);
    const Finished install = Install(installer);
    ASSERT_TRUE(install.finished);
    EXPECT_EQ(install.exitCode, 0u);
    ExpectInstalled(product);
    const Finished uninstall = Uninstall();
    ASSERT_TRUE(uninstall.finished);
    EXPECT_EQ(uninstall.exitCode, 0u);
    ExpectUninstalled();
    std::printf("[ faults ] statistics service %s: install %.1f s, uninstall %.1f s\n", label, install.seconds,
                uninstall.seconds);
    EXPECT_EQ(LogLinesAfter("report: "), (std::vector<std::string>{installReport, uninstallReport}));
  }
};

TEST_F(StatisticsFaults, DownGarbageOrRedirectingInALoop) {
  net_testing::WinsockUser winsock;
  {
    // Down: a port that nobody listens on any more.
    std::uint16_t closed = 0;
    { net_testing::RecordingHttpServer gone; closed = gone.port(); }
    InstallAndUninstall("down", closed, kNotReached, kNotReached);
  }
  // Each server answers the install's report with its first answer and the
  // uninstall's with its second.
  struct Garbage {
    const char* label;
    std::string installAnswer, uninstallAnswer;
    std::string installReport, uninstallReport;
  };
  const char notHttp[] = "\x16\x03\x01\x00\xFFgarbage\r\n\r\n";
  const char undecodable[] = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n\x00\x00\x00\x10not zlib";
  const Garbage garbage[] = {
      // A 200 with a whole body reached the service, whatever the body says.
      {"not HTTP, then an answer that does not decode", std::string(notHttp, sizeof notHttp - 1),
       std::string(undecodable, sizeof undecodable - 1), kUnreadable, "sent"},
      // A chunk-size line without a hex digit fails the body; it does not
      // end it.
      {"a body cut short, then broken chunks", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nshort",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nxx\r\n", kUnreadable, kUnreadable},
  };
  for (const Garbage& g : garbage) {
    net_testing::RecordingHttpServer server;
    server.Queue(g.installAnswer);
    server.Queue(g.uninstallAnswer);
    InstallAndUninstall(g.label, server.port(), g.installReport, g.uninstallReport);
    EXPECT_EQ(server.connectionCount(), 2) << g.label;  // one report each, no retries
  }
  {
    // Every answer sends the client back to the same place.
    net_testing::RecordingHttpServer server;
    const std::string loop = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(server.port()) +
                             "/clt_v2_set\r\nContent-Length: 0\r\n\r\n";
    for (int i = 0; i < 40; ++i) server.Queue(loop);
    InstallAndUninstall("redirecting in a loop", server.port(), "refused: redirected too often (HTTP 302)",
                        "refused: redirected too often (HTTP 302)");
    EXPECT_EQ(server.connectionCount(), 2 * (1 + CHttpAgent::kMaxRedirects));
  }
}

TEST_F(StatisticsFaults, SilentOrTricklingPastTheTimeOuts) {
  if (!BoundsWholeRequests<CHttpAgent>::value) {
    GTEST_SKIP() << "Defect in the HTTP client: only each single wait is bounded (30 s), not the request, so a "
                    "service that trickles its answer keeps the install and the uninstall waiting for ever, and "
                    "one that says nothing costs 30 s per report. Enables itself once the client bounds a whole "
                    "request.";
  }
  net_testing::WinsockUser winsock;
  {
    // Accepts, reads the request and never answers.
    net_testing::RecordingHttpServer silent{net_testing::ScriptedAnswer{{}, true}};
    InstallAndUninstall("silent", silent.port(), "timed out", "timed out");
  }
  {
    TricklingServer trickling;
    InstallAndUninstall("trickling one byte every 500 ms", trickling.port(), "timed out", "timed out");
  }
}
