// The packed Corvane.exe run quietly as a script or a deployment tool would
// run it: a real installer file, the prefix's registry, folders and
// shortcuts, the installed unins000.exe with its move to the temporary
// folder, and a statistics service on 127.0.0.1.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tlhelp32.h>

#include "setup/app/command_line.h"
#include "setup/package/package_reader.h"
#include "setup/package/payload_format.h"
#include "setup/engine/post_install.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/engine/emulator_removal.h"
#include "setup/engine/uninstall_steps.h"
#include "setup/package/uninstaller_config.h"
#include "sys/text/base64.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/system/os_version.h"
#include "sys/files/path_compare.h"
#include "sys/system/reg_key.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "sys/base/unique_handle.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"

using namespace engine_testing;
using testing_support::Quote;
using testing_support::RemoveTree;
using testing_support::ReadFileBytes;
using testing_support::RunProcess;
using testing_support::TempFolder;
using testing_support::Utf8;
using testing_support::WriteFileBytes;

namespace {

const std::wstring kName = kProductDisplayName;
const char kNameUtf8[] = "Zantic \xE6\xB8\xB8\xE6\x88\x8F\xE6\xA8\xA1\xE6\x8B\x9F\xE5\x99\xA8";

std::string ConfigText() {
  return std::string("{\"channel\":30055,\"lastrun\":\"ZanticGC.exe\",\"mode\":1,\"shortcut\":{\"desktop\":[{\"file\":"
                     "\"ZanticGC.exe\",\"name\":\"") + kNameUtf8 + "\"}],\"taskbar\":[{\"file\":\"ZanticGC.exe\","
                     "\"name\":\"" + kNameUtf8 + "\"}]},\"theme\":\"default\"}\n";
}

// The same package asking for a quiet run (so that a failed package check
// shows no message box either), with the given mode.
std::string QuietConfigText(int mode) {
  std::string config = ConfigText();
  config.replace(config.find("\"mode\":1"), 8, "\"mode\":" + std::to_string(mode) + ",\"quiet\":true");
  return config;
}

class QuietRun : public testing::Test {
 protected:
  TempFolder temp;
  std::wstring base = temp.Join(L"Game Files (x86)");
  std::wstring folder = base + L"\\Orvell\\ZanticGC";
  std::wstring installer = temp.Join(L"ZanticGC setup.exe");

  void SetUp() override { RemoveInstallationTraces(kName); }
  void TearDown() override {
    RemoveInstallationTraces(kName);
    // Nothing of this test's folders is left for the next start of Windows.
    ForgetPendingRemovals();
  }

