// Extraction of real archives into real folders, with rollback and the
// locked-file handling.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "setup/archive_extractor.h"
#include "setup/process_control.h"
#include "sys/unique_handle.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine_fixtures.h"

using engine_testing::MakeZip;
using engine_testing::PathExists;
using engine_testing::ZipItem;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// The members are initialised in the order they are declared, so the temporary folder must stay
// first: both paths below are built from it. It is also destroyed last.
struct Extraction {
  TempFolder temp;
  std::wstring folder = temp.Join(L"Program Files (x86)\\Orvell\\ZanticGC");
  std::wstring zip = temp.Join(L"payload.zip");
  InstallManifest manifest;

  explicit Extraction(const std::vector<ZipItem>& items) {
    // CreateDirectoryW makes only the last folder of a path, so the parents are made one by one
    // from the top.
    CreateDirectoryW(temp.Join(L"Program Files (x86)").c_str(), nullptr);
    CreateDirectoryW(temp.Join(L"Program Files (x86)\\Orvell").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    // The archive lies outside the installation folder, so it never counts as something the
    // extraction left there.
    WriteFileBytes(zip, MakeZip(items));
  }
  bool Run() { return ExtractArchive(zip, folder, manifest); }
  std::wstring At(const std::wstring& name) const { return folder + L"\\" + name; }
  std::string Content(const std::wstring& name) const {
    std::string bytes;
    ReadFileBytes(At(name), bytes);
    return bytes;
  }
  bool FolderIsEmpty() const {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
      // The search also returns the folder itself and its parent as dot names, which add 0 here. A
      // folder that cannot be searched gives no entries and so reads as empty.
      do entries += wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0;
      while (FindNextFileW(search, &found));
      FindClose(search);
    }
    return entries == 0;
  }
};

}  // namespace

TEST(Extraction, WritesEveryEntryAndRecordsFilesAndFolders) {
  std::string big(1500 * 1024, 'x');  // more than one copy buffer
  // Every 4099th byte is marked with the low byte of its position. As 4099 is 16 * 256 + 3, the
  // marks run 0, 3, 6 and so on, so a block that is repeated, lost or out of order changes the
  // content.
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(i);
  Extraction x({{"data/", ""},
                {"data/sub/", ""},
                {"data/sub/level.bin", big},
                {"ZanticGC.exe", "program"},
                {"\xE6\xB8\xB8\xE6\x88\x8F/", ""},
                {"\xE6\xB8\xB8\xE6\x88\x8F/readme.txt", "hello"}});
  ASSERT_TRUE(x.Run());
  EXPECT_EQ(x.Content(L"data\\sub\\level.bin"), big);
  EXPECT_EQ(x.Content(L"ZanticGC.exe"), "program");
  EXPECT_EQ(x.Content(L"\x6E38\x620F\\readme.txt"), "hello");
  // The list follows the archive's order and keeps the entry names' forward slashes after the
  // folder's backslash, although the same files are read above with backslashes. Comparing these
  // paths as text must allow for that.
  EXPECT_EQ(x.manifest.Files(), (std::vector<std::wstring>{x.At(L"data/sub/level.bin"), x.At(L"ZanticGC.exe"),
                                                           x.At(L"\x6E38\x620F/readme.txt")}));
  // The last entry is a file whose name has only forward slashes: its
  // containing folder is the installation folder, which ends the list.
  EXPECT_EQ(x.manifest.Folders(),
            (std::vector<std::wstring>{x.At(L"data"), x.At(L"data/sub"), x.At(L"\x6E38\x620F"), x.folder}));
}

// With no entries, not even the installation folder is listed.
TEST(Extraction, AnEmptyArchiveSucceedsWithEmptyLists) {
  Extraction x({});
  ASSERT_TRUE(x.Run());
  EXPECT_TRUE(x.manifest.Files().empty());
  EXPECT_TRUE(x.manifest.Folders().empty());
}

