/*
 * Makes shortcuts through the helpers and reads them back with the shell link object to compare
 * target, working folder and arguments. Most files live in a temporary folder, but the drive root,
 * desktop and quick launch cases write to real folders, under names that carry the process id, and
 * remove their files again. One test makes its link on a thread of its own and counts the windows
 * created there.
 */
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <string>

#include "sys/files/known_folders.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "tests/common/test_support.h"

using Microsoft::WRL::ComPtr;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct LinkContent {
  // Tells a link whose texts are empty from a file that could not be loaded.
  bool loaded = false;
  std::wstring target;
  std::wstring workingFolder;
  std::wstring arguments;
};

// Reads a shortcut back through the shell link object.
LinkContent ReadLink(const std::wstring& file) {
  LinkContent content;
  HRESULT com = CoInitialize(nullptr);
  {
    // The inner block releases both interfaces before CoUninitialize, after which their code may
    // no longer be loaded.
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> persist;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) &&
        SUCCEEDED(link.As(&persist)) && SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH] = {};
      content.loaded = true;
      // SLGP_RAWPATH gives the path as it is stored, without expanding environment variables.
      if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) content.target = text;
      // Cleared so that a getter that succeeds without writing cannot hand on the text of the one
      // before.
      text[0] = 0;
      if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) content.workingFolder = text;
      text[0] = 0;
      if (SUCCEEDED(link->GetArguments(text, MAX_PATH))) content.arguments = text;
    }
  }
  // A CoInitialize that succeeds, also with S_FALSE on a thread already initialized, needs its own
  // CoUninitialize. One that failed must not be balanced, or it would undo somebody else's.
  if (SUCCEEDED(com)) CoUninitialize();
  return content;
}

std::wstring UniqueName(const wchar_t* stem) { return stem + std::to_wstring(GetCurrentProcessId()); }

TEST(ShellLinks, ShortcutsToFilesAndFoldersReadBack) {
  TempFolder temp;
  ASSERT_TRUE(CreateFolderTree(temp.Join(L"Orvell\\ZanticGC")));
  const std::wstring program = temp.Join(L"Orvell\\ZanticGC\\ZanticGC.exe");
  ASSERT_TRUE(WriteFileBytes(program, "MZ"));
  const std::wstring folder = temp.Join(L"Orvell\\ZanticGC");
  // The parent of a file in a drive root has to keep its backslash: "C:\" is the root, while "C:"
  // alone means the current folder on that drive.
  const std::wstring inRoot = L"C:\\" + UniqueName(L"corvane-link-") + L".txt";
  ASSERT_TRUE(WriteFileBytes(inRoot, "x"));

  const struct {
    const char* what;
    std::wstring target;
    std::wstring workingFolder;
  } cases[] = {
      {"file", program, folder},
      {"folder", folder, folder},
      {"file in a drive root", inRoot, L"C:\\"},
  };
  for (const auto& c : cases) {
    const std::wstring link = temp.Join(L"link.lnk");
    // The link has the same name in each case, so the later cases also check that an existing link
    // is replaced.
    ASSERT_TRUE(CreateShortcut(c.target, link)) << c.what;
    LinkContent read = ReadLink(link);
    ASSERT_TRUE(read.loaded) << c.what;
    // Compared without regard to case, as Windows does with paths.
    EXPECT_EQ(_wcsicmp(read.target.c_str(), c.target.c_str()), 0) << c.what << ": " << testing_support::Utf8(read.target);
    EXPECT_EQ(_wcsicmp(read.workingFolder.c_str(), c.workingFolder.c_str()), 0)
        << c.what << ": " << testing_support::Utf8(read.workingFolder);
    EXPECT_EQ(read.arguments, L"") << c.what;
  }
  DeleteFileW(inRoot.c_str());
}

// A link made by a thread outside any apartment (the install's post-install
// steps, a quiet run) creates no window on that thread: an apartment's
// hidden window is what makes Wine start its desktop process, which a run
// without windows waits for and leaves running behind it. The thread's own
// hook sees every window created on it.
struct LinkOnItsOwnThread {
  std::wstring target;
  std::wstring link;
  bool made = false;
  bool hooked = false;
};

// One counter for each thread: it starts at 0 on the new thread, and windows of other threads do
// not count.
thread_local int windowsCreated = 0;

