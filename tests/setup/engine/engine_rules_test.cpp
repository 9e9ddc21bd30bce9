// The rules of the engines: entry names, paths, command lines, shortcut
// lists, the uninstaller configuration and what it may have removed.
#include <gtest/gtest.h>

#include "setup/package/install_paths.h"
#include "setup/package/package_config.h"
#include "setup/engine/removal_scope.h"
#include "setup/package/uninstaller_config.h"
#include "sys/json/json_text.h"
#include "tests/common/test_support.h"

// A ".." component fails wherever it stands, even in "a/..", which would end up back in the folder
// itself, so the rule looks at components and not at the resulting depth. Dots within a longer
// name ("a..b") are harmless. ".../x" and ".. /x" fail too, because Windows drops trailing dots
// and spaces from a component. A colon fails in both its roles, as a drive ("C:x") and as a file
// stream ("a/b:stream").
TEST(EntryNames, OnlyNamesThatStayInsideTheFolderPass) {
  struct Case {
    const wchar_t* name;
    bool inside;
  } cases[] = {
      {L"ZanticGC.exe", true},      {L"bin/", true},           {L"bin/a b/c.dll", true},
      {L"a..b/x", true},            {L"./x", true},            {L"x/.hidden", true},
      {L"../x", false},             {L"a/../../x", false},     {L"a\\..\\x", false},
      {L"..", false},               {L"a/..", false},          {L".../x", false},
      {L".. /x", false},            {L"/etc/x", false},        {L"\\x", false},
      {L"C:/x", false},             {L"C:x", false},           {L"\\\\server\\share\\x", false},
      {L"a/b:stream", false},       {L"", false},
  };
  // The name goes into the message because the loop runs on after a failure, and the line number
  // alone would not tell which case failed.
  for (const Case& c : cases) EXPECT_EQ(IsEntryNameInsideFolder(c.name), c.inside) << testing::PrintToString(std::wstring(c.name));
}

