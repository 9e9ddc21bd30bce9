// The operations of Ovlib.dll, Vistrel.dll and Common.dll, called through
// their import libraries as the launcher calls them.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "product/common/async_task.h"
#include "product/ovlib/comm_func.h"
#include "product/ovlib/hi_file.h"
#include "product/ovlib/util.h"
#include "product/ovlib/x_thread.h"
#include "product/vistrel/file_loader.h"
#include "product/vistrel/resource_package.h"
#include "tests/common/test_support.h"

using testing_support::TempFolder;
using testing_support::Utf8;

// The theme is returned as recorded, including an empty text and capitals. "default" stands in
// when the value is absent or is not a text.
TEST(CommFunc, ThemeComesFromTheRecordedValue) {
  const wchar_t* key = L"SOFTWARE\\Orvell\\ZanticGC";
  const DWORD number = 5;
  // The sizes are in bytes and include the terminator: sizeof L"tallis" is 7 characters of 2
  // bytes, 14 in all.
  const struct {
    const char* label;
    DWORD type;  // 0: no value
    const void* data;
    DWORD size;
    const char* theme;
  } cases[] = {
      {"absent", 0, nullptr, 0, "default"},
      {"text", REG_SZ, L"tallis", sizeof L"tallis", "tallis"},
      {"empty text", REG_SZ, L"", sizeof L"", ""},
      {"capitals kept", REG_SZ, L"Kestrel", sizeof L"Kestrel", "Kestrel"},
      {"not a text", REG_DWORD, &number, sizeof number, "default"},
  };
  for (const auto& c : cases) {
    // Removes what the previous case wrote, so that the "absent" and "not a text" cases can't pick
    // up an older text.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Theme");
    if (c.type) {
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Theme", c.type, c.data, c.size), ERROR_SUCCESS);
    }
    EXPECT_EQ(Utf8(CCommFunc::GetGCTheme()), c.theme) << c.label;
  }
  RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Theme");
}

TEST(HiFile, ModuleFolderIsTheProgramsFolderWithoutSeparator) {
  EXPECT_EQ(Utf8(CHiFile::GetModuleFolder()), Utf8(testing_support::TestProgramFolder()));
}

TEST(Util, FileVersionFillsTheMapOrReportsFailure) {
  std::map<std::wstring, std::wstring> fields;
  EXPECT_EQ(CHUtil::GetFileVersion(testing_support::ProductBinFolder() + L"\\ZanticGC.exe", fields), 1);
  EXPECT_EQ(Utf8(fields[L"FileVersion"]), "2.0.2.6");
  EXPECT_EQ(Utf8(fields[L"FileDescription"]), "Zantic 手游助手");

  TempFolder folder;
  testing_support::WriteFileBytes(folder.Join(L"plain.txt"), "no version here");
  std::map<std::wstring, std::wstring> none;
  EXPECT_EQ(CHUtil::GetFileVersion(folder.Join(L"plain.txt"), none), 0);
  EXPECT_EQ(CHUtil::GetFileVersion(folder.Join(L"missing.exe"), none), 0);
  // Both failures return 0 and leave the map without entries.
  EXPECT_TRUE(none.empty());
}

