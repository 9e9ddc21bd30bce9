// A whole installation through the install worker, and its removal by the
// uninstall sequence in both modes: real archives, the real registry, file
// system and shell folders of the prefix, real processes and a loopback
// statistics server.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>

#include "setup/engine/extraction/product_archive.h"
#include "setup/engine/folder_access.h"
#include "setup/engine/install_worker.h"
#include "setup/engine/post_install.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/engine/emulator_removal.h"
#include "setup/engine/uninstall_steps.h"
#include "sys/text/base64.h"
#include "sys/security/desktop_user_process.h"
#include "sys/json/json_text.h"
#include "sys/files/known_folders.h"
#include "sys/system/os_version.h"
#include "sys/system/reg_key.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"
#include "tests/setup/package/package_files.h"
#include "setup/package/uninstaller_config.h"
#include "setup/package/package_reader.h"
#include "setup/package/payload_format.h"
#include "sys/base/unique_handle.h"
#include "setup/package/install_errors.h"
#include "setup/package/install_paths.h"

using namespace engine_testing;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::Utf8;
using testing_support::WriteFileBytes;

namespace {

const std::wstring kName = kProductDisplayName;
// The same name as UTF-8 bytes, written as escapes so that the source file's encoding cannot
// change it. Configurations carry this spelling while the tests look for shortcuts and registry
// values under kName, so a change to one must be made to the other.
const char kNameUtf8[] = "Zantic \xE6\xB8\xB8\xE6\x88\x8F\xE6\xA8\xA1\xE6\x8B\x9F\xE5\x99\xA8";

// Builds the package configuration most tests start from. The extra text goes in right behind the
// theme value, so it must be empty or begin with a comma, as in ,"uninstrun":[...]. Some tests
// search the result for 30077 or "5m5m" and replace it, so both must stay in the text. The closing
// newline counts in the length that the package stores.
std::string ConfigText(const std::string& extra = "") {
  return std::string("{\"channel\":30077,\"lastrun\":\"ZanticGC.exe\",\"mode\":1,\"shortcut\":{\"desktop\":[{\"file\":"
                     "\"ZanticGC.exe\",\"name\":\"") + kNameUtf8 + "\"}],\"taskbar\":[{\"file\":\"ZanticGC.exe\","
                     "\"name\":\"" + kNameUtf8 + "\"}]},\"theme\":\"5m5m\"" + extra + "}\n";
}

// Both RegKey calls return zero on success, so a key that cannot be opened and a value that cannot
// be read give the same "<missing>". That marker keeps an absent value apart from one that is
// present but empty. The count passed in is the buffer's size in characters.
std::wstring ReadString(HKEY root, const wchar_t* path, const wchar_t* name) {
  RegKey key;
  wchar_t buffer[600] = {};
  DWORD count = 600;
  if (key.Open(root, path, RegKey::kReadAccess) || key.ReadString(name, buffer, count)) return L"<missing>";
  return buffer;
}

// Gives 0xFFFFFFFF when the key or the value cannot be read, a number that differs from the
// channels the tests compare with. Zero would not do as the marker, because it could also be a
// stored value.
DWORD ReadDword(HKEY root, const wchar_t* path, const wchar_t* name) {
  RegKey key;
  DWORD value = 0;
  if (key.Open(root, path, RegKey::kReadAccess) || key.ReadDword(name, value)) return 0xFFFFFFFF;
  return value;
}

// Everyone's explicit allow entry in an access list: its rights and
// inheritance.
bool EveryoneEntry(PACL dacl, DWORD& rights, DWORD& inheritance) {
  // The result tells whether an entry was found. Both output parameters keep the caller's values
  // when there is none, so they mean something only after true.
  bool found = false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  // A null access list ends the loop at once and counts as having no entry, although Windows
  // itself lets everyone in where the list is null. The question here is whether an entry is
  // written down, not who has access.
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    // The SID is read through the ACCESS_ALLOWED_ACE layout, which fits the plain allow type
    // tested for here; deny and object entries are passed over. GetAce returns a pointer into the
    // list, so there is nothing to free for each entry.
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // An entry that came down from a parent folder does not count, since the tests ask what was
    // set on the folder itself.
    if (ace->Header.AceFlags & INHERITED_ACE) continue;
    if (EqualSid(reinterpret_cast<PSID>(&ace->SidStart), everyone)) {
      rights = ace->Mask;
      // Keeps the two flags that hand the entry on to files and to subfolders, and drops other
      // header flags so that the caller can compare for equality. With several matching entries,
      // the last one decides both outputs.
      inheritance = ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
      found = true;
    }
  }
  // A SID from AllocateAndInitializeSid has to go back through FreeSid, not LocalFree.
  FreeSid(everyone);
  return found;
}

// A folder's access list as SDDL text, for before-and-after comparisons.
std::wstring AccessListText(const std::wstring& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring path = folder;
  // Asks for the access list alone, so a change of owner or group does not show in the text. The
  // descriptor comes back in memory of its own, which the caller has to release.
  if (GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                            nullptr, &descriptor) != ERROR_SUCCESS) return L"<unreadable>";
  LPWSTR text = nullptr;
  std::wstring result;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr)) {
    // The text is copied before its buffer is released. Both this buffer and the descriptor come
    // from the local heap, hence the two LocalFree calls.
    result = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}


class Installation : public testing::Test {
 protected:
  // Must stay the first member: the paths below are initialised from it, and members are
  // initialised in the order of their declaration.
  TempFolder temp;
  std::wstring folder = temp.Join(L"Program Files (x86)\\Orvell\\ZanticGC");
  std::wstring installer = temp.Join(L"ZanticGC-setup.exe");
  std::wstring dataFolder;
  // One host serves every run of a test and keeps adding to its progress list and message counts.
  // A test that installs twice resets what it wants to check again, such as report.operation,
  // which the worker turns from 1 into 3 once it replaces an earlier installation.
  RecordingHost host;
  InstallOutcome outcome;

  void SetUp() override {
    RemoveInstallationTraces(kName);
    ASSERT_TRUE(CreateFolderTree(folder));
    // The shared data folder exists before the install so that it gets its
    // access entry.
    dataFolder = SharedDataFolder();
    // Removed and made again so that the folder starts empty, with the access list a new folder
    // gets here, and not with one that an earlier run changed.
    RemoveTree(dataFolder);
    ASSERT_TRUE(CreateFolderTree(dataFolder));
    // Part of every user profile on Windows, missing in a fresh prefix.
    CreateFolderTree(GetQuickLaunchFolder());
  }
  void TearDown() override {
    RemoveInstallationTraces(kName);
    RemoveTree(dataFolder);
  }
  // The qualified name is needed: without it the call would find this member itself and recurse
  // without end.
  static void RemoveTree(const std::wstring& path) { testing_support::RemoveTree(path); }

  int Install(const std::string& config, const std::vector<ZipItem>& items) {
    EXPECT_TRUE(WriteInstaller(installer, EngineDemoProgram(), config, MakeZip(items)));
    return RunWorker();
  }
  // The job of the installer file as it is, with the configuration the
  // window read from it at start (or a sound one when it cannot be read).
  InstallJob JobOfInstaller() {
    InstallJob job;
    job.installerPath = installer;
    job.installFolder = folder;
    PackageSettings settings;
    if (!ReadPackage(installer, settings, job.config)) ParseJson(ConfigText(), job.config);
    job.theme = settings.theme;
    host.report.channel = settings.channel;
    return job;
  }
  // The worker alone on it.
  int RunWorker() { return RunInstallWorker(host, JobOfInstaller(), outcome); }
  // The install as the window's worker thread runs it, with the failure's
  // report and signal.
  int RunWholeInstall() { return RunInstall(host, JobOfInstaller(), outcome); }
  // The worker on an installer file that may be no readable package at all.
  int RunWorkerOn(const std::wstring& path) {
    InstallJob job;
    job.installerPath = path;
    job.installFolder = folder;
    job.config = Json::Value(Json::objectValue);
    return RunInstallWorker(host, job, outcome);
  }
  std::wstring At(const std::wstring& name) const { return folder + L"\\" + name; }
  // The files of `items` are in the folder with their contents.
  void ExpectFilesOf(const std::vector<ZipItem>& items) const {
    std::string bytes;
    for (const ZipItem& item : items) {
      if (item.name.back() == '/') continue;
      EXPECT_TRUE(ReadFileBytes(At(testing_support::Wide(item.name)), bytes)) << item.name;
      EXPECT_EQ(bytes, item.content) << item.name;
    }
  }
  std::wstring DesktopLink() const { return ShortcutPath(GetDesktopFolder(true), kName); }
  std::wstring StartMenuLink() const { return ShortcutPath(StartMenuFolder(), kName); }
};

// Replaces the first 30077, five characters, by a channel of any length. The text must contain
// that number: otherwise find returns npos and replace throws.
std::string WithChannel(std::string config, const std::string& channel) {
  config.replace(config.find("30077"), 5, channel);
  return config;
}

// Overwrites four existing bytes, lowest first: 300, which is 0x12C, becomes 2C 01 00 00. The
// string must already reach to at + 4, since nothing is appended.
void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A name that ends in a slash is a folder entry with no content. "bin/" is listed explicitly,
// which puts that folder into the uninstaller's folder list; archives that leave such entries out
// are tested separately.
std::vector<ZipItem> SampleProduct() {
  return {{"ZanticGC.exe", "launcher"}, {"bin/", ""}, {"bin/Hubframe.dll", "module"}, {"res.data", "resources"}};
}

}  // namespace

