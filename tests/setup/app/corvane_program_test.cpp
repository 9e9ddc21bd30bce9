// Runs the real Corvane.exe, packed with different payloads, as a separate
// process and watches what it shows and how it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/app/help_box.h"
#include "setup/package/install_errors.h"
#include "setup/package/payload_format.h"
#include "tests/common/test_support.h"

namespace {

using namespace testing_support;

std::string ProductStub() {
  std::string stub;
  EXPECT_TRUE(ReadFileBytes(ProductBinFolder() + L"\\Corvane.exe", stub));
  return stub;
}

struct Started {
  PROCESS_INFORMATION info{};
  bool ok = false;
  ~Started() {
    if (!ok) return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
};

void Start(const std::wstring& path, Started& started, const std::wstring& arguments = L"") {
  STARTUPINFOW startup{sizeof startup};
  std::wstring line = Quote(path) + arguments;
  started.ok = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &started.info) != 0;
}

struct FoundBox {
  DWORD processId;
  HWND box = nullptr;
};

BOOL CALLBACK FindDialogOfProcess(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<FoundBox*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  if (pid == found->processId && std::wstring(cls) == L"#32770" && IsWindowVisible(window)) {
    found->box = window;
    return FALSE;
  }
  return TRUE;
}

// Far more than the program takes to show its box or end on a loaded machine.
constexpr DWORD kPatienceMs = 60000;

// Waits until the process shows a dialog or ends (a process that shows none
// is watched for its whole life).
HWND WaitForDialog(const Started& started, DWORD timeoutMs = kPatienceMs) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    FoundBox found{started.info.dwProcessId};
    EnumWindows(&FindDialogOfProcess, reinterpret_cast<LPARAM>(&found));
    if (found.box) return found.box;
    if (WaitForSingleObject(started.info.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

std::wstring DialogText(HWND box) {
  std::wstring all;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    all += text;
    all += L"\n";
  }
  return all;
}

DWORD WaitForExit(const Started& started, DWORD timeoutMs = kPatienceMs) {
  EXPECT_EQ(WaitForSingleObject(started.info.hProcess, timeoutMs), WAIT_OBJECT_0);
  DWORD code = 12345;
  GetExitCodeProcess(started.info.hProcess, &code);
  return code;
}

TEST(CorvaneProgram, UnreadablePackageShowsTheCheckMessageAndEndsWithZero) {
  TempFolder folder;
  const std::wstring exe = folder.Join(L"Corvane.exe");
  ASSERT_TRUE(WriteFileBytes(exe, ProductStub()));  // built without a payload: P = 0

  Started run;
  Start(exe, run);
  ASSERT_TRUE(run.ok);
  HWND box = WaitForDialog(run);
  ASSERT_NE(box, nullptr) << "no message box appeared";
  EXPECT_NE(DialogText(box).find(kPackageCheckFailedMessage), std::wstring::npos);
  wchar_t caption[128] = {};
  GetWindowTextW(box, caption, 128);
  EXPECT_STREQ(caption, L"Error");  // the system's default caption, no text of ours
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForExit(run), 0u);
}

TEST(CorvaneProgram, QuietPayloadCasesShowNoWindow) {
  const std::string stub = ProductStub();
  std::string quietUnreadable = stub;
  ASSERT_TRUE(payload::WritePayloadOffset(quietUnreadable, static_cast<uint32_t>(stub.size())));
  quietUnreadable = payload::BuildUninstallerImage(quietUnreadable, static_cast<uint32_t>(stub.size()),
                                                   "{\"quiet\":true}\n");
  struct Case {
    const char* what;
    std::string image;
    DWORD exitCode;
  } cases[] = {
      // Not even the installation error's message box; the error code ends it.
      {"readable quiet installer whose archive is no ZIP file",
       payload::BuildInstallerImage(stub, "{\"channel\":30001,\"mode\":1,\"quiet\":true}\n", "PK\x05\x06"), 8},
      {"unreadable but known to be quiet", quietUnreadable, 0},
  };
  SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L"");  // no reports from here
  TempFolder folder;
  for (const Case& c : cases) {
    const std::wstring exe = folder.Join(L"setup.exe");
    ASSERT_TRUE(WriteFileBytes(exe, c.image)) << c.what;
    Started run;
    Start(exe, run);
    ASSERT_TRUE(run.ok) << c.what;
    EXPECT_EQ(WaitForDialog(run, 120000), nullptr) << c.what;
    EXPECT_EQ(WaitForExit(run, 120000), c.exitCode) << c.what;
  }
}