// What counts is the part of a component before its first dot, without trailing spaces and in
// either letter case: "nul.tar.gz" gives "nul" and "COM1 .log" gives "COM1". A device name as the
// extension ("my.con") does not count. The port number is one digit from 1 to 9, so COM0 and COM10
// pass as plain names, but the superscript one (U+00B9) counts as a digit. An empty name is no
// device here, though the test above refuses it as an entry name.
TEST(EntryNames, ReservedDeviceNamesAreFoundInEveryComponent) {
  struct Case {
    const wchar_t* name;
    bool device;
  } cases[] = {
      {L"NUL", true},           {L"con", true},             {L"Aux", true},            {L"PRN", true},
      {L"COM1", true},          {L"COM9.txt", true},        {L"LPT1.log", true},       {L"lpt3", true},
      {L"COM1 .log", true},     {L"NUL.", true},            {L"nul.tar.gz", true},     {L"CONIN$", true},
      {L"conout$.x", true},     {L"COM\x00B9", true},      {L"bin/NUL", true},        {L"aux/readme.txt", true},
      {L"a\\con\\b.dll", true},  {L"bin/COM2/", true},
      {L"COM0", false},         {L"COM10", false},          {L"LPT", false},           {L"CONSOLE", false},
      {L"nul_file", false},     {L"auxiliary.dll", false},  {L"my.con", false},        {L"bin/nulls/a", false},
      {L"CON2", false},         {L"ZanticGC.exe", false},   {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesReservedDevice(c.name), c.device) << testing::PrintToString(std::wstring(c.name));
}

// The two functions differ only when forward slashes from an entry name remain in the path. For
// "C:\root\a/b\c/d.bin" the recorded folder is cut at the last backslash and keeps its slash,
// "C:\root\a/b", while the real one is cut before "d.bin" and has backslashes throughout,
// "C:\root\a\b\c". A path without a separator gives an empty text from both.
TEST(InstallPaths, RecordedAndRealContainingFolders) {
  struct Case {
    const wchar_t* path;
    const wchar_t* recorded;  // before the last backslash: what the uninstaller records
    const wchar_t* real;      // before the last separator of either kind: what must exist
  } cases[] = {
      {L"C:\\a b\\c\\d.txt", L"C:\\a b\\c", L"C:\\a b\\c"},
      {L"C:\\root\\sub/file.txt", L"C:\\root", L"C:\\root\\sub"},
      {L"C:\\root\\res/img/a.png", L"C:\\root", L"C:\\root\\res\\img"},
      {L"C:\\root\\a/b\\c/d.bin", L"C:\\root\\a/b", L"C:\\root\\a\\b\\c"},
      {L"file.txt", L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainingFolder(c.path), c.recorded) << testing::PrintToString(std::wstring(c.path));
    EXPECT_EQ(RealContainingFolder(c.path), c.real) << testing::PrintToString(std::wstring(c.path));
  }
}

TEST(InstallPaths, PackageCommandsStartTheProgramInsideTheFolder) {
  const std::wstring folder = L"C:\\Program Files (x86)\\Orvell\\ZanticGC";
  struct Case {
    const wchar_t* element;
    const wchar_t* line;
  } cases[] = {
      {L"tool.exe", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\\tool.exe\""},
      {L"tool.exe /silent /x", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\\tool.exe\" /silent /x"},
      {L"bin/My Tool.EXE -a", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\\bin/My Tool.EXE\" -a"},
      {L"\"sub dir\\t.bat\" go", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\\sub dir\\t.bat\" go"},
      {L"run.cmd arg", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\\run.cmd\" arg"},
      {L"setup.exe.bak x", L"\"C:\\Program Files (x86)\\Orvell\\ZanticGC\\setup.exe.bak\" x"},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageCommandLine(folder, c.element), c.line);
}

// The path has a space in it on purpose: a value without quotation marks must be taken whole, not
// cut at "D:\Games".
TEST(InstallPaths, RegisteredProgramPathsAreQuotedAndReadInBothForms) {
  const std::wstring path = L"D:\\Games Folder\\Orvell\\ZanticGC\\unins000.exe";
  EXPECT_EQ(QuotedProgramPath(path), L"\"" + path + L"\"");
  struct Case {
    std::wstring value, path;
  } cases[] = {
      {L"\"" + path + L"\"", path},           // as written now
      {path, path},                             // as earlier versions wrote it
      {L"\"" + path + L"\" /q", path},         // a command line after the program
      {L"\"" + path, path},                    // no closing mark: the rest
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramPathOfValue(c.value), c.path) << testing_support::Utf8(c.value);
}

TEST(UninstallerConfig, PathsRoundTripThroughUtf8AndBase64) {
  const std::wstring path = L"C:\\Program Files\\Orvell\\ZanticGC\\\x6E38\x620F.dat";
  // The UTF-8 bytes 43 3A 5C 61 in Base64. A fixed text is checked as well, since a round trip
  // alone would also pass if both directions changed together.
  EXPECT_EQ(EncodePath(L"C:\\a"), "QzpcYQ==");
  EXPECT_EQ(DecodePath(EncodePath(path)), path);
  EXPECT_EQ(DecodePath("not base64!"), L"");
  EXPECT_EQ(DecodePath("QQBC"), L"");  // a NUL inside
}

// A noted folder sits in the slot after the kept ones until the next call writes there. Here the
// list goes [R], [R\d], [R\d, R\d], [R\d, R]: AddFolder replaces the first R and keeps its own
// entry, and the last note replaces the one before it. Folders() includes the slot still pending
// at the end.
TEST(UninstallerConfig, ContainingFolderTakesTheNextSlotWithoutKeepingIt) {
  InstallManifest manifest;
  manifest.NoteContainingFolder(L"R");      // "a.txt" at the top
  manifest.AddFolder(L"R\\d");             // overwrites it
  manifest.NoteContainingFolder(L"R\\d");  // "d/f.txt"
  manifest.NoteContainingFolder(L"R");      // "g.txt": the list ends with the root
  manifest.AddFile(L"R\\g.txt");
  EXPECT_EQ(manifest.Folders(), (std::vector<std::wstring>{L"R\\d", L"R"}));
  EXPECT_EQ(manifest.Files(), (std::vector<std::wstring>{L"R\\g.txt"}));
}

// The package's "mode" 1 becomes 0, its shortcuts move under "setup" beside the root, and
// "uninstrun" stays at the top level.
TEST(UninstallerConfig, CarriesTheManifestRootShortcutsAndCleanUpCommands) {
  InstallManifest manifest;
  manifest.AddFolder(L"C:\\P\\bin");
  manifest.AddFile(L"C:\\P\\bin\\a.exe");
  Json::Value package;
  ASSERT_TRUE(ParseJson(R"({"mode":1,"shortcut":{"desktop":[{"file":"a","name":"n"}]},"uninstrun":["u.exe"]})", package));
  const Json::Value config = BuildUninstallerConfig(manifest, package, L"C:\\P", 7);
  // The whole text is compared, so member order matters: JsonCpp writes members sorted by name.
  // The line break at the end belongs to the output.
  EXPECT_EQ(WriteCompactJson(config),
            "{\"channel\":7,\"files\":[\"" + EncodePath(L"C:\\P\\bin\\a.exe") + "\"],\"folders\":[\"" +
                EncodePath(L"C:\\P\\bin") + "\"],\"mode\":0,\"setup\":{\"root\":\"" + EncodePath(L"C:\\P") +
                "\",\"shortcut\":{\"desktop\":[{\"file\":\"a\",\"name\":\"n\"}]}},\"uninstrun\":[\"u.exe\"]}\n");
  EXPECT_EQ(ConfigInstallFolder(config), L"C:\\P");
  EXPECT_EQ(ConfigPathList(config, "files"), (std::vector<std::wstring>{L"C:\\P\\bin\\a.exe"}));

  Json::Value bare;
  ASSERT_TRUE(ParseJson(R"({"mode":1})", bare));
  const Json::Value plain = BuildUninstallerConfig(InstallManifest(), bare, L"C:\\P", 1);
  EXPECT_TRUE(plain["setup"]["shortcut"].isNull());
  // Reading a missing member of a const value also gives null, so only isMember shows that
  // "shortcut" is really written, unlike "uninstrun", which is left out.
  EXPECT_TRUE(plain["setup"].isMember("shortcut"));
  EXPECT_FALSE(plain.isMember("uninstrun"));
  EXPECT_TRUE(plain["files"].isArray());
  EXPECT_TRUE(plain["folders"].isArray());
}

// The slashes are turned after decoding, as they are hidden inside the Base64 text. A number in
// the list is skipped without losing its neighbours, and a text in place of a list counts as an
// empty one.
TEST(UninstallerConfig, ListsReadForwardSlashesAsBackslashesAndIgnoreWrongTypes) {
  Json::Value config;
  ASSERT_TRUE(ParseJson("{\"files\":[\"" + EncodePath(L"C:/P/a/b.txt") + "\",3],\"folders\":\"x\"}", config));
  EXPECT_EQ(ConfigPathList(config, "files"), (std::vector<std::wstring>{L"C:\\P\\a\\b.txt"}));
  EXPECT_TRUE(ConfigPathList(config, "folders").empty());
  EXPECT_EQ(ConfigInstallFolder(config), L"");
}

// Four of the nine entries remain. A missing name, a name with a separator or colon, and an
// element that is no object drop the entry, while a missing or non-text "file" only leaves that
// field empty. An empty name is kept.
TEST(PackageConfig, ShortcutEntriesNeedOnlyAPlainName) {
  Json::Value config;
  ASSERT_TRUE(ParseJson(
      "{\"shortcut\":{\"desktop\":[{\"name\":\"NoFile\"},{\"file\":\"a.exe\",\"name\":\"Full\"},"
      "{\"file\":\"a.exe\"},{\"file\":3,\"name\":\"FileNotText\"},{\"file\":\"a.exe\",\"name\":\"..\\\\..\\\\up\"},"
      "{\"file\":\"a.exe\",\"name\":\"sub/name\"},{\"file\":\"a.exe\",\"name\":\"C:x\"},{\"name\":\"\"},7]}}",
      config));
  const auto entries = ConfigShortcuts(config, "desktop");
  std::vector<std::wstring> names, files;
  for (const ShortcutEntry& entry : entries) {
    names.push_back(entry.name);
    files.push_back(entry.file);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"NoFile", L"Full", L"FileNotText", L""}));
  EXPECT_EQ(files, (std::vector<std::wstring>{L"", L"a.exe", L"", L""}));
  EXPECT_TRUE(ConfigShortcuts(config, "taskbar").empty());
}