  // Runs the packed installer with "/q /D <base>"; its exit code.
  DWORD InstallQuietly(const std::vector<ZipItem>& items) { return InstallArchiveQuietly(MakeZip(items)); }
  DWORD InstallArchiveQuietly(const std::string& archive) {
    EXPECT_TRUE(WriteInstaller(installer, CorvaneProgram(), ConfigText(), archive));
    auto result = RunProcess(Quote(installer) + L" /q /D " + Quote(base), 120000);
    EXPECT_TRUE(result.finished);
    return result.exitCode;
  }
  DWORD RunQuietly(const std::wstring& program) {
    auto result = RunProcess(Quote(program) + L" /q", 120000);
    EXPECT_TRUE(result.finished);
    return result.exitCode;
  }
  std::wstring At(const std::wstring& name) const { return folder + L"\\" + name; }
  // The installer run quietly with a log and `internal` parameters before
  // the user's own; its exit code and its log.
  DWORD RunLogged(const std::wstring& program, const std::wstring& internal, std::string& log) {
    const std::wstring logFile = temp.Join(L"run.log");
    DeleteFileW(logFile.c_str());
    auto result = RunProcess(Quote(program) + internal + RelaunchParameters({L"/q", L"/D", base, L"/log", logFile}),
                             120000);
    EXPECT_TRUE(result.finished);
    log.clear();
    ReadFileBytes(logFile, log);
    return result.exitCode;
  }
  // Another program of the user doing `what` with the test helper: its exit
  // code (0 when the system let it).
  static DWORD UserProgram(const std::vector<std::wstring>& what) {
    return RunProcess(Quote(TestHelperProgram()) + RelaunchParameters(what)).exitCode;
  }
};

std::vector<ZipItem> SampleProduct() {
  // Files in sub-folders with and without directory entries of their own.
  return {{"ZanticGC.exe", "launcher"}, {"bin/", ""}, {"bin/Hubframe.dll", "module"}, {"res.data", "resources"}};
}

TEST_F(QuietRun, InstallsIntoAFolderWithSpacesAndTheInstalledUninstallerRemovesIt) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);

  for (const wchar_t* name : {L"ZanticGC.exe", L"bin\\Hubframe.dll", L"res.data", L"unins000.exe"})
    EXPECT_TRUE(PathExists(At(name))) << Utf8(name);
  Json::Value config;
  ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
  EXPECT_EQ(config["mode"].asInt(), 0);
  EXPECT_EQ(config["channel"].asInt(), 30055);
  EXPECT_EQ(ConfigInstallFolder(config), folder);
  EXPECT_EQ(ConfigPathList(config, "files"),
            (std::vector<std::wstring>{At(L"ZanticGC.exe"), At(L"bin\\Hubframe.dll"), At(L"res.data")}));
  // The uninstaller is the installer's own program without the archive.
  std::string uninstaller, stub;
  ReadFileBytes(At(L"unins000.exe"), uninstaller);
  ReadFileBytes(CorvaneProgram(), stub);
  ASSERT_TRUE(payload::WritePayloadOffset(stub, static_cast<uint32_t>(stub.size())));
  EXPECT_EQ(uninstaller.substr(0, stub.size()), stub);
  EXPECT_LT(uninstaller.size(), stub.size() + 4096);

  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  EXPECT_TRUE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
  EXPECT_TRUE(PathExists(ShortcutPath(StartMenuFolder(), kName)));
  // The pages' preset choices: the Quick Launch link where Windows has the bar.
  EXPECT_EQ(PathExists(ShortcutPath(GetQuickLaunchFolder(), kName)), !IsWindows10());
  auto paths = stats.Paths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(paths[0].find("&plat=30&op=1&v=0&l=1&c=30055&md5="), std::string::npos) << paths[0];

  // The uninstaller moves itself to the temporary folder and starts from
  // there; the first instance waits for that copy and passes its result on.
  // The copy moves the first instance's file out of the folder and removes
  // the folder before it hands the result over, deletes the moved file once
  // the first instance has ended, and goes itself: nothing is left for the
  // next start of Windows.
  ASSERT_EQ(RunQuietly(At(L"unins000.exe")), 0u);
  EXPECT_FALSE(PathExists(At(L"ZanticGC.exe")));
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_FALSE(PathExists(At(L"res.data")));
  EXPECT_FALSE(PathExists(folder)) << Utf8(folder);
  EXPECT_EQ(PendingRemovals(), L"");
  EXPECT_EQ(RelocationLeftovers(), std::vector<std::wstring>{});
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  EXPECT_FALSE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
  EXPECT_FALSE(PathExists(StartMenuFolder()));
  EXPECT_FALSE(PathExists(ShortcutPath(GetQuickLaunchFolder(), kName)));
  paths = stats.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[1].find("&plat=30&op=2&v=0&l=1&c=30055&md5="), std::string::npos) << paths[1];
}

// A deployment tool looks at the folder as soon as the uninstaller's exit
// code is there: by then the folder must be gone, not a moment later.
TEST_F(QuietRun, TheInstallationFolderIsGoneWhenTheQuietUninstallerEnds) {
  StatsService stats;
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
    ASSERT_TRUE(PathExists(At(L"unins000.exe")));
    ASSERT_EQ(RunQuietly(At(L"unins000.exe")), 0u);
    EXPECT_FALSE(PathExists(folder));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  }
  // What the copy still had to do once the first instance had ended
  // leaves nothing behind: no removal for the next start of Windows, no
  // copy in the temporary folder, nothing beside the folders it removed.
  EXPECT_EQ(RelocationLeftovers(), std::vector<std::wstring>{});
  EXPECT_EQ(PendingRemovals(), L"");
  auto hidden = [this] {
    std::vector<std::wstring> names;
    for (const std::wstring& name : FolderListing(temp.path()))
      if (name[0] == L'~') names.push_back(name);
    return names;
  };
  for (const ULONGLONG end = GetTickCount64() + 10000; !hidden().empty() && GetTickCount64() < end;) Sleep(50);
  EXPECT_EQ(hidden(), std::vector<std::wstring>{});
}