// The bad name comes last in each case, behind good entries, so whatever was written for those has
// to be gone again after the failure.
TEST(Extraction, BadEntriesFailAndUndoEverything) {
  struct Case {
    const char* what;
    std::vector<ZipItem> items;
  } cases[] = {
      {"white-space name", {{"a/", ""}, {"a/b/", ""}, {"a/b/one.txt", "1"}, {"two.txt", "2"}, {"   ", "3"}}},
      {"escaping name", {{"a/", ""}, {"a/one.txt", "1"}, {"../escaped.txt", "x"}}},
      {"escaping folder", {{"a/", ""}, {"a/one.txt", "1"}, {"a/../../up/", ""}}},
      {"absolute name", {{"a/", ""}, {"a/one.txt", "1"}, {"C:/escaped.txt", "x"}}},
      {"rooted name", {{"one.txt", "1"}, {"/escaped.txt", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case gives it an empty folder and an empty manifest.
    Extraction x(c.items);
    EXPECT_FALSE(x.Run());
    EXPECT_TRUE(x.FolderIsEmpty());
    // These are the places the names would reach if they were followed: one step up from the
    // installation folder is Orvell, and a/../../up also ends there, since the first step up only
    // leaves a.
    EXPECT_FALSE(PathExists(x.temp.Join(L"Program Files (x86)\\Orvell\\escaped.txt")));
    EXPECT_FALSE(PathExists(x.temp.Join(L"Program Files (x86)\\up")));
    EXPECT_FALSE(PathExists(L"C:\\escaped.txt"));
  }
}

TEST(Extraction, ATruncatedArchiveFailsWithoutWritingAnything) {
  Extraction x({{"a.txt", std::string(100000, 'a')}, {"b.txt", "b"}});
  std::string bytes;
  ReadFileBytes(x.zip, bytes);
  // A zip file keeps its directory of entries at the end, so the first half has lost the end
  // record needed to find them.
  WriteFileBytes(x.zip, bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(x.Run());
  EXPECT_TRUE(x.FolderIsEmpty());
}

TEST(Extraction, DamagedEntryDataFailAndUndoEverything) {
  std::string text;
  // The numbered lines differ, which keeps the compressed data well longer than the 60 bytes the
  // damage below reaches into.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  Extraction x({{"a/", ""}, {"a/first.txt", "intact"}, {"second.txt", text}});
  std::string bytes;
  ReadFileBytes(x.zip, bytes);
  // Damage the compressed data of the last entry, after its local header.
  const size_t header = bytes.rfind(std::string("PK\x03\x04", 4));
  ASSERT_NE(header, std::string::npos);
  // The local header has 30 fixed bytes and second.txt is 10 characters, so the damage covers
  // bytes 40 to 59 of the data. Inverting the bits is certain to change each byte, whatever it
  // was.
  for (size_t at = header + 30 + 10 + 40; at < header + 30 + 10 + 60; ++at) bytes[at] = static_cast<char>(~bytes[at]);
  WriteFileBytes(x.zip, bytes);
  EXPECT_FALSE(x.Run());
  EXPECT_TRUE(x.FolderIsEmpty());
}

TEST(Extraction, AProgramHoldingATargetIsEndedAndTheFileRewritten) {
  // The process id keeps test programs that run at the same time from using the same program name.
  const std::wstring name = L"ZanticHeld" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  Extraction x(std::vector<ZipItem>{{testing_support::Utf8(name), "new program"}});
  ASSERT_TRUE(CopyFileW(engine_testing::TestHelperProgram().c_str(), x.At(name).c_str(), FALSE));
  // The helper runs from the target file itself, which holds it open.
  UniqueHandle process = engine_testing::StartWaitingProgram(x.At(name));
  ASSERT_TRUE(process);

  ASSERT_TRUE(x.Run());
  EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  // The start value is not 0, so a failed query cannot pass for the expected exit code.
  DWORD code = 99;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);  // ended, not finished on its own
  EXPECT_EQ(x.Content(name), "new program");
  EXPECT_FALSE(PathExists(x.At(name + L".old")));
}

TEST(Extraction, ALoadedModuleFoundByNoProgramNameIsMovedAside) {
  // "sub/held.dll" is written with a forward slash, so the in-use test does
  // not match the loaded module's path; the file can then only be moved.
  Extraction x(std::vector<ZipItem>{{"sub/", ""}, {"sub/held.dll", "new module"}});
  // The folder has to exist before the run to hold the old module, so the archive's own entry for
  // it meets a folder that is already there.
  ASSERT_TRUE(CreateDirectoryW(x.At(L"sub").c_str(), nullptr));
  const std::wstring dll = x.At(L"sub\\held.dll");
  ASSERT_TRUE(CopyFileW((testing_support::TestProgramFolder() + L"\\corvane_test_module.dll").c_str(), dll.c_str(), FALSE));
  const std::wstring program = x.temp.Join(L"ModuleHolder" + std::to_wstring(GetCurrentProcessId()) + L".exe");
  ASSERT_TRUE(CopyFileW(engine_testing::TestHelperProgram().c_str(), program.c_str(), FALSE));
  UniqueHandle process = engine_testing::StartWaitingProgram(program, dll);
  ASSERT_TRUE(process);
  // Windows lets the file of a loaded module be renamed but not overwritten, which is why moving
  // it aside frees the name for the new file.
  ASSERT_TRUE(x.Run());
  EXPECT_EQ(x.Content(L"sub\\held.dll"), "new module");
  // The program was not ended and still has the old module loaded, so the
  // moved-aside copy cannot be deleted and stays beside the new file.
  EXPECT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(PathExists(dll + L".old"));
  // Only the new file is recorded, under its entry name; the copy left beside it is not in the
  // list.
  EXPECT_EQ(x.manifest.Files(), (std::vector<std::wstring>{x.At(L"sub/held.dll")}));
  // Closing the handle would not end the helper, which still runs from one file in the temporary
  // folder and has another loaded, so it is ended before the fixture goes.
  TerminateProcess(process.get(), 1);
}