TEST_F(Installation, InstallsIntoAFolderWithSpacesAndRecordsEverything) {
  // Has to be running before the worker starts, because the report is sent during the installation
  // and is read back from here at the end.
  StatsService stats;
  const auto zipsBefore = TemporaryZipFiles();
  // Both access lists are taken before the installation, as there is no other record of what the
  // folders had. The flag is needed too, because the worker's expected effect on the data folder
  // depends on it.
  const std::wstring folderAccess = AccessListText(folder);
  const std::wstring dataAccess = AccessListText(dataFolder);
  const bool dataWasOpen = HasExplicitEveryoneEntry(dataFolder);
  // The package's commands start a program of the archive, inside a folder
  // whose path has spaces.
  std::string helper;
  // A real program goes into the archive as tool.exe. Its "write" command leaves a file with the
  // given text, and "parent" leaves the id of the process that started it.
  ASSERT_TRUE(ReadFileBytes(TestHelperProgram(), helper));
  auto items = SampleProduct();
  items.push_back({"tool.exe", helper});
  std::string marker = Utf8(temp.path());
  // Doubles each backslash, since the path goes into JSON strings. The search resumes two
  // characters on, behind the pair just made: in C:\T the insertion is at index 2 and the search
  // continues at 4. Resuming at the next character would find the new backslash again and never
  // finish.
  for (size_t at = marker.find('\\'); at != std::string::npos; at = marker.find('\\', at + 2)) marker.insert(at, 1, '\\');
  // The user's desktop shell, unelevated on Windows, whose children the
  // product's programs become.
  UniqueHandle shellStandIn = StartShellStandIn();
  ASSERT_TRUE(shellStandIn);
  ASSERT_TRUE(DesktopShellProcessId() == GetProcessId(shellStandIn.get()));
  // Each of the two command lists gets one command that leaves a file and one that records its
  // parent, so both lists are checked for being run and for who runs them. The four backslashes in
  // the source are two in the JSON text and one in the path.
  ASSERT_EQ(Install(ConfigText(",\"instoptions\":[\"tool.exe write " + marker + "\\\\options.txt ran\",\"tool.exe parent " +
                               marker + "\\\\options-parent.txt\"],\"instrun\":[\"tool.exe write " + marker +
                               "\\\\instrun.txt ran\",\"tool.exe parent " + marker + "\\\\instrun-parent.txt\"]"),
                    items),
            0);
  for (const wchar_t* name : {L"options.txt", L"instrun.txt", L"options-parent.txt", L"instrun-parent.txt"}) {
    const std::wstring path = temp.Join(name);
    // Waits up to 600 times 100 ms, one minute, for each file.
    for (int i = 0; i < 600 && !PathExists(path); ++i) Sleep(100);  // the commands are not awaited
    EXPECT_TRUE(PathExists(path)) << Utf8(name);
  }
  // The product's programs run as the user at the desktop, as children of
  // its shell, not with the installer's rights.
  for (const wchar_t* name : {L"options-parent.txt", L"instrun-parent.txt"}) {
    std::string parent;
    // A file can be seen before its text is written, so an empty one also counts as not ready. The
    // limit here is 50 times 100 ms, five seconds.
    for (int i = 0; i < 50 && (!ReadFileBytes(temp.Join(name), parent) || parent.empty()); ++i) Sleep(100);
    EXPECT_EQ(parent, std::to_string(GetProcessId(shellStandIn.get()))) << Utf8(name);
  }
  TerminateProcess(shellStandIn.get(), 0);
  WaitForSingleObject(shellStandIn.get(), 10000);
  EXPECT_TRUE(outcome.instrun.isArray());

  // Files, shortcuts and the launch path.
  for (const wchar_t* name : {L"ZanticGC.exe", L"bin\\Hubframe.dll", L"res.data"}) EXPECT_TRUE(PathExists(At(name))) << Utf8(name);
  EXPECT_TRUE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
  EXPECT_TRUE(PathExists(ShortcutPath(StartMenuFolder(), kName)));
  // Quick Launch shortcuts are made only before Windows 10.
  EXPECT_EQ(PathExists(ShortcutPath(GetQuickLaunchFolder(), kName)), !IsWindows10());
  // The launch path is the configuration's "lastrun" name joined to the installation folder.
  EXPECT_EQ(outcome.launchPath, At(L"ZanticGC.exe"));
  EXPECT_EQ(TemporaryZipFiles(), zipsBefore);

  // The uninstaller: the stub, then a configuration that decodes to exactly
  // what was written.
  Json::Value config;
  ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
  // The package was written with mode 1; the uninstaller's own configuration must say 0.
  EXPECT_EQ(config["mode"].asInt(), 0);
  EXPECT_EQ(config["channel"].asInt(), 30077);
  EXPECT_EQ(ConfigInstallFolder(config), folder);
  // The files are listed in archive order, as full paths with backslashes. The uninstaller does
  // not appear in its own list.
  EXPECT_EQ(ConfigPathList(config, "files"),
            (std::vector<std::wstring>{At(L"ZanticGC.exe"), At(L"bin\\Hubframe.dll"), At(L"res.data"), At(L"tool.exe")}));
  // "bin" is here through its own archive entry, and the installation folder follows it.
  EXPECT_EQ(ConfigPathList(config, "folders"), (std::vector<std::wstring>{At(L"bin"), folder}));
  EXPECT_EQ(config["setup"]["shortcut"]["desktop"][0]["name"].asString(), kNameUtf8);
  std::string uninstaller, stub, text;
  ReadFileBytes(At(L"unins000.exe"), uninstaller);
  ReadFileBytes(EngineDemoProgram(), stub);
  // The installed uninstaller has the start of its payload written into the stub, so the plain
  // stub would differ in that slot. The payload starts where the stub ends, hence the stub's own
  // size as the value.
  ASSERT_TRUE(payload::WritePayloadOffset(stub, static_cast<uint32_t>(stub.size())));
  EXPECT_EQ(uninstaller.substr(0, stub.size()), stub);  // the stub with its slot written
  ASSERT_TRUE(ReadPackageConfigText(At(L"unins000.exe"), text));
  EXPECT_EQ(text, WriteCompactJson(config));
  // Behind the stub come a four-byte length and the configuration, and then the file ends: neither
  // an archive nor an archive length follows, unlike in an installer.
  EXPECT_EQ(uninstaller.size(), stub.size() + 4 + text.size());

  // Registration.
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), kName);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), L"\"" + At(L"unins000.exe") + L"\"");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon"), L"\"" + At(L"unins000.exe") + L"\"");
  // The publisher depends on the theme. This is the one for "5m5m"; other themes are checked in
  // ChoicesThemesAndPackagesWithoutOptionalKeys.
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"),
            L"\x5317\x4EAC" L"Wendle" L"\x4FE1\x606F\x6280\x672F\x6709\x9650\x516C\x53F8");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"Lang"), L"2052");
  EXPECT_NE(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"HelpLink"), L"<missing>");
  // The channel is stored twice, with the machine's uninstall entry and under the user's product
  // key, and the two have to agree.
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"Channel"), 30077u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kProductKey, L"Channel"), 30077u);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kProductKey, L"Theme"), L"5m5m");

  // Access: the installation folder keeps what it had; the shared data
  // folder gets the Everyone entry unless it already had one. (Wine derives
  // an explicit Everyone entry from the Unix permissions of every folder, so
  // there the second case is what happens; the entry itself is checked in
  // FolderAccess.MergedEntryGrantsModifyRightsInherited.)
  EXPECT_EQ(AccessListText(folder), folderAccess);
  if (dataWasOpen) {
    EXPECT_EQ(AccessListText(dataFolder), dataAccess);
  } else {
    EXPECT_TRUE(HasExplicitEveryoneEntry(dataFolder));
  }

  // Progress milestones, the report and the completion message.
  EXPECT_EQ(host.progress, (std::vector<std::string>{"target 50", "position 50", "target 55", "position 55", "target 60",
                                                     "position 60", "target 70", "position 70", "target 85",
                                                     "position 85", "target 100", "position 100"}));
  EXPECT_FALSE(host.positionSetWithoutLock);
  EXPECT_EQ(host.doneMessages, 1);
  const auto paths = stats.Paths();
  ASSERT_EQ(paths.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The request carries op=1 for a first installation, and "&e=" must be absent because
  // that parameter belongs to failure reports.
  EXPECT_EQ(paths[0].rfind("/clt_v2_set?machid=", 0), 0u);
  EXPECT_NE(paths[0].find("&plat=30&op=1&v=0&l=1&c=30077&md5="), std::string::npos);
  EXPECT_EQ(paths[0].find("&e="), std::string::npos);
}