LRESULT CALLBACK CountWindowCreations(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) ++windowsCreated;
  // The next hook's result is passed on, because a nonzero value for HCBT_CREATEWND would stop the
  // window from being created.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI MakeLinkOnItsOwnThread(void* parameter) {
  auto* job = static_cast<LinkOnItsOwnThread*>(parameter);
  // The hook has to be in place before the link is made. COM is deliberately not initialized here,
  // since the thread must be outside any apartment when CreateShortcut runs.
  HHOOK hook = SetWindowsHookExW(WH_CBT, CountWindowCreations, nullptr, GetCurrentThreadId());
  job->hooked = hook != nullptr;
  job->made = CreateShortcut(job->target, job->link);
  if (hook) UnhookWindowsHookEx(hook);
  // The count leaves as the exit code, because the test's own thread would see its own copy of the
  // variable.
  return static_cast<DWORD>(windowsCreated);
}

TEST(ShellLinks, AThreadOutsideAnyApartmentMakesLinksWithoutAWindow) {
  TempFolder temp;
  LinkOnItsOwnThread job;
  job.target = temp.Join(L"ZanticGC.exe");
  job.link = temp.Join(L"link.lnk");
  ASSERT_TRUE(WriteFileBytes(job.target, "MZ"));
  HANDLE thread = CreateThread(nullptr, 0, MakeLinkOnItsOwnThread, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The thread works on job, which lives on this stack, so the test may neither read it nor return
  // before the thread has ended.
  WaitForSingleObject(thread, INFINITE);
  DWORD created = 0;
  GetExitCodeThread(thread, &created);
  CloseHandle(thread);
  // Without the hook a count of 0 would prove nothing.
  ASSERT_TRUE(job.hooked);
  EXPECT_TRUE(job.made);
  EXPECT_TRUE(Exists(job.link));
  EXPECT_EQ(created, 0u) << "windows created on the thread that made the link";
}

TEST(ShellLinks, MissingTargetWritesNothing) {
  TempFolder temp;
  const std::wstring link = temp.Join(L"link.lnk");
  EXPECT_FALSE(CreateShortcut(temp.Join(L"missing.exe"), link));
  EXPECT_FALSE(Exists(link));
  // Here the target exists and only the folder for the link is missing.
  EXPECT_FALSE(CreateShortcut(temp.path(), temp.Join(L"no-such-folder\\link.lnk")));
}

TEST(ShellLinks, DesktopShortcutsLiveOnTheAllUsersDesktop) {
  TempFolder temp;
  const std::wstring target = temp.Join(L"Target.exe");
  ASSERT_TRUE(WriteFileBytes(target, "MZ"));
  const std::wstring name = UniqueName(L"Corvane test ");
  const std::wstring common = ShortcutPath(GetDesktopFolder(true), name);
  const std::wstring own = ShortcutPath(GetDesktopFolder(false), name);

  ASSERT_TRUE(CreateDesktopShortcut(name, target));
  EXPECT_TRUE(Exists(common));
  EXPECT_FALSE(Exists(own));
  EXPECT_EQ(_wcsicmp(ReadLink(common).target.c_str(), target.c_str()), 0);
  EXPECT_TRUE(DeleteDesktopShortcut(name));  // only on the all-users desktop
  EXPECT_FALSE(Exists(common));
  EXPECT_FALSE(DeleteDesktopShortcut(name));

  // One on the user's desktop is removed too, but the result is that of the
  // all-users desktop.
  ASSERT_TRUE(CreateShortcut(target, own));
  EXPECT_FALSE(DeleteDesktopShortcut(name));
  EXPECT_FALSE(Exists(own));
}

TEST(ShellLinks, QuickLaunchShortcuts) {
  TempFolder temp;
  const std::wstring target = temp.Join(L"Target.exe");
  ASSERT_TRUE(WriteFileBytes(target, "MZ"));
  // The folder need not exist in a fresh profile.
  ASSERT_TRUE(CreateFolderTree(GetQuickLaunchFolder()));
  const std::wstring name = UniqueName(L"Corvane quick ");
  ASSERT_TRUE(CreateQuickLaunchShortcut(name, target));
  const std::wstring link = ShortcutPath(GetQuickLaunchFolder(), name);
  EXPECT_EQ(_wcsicmp(ReadLink(link).target.c_str(), target.c_str()), 0);
  EXPECT_TRUE(DeleteQuickLaunchShortcut(name));
  EXPECT_FALSE(Exists(link));
  EXPECT_FALSE(DeleteQuickLaunchShortcut(name));
  // Without a folder there is no path, rather than a bare file name that would be taken relative
  // to the current folder.
  EXPECT_EQ(ShortcutPath(L"", name), L"");
}

}  // namespace