// "/D <base>" makes "<base>\Orvell\ZanticGC" with whatever of it is missing;
// its uninstall takes away what it made once that is empty, and never a
// folder it found or one that holds anything.
TEST_F(QuietRun, TheUninstallRemovesTheEmptyFoldersItsInstallMadeAboveTheInstallationFolder) {
  StatsService stats;
  const std::wstring orvell = base + L"\\Orvell";
  struct Case {
    const char* what;
    bool baseThere;       // the base folder exists before the install
    bool otherProduct;    // "Orvell" holds something else by the uninstall
    bool updated;         // installed twice: the second install finds every folder
    std::vector<std::wstring> recorded;  // the folders the install records as its own, deepest first
    bool baseStays, orvellStays;
  };
  const Case cases[] = {
      {"both made by the install", false, false, false, {orvell, base}, false, false},
      {"the base was there", true, false, false, {orvell}, true, false},
      {"Orvell holds another product", false, true, false, {orvell, base}, true, true},
      {"updated: the first install made them", false, false, true, {orvell, base}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveTree(base);
    if (c.baseThere) {
      ASSERT_TRUE(CreateFolderTree(base));
    }
    ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
    if (c.updated) {
      ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
    }
    Json::Value config;
    ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
    EXPECT_EQ(ConfigPathList(config, kCreatedParentsKey), c.recorded);
    // Never among "folders", which an uninstaller removes with all they hold.
    for (const std::wstring& listed : ConfigPathList(config, "folders")) {
      EXPECT_TRUE(listed == folder || IsPathBelow(listed, folder)) << Utf8(listed);
    }
    if (c.otherProduct) {
      ASSERT_TRUE(WriteFileBytes(orvell + L"\\other.txt", "another product"));
    }

    ASSERT_EQ(RunQuietly(At(L"unins000.exe")), 0u);
    EXPECT_FALSE(PathExists(folder));
    EXPECT_EQ(PathExists(orvell), c.orvellStays);
    EXPECT_EQ(PathExists(base), c.baseStays);
    if (c.otherProduct) {
      EXPECT_EQ(FolderListing(orvell), std::vector<std::wstring>{L"other.txt"});
    }
    if (c.baseStays && !c.orvellStays) {
      EXPECT_EQ(FolderListing(base), std::vector<std::wstring>{});
    }
  }
  RemoveTree(base);
}

// The configuration names the folders above the installation folder that
// the elevated uninstaller may take away: only folders on the installation
// folder's own path, each only when it is empty, and never through a link.
TEST_F(QuietRun, AHandWrittenUninstallerRemovesOnlyEmptyFoldersOnItsOwnPath) {
  StatsService stats;
  // The installation lies below "linked", a link to "real": a folder on the
  // way that a user turned into a link after the install.
  const std::wstring real = temp.Join(L"real"), linked = temp.Join(L"linked");
  const std::wstring sibling = temp.Join(L"sibling"), kept = temp.Join(L"kept");
  const std::wstring linkedFolder = linked + L"\\Orvell\\ZanticGC";
  ASSERT_TRUE(CreateFolderTree(real + L"\\Orvell\\ZanticGC"));
  ASSERT_TRUE(MakeFolderLink(linked, real));
  ASSERT_TRUE(CreateFolderTree(sibling));
  ASSERT_TRUE(CreateFolderTree(kept + L"\\Orvell\\ZanticGC"));
  ASSERT_TRUE(WriteFileBytes(kept + L"\\note.txt", "keep"));
  auto encoded = [](const std::wstring& path) { return "\"" + EncodePath(path) + "\""; };
  struct Case {
    const char* what;
    std::wstring installFolder;
    std::vector<std::wstring> parents;  // as the configuration names them
    std::vector<std::wstring> stay, gone;
  };
  const Case cases[] = {
      // "Orvell" above the folder is empty at the end but not named: it stays.
      {"not on the folder's own path", folder,
       {sibling, folder + L"\\..\\..\\..\\sibling", std::wstring(L"C:\\"), std::wstring(L"\\\\?\\C:\\")},
       {sibling, base + L"\\Orvell"}, {folder}},
      {"a link on the way", linkedFolder, {linked + L"\\Orvell", linked}, {real + L"\\Orvell", linked}, {}},
      {"one that holds something", kept + L"\\Orvell\\ZanticGC", {kept, kept + L"\\Orvell"},
       {kept + L"\\note.txt"}, {kept + L"\\Orvell"}},
  };
  std::string stub;
  ASSERT_TRUE(ReadFileBytes(CorvaneProgram(), stub));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CreateFolderTree(c.installFolder));
    ASSERT_TRUE(WriteFileBytes(c.installFolder + L"\\own.dll", "own"));
    std::string parents;
    for (const std::wstring& path : c.parents) parents += (parents.empty() ? "" : ",") + encoded(path);
    const std::string config = "{\"channel\":30055,\"createdparents\":[" + parents + "],\"files\":[" +
                               encoded(c.installFolder + L"\\own.dll") + "],\"folders\":[],\"mode\":0,"
                               "\"setup\":{\"root\":" + encoded(c.installFolder) + "}}";
    std::string image = payload::BuildInstallerImage(stub, config, "");
    image.resize(image.size() - 4);  // an uninstaller has no archive length
    ASSERT_TRUE(WriteFileBytes(c.installFolder + L"\\unins000.exe", image));
    EXPECT_EQ(RunQuietly(c.installFolder + L"\\unins000.exe"), 0u);
    EXPECT_FALSE(PathExists(c.installFolder + L"\\own.dll"));
    for (const std::wstring& path : c.stay) EXPECT_TRUE(PathExists(path)) << Utf8(path);
    for (const std::wstring& path : c.gone) EXPECT_FALSE(PathExists(path)) << Utf8(path);
  }
  EXPECT_TRUE(PathExists(real));
  RemoveLinksBelow(temp.path());
}