TEST_F(Installation, ADamagedPackageLeavesTheEarlierInstallationAlone) {
  ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);
  std::string stub;
  ASSERT_TRUE(ReadFileBytes(EngineDemoProgram(), stub));
  const std::string config = ConfigText();
  // The launcher's content differs from the installed "launcher", so a replacement by any of the
  // damaged packages would show in the check of that file.
  const std::string zip = MakeZip({{"ZanticGC.exe", "v2 launcher"}, {"bin/", ""}, {"bin/Hubframe.dll", std::string(5000, 'h')}});
  const std::string good = payload::BuildInstallerImage(stub, config, zip);
  // The payload starts here with the four-byte length of the configuration. Then come the
  // configuration, the four-byte length of the archive and the archive itself.
  const size_t p = stub.size();
  // Patches a copy and returns it, so that the sound image stays usable for the other cases.
  auto withLe32 = [&good](size_t at, uint32_t value) {
    std::string image = good;
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
    return image;
  };
  std::string pBeyond = good;
  // The offset slot lies in the stub, so the image keeps its size while the offset points 1000
  // bytes past its end.
  ASSERT_TRUE(payload::WritePayloadOffset(pBeyond, static_cast<uint32_t>(good.size() + 1000)));
  // The archive is halved before the image is built, so the stored length fits what is there and
  // the fault shows only inside the archive: its directory, which stands at the end of a ZIP file,
  // is gone. The case "download cut short" cuts the finished image instead, so the stored length
  // exceeds the remaining bytes. Hence the different codes, 8 and 5.
  std::string noDirectory = payload::BuildInstallerImage(stub, config, zip.substr(0, zip.size() / 2));
  const struct {
    const char* what;
    std::string image;
    int code;
  } cases[] = {
      {"P beyond the file", pBeyond, 1},
      {"configuration length beyond the file", withLe32(p, 0x7FFFFFFF), 3},
      {"configuration that is no JSON", payload::BuildInstallerImage(stub, "{\"mode\":1", zip), 3},
      {"configuration without mode", payload::BuildInstallerImage(stub, "{\"channel\":1}", zip), 3},
      {"download cut short", good.substr(0, good.size() - 100), 5},
      {"archive without its directory", noDirectory, 8},
      {"archive with a device entry", payload::BuildInstallerImage(stub, config, MakeZip({{"a.txt", "a"}, {"NUL", "x"}})), 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(installer, c.image));
    // The host still holds the progress of the installation above and of the previous case. The
    // operation is put back to 1 so that a change to 3, the sign that removal of the earlier
    // installation had begun, would be noticed.
    host.progress.clear();
    host.report.operation = 1;
    EXPECT_EQ(RunWorker(), c.code);
    // Nothing moved: no progress, no removal, no update.
    EXPECT_EQ(host.progress, (std::vector<std::string>{"target 50"}));
    EXPECT_EQ(host.report.operation, 1);
    std::string launcher;
    EXPECT_TRUE(ReadFileBytes(At(L"ZanticGC.exe"), launcher));
    EXPECT_EQ(launcher, "launcher");
    EXPECT_TRUE(PathExists(At(L"bin\\Hubframe.dll")));
    EXPECT_TRUE(PathExists(At(L"unins000.exe")));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), L"\"" + At(L"unins000.exe") + L"\"");
  }
}

TEST_F(Installation, AnArchiveWithoutDirectoryEntriesInstallsAndUninstalls) {
  ASSERT_EQ(Install(ConfigText(), {{"ZanticGC.exe", "launcher"}, {"res/img/a.png", "png"}, {"res/snd/b.ogg", "ogg"}}), 0);
  EXPECT_TRUE(PathExists(At(L"res\\img\\a.png")));
  EXPECT_TRUE(PathExists(At(L"res\\snd\\b.ogg")));
  Json::Value config;
  ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
  // Without folder entries the list holds just the installation folder, and "res" with its two
  // subfolders is missing from it. They still go in the removal below, because a listed folder is
  // deleted together with what it holds.
  EXPECT_EQ(ConfigPathList(config, "folders"), (std::vector<std::wstring>{folder}));
  RecordingHost update;
  ASSERT_TRUE(RunUninstall(update, At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(folder));
}

TEST_F(Installation, AFailedExtractionLeavesNothingAndNoUninstaller) {
  StatsService stats;
  const auto zipsBefore = TemporaryZipFiles();
  EXPECT_EQ(Install(ConfigText(), {{"bin/", ""}, {"bin/a.dll", "a"}, {"../../escaped.txt", "x"}}), 8);
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_FALSE(PathExists(At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(temp.Join(L"Program Files (x86)\\escaped.txt")));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_EQ(TemporaryZipFiles(), zipsBefore);
  EXPECT_EQ(host.doneMessages, 0);
  EXPECT_TRUE(stats.Paths().empty());  // the failure report is RunInstall's, not the worker's
  EXPECT_EQ(RunWholeInstall(), 8);
  EXPECT_EQ(host.failedMessages, 1);
  ASSERT_EQ(stats.Paths().size(), 1u);
  EXPECT_NE(stats.Paths()[0].find("&op=1&v=0&l=1&c=30077&md5=&e=8"), std::string::npos);
}

TEST_F(Installation, UninstallModeRemovesTheInstallationAndReports) {
  ASSERT_EQ(Install(ConfigText(",\"uninstrun\":[\"cleanup.exe write cleanup-ran.txt done\"]"),
                    {{"ZanticGC.exe", "launcher"}, {"bin/", ""}, {"bin/a.dll", "a"}}), 0);
  // Copied in after the installation, so the uninstaller's file list does not name it. It is the
  // program that the configuration's "uninstrun" command starts.
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), At(L"cleanup.exe").c_str(), FALSE));
  // The uninstaller runs from a copy outside the folder, as the real one
  // relocates itself; its clean-up commands start in its current folder.
  const std::wstring relocated = temp.Join(L"unins000.exe");
  ASSERT_TRUE(CopyFileW(At(L"unins000.exe").c_str(), relocated.c_str(), FALSE));
  // Started after the installation, so that the recorded requests are those of the uninstall
  // alone.
  StatsService stats;
  const std::wstring line = testing_support::Quote(relocated) + L" uninstall --reasons 1,3 --feedback " +
                            testing_support::Quote(L"\x592A\x6162");
  // The child process inherits this current folder, and the clean-up command's relative file name
  // is resolved against it. The test switches back afterwards, as Windows does not delete a folder
  // that is some process's current one.
  SetCurrentDirectoryW(temp.path().c_str());
  auto result = testing_support::RunProcess(line);
  SetCurrentDirectoryW(testing_support::TestProgramFolder().c_str());
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 0u) << result.output;
  // The demo program prints each call to its host as a line, so comparing the whole output fixes
  // the order of the steps as well as their texts. The texts are UTF-8 bytes.
  const std::string expected =
      "progress: target 20\n"
      "status: \xE6\xAD\xA3\xE5\x9C\xA8\xE5\x8D\xB8\xE8\xBD\xBD\xE7\xBB\x84\xE4\xBB\xB6\n"
      "progress: position 20\nprogress: target 50\n"
      "status: \xE6\xAD\xA3\xE5\x9C\xA8\xE5\x88\xA0\xE9\x99\xA4\xE5\xBF\xAB\xE6\x8D\xB7\xE6\x96\xB9\xE5\xBC\x8F...\n"
      "status: \xE6\xAD\xA3\xE5\x9C\xA8\xE5\x88\xA0\xE9\x99\xA4\xE6\x96\x87\xE4\xBB\xB6...\n"
      "progress: position 50\nprogress: target 100\n"
      "status: \xE6\xAD\xA3\xE5\x9C\xA8\xE6\xB8\x85\xE7\x90\x86\xE6\xB3\xA8\xE5\x86\x8C\xE8\xA1\xA8...\n"
      "progress: position 100\n"
      "posted: OperationDoneMessage\n";
  EXPECT_EQ(result.output, expected);
  EXPECT_TRUE(PathExists(temp.Join(L"cleanup-ran.txt")));  // the clean-up command ran, from the folder
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_FALSE(PathExists(At(L"ZanticGC.exe")));
  // "bin/a.dll" records the installation folder itself as its containing
  // folder, so the folder goes with everything in it.
  EXPECT_FALSE(PathExists(folder));
  EXPECT_FALSE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
  EXPECT_FALSE(PathExists(ShortcutPath(GetQuickLaunchFolder(), kName)));
  EXPECT_FALSE(PathExists(StartMenuFolder()));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  const auto paths = stats.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0].find("&plat=30&op=2&v=0&l=1&c=30077&md5="), std::string::npos);
  // Skips the four characters of "&fb=" and takes the rest of the path, so this has to stay the
  // last parameter. It holds Base64 over a JSON text.
  const std::string fb = paths[1].substr(paths[1].find("&fb=") + 4);
  std::string json;
  ASSERT_TRUE(DecodeBase64(fb, json));
  // The reasons "1,3" arrive as numbers in "check". The feedback is the text from the command line
  // in UTF-8: U+592A becomes E5 A4 AA and U+6162 becomes E6 85 A2. The JSON writer ends its text
  // with a newline.
  EXPECT_EQ(json, "{\"check\":[1,3],\"feedback\":[\"\xE5\xA4\xAA\xE6\x85\xA2\"]}\n");
}

// A user's uninstall run from the uninstaller's copy, as the window runs it:
// its last step takes away the folders above the installation folder that
// the install start made, once they are empty, after the record of the run
// beside the installation folder is gone.
TEST_F(Installation, AUsersUninstallEndsWithTheEmptyFoldersTheInstallMadeAboveItsFolder) {
  const std::wstring orvell = ContainingFolder(folder), programFiles = ContainingFolder(orvell);
  ASSERT_TRUE(WriteInstaller(installer, EngineDemoProgram(), ConfigText(), MakeZip(SampleProduct())));
  InstallJob job;
  job.installerPath = installer;
  job.installFolder = folder;
  PackageSettings settings;
  ASSERT_TRUE(ReadPackage(installer, settings, job.config));
  // As PrepareInstallFolder tells what it made; a folder beside the path is
  // never recorded.
  job.foldersMadeAbove = {orvell, programFiles, temp.Join(L"beside")};
  ASSERT_EQ(RunInstallWorker(host, job, outcome), 0);
  Json::Value config;
  ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
  EXPECT_EQ(ConfigPathList(config, kCreatedParentsKey), (std::vector<std::wstring>{orvell, programFiles}));

  const std::wstring relocated = temp.Join(L"unins000.exe");
  ASSERT_TRUE(CopyFileW(At(L"unins000.exe").c_str(), relocated.c_str(), FALSE));
  StatsService stats;
  auto result = testing_support::RunProcess(testing_support::Quote(relocated) + L" uninstall");
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 0u) << result.output;
  EXPECT_FALSE(PathExists(folder));
  EXPECT_FALSE(PathExists(orvell));
  EXPECT_FALSE(PathExists(programFiles));
  EXPECT_EQ(FolderListing(temp.path()), (std::vector<std::wstring>{L"ZanticGC-setup.exe", L"unins000.exe"}));
}

