#include <gtest/gtest.h>

#include <string>

#include "setup/package/install_errors.h"
#include "setup/package/package_config.h"
#include "setup/package/package_reader.h"
#include "setup/package/uninstaller_config.h"
#include "sys/json/json_text.h"
#include "setup/package/payload_format.h"
#include "tests/common/test_support.h"
#include "tests/setup/package/package_files.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

// The bytes at 0x3C put the PE signature at 0x80, which makes the four bytes before it, at 0x7C,
// the payload slot. The slot stays zero here, and that reads as no payload.
std::string MakeStub() {
  std::string stub(0x400, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[0x3C] = static_cast<char>(0x80);
  stub.replace(0x80, 4, std::string("PE\0\0", 4));
  return stub;
}

// Makes a file that ends with its configuration: for {"mode":2} the payload at 0x400 is the length
// 10 and those 10 bytes. No archive length follows, so ReadPackage accepts the file but
// LoadInstallerArchive answers kBadArchive.
std::string ConfigOnlyFile(const std::string& config) {
  std::string stub = MakeStub();
  payload::WritePayloadOffset(stub, static_cast<uint32_t>(stub.size()));
  return payload::BuildUninstallerImage(stub, static_cast<uint32_t>(stub.size()), config);
}

struct ReaderCase {
  const char* what;
  std::string file;
  bool ok;
  PackageMode mode;
  int channel;
  const wchar_t* theme;
  bool quiet;
};

TEST(PackageReader, ReadsSettingsWithTheirDefaults) {
  const std::string shipped =
      u8"{\"channel\":30001,\"lastrun\":\"ZanticGC.exe\",\"mode\":1,\"shortcut\":{\"desktop\":[{\"file\":"
      u8"\"ZanticGC.exe\",\"name\":\"Zantic 游戏模拟器\"}],\"taskbar\":[{\"file\":\"ZanticGC.exe\",\"name\":"
      u8"\"Zantic 游戏模拟器\"}]},\"theme\":\"default\"}\n";
  const PackageMode installer = PackageMode::kInstaller, uninstaller = PackageMode::kUninstaller;
  const ReaderCase cases[] = {
      {"shipped installer", payload::BuildInstallerImage(MakeStub(), shipped, "PK"), true, installer, 30001, L"default",
       false},
      {"defaults", ConfigOnlyFile("{\"mode\":2}"), true, installer, 30001, L"default", false},
      {"uninstaller copy", ConfigOnlyFile("{\"channel\":7,\"mode\":0}\n"), true, uninstaller, 7, L"default", false},
      {"empty theme", ConfigOnlyFile("{\"mode\":1,\"theme\":\"\"}"), true, installer, 30001, L"default", false},
      {"partner theme", ConfigOnlyFile("{\"mode\":1,\"theme\":\"kestrel\",\"quiet\":true}"), true, installer, 30001,
       L"kestrel", true},
      {"signature after the payload", ConfigOnlyFile("{\"mode\":1}") + std::string(300, '\x11'), true, installer, 30001,
       L"default", false},
      {"no mode", ConfigOnlyFile("{\"channel\":5}"), false, installer, 5, L"default", false},
      {"no mode but quiet", ConfigOnlyFile("{\"quiet\":true}"), false, installer, 30001, L"default", true},
      {"mode of the wrong type", ConfigOnlyFile("{\"mode\":\"1\"}"), false, installer, 30001, L"default", false},
      {"not JSON", ConfigOnlyFile("mode=1"), false, installer, 30001, L"default", false},
      {"JSON but not an object", ConfigOnlyFile("[{\"mode\":1}]"), false, installer, 30001, L"default", false},
      {"text after the JSON value", ConfigOnlyFile("{\"mode\":1} x"), false, installer, 30001, L"default", false},
      {"no payload (P = 0)", MakeStub(), false, installer, 30001, L"default", false},
      {"not even a DOS header", "MZ", false, installer, 30001, L"default", false},
  };
  TempFolder folder;
  for (const ReaderCase& c : cases) {
    const std::wstring path = folder.Join(L"package.exe");
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    PackageSettings settings;
    Json::Value config;
    EXPECT_EQ(ReadPackage(path, settings, config), c.ok) << c.what;
    EXPECT_EQ(settings.mode, c.mode) << c.what;
    EXPECT_EQ(settings.channel, c.channel) << c.what;
    EXPECT_EQ(settings.theme, c.theme) << c.what;
    EXPECT_EQ(settings.quiet, c.quiet) << c.what;
    EXPECT_EQ(config.isObject(), c.ok) << c.what;
  }
  PackageSettings settings;
  Json::Value config;
  EXPECT_FALSE(ReadPackage(folder.Join(L"missing.exe"), settings, config));
}

TEST(PackageReader, ConfigurationAccessors) {
  Json::Value config;
  ASSERT_TRUE(ParseJson(u8R"({"mode":1,"lastrun":"bin/ZanticGC.exe -x",
      "shortcut":{"desktop":[{"file":"ZanticGC.exe","name":"Zantic 游戏模拟器"},{"file":3},"junk"],
                  "taskbar":[]},
      "instrun":["a.exe /s",7,"b.exe"],"instoptions":"not a list"})",
                        config));
  EXPECT_EQ(ConfigLastRun(config), L"bin/ZanticGC.exe -x");
  auto desktop = ConfigShortcuts(config, "desktop");
  // One of three entries is left: {"file":3} has no text for its file and "junk" is no object. A
  // bad entry is dropped without spoiling the rest.
  ASSERT_EQ(desktop.size(), 1u);
  EXPECT_EQ(desktop[0].file, L"ZanticGC.exe");
  EXPECT_EQ(desktop[0].name, L"Zantic 游戏模拟器");
  EXPECT_TRUE(ConfigShortcuts(config, "taskbar").empty());
  std::vector<std::wstring> commands;
  ASSERT_TRUE(ConfigCommands(config, "instrun", commands));
  EXPECT_EQ(commands, (std::vector<std::wstring>{L"a.exe /s", L"b.exe"}));
  // False means that there is no list under the key, whether the value has another type, as here,
  // or the key is missing, as in the next check. A list with some bad entries still gives true.
  EXPECT_FALSE(ConfigCommands(config, "instoptions", commands));
  EXPECT_FALSE(ConfigCommands(config, "uninstrun", commands));
  EXPECT_EQ(ConfigLastRun(Json::Value(Json::objectValue)), L"");
}