TEST_F(QuietRun, AnUpdateOverAnEarlierInstallationReportsOperationThree) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly({{"ZanticGC.exe", "v1"}, {"old-only.txt", "old"}}), 0u);
  ASSERT_EQ(InstallQuietly({{"ZanticGC.exe", "v2"}}), 0u);
  std::string bytes;
  ReadFileBytes(At(L"ZanticGC.exe"), bytes);
  EXPECT_EQ(bytes, "v2");
  EXPECT_FALSE(PathExists(At(L"old-only.txt")));
  const auto paths = stats.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0].find("&op=1&"), std::string::npos) << paths[0];
  EXPECT_NE(paths[1].find("&op=3&"), std::string::npos) << paths[1];
}

TEST_F(QuietRun, AFailingPackageRollsBackReportsAndEndsWithItsErrorCode) {
  StatsService stats;
  EXPECT_EQ(InstallQuietly({{"bin/", ""}, {"bin/a.dll", "a"}, {"../../escaped.txt", "x"}}), 8u);
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_FALSE(PathExists(At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(base + L"\\escaped.txt"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
  const auto paths = stats.Paths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(paths[0].find("&op=1&v=0&l=1&c=30055&md5=&e=8"), std::string::npos) << paths[0];

  // A package whose archive length does not fit in the file.
  std::string image;
  ReadFileBytes(installer, image);
  image.resize(image.size() - 10);
  WriteFileBytes(installer, image);
  auto result = RunProcess(Quote(installer) + L" /q /D " + Quote(base), 120000);
  EXPECT_EQ(result.exitCode, 5u);
}

TEST_F(QuietRun, HostileArchivesEndWithCode8AndLeaveNothingAnywhere) {
  // The bait file that the escaping entries aim at, beside the base folder
  // and in the temporary folder's root.
  const std::wstring bait = temp.Join(L"escaped.txt");
  std::string absolute = Utf8(bait);
  for (char& c : absolute) c = c == '\\' ? '/' : c;
  struct Case {
    const char* what;
    std::string name;
    int method = -1;  // a compression method written over the real one
    int flags = -1;
    bool brokenHeader = false;
  } cases[] = {
      {"forward-slash traversal", "bin/../../../../escaped.txt"},
      {"backslash traversal", "..\\..\\..\\escaped.txt"},
      {"drive-absolute name", absolute},
      {"alternate data stream", "res.data:hidden"},
      {"name of 1100 bytes", "sub/" + std::string(1096, 'n')},
      {"device name", "NUL"},
      {"device name with an extension", "COM1.txt"},
      {"device name as a folder", "aux/readme.txt"},
      {"bzip2 entry", "packed.bin", 12},
      {"unknown method", "packed.bin", 99},
      {"encrypted entry", "secret.bin", -1, 1 | (1 << 11)},
      {"local header that does not open", "broken.txt", -1, -1, true},
  };
  StatsService stats;
  size_t reports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string zip = MakeZip({{"bin/", ""}, {"bin/a.dll", "a"}, {c.name, std::string(3000, 'c')}});
    if (c.method >= 0) {
      ASSERT_TRUE(SetMethod(zip, 2, static_cast<uint16_t>(c.method)));
    }
    if (c.flags >= 0) {
      ASSERT_TRUE(SetFlags(zip, 2, static_cast<uint16_t>(c.flags)));
    }
    if (c.brokenHeader) zip[zip.rfind(std::string("PK\x03\x04", 4)) + 3] = '\x09';
    EXPECT_EQ(InstallArchiveQuietly(zip), 8u);
    EXPECT_TRUE(FolderListing(folder).empty()) << "the installation folder keeps nothing";
    for (const std::wstring& name : FolderListing(base + L"\\Orvell"))
      EXPECT_EQ(name, L"ZanticGC") << "nothing is left beside the installation folder";
    EXPECT_FALSE(PathExists(bait));
    EXPECT_FALSE(PathExists(base + L"\\escaped.txt"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
    const auto paths = stats.Paths();
    ASSERT_EQ(paths.size(), ++reports);
    EXPECT_NE(paths.back().find("&op=1&v=0&l=1&c=30055&md5=&e=8"), std::string::npos) << paths.back();
  }
}

TEST_F(QuietRun, AHandWrittenUninstallerRemovesOnlyWhatLiesInItsOwnFolder) {
  // Someone else's files, and the root spellings that a configuration may
  // name as folders: none of them is the uninstaller's to remove.
  const std::wstring outside = temp.Join(L"outside");
  ASSERT_TRUE(CreateFolderTree(outside + L"\\empty"));
  ASSERT_TRUE(WriteFileBytes(outside + L"\\victim.txt", "keep"));
  ASSERT_TRUE(CreateFolderTree(folder + L"\\bin"));
  ASSERT_TRUE(WriteFileBytes(At(L"bin\\own.dll"), "own"));
  auto encoded = [](const std::wstring& path) { return "\"" + EncodePath(path) + "\""; };
  std::string folders;
  for (const std::wstring& path : {outside + L"\\empty", folder + L"\\..\\..\\..\\outside\\empty", base,
                                   std::wstring(L"C:\\"), std::wstring(L"\\\\127.0.0.1\\C$\\"),
                                   std::wstring(L"\\\\.\\C:\\"), std::wstring(L"\\\\?\\C:\\"), folder + L"\\bin"})
    folders += (folders.empty() ? "" : ",") + encoded(path);
  const std::string config = "{\"channel\":30055,\"files\":[" + encoded(outside + L"\\victim.txt") + "," +
                             encoded(At(L"bin\\own.dll")) + "],\"folders\":[" + folders +
                             "],\"mode\":0,\"setup\":{\"root\":" + encoded(folder) + "}}";
  std::string stub;
  ASSERT_TRUE(ReadFileBytes(CorvaneProgram(), stub));
  std::string image = payload::BuildInstallerImage(stub, config, "");
  image.resize(image.size() - 4);  // an uninstaller has no archive length
  ASSERT_TRUE(WriteFileBytes(At(L"unins000.exe"), image));

  StatsService stats;
  EXPECT_EQ(RunQuietly(At(L"unins000.exe")), 0u);
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_TRUE(PathExists(outside + L"\\victim.txt"));
  EXPECT_TRUE(PathExists(outside + L"\\empty"));
  EXPECT_TRUE(PathExists(base));
}

TEST_F(QuietRun, AFolderWithoutARootIsRefusedBeforeAnythingIsWritten) {
  StatsService stats;
  ASSERT_TRUE(WriteInstaller(installer, CorvaneProgram(), ConfigText(), MakeZip(SampleProduct())));
  // Started in the temporary folder, where a relative "abc" would land.
  SetCurrentDirectoryW(temp.path().c_str());
  auto result = RunProcess(Quote(installer) + L" /q /D abc", 120000);
  SetCurrentDirectoryW(testing_support::TestProgramFolder().c_str());
  EXPECT_EQ(result.exitCode, static_cast<DWORD>(ERROR_BAD_PATHNAME));
  EXPECT_FALSE(PathExists(temp.Join(L"abc")));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(stats.Paths().empty());
}

TEST_F(QuietRun, AFolderALimitedUserPreparedIsRefusedBeforeAnythingIsWritten) {
  StatsService stats;
  ASSERT_TRUE(WriteInstaller(installer, CorvaneProgram(), ConfigText(), MakeZip(SampleProduct())));
  // "/D D:\\Games", where a limited user made "Orvell" a link to a folder
  // of their choice (one the product would load files from, say).
  const std::wstring games = temp.Join(L"Games"), elsewhere = temp.Join(L"elsewhere");
  ASSERT_TRUE(CreateFolderTree(games));
  ASSERT_TRUE(CreateFolderTree(elsewhere));
  ASSERT_TRUE(MakeFolderLink(games + L"\\Orvell", elsewhere));
  auto result = RunProcess(Quote(installer) + L" /q /D " + Quote(games), 120000);
  EXPECT_EQ(result.exitCode, static_cast<DWORD>(ERROR_BAD_PATHNAME));
  EXPECT_TRUE(FolderListing(elsewhere).empty());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(stats.Paths().empty());
}

TEST_F(QuietRun, AFailedUninstallEndsWithOne) {
  // An uninstaller whose configuration names no installation folder.
  std::string stub;
  ASSERT_TRUE(ReadFileBytes(CorvaneProgram(), stub));
  std::string image = payload::BuildInstallerImage(stub, "{\"channel\":30055,\"mode\":0}\n", "");
  image.resize(image.size() - 4);  // an uninstaller has no archive length
  const std::wstring uninstaller = temp.Join(L"unins000.exe");
  ASSERT_TRUE(WriteFileBytes(uninstaller, image));
  EXPECT_EQ(RunQuietly(uninstaller), 1u);
  // The first instance keeps its file; its copy and the copy's folder go.
  EXPECT_TRUE(PathExists(uninstaller));
  EXPECT_EQ(RelocationLeftovers(), std::vector<std::wstring>{});
}

TEST_F(QuietRun, AnUninstallerThatRecordsAnotherFolderRemovesNothing) {
  // An uninstaller in one folder whose configuration names another one, as a
  // copy swapped on its way through the temporary folder would.
  const std::wstring other = temp.Join(L"other");
  ASSERT_TRUE(CreateFolderTree(other));
  ASSERT_TRUE(WriteFileBytes(other + L"\\victim.txt", "keep"));
  const std::string config = "{\"channel\":30055,\"files\":[\"" + EncodePath(other + L"\\victim.txt") +
                             "\"],\"folders\":[],\"mode\":0,\"setup\":{\"root\":\"" + EncodePath(other) + "\"}}";
  std::string stub;
  ASSERT_TRUE(ReadFileBytes(CorvaneProgram(), stub));
  std::string image = payload::BuildInstallerImage(stub, config, "");
  image.resize(image.size() - 4);  // an uninstaller has no archive length
  ASSERT_TRUE(CreateFolderTree(folder));
  ASSERT_TRUE(WriteFileBytes(At(L"unins000.exe"), image));
  StatsService stats;
  EXPECT_EQ(RunQuietly(At(L"unins000.exe")), 1u);
  EXPECT_TRUE(PathExists(other + L"\\victim.txt"));
  EXPECT_TRUE(PathExists(At(L"unins000.exe")));
  EXPECT_TRUE(stats.Paths().empty());
}

TEST_F(QuietRun, AProgramPlantedWhereTheCopyUsedToGoIsNeverStarted) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
  // What another program of the user could leave in the user's temporary
  // folder, held so that nobody can write over it.
  const std::wstring planted = GetTempFolder() + L"ZanticGC\\unins000.exe";
  ASSERT_TRUE(CreateFolderTree(GetTempFolder() + L"ZanticGC"));
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), planted.c_str(), FALSE));
  {
    UniqueFile held(CreateFileW(planted.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(RunQuietly(At(L"unins000.exe")), 0u);
  }
  EXPECT_FALSE(PathExists(planted + L".args"));
  EXPECT_TRUE(GoneWithin(folder));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  DeleteFileW(planted.c_str());
  RemoveDirectoryW((GetTempFolder() + L"ZanticGC").c_str());
  EXPECT_EQ(RelocationLeftovers(), std::vector<std::wstring>{});
}

TEST_F(QuietRun, AnUninstallerThatCannotMakeItsCopyEndsWithTheSystemsErrorAndRemovesNothing) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
  // A temporary folder that does not exist: the copy cannot be made.
  DWORD code = 0;
  {
    TemporaryFolderOverride missing(temp.Join(L"no such folder"));
    code = RunQuietly(At(L"unins000.exe"));
  }
  EXPECT_NE(code, 0u);
  EXPECT_NE(code, 1u);  // not the uninstall's own failure: nothing was tried
  for (const wchar_t* name : {L"ZanticGC.exe", L"res.data", L"unins000.exe"})
    EXPECT_TRUE(PathExists(At(name))) << Utf8(name);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_EQ(stats.Paths().size(), 1u);  // the install's report only
}

TEST_F(QuietRun, AReinstallIsNotUndoneByARemovalThatAnEarlierUninstallLeftForTheNextStart) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
  // As an uninstall that could not remove its own file leaves it; another
  // program's waiting removal beside it is none of the installer's business.
  const std::wstring elsewhere = temp.Join(L"elsewhere.txt");
  ASSERT_TRUE(WriteFileBytes(elsewhere, "x"));
  ASSERT_TRUE(MoveFileExW(At(L"unins000.exe").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(elsewhere.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
  EXPECT_EQ(PendingRemovals(), L"\\??\\" + elsewhere + L"|");
}

// The elevated instance that an unelevated one starts: the unelevated one
// holds its file from its start and hands on the file's identity
// ("/origin"). Wine shows no limited token, so no real Corvane.exe takes the
// unelevated part here: the test does what it does, with the same
// functions, and starts the real Corvane.exe as the elevated instance.
TEST_F(QuietRun, TheElevatedInstanceInstallsOnlyTheFileItsFirstInstanceHeld) {
  StatsService stats;
  const std::string config = QuietConfigText(1);
  ASSERT_TRUE(WriteInstaller(installer, CorvaneProgram(), config, MakeZip(SampleProduct())));
  // The same program with a payload of the user's choosing.
  const std::wstring other = temp.Join(L"other.exe");
  ASSERT_TRUE(WriteInstaller(other, CorvaneProgram(), config, MakeZip({{"ZanticGC.exe", "planted"}})));
  UniqueFile held = OpenPackageHeld(installer);
  FileIdentity origin;
  ASSERT_TRUE(held && IdentityOf(held.get(), origin));
  // While it is held, the user's programs can neither put another file in
  // its place nor write into it.
  EXPECT_EQ(UserProgram({L"move", other, installer}), 9u);
  EXPECT_EQ(UserProgram({L"write", installer, L"planted"}), 5u);

  std::string log;
  EXPECT_EQ(RunLogged(installer, OriginParameters(origin), log), 0u);
  EXPECT_NE(log.find("package check: passed: an installer"), std::string::npos) << log;
  std::string installed;
  EXPECT_TRUE(ReadFileBytes(At(L"ZanticGC.exe"), installed));
  EXPECT_EQ(installed, "launcher");
  RemoveInstallationTraces(kName);
  RemoveTree(base);

  // Another file's identity: the package check fails, nothing is installed.
  EXPECT_EQ(RunLogged(installer, OriginParameters(FileIdentity{origin.volume, origin.index + 1}), log), 0u);
  EXPECT_NE(log.find("package check: failed"), std::string::npos) << log;
  EXPECT_FALSE(PathExists(base));

  // Without the hold (the first instance ended early), the user's program
  // swaps the file: the elevated instance refuses what now lies there.
  held.reset();
  ASSERT_EQ(UserProgram({L"move", other, installer}), 0u);
  EXPECT_EQ(RunLogged(installer, OriginParameters(origin), log), 0u);
  EXPECT_NE(log.find("package check: failed"), std::string::npos) << log;
  EXPECT_FALSE(PathExists(base));
  EXPECT_TRUE(stats.Paths().size() == 1u) << "only the first install reports";
}

TEST_F(QuietRun, EveryInstallerModeIsHeldAndChecked) {
  StatsService stats;
  ASSERT_TRUE(WriteInstaller(installer, CorvaneProgram(), QuietConfigText(2), MakeZip(SampleProduct())));
  std::string log;
  {
    // Another program holds the file so that it could rename or delete it
    // meanwhile: an installer of any mode does not trust it.
    UniqueFile other(CreateFileW(installer.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other);
    EXPECT_EQ(RunLogged(installer, L"", log), 0u);
    EXPECT_NE(log.find("package check: failed"), std::string::npos) << log;
    EXPECT_FALSE(PathExists(base));
  }
  EXPECT_EQ(RunLogged(installer, L"", log), 0u);
  EXPECT_NE(log.find("package check: passed: an installer"), std::string::npos) << log;
  EXPECT_TRUE(PathExists(At(L"ZanticGC.exe")));
}

// The processes whose program file is `path`.
std::vector<DWORD> ProcessesOf(const std::wstring& path) {
  std::vector<DWORD> found;
  UniqueFile processes(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(processes.get(), &entry); more; more = Process32NextW(processes.get(), &entry)) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    wchar_t image[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (process && QueryFullProcessImageNameW(process.get(), 0, image, &size) && lstrcmpiW(image, path.c_str()) == 0)
      found.push_back(entry.th32ProcessID);
  }
  return found;
}

TEST_F(QuietRun, TheUninstallersTemporaryCopyCannotBeSwappedWhileItRuns) {
  StatsService stats;
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
  // Without "/q" the copy shows its pages and waits; the first instance
  // ends once the copy has started.
  auto first = RunProcess(Quote(At(L"unins000.exe")), 60000);
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.exitCode, 0u);
  const std::vector<std::wstring> copies = RelocationLeftovers(0);
  ASSERT_EQ(copies.size(), 1u);
  const std::wstring copyFolder = GetTempFolder() + copies[0];
  const std::wstring copy = copyFolder + L"\\unins000.exe";
  const std::vector<DWORD> running = ProcessesOf(copy);
  ASSERT_EQ(running.size(), 1u) << Utf8(copy);

  // The user's programs: another program in the copy's place, the folder
  // renamed (and another put at its name), a write into the copy.
  const std::wstring planted = temp.Join(L"planted.exe");
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), planted.c_str(), FALSE));
  EXPECT_EQ(UserProgram({L"move", planted, copy}), 9u);
  EXPECT_EQ(UserProgram({L"move", copyFolder, copyFolder + L"-moved"}), 9u);
  EXPECT_EQ(UserProgram({L"write", copy, L"planted"}), 5u);
  EXPECT_FALSE(PathExists(copyFolder + L"-moved"));
  // The copy is the installed uninstaller (read beside the copy's holds).
  std::string original;
  ASSERT_TRUE(ReadFileBytes(At(L"unins000.exe"), original));
  UniqueFile copyFile(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(copyFile);
  std::string bytes(original.size() + 1, '\0');
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(copyFile.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
  bytes.resize(read);
  EXPECT_TRUE(bytes == original);
  copyFile.reset();

  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, running[0]));
  ASSERT_TRUE(process);
  TerminateProcess(process.get(), 0);
  WaitForSingleObject(process.get(), 30000);
  EXPECT_EQ(RelocationLeftovers(), std::vector<std::wstring>{});
  EXPECT_TRUE(PathExists(At(L"ZanticGC.exe"))) << "nothing was uninstalled";
}

}  // namespace