TEST_F(Installation, UpdateModeRemovesFilesButKeepsTheUserKeyAndRunsNoCommands) {
  ASSERT_EQ(Install(ConfigText(",\"uninstrun\":[\"cleanup.exe write cleanup-ran.txt done\"]"), SampleProduct()), 0);
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), At(L"cleanup.exe").c_str(), FALSE));
  StatsService stats;
  RecordingHost update;
  update.report.operation = 3;
  ASSERT_TRUE(RunUninstall(update, At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(At(L"ZanticGC.exe")));
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_FALSE(PathExists(At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(StartMenuFolder()));
  EXPECT_FALSE(PathExists(ShortcutPath(GetDesktopFolder(true), kName)));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  // In contrast to uninstall mode, the user's product key survives while the machine's uninstall
  // entry goes.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  EXPECT_FALSE(PathExists(temp.Join(L"cleanup-ran.txt")));
  EXPECT_FALSE(PathExists(At(L"cleanup-ran.txt")));
  EXPECT_TRUE(update.progress.empty());
  EXPECT_EQ(update.doneMessages, 0);
  EXPECT_TRUE(stats.Paths().empty());
  // The status texts are still set, four as in uninstall mode, though an update's removal reports
  // no progress and posts no message.
  EXPECT_EQ(update.statusTexts.size(), 4u);
}

// A host on a machine that has no thread to spare: every thread an engine
// asks for is refused.
class ThreadlessHost : public RecordingHost {
 public:
  int refused = 0;
  bool StartThread(CHThread&, CHThread::Body) override {
    ++refused;
    return false;
  }
};

TEST_F(Installation, AnUninstallWithoutAThreadForTheRemovalStillRemovesEveryFile) {
  for (bool uninstallMode : {false, true}) {
    SCOPED_TRACE(uninstallMode ? "uninstall mode" : "update mode");
    ASSERT_TRUE(CreateFolderTree(folder));
    ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);
    ThreadlessHost threadless;
    threadless.uninstallMode = uninstallMode;
    ASSERT_TRUE(RunUninstall(threadless, At(L"unins000.exe")));
    EXPECT_GE(threadless.refused, 1);
    for (const wchar_t* name : {L"ZanticGC.exe", L"bin\\Hubframe.dll", L"res.data", L"unins000.exe"})
      EXPECT_FALSE(PathExists(At(name))) << Utf8(name);
    EXPECT_FALSE(PathExists(folder));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  }
}

TEST_F(Installation, AnEarlierInstallationIsRemovedFirst) {
  ASSERT_EQ(Install(ConfigText(), {{"old-only.txt", "old"}, {"ZanticGC.exe", "v1"}}), 0);
  host.report.operation = 1;
  ASSERT_EQ(Install(ConfigText(), {{"ZanticGC.exe", "v2"}}), 0);
  EXPECT_EQ(host.report.operation, 3);
  // The new archive has no such file, so merely extracting over the old folder would have left it
  // there. Its absence shows that the earlier uninstaller's list was worked through first.
  EXPECT_FALSE(PathExists(At(L"old-only.txt")));
  std::string bytes;
  ReadFileBytes(At(L"ZanticGC.exe"), bytes);
  EXPECT_EQ(bytes, "v2");
}

TEST_F(Installation, AnUpdateThatFailsAfterTheExtractionPutsTheEarlierInstallationBack) {
  ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);
  ASSERT_TRUE(WriteFileBytes(At(L"bin\\user.ini"), "mine"));
  std::string uninstaller;
  ASSERT_TRUE(ReadFileBytes(At(L"unins000.exe"), uninstaller));
  const std::wstring parent = temp.Join(L"Program Files (x86)\\Orvell");
  ASSERT_EQ(FolderListing(parent), std::vector<std::wstring>{L"ZanticGC"});

  // A package whose folder takes the uninstaller's place: everything is
  // extracted, and then unins000.exe cannot be written.
  StatsService stats;
  host.report.operation = 1;
  host.doneMessages = 0;
  EXPECT_EQ(Install(WithChannel(ConfigText(), "30001"), {{"ZanticGC.exe", "v2"}, {"unins000.exe/", ""}, {"new.txt", "n"}}),
            kExtractFailed);
  EXPECT_EQ(host.report.operation, 3);
  EXPECT_EQ(host.doneMessages, 0);
  ExpectFilesOf(SampleProduct());
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(At(L"bin\\user.ini"), bytes));
  EXPECT_EQ(bytes, "mine");
  EXPECT_FALSE(PathExists(At(L"new.txt")));
  EXPECT_TRUE(ReadFileBytes(At(L"unins000.exe"), bytes));
  EXPECT_EQ(bytes, uninstaller);
  // Its registration, its user key values and its shortcuts are back; what
  // was kept aside is gone.
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), L"\"" + At(L"unins000.exe") + L"\"");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), kName);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"Channel"), 30077u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kProductKey, L"Channel"), 30077u);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kProductKey, L"Theme"), L"5m5m");
  EXPECT_TRUE(PathExists(DesktopLink()));
  EXPECT_TRUE(PathExists(StartMenuLink()));
  EXPECT_EQ(FolderListing(parent), std::vector<std::wstring>{L"ZanticGC"});
  EXPECT_TRUE(stats.Paths().empty());  // the failure report is the thread routine's

  // The earlier installation is whole again: it updates as before.
  host.report.operation = 1;
  ASSERT_EQ(Install(ConfigText(), {{"ZanticGC.exe", "v3"}}), 0);
  EXPECT_EQ(host.report.operation, 3);
  EXPECT_FALSE(PathExists(At(L"bin")));
  EXPECT_TRUE(ReadFileBytes(At(L"ZanticGC.exe"), bytes));
  EXPECT_EQ(bytes, "v3");
  EXPECT_EQ(FolderListing(parent), std::vector<std::wstring>{L"ZanticGC"});
}

// Configurations written by hand into uninstaller files.
class HandWrittenUninstaller : public testing::Test {
 protected:
  TempFolder temp;
  std::wstring folder = temp.Join(L"Zantic GC");
  // Where an installation leaves it: the removal before an update trusts a
  // configuration only with the folder that holds the uninstaller.
  std::wstring uninstaller = folder + L"\\unins000.exe";
  RecordingHost host;

  // Makes an uninstaller from the helper program and the given configuration, then returns what
  // RunUninstall says about it. The folder and the file are made anew on each call, so a test can
  // call this again after a removal has deleted both.
  bool Run(const std::string& configText) {
    CreateFolderTree(folder);
    std::string stub;
    ReadFileBytes(TestHelperProgram(), stub);
    std::string image = payload::BuildInstallerImage(stub, configText, "");
    // An uninstaller has no archive length after its configuration.
    image.resize(image.size() - 4);
    WriteFileBytes(uninstaller, image);
    return RunUninstall(host, uninstaller);
  }
  // Gives a complete JSON string, quotes included, with the path in the encoded form the
  // uninstaller's configuration uses.
  std::string Encoded(const std::wstring& path) { return "\"" + EncodePath(path) + "\""; }
  // Adds mode and root to the given members, which must come without a comma at the end. Empty
  // members give an object with just those two keys, as the comma is then left out.
  std::string RootedConfig(const std::string& members) {
    return "{" + members + (members.empty() ? "" : ",") + "\"mode\":0,\"setup\":{\"root\":" + Encoded(folder) + "}}";
  }
};

TEST_F(HandWrittenUninstaller, WithoutARootNothingIsRemoved) {
  CreateFolderTree(folder);
  WriteFileBytes(folder + L"\\keep.txt", "x");
  const std::string files = "\"files\":[" + Encoded(folder + L"\\keep.txt") + "]";
  // Three ways to lack a root: no "setup" at all, an empty root, and a document that is an array
  // instead of an object. Each must be refused before the first status text is shown, although the
  // listed file does lie in the uninstaller's folder.
  EXPECT_FALSE(Run("{" + files + ",\"mode\":0}"));
  EXPECT_FALSE(Run("{" + files + ",\"mode\":0,\"setup\":{\"root\":\"\"}}"));
  EXPECT_FALSE(Run("[1,2]"));
  EXPECT_TRUE(PathExists(folder + L"\\keep.txt"));
  EXPECT_TRUE(host.statusTexts.empty());
  std::string stub;
  ReadFileBytes(TestHelperProgram(), stub);
  WriteFileBytes(uninstaller, stub);  // no payload at all
  EXPECT_FALSE(RunUninstall(host, uninstaller));
}