// The record keeps two views of some keys: instrun and shortcut hold the JSON as given, while
// instRun, desktop and taskbar hold just the usable entries. With {"instrun":"x.exe"} instrun is
// kept and instRun has size 0.
TEST(PackageConfigRecord, ReadsOddValuesOnce) {
  const struct {
    const char* label;
    const char* json;
    const wchar_t* lastRun;
    size_t desktop, taskbar, instOptions, instRun;
    bool instrunKept, shortcutKept, hasUninstrun;
  } cases[] = {
      {"not an object", "[1,2]", L"", 0, 0, 0, 0, false, false, false},
      {"empty object", "{}", L"", 0, 0, 0, 0, false, false, false},
      {"lastrun of the wrong type", R"({"lastrun":5})", L"", 0, 0, 0, 0, false, false, false},
      {"shortcut not an object is still copied", R"({"shortcut":[1]})", L"", 0, 0, 0, 0, false, true, false},
      {"lists of the wrong type", R"({"shortcut":{"desktop":{},"taskbar":"x"}})", L"", 0, 0, 0, 0, false, true, false},
      {"names that are paths are skipped",
       R"({"shortcut":{"desktop":[{"name":"a/b","file":"x"},{"name":"ok","file":"x"}],"taskbar":[{"name":"c:d"}]}})",
       L"", 1, 0, 0, 0, false, true, false},
      {"commands: strings only",
       R"({"instoptions":["a",1,null,"b"],"instrun":[true,"c"],"uninstrun":"not a list"})", L"", 0, 0, 2, 1, true,
       false, true},
      {"instrun not a list is kept as given but runs nothing", R"({"instrun":"x.exe","lastrun":"p.exe"})", L"p.exe",
       0, 0, 0, 0, true, false, false},
      {"null uninstrun is present", R"({"uninstrun":null})", L"", 0, 0, 0, 0, false, false, true},
  };
  for (const auto& c : cases) {
    Json::Value config;
    ASSERT_TRUE(ParseJson(c.json, config)) << c.label;
    const PackageConfig package = ReadPackageConfig(config);
    EXPECT_EQ(package.lastRun, c.lastRun) << c.label;
    EXPECT_EQ(package.desktop.size(), c.desktop) << c.label;
    EXPECT_EQ(package.taskbar.size(), c.taskbar) << c.label;
    EXPECT_EQ(package.instOptions.size(), c.instOptions) << c.label;
    EXPECT_EQ(package.instRun.size(), c.instRun) << c.label;
    EXPECT_EQ(!package.instrun.isNull(), c.instrunKept) << c.label;
    EXPECT_EQ(!package.shortcut.isNull(), c.shortcutKept) << c.label;
    // The flag is needed besides the value, because {"uninstrun":null} and a missing key would
    // both test as null.
    EXPECT_EQ(package.hasUninstrun, c.hasUninstrun) << c.label;
    EXPECT_EQ(package.settings.theme, L"default") << c.label;
    // The uninstaller configuration copies "shortcut" and "uninstrun" as given.
    const Json::Value written = BuildUninstallerConfig(InstallManifest(), package, L"C:\\P", 1);
    // JsonCpp allows isMember only on an object or null, and the first case is the array [1,2], so
    // the type has to be tested before the key.
    const bool object = config.isObject();
    EXPECT_EQ(written["setup"]["shortcut"], object && config.isMember("shortcut") ? config["shortcut"] : Json::Value())
        << c.label;
    EXPECT_EQ(written.isMember("uninstrun"), c.hasUninstrun) << c.label;
    if (c.hasUninstrun) {
      EXPECT_EQ(written["uninstrun"], config["uninstrun"]) << c.label;
    }
  }
}

