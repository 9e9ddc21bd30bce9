#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "sys/files/known_folders.h"
#include "tests/common/test_support.h"

namespace {

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024];
  DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

TEST(KnownFolders, AgreeWithWhatTheSystemReports) {
  std::wstring temp = GetTempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'\\');
  EXPECT_TRUE(IsFolder(temp));
  EXPECT_EQ(_wcsicmp(temp.c_str(), (Environment(L"TEMP") + L"\\").c_str()), 0);

  EXPECT_EQ(FolderOf(GetModulePath()), testing_support::TestProgramFolder());

  // The folders the shell reports for this program (the 32-bit and 64-bit
  // programs differ in Program Files), which the environment mirrors.
  const struct {
    const char* what;
    std::wstring folder;
    std::wstring expected;
  } folders[] = {
      {"application data", GetAppDataFolder(), Environment(L"APPDATA")},
      {"program files", GetProgramFilesFolder(), Environment(L"ProgramFiles")},
      {"user desktop", GetDesktopFolder(false), Environment(L"USERPROFILE") + L"\\Desktop"},
      {"all-users desktop", GetDesktopFolder(true), Environment(L"PUBLIC") + L"\\Desktop"},
      {"all-users programs", GetCommonProgramsFolder(),
       Environment(L"ProgramData") + L"\\Microsoft\\Windows\\Start Menu\\Programs"},
  };
  for (const auto& f : folders) {
    EXPECT_FALSE(f.folder.empty()) << f.what;
    EXPECT_EQ(_wcsicmp(f.folder.c_str(), f.expected.c_str()), 0)
        << f.what << ": " << testing_support::Utf8(f.folder) << " vs " << testing_support::Utf8(f.expected);
  }
  EXPECT_NE(GetDesktopFolder(false), GetDesktopFolder(true));

  EXPECT_EQ(GetQuickLaunchFolder(), GetAppDataFolder() + L"\\Microsoft\\Internet Explorer\\Quick Launch");
}

TEST(KnownFolders, JoinNeverStartsAPathAtTheDriveRoot) {
  EXPECT_EQ(JoinToFolder(L"C:\\x", L"y.lnk"), L"C:\\x\\y.lnk");
  EXPECT_EQ(JoinToFolder(L"", L"Microsoft\\Internet Explorer\\Quick Launch"), L"");
}

}  // namespace