TEST_F(HandWrittenUninstaller, ForwardSlashesStringCommandsAndARunningProgram) {
  host.uninstallMode = true;  // with a path: no reports, but commands would run
  CreateFolderTree(folder + L"\\sub");
  WriteFileBytes(folder + L"\\sub\\data.txt", "x");
  const std::wstring program = L"ZanticHeld" + std::to_wstring(GetCurrentProcessId()) + L".EXE";
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), (folder + L"\\" + program).c_str(), FALSE));
  UniqueHandle process = StartWaitingProgram(folder + L"\\" + program);
  ASSERT_TRUE(process);
  // The same program name, run from outside the installation folder.
  TempFolder outside;
  const std::wstring elsewhere = outside.Join(program);
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), elsewhere.c_str(), FALSE));
  UniqueHandle sameName = StartWaitingProgram(elsewhere);
  ASSERT_TRUE(sameName);

  std::wstring slashed = folder + L"/sub/data.txt";
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  ASSERT_TRUE(Run("{\"files\":[" + Encoded(slashed) + "," + Encoded(folder + L"\\" + program) + "],\"folders\":[" +
                  Encoded(folder + L"\\sub") + "],\"mode\":0,\"setup\":{\"root\":" + Encoded(folder) +
                  "},\"uninstrun\":\"" + Utf8(program) + " write ran.txt x\"}"));
  EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  EXPECT_FALSE(PathExists(folder + L"\\" + program));
  EXPECT_FALSE(PathExists(folder + L"\\sub"));
  EXPECT_FALSE(PathExists(folder));  // left empty, so it went too
  EXPECT_FALSE(PathExists(folder + L"\\ran.txt"));
  EXPECT_EQ(host.doneMessages, 0);
  EXPECT_EQ(WaitForSingleObject(sameName.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "left running";
  TerminateProcess(sameName.get(), 1);
  WaitForSingleObject(sameName.get(), 60000);
}

TEST(FolderAccess, MergedEntryGrantsModifyRightsInherited) {
  BYTE sidBytes[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sidBytes;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sidBytes, &sidSize));
  EXPLICIT_ACCESS_W admins = {};
  admins.grfAccessPermissions = GENERIC_ALL;
  admins.grfAccessMode = SET_ACCESS;
  admins.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  admins.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
  // With TRUSTEE_IS_SID this field holds a pointer to the SID in spite of its string type. The
  // bytes must stay valid until SetEntriesInAclW has run.
  admins.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sidBytes);
  PACL existing = nullptr;
  // With no old list given, the result is a new list with this one entry, which the test has to
  // free.
  ASSERT_EQ(SetEntriesInAclW(1, &admins, nullptr, &existing), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD rights = 0, inheritance = 0;
  // Makes sure that the starting list has no entry for Everyone, so the one found later comes from
  // the merge.
  EXPECT_FALSE(EveryoneEntry(existing, rights, inheritance));

  PACL merged = nullptr;
  ASSERT_TRUE(MergeEveryoneModify(existing, merged));
  ASSERT_TRUE(EveryoneEntry(merged, rights, inheritance));
  // Read, write, execute and delete are granted. The check after it names what must stay out:
  // changing the access list, taking ownership and deleting children through the folder's own
  // right.
  const DWORD modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
  EXPECT_EQ(rights, modify);
  EXPECT_EQ(rights & (WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD), 0u);
  // Both flags are needed for files and subfolders made later to receive the entry as well.
  EXPECT_EQ(inheritance, static_cast<DWORD>(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
  EXPECT_EQ(merged->AceCount, 2u);  // the administrators' entry stays
  LocalFree(merged);
  LocalFree(existing);
}

TEST_F(HandWrittenUninstaller, EmulatorRemovalDeletesGameDataOnlyWithAnExistingUninstaller) {
  // The user's desktop shell, from which the download folders are deleted
  // with the user's own rights.
  UniqueHandle shell = StartShellStandIn();
  ASSERT_TRUE(shell);
  const std::wstring data = SharedDataFolder();
  const std::wstring downloads = temp.Join(L"downloads");
  for (const std::wstring& path : {data, downloads + L"\\APK", downloads + L"\\Emulator", downloads + L"\\keep"}) {
    ASSERT_TRUE(CreateFolderTree(path));
  }
  // Written with doubled backslashes, as the product sometimes stores it.
  std::wstring doubled = downloads;
  for (size_t at = doubled.find(L'\\'); at != std::wstring::npos; at = doubled.find(L'\\', at + 2)) doubled.insert(at, 1, L'\\');
  RegKey product;
  ASSERT_EQ(product.Create(HKEY_CURRENT_USER, kProductKey), ERROR_SUCCESS);
  ASSERT_EQ(product.WriteString(L"DownloadPath", doubled.c_str()), ERROR_SUCCESS);
  const std::wstring emulatorUninstaller = temp.Join(L"emu-unins.exe");
  RegKey emulatorKey;
  ASSERT_EQ(emulatorKey.Create(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey), ERROR_SUCCESS);
  ASSERT_EQ(emulatorKey.WriteString(L"UninstallString", emulatorUninstaller.c_str()), ERROR_SUCCESS);
  CreateFolderTree(folder);
  const std::string config = "{\"mode\":0,\"setup\":{\"root\":" + Encoded(folder) + "}}";
  host.emulator = true;
  host.gameData = true;

  // The registered uninstaller does not exist: nothing of the data goes.
  ASSERT_TRUE(Run(config));
  EXPECT_TRUE(PathExists(data));
  EXPECT_TRUE(PathExists(downloads + L"\\APK"));
  EXPECT_EQ(host.statusTexts.size(), 5u);

  // Every user may write the data folder, and the download folder is the
  // user's own: links planted in them (one at the download folder's
  // "Emulator" itself) lead to folders the deletion must not touch.
  const std::wstring victim = temp.Join(L"victim");
  ASSERT_TRUE(CreateFolderTree(victim + L"\\inner"));
  ASSERT_TRUE(WriteFileBytes(victim + L"\\inner\\precious.txt", "precious"));
  ASSERT_TRUE(CreateFolderTree(data + L"\\saves"));
  ASSERT_TRUE(WriteFileBytes(data + L"\\saves\\slot1.sav", "save"));
  ASSERT_TRUE(SetFileAttributesW((data + L"\\saves\\slot1.sav").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(MakeFolderLink(data + L"\\saves\\linked", victim));
  ASSERT_TRUE(MakeFolderLink(downloads + L"\\APK\\linked", victim + L"\\inner"));
  ASSERT_TRUE(RemoveDirectoryW((downloads + L"\\Emulator").c_str()));
  ASSERT_TRUE(MakeFolderLink(downloads + L"\\Emulator", victim));

  // It exists (a program that ends at once): the data folder and both
  // download folders go, other download folders stay, and nothing that a
  // link led to. Wine cannot delete a link to a folder by any call (each one
  // reaches the folder it leads to), so here the links themselves stay, and
  // the folders that hold them; Windows deletes them as links.
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), emulatorUninstaller.c_str(), FALSE));
  ASSERT_TRUE(Run(config));
  EXPECT_EQ(FolderListing(data), std::vector<std::wstring>{L"saves"});
  EXPECT_EQ(FolderListing(data + L"\\saves"), std::vector<std::wstring>{L"linked"});
  EXPECT_EQ(FolderListing(downloads + L"\\APK"), std::vector<std::wstring>{L"linked"});
  EXPECT_TRUE(PathExists(downloads + L"\\keep"));
  std::string precious;
  EXPECT_TRUE(ReadFileBytes(victim + L"\\inner\\precious.txt", precious));
  EXPECT_EQ(precious, "precious");
  // Without the links, all of them go.
  ASSERT_TRUE(RemoveLinksBelow(data));
  ASSERT_TRUE(RemoveLinksBelow(downloads));
  ASSERT_TRUE(Run(config));
  EXPECT_FALSE(PathExists(data));
  EXPECT_FALSE(PathExists(downloads + L"\\APK"));
  EXPECT_FALSE(PathExists(downloads + L"\\Emulator"));
  EXPECT_TRUE(PathExists(downloads + L"\\keep"));
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  TerminateProcess(shell.get(), 0);
  WaitForSingleObject(shell.get(), 10000);
}

namespace {

class StepLog : public IRunLog {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> steps;
  void Step(const std::wstring& step, const std::wstring& result) override { steps.emplace_back(step, result); }
  void FileFailed(FileAction, const std::wstring&, unsigned long) override {}
  std::wstring ResultOf(const std::wstring& prefix) const {
    for (const auto& step : steps) {
      if (step.first.compare(0, prefix.size(), prefix) == 0) return step.second;
    }
    return L"<none>";
  }
};

}  // namespace

// The download folders come from the user's own settings: the elevated
// uninstaller never deletes them itself. They go through this program
// started as the desktop user (a child of the desktop's shell, another
// process); without a shell they stay, and the log says why. (Wine has one
// account and shows no elevation: that the started program holds the
// user's unelevated token rather than this one's cannot be shown here;
// that it is another process, started from the shell, can.)
TEST_F(HandWrittenUninstaller, TheDownloadFoldersGoOnlyWithTheDesktopUsersRights) {
  const std::wstring downloads = temp.Join(L"down loads");
  RegKey product;
  ASSERT_EQ(product.Create(HKEY_CURRENT_USER, kProductKey), ERROR_SUCCESS);
  ASSERT_EQ(product.WriteString(L"DownloadPath", downloads.c_str()), ERROR_SUCCESS);
  const std::wstring emulatorUninstaller = temp.Join(L"emu-unins.exe");
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), emulatorUninstaller.c_str(), FALSE));
  RegKey emulatorKey;
  ASSERT_EQ(emulatorKey.Create(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey), ERROR_SUCCESS);
  ASSERT_EQ(emulatorKey.WriteString(L"UninstallString", emulatorUninstaller.c_str()), ERROR_SUCCESS);
  host.emulator = true;
  host.gameData = true;
  StepLog log;
  host.log = &log;
  const std::string config = RootedConfig("");
  for (const wchar_t* part : {L"\\APK\\a.apk", L"\\Emulator\\image.vmdk"}) {
    ASSERT_TRUE(CreateFolderTree(ContainingFolder(downloads + part)));
    ASSERT_TRUE(WriteFileBytes(downloads + part, "x"));
  }

  // No shell: nothing of them goes.
  ASSERT_EQ(DesktopShellProcessId(), 0u) << "the test desktop has no shell of its own";
  ASSERT_TRUE(Run(config));
  EXPECT_TRUE(PathExists(downloads + L"\\APK\\a.apk"));
  EXPECT_TRUE(PathExists(downloads + L"\\Emulator\\image.vmdk"));
  EXPECT_NE(log.ResultOf(L"download folders").find(L"no desktop shell"), std::wstring::npos)
      << Utf8(log.ResultOf(L"download folders"));

  // The shell: they go, deleted by another process.
  ASSERT_EQ(product.WriteString(L"DownloadPath", downloads.c_str()), ERROR_SUCCESS);
  UniqueHandle shell = StartShellStandIn();
  ASSERT_TRUE(shell);
  log.steps.clear();
  ASSERT_TRUE(Run(config));
  EXPECT_FALSE(PathExists(downloads + L"\\APK"));
  EXPECT_FALSE(PathExists(downloads + L"\\Emulator"));
  EXPECT_TRUE(PathExists(downloads));
  const std::wstring result = log.ResultOf(L"download folders");
  EXPECT_EQ(result.find(L"deleted as the desktop user (process "), 0u) << Utf8(result);
  EXPECT_EQ(result.find(L"(process " + std::to_wstring(GetCurrentProcessId()) + L")"), std::wstring::npos);
  TerminateProcess(shell.get(), 0);
  WaitForSingleObject(shell.get(), 10000);
  host.log = nullptr;
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
}