TEST(ArchiveLocator, CodesForFilesOnDisk) {
  const std::string config = "{\"mode\":1}";
  const std::string good = payload::BuildInstallerImage(MakeStub(), config, "ARCHIVE-BYTES");
  std::string badN = good;
  badN.replace(0x400, 4, std::string("\xF0\xFF\xFF\xFF", 4));
  std::string badM = good;
  // M follows the configuration, at 0x400 + 4 + 10 = 0x40E. N is still right, so the answer is
  // kBadArchive and not kBadConfig.
  badM.replace(0x400 + 4 + config.size(), 4, std::string("\xFF\xFF\xFF\xFF", 4));
  std::string pBeyond = good;
  pBeyond.replace(0x7C, 4, std::string("\x00\x00\x10\x00", 4));

  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"good", good, kInstallOk},
      {"uninstaller copy", ConfigOnlyFile(config), kBadArchive},
      {"P = 0", MakeStub(), kBadPackage},
      {"P beyond the file", pBeyond, kBadPackage},
      {"N too large", badN, kBadConfig},
      {"M too large", badM, kBadArchive},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::wstring path = folder.Join(L"setup.exe");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    // Declared inside the loop so that its handle is closed before the next round rewrites
    // setup.exe; an open installer denies writing.
    InstallerArchive installer;
    EXPECT_EQ(LoadInstallerArchive(path, installer), c.code) << c.what;
    // The handle is kept on success, since ReadArchiveBytes reads through it later, and a refused
    // file is not left open.
    EXPECT_EQ(static_cast<bool>(installer.file), c.code == kInstallOk) << c.what;
    if (c.code == kInstallOk) {
      std::string archive;
      ASSERT_TRUE(ReadArchiveBytes(installer, archive));
      EXPECT_EQ(archive, "ARCHIVE-BYTES");
      EXPECT_EQ(installer.config, config);
      EXPECT_EQ(installer.stub, good.substr(0, 0x400));
    }
  }
  InstallerArchive installer;
  EXPECT_EQ(LoadInstallerArchive(folder.Join(L"missing.exe"), installer), kBadPackage);
}