namespace {

// The emulator installed, and its channel asking a quiet uninstall to
// delete the game data; undone when the object goes.
struct EmulatorWithDataChoice {
  explicit EmulatorWithDataChoice(const std::wstring& uninstaller) {
    EXPECT_TRUE(CopyFileW(TestHelperProgram().c_str(), uninstaller.c_str(), FALSE));
    RegKey emulator;
    EXPECT_EQ(emulator.Create(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey), ERROR_SUCCESS);
    EXPECT_EQ(emulator.WriteString(L"UninstallString", uninstaller.c_str()), ERROR_SUCCESS);
    const DWORD channel = 28012;
    EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kAvmKey, L"Channel", REG_DWORD, &channel, sizeof channel),
              ERROR_SUCCESS);
  }
  ~EmulatorWithDataChoice() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kAvmKey);
  }
  static constexpr const wchar_t* kAvmKey = L"SOFTWARE\\Orvell\\ZanticAVM";
};

// `path` (a folder or nothing) put aside and replaced by a link to
// `target` for the life of the object: a limited user's junction.
struct FolderSwappedForLink {
  FolderSwappedForLink(const std::wstring& path, const std::wstring& target, const std::wstring& aside)
      : path(path), aside(aside), existed(PathExists(path)) {
    if (existed && !MoveFileW(path.c_str(), aside.c_str())) return;
    linked = MakeFolderLink(path, target);
  }
  ~FolderSwappedForLink() {
    if (linked) {
      RunUnixScript("rm '" + Utf8(UnixPath(path)) + "'; echo done > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    }
    if (existed) MoveFileW(aside.c_str(), path.c_str());
  }
  std::wstring path, aside;
  bool existed = false;
  bool linked = false;
};

}  // namespace

// Every user may write the application data folders: a limited user who made
// the data folder's "Orvell" a junction before the install (a Unix symbolic
// link stands in for it) must not have an administrator's uninstall empty
// the folder it leads to. The same uninstall without the link deletes the
// game data as always.
TEST_F(QuietRun, DeletingTheGameDataNeverFollowsALinkOnTheDataFoldersPath) {
  StatsService stats;
  const EmulatorWithDataChoice emulator(temp.Join(L"emu-unins.exe"));
  const DataFolder data = SharedDataFolderParts();
  ASSERT_FALSE(data.base.empty());
  // What the link leads to: another folder whose "ZanticGameCenter" holds
  // files that are not the game's.
  const std::wstring victim = temp.Join(L"victim");
  ASSERT_TRUE(CreateFolderTree(victim + L"\\ZanticGameCenter\\inner"));
  ASSERT_TRUE(WriteFileBytes(victim + L"\\ZanticGameCenter\\inner\\precious.txt", "precious"));
  const std::wstring log = temp.Join(L"uninstall.log");
  {
    const FolderSwappedForLink orvell(data.base + L"\\Orvell", victim, temp.Join(L"Orvell as it was"));
    ASSERT_TRUE(orvell.linked);
    ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
    auto result = RunProcess(Quote(At(L"unins000.exe")) + L" /q /log " + Quote(log), 120000);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(GoneWithin(folder));
    std::string precious;
    EXPECT_TRUE(ReadFileBytes(victim + L"\\ZanticGameCenter\\inner\\precious.txt", precious));
    EXPECT_EQ(precious, "precious");
    const auto lines = ReadRunLog(log);
    const size_t at = FindRunLogLine(lines, "data folder \"");
    ASSERT_LT(at, lines.size()) << RunLogText(lines);
    EXPECT_NE(lines[at].text.find("left: a link"), std::string::npos) << lines[at].text;
    // The emulator's own uninstaller still runs, told to delete its data.
    std::string args;
    EXPECT_TRUE(ReadFileBytes(temp.Join(L"emu-unins.exe.args"), args));
  }

  // A plain data folder: its game data goes.
  ASSERT_EQ(InstallQuietly(SampleProduct()), 0u);
  const std::wstring dataFolder = data.base + L"\\" + data.relative;
  ASSERT_TRUE(PathExists(dataFolder));
  ASSERT_TRUE(CreateFolderTree(dataFolder + L"\\saves"));
  ASSERT_TRUE(WriteFileBytes(dataFolder + L"\\saves\\slot1.sav", "save"));
  EXPECT_EQ(RunQuietly(At(L"unins000.exe")), 0u);
  EXPECT_FALSE(PathExists(dataFolder));
  EXPECT_TRUE(PathExists(victim + L"\\ZanticGameCenter\\inner\\precious.txt"));
}