TEST_F(HandWrittenUninstaller, AFolderHoldingAnUnlistedFileStays) {
  CreateFolderTree(folder);
  WriteFileBytes(folder + L"\\listed.txt", "x");
  WriteFileBytes(folder + L"\\user-notes.txt", "y");
  // The root is named in "setup" but not under "folders". A root given only there goes when it is
  // empty; a folder listed under "folders" would have gone with the notes in it.
  ASSERT_TRUE(Run("{\"files\":[" + Encoded(folder + L"\\listed.txt") + "],\"mode\":0,\"setup\":{\"root\":" +
                  Encoded(folder) + "}}"));
  EXPECT_FALSE(PathExists(folder + L"\\listed.txt"));
  EXPECT_TRUE(PathExists(folder + L"\\user-notes.txt"));
}

// Listed folders go with whatever they still hold, whether they are listed
// parents first or children first.
TEST_F(HandWrittenUninstaller, ListedFoldersGoWithWhatTheyStillHoldInAnyOrder) {
  for (const wchar_t* sub : {L"\\a\\b\\c", L"\\d\\e", L"\\f"}) CreateFolderTree(folder + sub);
  WriteFileBytes(folder + L"\\a\\b\\c\\listed.dll", "x");
  WriteFileBytes(folder + L"\\a\\b\\unlisted.txt", "y");
  WriteFileBytes(folder + L"\\d\\e\\unlisted.txt", "z");
  // "a" comes before its subfolders and "d\\e" before "d". Once "a" has been deleted, its listed
  // subfolders no longer exist, and that must not make the removal fail.
  ASSERT_TRUE(Run(RootedConfig("\"files\":[" + Encoded(folder + L"\\a\\b\\c\\listed.dll") + "],\"folders\":[" +
                               Encoded(folder + L"\\a") + "," + Encoded(folder + L"\\a\\b") + "," +
                               Encoded(folder + L"\\a\\b\\c") + "," + Encoded(folder + L"\\d\\e") + "," +
                               Encoded(folder + L"\\d") + "," + Encoded(folder + L"\\f") + "]")));
  for (const wchar_t* sub : {L"\\a", L"\\d", L"\\f"}) EXPECT_FALSE(PathExists(folder + sub)) << Utf8(sub);
}

TEST_F(Installation, TheWorkersOwnFailuresReturnTheirCodesAndWriteNothing) {
  const std::string config = ConfigText();
  std::string good;
  ASSERT_TRUE(WriteInstaller(installer, EngineDemoProgram(), config, MakeZip(SampleProduct())));
  ASSERT_TRUE(ReadFileBytes(installer, good));
  // The offset is read from the finished file and must not be zero, since the lengths patched
  // below are addressed from it.
  const uint32_t p = ReadPayloadOffsetFromFile(installer);
  ASSERT_NE(p, 0u);
  std::string stub;
  ASSERT_TRUE(ReadFileBytes(EngineDemoProgram(), stub));

  std::string configTooLong = good;
  // Behind the length field there are size - p - 4 bytes, and the field now claims size - p + 1,
  // five too many. With a file of 1000 bytes and p at 600, that is 401 claimed against 396
  // present.
  PutLittleEndian32(configTooLong, p, static_cast<uint32_t>(good.size() - p + 1));
  std::string archiveTooLong = good;
  // The archive's length stands behind the configuration's own four-byte length and its text. The
  // size of the whole file is more than can follow at that point.
  PutLittleEndian32(archiveTooLong, p + 4 + config.size(), static_cast<uint32_t>(good.size()));
  struct Case {
    const char* label;
    std::string image;    // empty: no file at all
    int code;
  };
  std::vector<Case> cases = {
      {"no installer file", "", kBadPackage},
      {"a program without a payload", stub, kBadPackage},
      {"configuration longer than the file", configTooLong, kBadConfig},
      {"archive longer than the file", archiveTooLong, kBadArchive},
  };
  for (const Case& c : cases) {
    const std::wstring path = temp.Join(L"broken-setup.exe");
    // The cases share one path. The case without an image needs the file to be absent, and the
    // others must not find an earlier one's bytes.
    DeleteFileW(path.c_str());
    if (!c.image.empty()) {
      ASSERT_TRUE(WriteFileBytes(path, c.image)) << c.label;
    }
    host.doneMessages = 0;
    EXPECT_EQ(RunWorkerOn(path), c.code) << c.label;
    EXPECT_EQ(host.doneMessages, 0) << c.label;
    EXPECT_FALSE(PathExists(At(L"ZanticGC.exe"))) << c.label;
    EXPECT_FALSE(PathExists(At(L"unins000.exe"))) << c.label;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << c.label;
  }
}

TEST_F(Installation, AnInstallNeedsNoTemporaryFolder) {
  // The archive is read in place and never goes through the temporary
  // folder: an install succeeds even where that folder is gone.
  ASSERT_TRUE(WriteInstaller(installer, EngineDemoProgram(), ConfigText(), MakeZip(SampleProduct())));
  int code = 0;
  {
    // The override lasts for this block, so only the worker runs without a temporary folder and
    // the checks afterwards do not depend on it.
    TemporaryFolderOverride missing(temp.Join(L"no-such-folder"));
    code = RunWorkerOn(installer);
  }
  EXPECT_EQ(code, kInstallOk);
  EXPECT_TRUE(PathExists(At(L"ZanticGC.exe")));
  EXPECT_TRUE(PathExists(At(L"unins000.exe")));
}

TEST_F(Installation, AnExtractionOutOfMemoryFailsWithCode8AndPutsTheEarlierInstallationBack) {
  ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);
  std::string uninstaller;
  ASSERT_TRUE(ReadFileBytes(At(L"unins000.exe"), uninstaller));
  // Memory for the small files' data and no more: the large file's first
  // piece cannot be had, once files of this installation are written.
  struct MemoryLimit {
    MemoryLimit() { SetExtractionMemoryLimit(64 * 1024); }
    ~MemoryLimit() { SetExtractionMemoryLimit(0); }
  } limit;
  std::string large(1024 * 1024, 'l');
  for (size_t i = 0; i < large.size(); i += 4099) large[i] = static_cast<char>(i);
  host.doneMessages = 0;
  EXPECT_EQ(Install(ConfigText(), {{"ZanticGC.exe", "v2"}, {"bin/", ""}, {"bin/Hubframe.dll", "module 2"},
                                   {"res.data", large}, {"new.txt", "n"}}),
            kExtractFailed);
  EXPECT_EQ(host.doneMessages, 0);
  ExpectFilesOf(SampleProduct());
  EXPECT_EQ(FolderListing(folder), (std::vector<std::wstring>{L"ZanticGC.exe", L"bin", L"res.data", L"unins000.exe"}));
  EXPECT_EQ(FolderListing(At(L"bin")), std::vector<std::wstring>{L"Hubframe.dll"});
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(At(L"unins000.exe"), bytes));
  EXPECT_TRUE(bytes == uninstaller) << "the uninstaller changed";
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), L"\"" + At(L"unins000.exe") + L"\"");
  EXPECT_EQ(FolderListing(temp.Join(L"Program Files (x86)\\Orvell")), std::vector<std::wstring>{L"ZanticGC"});
}