TEST(ArchiveLocator, TheOpenInstallerCannotBeChangedOrReplaced) {
  TempFolder folder;
  const std::wstring path = folder.Join(L"setup.exe");
  ASSERT_TRUE(WriteFileBytes(path, payload::BuildInstallerImage(MakeStub(), "{\"mode\":1}", "ARCHIVE-BYTES")));
  InstallerArchive installer;
  ASSERT_EQ(LoadInstallerArchive(path, installer), kInstallOk);
  // The writer offers every kind of sharing, so the refusal comes from the share mode of the
  // handle that installer holds.
  UniqueFile writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer);
  EXPECT_FALSE(MoveFileExW(path.c_str(), folder.Join(L"moved.exe").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  // This open shares reading alone, so it would also fail if the installer's own handle had write
  // access.
  UniqueFile reader(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader);  // others may still read it
}

TEST(ArchiveLocator, AHeldPackageIsReadThroughItsHandleAndCannotBeSwapped) {
  TempFolder folder;
  const std::wstring path = folder.Join(L"setup.exe");
  ASSERT_TRUE(WriteFileBytes(path, payload::BuildInstallerImage(MakeStub(), "{\"mode\":1,\"channel\":7}", "FIRST")));
  UniqueFile held = OpenPackageHeld(path);
  ASSERT_TRUE(held);
  PackageSettings settings;
  Json::Value config;
  ASSERT_TRUE(ReadPackage(held.get(), settings, config));
  EXPECT_EQ(settings.channel, 7);
  // While the window waits, another program tries to put another package
  // in its place: by writing, by renaming it away, by deleting it.
  const std::wstring other = folder.Join(L"other.exe");
  ASSERT_TRUE(WriteFileBytes(other, payload::BuildInstallerImage(MakeStub(), "{\"mode\":1}", "OTHER")));
  UniqueFile writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer);
  EXPECT_FALSE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileExW(path.c_str(), folder.Join(L"away.exe").c_str(), 0));
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  // The install reads the archive through the held file, twice if need be.
  for (int round = 0; round < 2; ++round) {
    InstallerArchive installer;
    ASSERT_EQ(LoadInstallerArchive(held.get(), installer), kInstallOk);
    std::string bytes;
    ASSERT_TRUE(ReadArchiveBytes(installer, bytes));
    EXPECT_EQ(bytes, "FIRST");
  }
  // A test program's file is no package, and it is not the program running.
  EXPECT_FALSE(IsIntactRunningProgram(held.get()));
}

TEST(ArchiveLocator, TheRunningProgramsOwnFileIsRecognised) {
  wchar_t self[MAX_PATH * 2];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH * 2), 0u);
  UniqueFile own(CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(own);
  EXPECT_TRUE(IsIntactRunningProgram(own.get()));
}