TEST(CorvaneProgram, HelpListsTheSwitchesAndExitCodesAndDoesNothingElse) {
  // Every switch the program knows and every exit code it can end with.
  const wchar_t* const switches[] = {L"\n/q\t", L"\n/D ", L"\n/update\t", L"\n/log ", L"\n/?", L"/help\t"};
  const wchar_t* const codes[] = {L"\n0\t", L"\n1\t", L"\n2\t", L"\n3\t", L"\n5\t", L"\n8\t", L"\n161\t", L"\n1223\t"};
  const std::wstring help = HelpText();
  for (const wchar_t* item : switches) EXPECT_NE(help.find(item), std::wstring::npos) << Utf8(item);
  for (const wchar_t* item : codes) EXPECT_NE(help.find(item), std::wstring::npos) << Utf8(item);

  const std::string stub = ProductStub();
  const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  TempFolder folder;
  const std::wstring base = folder.Join(L"base");
  SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L"");
  struct Case {
    const char* what;
    const char* config;
    const wchar_t* arguments;
    bool shown;
  } cases[] = {
      {"/?", "{\"mode\":1}\n", L" /?", true},
      {"/help, among other switches", "{\"mode\":1}\n", L" /D base /help /log x.log", true},
      {"/? in a quiet run", "{\"mode\":1}\n", L" /q /? /D base", false},
      {"/? of a package that asks for quiet", "{\"mode\":1,\"quiet\":true}\n", L" /? /D base", false},
  };
  SetCurrentDirectoryW(folder.path().c_str());
  for (const Case& c : cases) {
    const std::wstring exe = folder.Join(L"setup.exe");
    ASSERT_TRUE(WriteFileBytes(exe, payload::BuildInstallerImage(stub, c.config, emptyZip))) << c.what;
    Started run;
    Start(exe, run, c.arguments);
    ASSERT_TRUE(run.ok) << c.what;
    HWND box = WaitForDialog(run);
    if (c.shown) {
      ASSERT_NE(box, nullptr) << c.what;
      EXPECT_NE(DialogText(box).find(help), std::wstring::npos) << c.what;
      wchar_t caption[128] = {};
      GetWindowTextW(box, caption, 128);
      EXPECT_STREQ(caption, L"Zantic \x6E38\x620F\x6A21\x62DF\x5668 \x5B89\x88C5\x7A0B\x5E8F") << c.what;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    } else {
      EXPECT_EQ(box, nullptr) << c.what;
    }
    EXPECT_EQ(WaitForExit(run), 0u) << c.what;
    EXPECT_EQ(GetFileAttributesW(base.c_str()), INVALID_FILE_ATTRIBUTES) << c.what << ": nothing is installed";
  }
  std::string log;
  ASSERT_TRUE(ReadFileBytes(folder.Join(L"x.log"), log));
  EXPECT_NE(log.find("] help: shown\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] exit code: 0\r\n"), std::string::npos) << log;
  SetCurrentDirectoryW(TestProgramFolder().c_str());
}

std::string ResourceText(HMODULE module, LPCWSTR type, LPCWSTR name) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
}

TEST(CorvaneProgram, ManifestAsksForAdministratorAndNamesTheSupportedSystems) {
  HMODULE module = LoadLibraryExW((ProductBinFolder() + L"\\Corvane.exe").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  const std::string manifest = ResourceText(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  EXPECT_NE(manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
  for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                         "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                         "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
    EXPECT_NE(manifest.find(os), std::string::npos) << os;
  EXPECT_FALSE(ResourceText(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1)).empty()) << "no version block";
  FreeLibrary(module);

  std::string stub = ProductStub();
  EXPECT_EQ(payload::ReadPayloadOffset(stub), 0u) << "the stub must be built without a payload";
}

}  // namespace