TEST_F(Installation, AnUninstallerThatCannotBeWrittenFailsTheInstallAndTakesEverythingBack) {
  StatsService stats;
  // A folder in the uninstaller's place: the file cannot be created.
  ASSERT_TRUE(CreateDirectoryW(At(L"unins000.exe").c_str(), nullptr));
  EXPECT_EQ(Install(ConfigText(), SampleProduct()), kExtractFailed);
  // Everything had been extracted by the time the uninstaller failed, so all of it has to be taken
  // back, the folder "bin" after its file. No earlier installation exists here to be put back.
  for (const wchar_t* name : {L"ZanticGC.exe", L"bin\\Hubframe.dll", L"res.data", L"bin"}) {
    EXPECT_FALSE(PathExists(At(name))) << Utf8(name);
  }
  EXPECT_FALSE(PathExists(DesktopLink()));
  EXPECT_FALSE(PathExists(StartMenuFolder()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  EXPECT_EQ(host.doneMessages, 0);
  EXPECT_TRUE(stats.Paths().empty());
  RemoveDirectoryW(At(L"unins000.exe").c_str());
}

TEST_F(Installation, ARegistrationThatCannotBeWrittenFailsTheInstallAndTakesEverythingBack) {
  StatsService stats;
  // A volatile "Orvell" key cannot hold the product's lasting key.
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  // The parent key must really be gone first. RegCreateKeyExW opens an existing key as it is and
  // ignores the volatile option, and then the product's key could be created after all.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell") == ERROR_SUCCESS ||
                !KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell"),
            true);
  HKEY volatileKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &volatileKey, nullptr),
            ERROR_SUCCESS);
  // Closing the handle does not remove the key: a volatile key lasts until its hive is unloaded or
  // it is deleted. Windows refuses to create a lasting subkey below it, which is how the
  // registration fails.
  RegCloseKey(volatileKey);
  const int code = Install(ConfigText(), SampleProduct());
  // Deleted straight after the run, before the results are looked at, since a volatile key left
  // here would make later installations fail too.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell");
  EXPECT_EQ(code, kExtractFailed);
  EXPECT_FALSE(PathExists(At(L"ZanticGC.exe")));
  EXPECT_FALSE(PathExists(At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(DesktopLink()));
  EXPECT_FALSE(PathExists(StartMenuFolder()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_EQ(host.doneMessages, 0);
  EXPECT_TRUE(stats.Paths().empty());
}

TEST_F(Installation, TheWorkerLeavesComAsItFoundIt) {
  // On a thread of its own, as the window starts it.
  struct Run {
    decltype(this) test;
    // Starts with values that cannot pass, so a thread that never got to its assignments fails the
    // checks.
    int code = -1;
    HRESULT afterwards = E_FAIL;
  } run{this};
  UniqueHandle thread(CreateThread(
      nullptr, 0,
      [](void* context) WINAPI -> DWORD {
        auto* r = static_cast<Run*>(context);
        r->code = r->test->Install(ConfigText(), SampleProduct());
        // S_OK only when nothing left COM initialised on this thread.
        r->afterwards = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE counts as success as well and needs its own CoUninitialize. A failure, such as a
        // different threading model already being set, must not be balanced.
        if (SUCCEEDED(r->afterwards)) CoUninitialize();
        return 0;
      },
      &run, 0, nullptr));
  ASSERT_TRUE(thread);
  // Waits without a limit because the thread works on variables of this stack frame; returning
  // earlier would leave it with dangling pointers.
  WaitForSingleObject(thread.get(), INFINITE);
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(PathExists(StartMenuLink()));
  EXPECT_EQ(run.afterwards, S_OK);
}

TEST_F(Installation, AnUpdateKeepsTheEarlierChannelEverywhere) {
  ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);  // channel 30077
  StatsService stats;
  host.report.operation = 1;
  ASSERT_EQ(Install(WithChannel(ConfigText(), "30001"), SampleProduct()), 0);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"Channel"), 30077u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kProductKey, L"Channel"), 30077u);
  Json::Value config;
  ASSERT_TRUE(ReadUninstallerConfig(At(L"unins000.exe"), config));
  EXPECT_EQ(config["channel"].asInt(), 30077);
  ASSERT_EQ(stats.Paths().size(), 1u);
  // The package says 30001, but the report, sent as an update with op=3, carries the earlier
  // channel just like the registry and the uninstaller.
  EXPECT_NE(stats.Paths()[0].find("&op=3&v=0&l=1&c=30077&"), std::string::npos);
}

TEST_F(Installation, ChoicesThemesAndPackagesWithoutOptionalKeys) {
  // Desktop shortcuts not chosen: the Start menu still gets its link.
  host.desktop = false;
  ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);
  EXPECT_FALSE(PathExists(DesktopLink()));
  EXPECT_TRUE(PathExists(StartMenuLink()));
  host.desktop = true;

  struct Theme {
    const char* theme;
    std::wstring publisher;
  };
  const std::wstring orvell = L"\x6DF1\x5733\x5E02" L"Orvell" L"\x79D1\x6280\x80A1\x4EFD\x6709\x9650\x516C\x53F8";
  // The default theme and an empty one share a publisher, and the empty one is stored as
  // "default".
  const Theme themes[] = {
      {"default", orvell},
      {"", orvell},
      {"kestrel", L"\x5317\x4EAC" L"Kestrel" L"\x7F51\x7EDC\x6280\x672F\x6709\x9650\x516C\x53F8"},
  };
  for (const Theme& t : themes) {
    std::string config = ConfigText();
    // The six characters are the four of the theme and its two quotes, so the search cannot hit
    // the same letters elsewhere in the text.
    config.replace(config.find("\"5m5m\""), 6, std::string("\"") + t.theme + "\"");
    ASSERT_EQ(Install(config, SampleProduct()), 0) << t.theme;
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"), t.publisher) << t.theme;
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kProductKey, L"Theme"), *t.theme ? testing_support::Wide(t.theme) : L"default")
        << t.theme;
  }

  // No "lastrun": the finish page opens the folder. Shortcut entries without
  // a "file": no desktop link, but the Start-menu link by the name.
  ASSERT_EQ(Install(std::string("{\"mode\":1,\"shortcut\":{\"desktop\":[{\"name\":\"") + kNameUtf8 + "\"}]}}\n",
                    SampleProduct()),
            0);
  // With no program to start, the path is the folder itself and ends in a backslash.
  EXPECT_EQ(outcome.launchPath, folder + L"\\");
  EXPECT_FALSE(PathExists(DesktopLink()));
  EXPECT_TRUE(PathExists(StartMenuLink()));
  // The removal needs only the name too.
  ASSERT_TRUE(WriteFileBytes(DesktopLink(), "link"));
  RecordingHost update;
  ASSERT_TRUE(RunUninstall(update, At(L"unins000.exe")));
  EXPECT_FALSE(PathExists(DesktopLink()));
  EXPECT_FALSE(PathExists(StartMenuFolder()));
}

TEST_F(Installation, TheReportedVersionComesFromTheLauncherThenFromTheRegistration) {
  std::string launcher;
  ASSERT_TRUE(ReadFileBytes(testing_support::ProductBinFolder() + L"\\ZanticGC.exe", launcher));  // PrivateBuild 2026
  std::string module;
  ASSERT_TRUE(ReadFileBytes(testing_support::TestProgramFolder() + L"\\corvane_test_module.dll", module));
  struct Case {
    const char* label;
    std::string program;
    DWORD registered;   // 0: no "Version" value
    long version;
  };
  // The order of precedence is the launcher's PrivateBuild, then the registered "Version", then 0.
  // The third case has version information but no PrivateBuild, the fourth none at all; both fall
  // back to the registration, 77 and 78.
  const Case cases[] = {
      {"PrivateBuild", launcher, 0, 2026},
      {"PrivateBuild wins over the registration", launcher, 77, 2026},
      {"version block without PrivateBuild", module, 77, 77},
      {"no version block", "launcher", 78, 78},
      {"neither", "launcher", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Install(ConfigText(), {{"ZanticGC.exe", c.program}}), 0) << c.label;
    if (c.registered) {
      RegKey key;
      ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, RegKey::kWriteAccess), ERROR_SUCCESS);
      // Written between installation and removal, as the installation itself leaves no such value.
      // The last argument is the size of a DWORD in bytes.
      RegSetValueExW(key.handle(), L"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.registered), 4);
    }
    RecordingHost update;
    ASSERT_TRUE(RunUninstall(update, At(L"unins000.exe"))) << c.label;
    // The removal deletes both the launcher and the registration, so the version has to be read
    // before either goes. A new host for each case keeps a version from carrying over to the next.
    EXPECT_EQ(update.report.version, c.version) << c.label;
  }
}

TEST_F(HandWrittenUninstaller, ListedPathsOutsideTheFolderOrThroughALinkStay) {
  const std::wstring outside = temp.Join(L"outside");
  ASSERT_TRUE(CreateFolderTree(outside + L"\\deep"));
  ASSERT_TRUE(WriteFileBytes(outside + L"\\victim.txt", "keep"));
  ASSERT_TRUE(WriteFileBytes(outside + L"\\deep\\victim.dll", "keep"));
  CreateFolderTree(folder + L"\\bin");
  ASSERT_TRUE(WriteFileBytes(folder + L"\\bin\\own.txt", "x"));
  ASSERT_TRUE(MakeFolderLink(folder + L"\\linked", outside));

  // Three of the four paths must be refused: one plainly outside, one that begins with the root
  // but climbs out through "..", and one that passes the link. The fourth is a proper file, which
  // shows that bad entries do not stop the others from being handled.
  const std::string files = "\"files\":[" + Encoded(outside + L"\\victim.txt") + "," +
                            Encoded(folder + L"\\..\\outside\\victim.txt") + "," +
                            Encoded(folder + L"\\linked\\deep\\victim.dll") + "," + Encoded(folder + L"\\bin\\own.txt") + "]";
  // The same for folders, with the link itself, a drive root and a device path added. A listed
  // folder goes with its contents, so accepting any of these would delete far more than one file.
  const std::string folders = "\"folders\":[" + Encoded(outside + L"\\deep") + "," + Encoded(folder + L"\\linked") + "," +
                              Encoded(folder + L"/../outside") + "," + Encoded(L"C:\\") + "," + Encoded(L"\\\\.\\C:\\") + "," +
                              Encoded(folder + L"\\bin") + "]";
  ASSERT_TRUE(Run(RootedConfig(files + "," + folders)));
  EXPECT_FALSE(PathExists(folder + L"\\bin"));
  EXPECT_TRUE(PathExists(outside + L"\\victim.txt"));
  EXPECT_TRUE(PathExists(outside + L"\\deep\\victim.dll"));
  RemoveDirectoryW((folder + L"\\linked").c_str());
  DeleteFileW((folder + L"\\linked").c_str());
}

TEST_F(HandWrittenUninstaller, AnUninstallerThatClaimsAnotherFolderRemovesNothing) {
  const std::wstring other = temp.Join(L"Other Product");
  ASSERT_TRUE(CreateFolderTree(other));
  ASSERT_TRUE(WriteFileBytes(other + L"\\data.txt", "keep"));
  const std::string config = "{\"files\":[" + Encoded(other + L"\\data.txt") + "],\"folders\":[" + Encoded(other) +
                             "],\"mode\":0,\"setup\":{\"root\":" + Encoded(other) + "}}";
  // The root must be the folder that holds the uninstaller. These lists fit their root, but the
  // uninstaller lies elsewhere, so the run is refused before any status text.
  EXPECT_FALSE(Run(config));
  EXPECT_TRUE(PathExists(other + L"\\data.txt"));
  EXPECT_TRUE(host.statusTexts.empty());
}