TEST(ArchiveLocator, ARunningProgramLargerThanTheAddressSpaceIsRecognised) {
  // A package of a large product is larger than a 32-bit process can map
  // whole: the check reads the parts it needs. The copy's tail is sparse, so
  // the file takes no room on the disk.
  wchar_t self[MAX_PATH * 2];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH * 2), 0u);
  TempFolder folder;
  const std::wstring copy = folder.Join(L"large.exe");
  ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
  {
    UniqueFile grown(CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(grown);
    DWORD returned = 0;
    DeviceIoControl(grown.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = 3500ll << 20;
    ASSERT_TRUE(SetFilePointerEx(grown.get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(grown.get()));
  }
  UniqueFile large(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(large);
  EXPECT_TRUE(IsIntactRunningProgram(large.get()));
}

TEST(ArchiveLocator, ReadsFilesLargerThanOneChunk) {
  std::string archive(200000, '\0');
  // The factor 7 runs through all 256 byte values before repeating (byte 37 is 259, stored as 3),
  // so a read that is a few bytes off does not compare equal.
  for (size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<char>(i * 7);
  TempFolder folder;
  const std::wstring path = folder.Join(L"big.exe");
  ASSERT_TRUE(WriteFileBytes(path, payload::BuildInstallerImage(MakeStub(), "{\"mode\":1}", archive)));
  InstallerArchive installer;
  ASSERT_EQ(LoadInstallerArchive(path, installer), kInstallOk);
  std::string read;
  ASSERT_TRUE(ReadArchiveBytes(installer, read));
  EXPECT_EQ(read, archive);
}

// A configuration length of just over 1 GiB that the file really holds (a sparse
// file): more than a 32-bit process can take in one string. The 32-bit
// program refuses the package; it used to end on the allocation. The 64-bit
// one reads it and finds no JSON object.
TEST(ArchiveLocator, ALengthBeyondWhatTheProcessCanHoldIsRefused) {
  const uint32_t n = 0x40000010;
  std::string head = MakeStub();
  payload::WritePayloadOffset(head, static_cast<uint32_t>(head.size()));
  payload::AppendLe32(head, n);
  std::string tail;
  payload::AppendLe32(tail, 4);
  tail += "ABCD";
  TempFolder folder;
  const std::wstring path = folder.Join(L"huge.exe");
  {
    // Opened with no sharing, so the block has to end, and close the file, before ReadPackage can
    // open it.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr));
    LARGE_INTEGER at;
    // Skips the configuration instead of writing it: the tail goes to 0x404 + 0x40000010 =
    // 0x40000414. Both lengths then agree with the file's size, and the refusal cannot come from a
    // length past the end.
    at.QuadPart = static_cast<LONGLONG>(head.size()) + n;
    ASSERT_TRUE(SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(file.get(), tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr));
  }
  PackageSettings settings;
  Json::Value config;
  EXPECT_FALSE(ReadPackage(path, settings, config));
  InstallerArchive installer;
  const int code = LoadInstallerArchive(path, installer);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(code, kPackageReadFailed);
  } else {
    // LoadInstallerArchive takes the configuration as bytes without parsing it, so it succeeds
    // where ReadPackage, which needs a JSON object, refuses the same file.
    EXPECT_EQ(code, kInstallOk);
    EXPECT_EQ(installer.config.size(), n);
  }
}

TEST(UninstallerImage, SlotIsRewrittenOnDisk) {
  TempFolder folder;
  const std::wstring path = folder.Join(L"unins000.exe");
  std::string installer = payload::BuildInstallerImage(MakeStub(), "{\"mode\":1}", "ZIP");
  std::string image = payload::BuildUninstallerImage(installer, 0x400, "{\"mode\":0}\n");
  image.replace(0x7C, 4, std::string(4, '\0'));  // as if the slot had been lost
  ASSERT_TRUE(WriteFileBytes(path, image));
  EXPECT_EQ(ReadPayloadOffsetFromFile(path), 0u);
  ASSERT_TRUE(RewritePayloadOffsetSlot(path, 0x400));
  EXPECT_EQ(ReadPayloadOffsetFromFile(path), 0x400u);
  PackageSettings settings;
  Json::Value config;
  EXPECT_TRUE(ReadPackage(path, settings, config));
  EXPECT_EQ(settings.mode, PackageMode::kUninstaller);
  EXPECT_FALSE(RewritePayloadOffsetSlot(folder.Join(L"missing.exe"), 1));
}

TEST(InstallErrors, TableHasTheTenMessages) {
  const struct {
    int code;
    const wchar_t* message;  // null: no message
  } table[] = {
      {0, nullptr},
      {1, L"安装包不正确, 请重新安装"},
      {2, L"读取安装包失败, 请重新安装"},
      {3, L"配置文件不正确, 请重新安装"},
      {4, L"读取配置文件失败, 请重新安装"},
      {5, L"安装包内容不正确, 请重新下载"},
      {6, L"不能写入临时文件, 请重新安装"},
      {7, L"读取压缩数据失败, 请重新安装"},
      {8, L"解压失败, 请清理磁盘后重新安装"},
      {9, L"很抱歉，安装包校验失败，请尝试重新下载...Orz"},
      {10, L"无法下载安装包, 请从官网下载离线安装包"},
      {11, nullptr},
      {-1, nullptr},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.code);
    const wchar_t* message = InstallErrorMessage(row.code);
    if (!row.message) {
      EXPECT_EQ(message, nullptr);
    } else {
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(std::wstring(message), std::wstring(row.message));
    }
  }
}

}  // namespace