// The second argument decides about the installation folder itself: it passes with true and not
// with false. Its parent is refused even with true.
TEST(RemovalScope, OnlyPathsInsideTheInstallationFolderPass) {
  const RemovalScope scope(L"C:\\Program Files\\Orvell\\ZanticGC");
  struct Case {
    const char* label;
    std::wstring path;
    bool allowed;
  };
  const Case files[] = {
      {"a file", L"C:\\Program Files\\Orvell\\ZanticGC\\a.dll", true},
      {"deeper, other letter case", L"c:\\program files\\orvell\\zanticgc\\bin\\x.exe", true},
      {"forward slashes", L"C:/Program Files/Orvell/ZanticGC/bin/x.exe", true},
      {"device prefix", L"\\\\?\\C:\\Program Files\\Orvell\\ZanticGC\\a.dll", true},
      {"the folder itself", L"C:\\Program Files\\Orvell\\ZanticGC", false},
      {"climbing out", L"C:\\Program Files\\Orvell\\ZanticGC\\..\\..\\evil.dll", false},
      {"climbing out with slashes", L"C:/Program Files/Orvell/ZanticGC/../ZanticGC2/a.dll", false},
      {"a sibling sharing the prefix", L"C:\\Program Files\\Orvell\\ZanticGC2\\a.dll", false},
      {"elsewhere", L"C:\\Windows\\System32\\kernel32.dll", false},
      {"a share", L"\\\\127.0.0.1\\C$\\Program Files\\Orvell\\ZanticGC\\a.dll", false},
      {"a device path", L"\\\\.\\PhysicalDrive0", false},
      {"empty", L"", false},
  };
  // The sibling "ZanticGC2" shows that a common beginning is not enough; the match must end at a
  // separator. Climbing paths are judged by where they lead, and a share path is refused even
  // though it may name the same folder.
  for (const Case& c : files) EXPECT_EQ(scope.Allows(c.path, false), c.allowed) << c.label;
  EXPECT_TRUE(scope.Allows(L"C:\\Program Files\\Orvell\\ZanticGC\\", true));
  EXPECT_TRUE(scope.Allows(L"C:\\Program Files\\Orvell\\ZanticGC\\bin", true));
  EXPECT_FALSE(scope.Allows(L"C:\\Program Files\\Orvell", true));

  // A root as the recorded folder allows nothing at all.
  for (const wchar_t* root : {L"C:\\", L"\\\\server\\share\\", L"\\\\.\\C:\\", L"C:\\Windows\\.."}) {
    // "C:\Windows\.." resolves to "C:\", so it counts as a root too. With a root as the scope,
    // "C:\Windows\win.ini" would lie inside it; the empty Folder() marks a scope that permits
    // nothing.
    const RemovalScope rootScope(root);
    EXPECT_TRUE(rootScope.Folder().empty());
    EXPECT_FALSE(rootScope.Allows(L"C:\\Windows\\win.ini", false));
  }
}