TEST_F(HandWrittenUninstaller, ShortcutNamesAreNeverPaths) {
  const std::wstring quickLaunch = GetQuickLaunchFolder();
  ASSERT_TRUE(CreateFolderTree(quickLaunch));
  // An entry with an empty name touches nothing, not even a file ".lnk".
  const std::wstring unnamed = quickLaunch + L"\\.lnk";
  ASSERT_TRUE(WriteFileBytes(unnamed, "x"));
  const std::wstring escaped = temp.Join(L"escaped.lnk");
  ASSERT_TRUE(WriteFileBytes(escaped, "x"));
  // The last four characters, ".lnk", are cut off because a shortcut's file name is its name with
  // that ending. Used as a path, the entry would therefore hit exactly this file.
  std::string up = Utf8(escaped.substr(0, escaped.size() - 4));
  std::string json;
  for (char c : up) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The names try to climb out with "..", to give a full path and to be empty. The run still has
  // to succeed: such entries are passed over and are no reason to refuse the removal.
  ASSERT_TRUE(Run("{\"mode\":0,\"setup\":{\"root\":" + Encoded(folder) +
                  ",\"shortcut\":{\"desktop\":[{\"name\":\"..\\\\..\\\\..\\\\x\"},{\"name\":\"" + json +
                  "\"}],\"taskbar\":[{\"file\":\"a.exe\",\"name\":\"\"},{\"name\":\"" + json + "\"}]}}}"));
  EXPECT_TRUE(PathExists(unnamed));
  EXPECT_TRUE(PathExists(escaped));
  // Lies in the Quick Launch folder, outside the temporary folder, so it has to be deleted by
  // hand.
  DeleteFileW(unnamed.c_str());
}

TEST_F(HandWrittenUninstaller, TheEmulatorsUninstallerIsToldWhetherToKeepTheGameData) {
  const std::wstring data = SharedDataFolder();
  const std::wstring emulatorUninstaller = temp.Join(L"emu-unins.exe");
  ASSERT_TRUE(CopyFileW(TestHelperProgram().c_str(), emulatorUninstaller.c_str(), FALSE));
  RegKey emulatorKey;
  ASSERT_EQ(emulatorKey.Create(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey), ERROR_SUCCESS);
  ASSERT_EQ(emulatorKey.WriteString(L"UninstallString", emulatorUninstaller.c_str()), ERROR_SUCCESS);
  struct Case {
    bool deleteData;
    const wchar_t* switchText;
    bool dataStays;
  };
  for (const Case& c : {Case{false, L"/ureservedata", true}, Case{true, L"/udeletedata", false}}) {
    ASSERT_TRUE(CreateFolderTree(data));
    // A file left by the previous case would make the check pass even if the uninstaller had not
    // run.
    DeleteFileW((emulatorUninstaller + L".args").c_str());
    host.emulator = true;
    host.gameData = c.deleteData;
    ASSERT_TRUE(Run(RootedConfig("")));
    std::string args;
    ASSERT_TRUE(ReadFileBytes(emulatorUninstaller + L".args", args)) << c.deleteData;
    // The helper writes its arguments as raw wide characters, two bytes each, so the byte count is
    // halved: "/udeletedata" has 12 characters and takes 24 bytes.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(args.data()), args.size() / 2), c.switchText);
    EXPECT_EQ(PathExists(data), c.dataStays) << c.deleteData;
  }
  // The emulator not chosen: its uninstaller does not run.
  DeleteFileW((emulatorUninstaller + L".args").c_str());
  host.emulator = false;
  ASSERT_TRUE(Run(RootedConfig("")));
  EXPECT_FALSE(PathExists(emulatorUninstaller + L".args"));
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey);
  testing_support::RemoveTree(data);
}

TEST(FolderAccess, NeverGrantsThroughALinkAndMakesWhatIsMissing) {
  TempFolder temp;
  const std::wstring victim = temp.Join(L"Program Files");
  ASSERT_TRUE(CreateFolderTree(victim));
  const std::wstring relative = L"Orvell\\ZanticGameCenter";

  // Nothing there yet: both folders are made and opened.
  const std::wstring fresh = temp.Join(L"fresh");
  ASSERT_TRUE(CreateFolderTree(fresh));
  const FolderGrant made = OpenFolderToEveryone(fresh, relative);
  // Either answer is right for a new folder: where the system already gives it an explicit
  // Everyone entry, as Wine does, there is nothing left to grant. The entry itself must be there
  // in both cases.
  EXPECT_TRUE(made == FolderGrant::Granted || made == FolderGrant::AlreadyOpen);
  EXPECT_TRUE(HasExplicitEveryoneEntry(fresh + L"\\" + relative));
  // Again: already open, nothing changes.
  EXPECT_EQ(OpenFolderToEveryone(fresh, relative), FolderGrant::AlreadyOpen);

  // "Orvell" planted as a link: nothing is made through it.
  const std::wstring parentLinked = temp.Join(L"parent-linked");
  ASSERT_TRUE(CreateFolderTree(parentLinked));
  ASSERT_TRUE(MakeFolderLink(parentLinked + L"\\Orvell", victim));
  // Had the link been followed, the grant would have opened a folder inside the one it leads to;
  // the check after this one shows that no such folder was made.
  EXPECT_EQ(OpenFolderToEveryone(parentLinked, relative), FolderGrant::Refused);
  EXPECT_FALSE(PathExists(victim + L"\\ZanticGameCenter"));

  // The data folder itself planted as a link.
  const std::wstring leafLinked = temp.Join(L"leaf-linked");
  ASSERT_TRUE(CreateFolderTree(leafLinked + L"\\Orvell"));
  ASSERT_TRUE(MakeFolderLink(leafLinked + L"\\" + relative, victim));
  EXPECT_EQ(OpenFolderToEveryone(leafLinked, relative), FolderGrant::Refused);

  // Only the relative part is created where missing. The base has to exist, and its absence counts
  // as a failure, not as a refusal.
  EXPECT_EQ(OpenFolderToEveryone(temp.Join(L"no-base"), relative), FolderGrant::Failed);
  EXPECT_FALSE(PathExists(temp.Join(L"no-base")));
  for (const std::wstring& link : {parentLinked + L"\\Orvell", leafLinked + L"\\" + relative}) {
    RemoveDirectoryW(link.c_str());
    DeleteFileW(link.c_str());
  }
}

// The entry goes on the folder alone: what the folder already holds keeps
// its rights. (A user may have left a hard link to a system file there; an
// entry passed on to it would let every user change that file.)
TEST(FolderAccess, TheGrantIsNotPassedOnToWhatTheFolderHolds) {
  TempFolder temp;
  const std::wstring relative = L"Orvell\\ZanticGameCenter";
  const std::wstring data = temp.Join(L"data\\") + relative;
  ASSERT_TRUE(CreateFolderTree(data) && WriteFileBytes(data + L"\\linked.dll", "system file"));
  PSECURITY_DESCRIPTOR systemOnly = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;SY)(A;;FA;;;BA)", SDDL_REVISION_1,
                                                                   &systemOnly, nullptr));
  UniqueHlocal owner(systemOnly);
  ASSERT_TRUE(SetFileSecurityW((data + L"\\linked.dll").c_str(), DACL_SECURITY_INFORMATION, systemOnly));
  ASSERT_TRUE(SetFileSecurityW(data.c_str(), DACL_SECURITY_INFORMATION, systemOnly));
  ASSERT_FALSE(HasExplicitEveryoneEntry(data + L"\\linked.dll"));

  EXPECT_EQ(OpenFolderToEveryone(temp.Join(L"data"), relative), FolderGrant::Granted);
  EXPECT_TRUE(HasExplicitEveryoneEntry(data));
  EXPECT_FALSE(HasExplicitEveryoneEntry(data + L"\\linked.dll"));
  // What is made there from now on inherits the entry.
  ASSERT_TRUE(WriteFileBytes(data + L"\\new.txt", "new"));
  EXPECT_TRUE(HasExplicitEveryoneEntry(data + L"\\new.txt"));
}

TEST(FolderAccess, NeverGrantsOnAFolderAnotherUserMade) {
  TempFolder temp;
  const std::wstring relative = L"Orvell\\ZanticGameCenter";
  // Made earlier by a limited user, the data folder or the one above it.
  for (const wchar_t* made : {L"Orvell", L"Orvell\\ZanticGameCenter"}) {
    SCOPED_TRACE(Utf8(made));
    const std::wstring base = temp.Join(made[7] ? L"leaf" : L"parent");
    ASSERT_TRUE(CreateFolderTree(base + L"\\" + made));
    // Changing a folder's owner takes rights that the test may not have. Without them the case
    // cannot be set up, so the test is skipped and does not fail.
    if (!GiveToAnotherUser(base + L"\\" + made)) GTEST_SKIP() << "this test may not change a folder's owner";
    EXPECT_EQ(OpenFolderToEveryone(base, relative), FolderGrant::Refused);
  }
  EXPECT_FALSE(PathExists(temp.Join(L"parent\\") + relative));
}

TEST_F(Installation, TheSharedDataFolderIsMadeWhereMissing) {
  // Undoes what SetUp prepared, so that the worker has to make the folder itself.
  RemoveTree(dataFolder);
  ASSERT_FALSE(PathExists(dataFolder));
  ASSERT_EQ(Install(ConfigText(), SampleProduct()), 0);
  EXPECT_TRUE(PathExists(dataFolder));
}