TEST(XThread, RunsCallsFromOtherThreadsOnTheHomeThread) {
  InitXThread();
  const DWORD home = GetCurrentThreadId();
  std::atomic<DWORD> ranOn{0};
  std::atomic<bool> returned{false};
  bool result = false;
  // RunOnXThread returns to the worker after the function has run on the home thread. The home
  // thread must therefore keep handling messages; joining the worker at once would leave each
  // waiting for the other.
  std::thread worker([&] {
    result = RunOnXThread([](void* context) { *static_cast<std::atomic<DWORD>*>(context) = GetCurrentThreadId(); },
                          &ranOn);
    returned = true;
  });
  // The call reaches the home thread through its messages.
  for (DWORD start = GetTickCount(); !returned && GetTickCount() - start < 20000;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    // Waits at most 10 ms, because the worker setting the flag sends no message that would end the
    // wait.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  worker.join();
  // The result is a plain bool and may be read only now, after the join.
  EXPECT_TRUE(result);
  EXPECT_EQ(ranOn.load(), home);

  UnInitXThread();
  EXPECT_FALSE(RunOnXThread([](void*) {}, nullptr)) << "no home thread after the last UnInitXThread";
  UnInitXThread();  // an extra release is harmless
}

TEST(AsyncTask, RunsPostedTasksInOrderOnOneWorker) {
  AysncTask::InitAsyncSystem();
  AysncTask::InitAsyncSystem();  // a second start changes nothing
  struct Record {
    std::vector<int> order;
    std::vector<DWORD> threads;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  } record;
  // The context is a pointer into the tasks vector, which is why the vector is filled completely
  // before the first Post: a later push_back could move the elements. The vector must also outlive
  // the last task.
  struct Task {
    Record* record;
    int number;
  };
  std::vector<Task> tasks;
  for (int i = 0; i < 50; ++i) tasks.push_back({&record, i});
  for (Task& task : tasks) {
    ASSERT_TRUE(AysncTask::Post(
        [](void* context) {
          auto* t = static_cast<Task*>(context);
          t->record->order.push_back(t->number);
          t->record->threads.push_back(GetCurrentThreadId());
          // Tasks run in the order posted, so when number 49 signals, the other 49 have finished.
          if (t->number == 49) SetEvent(t->record->done);
        },
        &task));
  }
  // The record has no lock. Only the worker writes to it, and this thread reads it after the
  // event.
  ASSERT_EQ(WaitForSingleObject(record.done, 20000), WAIT_OBJECT_0);
  CloseHandle(record.done);
  ASSERT_EQ(record.order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(record.order[i], i);
  // One worker means one thread number for every task, and it must differ from the posting
  // thread's.
  for (DWORD thread : record.threads) EXPECT_EQ(thread, record.threads.front());
  EXPECT_NE(record.threads.front(), GetCurrentThreadId());
  // A null function is refused when posted, not when run.
  EXPECT_FALSE(AysncTask::Post(nullptr, nullptr));
}

TEST(FileLoader, ServesThePackageAndLooseFilesAsAsked) {
  TempFolder folder;
  std::wstring package = folder.Join(L"res.data");
  // The contents show which source answered: skin/a.txt exists both packed and loose with
  // different text, b.txt only in the package and c.txt only as a loose file.
  ASSERT_TRUE(testing_support::WriteFileBytes(
      package, WriteResourcePackage({{"skin/a.txt", "packed a"}, {"b.txt", "packed b"}})));
  CreateDirectoryW(folder.Join(L"skin").c_str(), nullptr);
  ASSERT_TRUE(testing_support::WriteFileBytes(folder.Join(L"skin\\a.txt"), "loose a"));
  ASSERT_TRUE(testing_support::WriteFileBytes(folder.Join(L"c.txt"), "loose c"));

  CXFileLoader* loader = CXFileLoader::GetSingleton();
  // There is one loader for the process, so each Init below replaces the state left by the one
  // before.
  ASSERT_EQ(loader, CXFileLoader::GetSingleton());
  std::string bytes;

  // As the launcher opens it: the package only.
  EXPECT_EQ(loader->Init(folder.path() + L"/res.data", 1, 0), 1);
  EXPECT_TRUE(loader->GetFile("skin/a.txt", bytes));
  EXPECT_EQ(bytes, "packed a");
  // c.txt lies right beside the package, yet is not served while loose files are off.
  EXPECT_FALSE(loader->GetFile("c.txt", bytes));

  // Loose files beside the package take precedence.
  EXPECT_EQ(loader->Init(package, 1, 1), 1);
  EXPECT_TRUE(loader->GetFile("skin/a.txt", bytes));
  EXPECT_EQ(bytes, "loose a");
  // With loose files on, a name that has no loose file still comes from the package.
  EXPECT_TRUE(loader->GetFile("b.txt", bytes));
  EXPECT_EQ(bytes, "packed b");

  // A folder of loose files only; names cannot leave it.
  EXPECT_EQ(loader->Init(folder.path(), 0, 0), 1);
  EXPECT_TRUE(loader->GetFile("c.txt", bytes));
  EXPECT_EQ(bytes, "loose c");
  // b.txt exists only in the package, so serving it here would mean the previous Init's package
  // was still in use.
  EXPECT_FALSE(loader->GetFile("b.txt", bytes));
  EXPECT_FALSE(loader->GetFile("../res.data", bytes));
  EXPECT_FALSE(loader->GetFile("C:/Windows/win.ini", bytes));

  // A missing or damaged package serves nothing.
  EXPECT_EQ(loader->Init(folder.Join(L"missing.data"), 1, 0), 0);
  // The failed Init also drops the folder served before it.
  EXPECT_FALSE(loader->GetFile("b.txt", bytes));
  // The magic is right but just one byte of the four-byte count follows, so the package is cut
  // inside its count.
  ASSERT_TRUE(testing_support::WriteFileBytes(package, "XRES\x09"));
  EXPECT_EQ(loader->Init(package, 1, 0), 0);
  EXPECT_FALSE(loader->GetFile("b.txt", bytes));
}
