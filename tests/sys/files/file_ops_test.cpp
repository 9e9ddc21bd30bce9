#include <gtest/gtest.h>

#include <string>

#include "sys/files/file_contents.h"
#include "sys/files/shell_file_ops.h"
#include "tests/common/test_support.h"

using testing_support::ReadFileBytes;
using testing_support::RemoveTree;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Content(const std::wstring& path) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(path, bytes)) << testing_support::Utf8(path);
  return bytes;
}

// A small tree: a.txt, sub\b.txt, sub\deeper\c.txt.
void MakeTree(const std::wstring& root) {
  ASSERT_TRUE(CreateFolderTree(root + L"\\sub\\deeper"));
  ASSERT_TRUE(WriteFileBytes(root + L"\\a.txt", "a"));
  ASSERT_TRUE(WriteFileBytes(root + L"\\sub\\b.txt", "bb"));
  ASSERT_TRUE(WriteFileBytes(root + L"\\sub\\deeper\\c.txt", "ccc"));
}

TEST(ShellFileOps, CreateFolderTreeMakesEveryParentAndAcceptsExistingFolders) {
  TempFolder temp;
  std::wstring deep = temp.Join(L"one\\two\\\x6e38\x620f");
  EXPECT_TRUE(CreateFolderTree(deep));
  EXPECT_TRUE(Exists(deep));
  EXPECT_TRUE(CreateFolderTree(deep));
  EXPECT_TRUE(CreateFolderTree(temp.path()));
  ASSERT_TRUE(WriteFileBytes(temp.Join(L"file"), "x"));
  EXPECT_FALSE(CreateFolderTree(temp.Join(L"file\\below")));  // a file is in the way
}

TEST(ShellFileOps, CopyAndMoveFilesAndFolderTrees) {
  TempFolder temp;
  MakeTree(temp.Join(L"tree"));

  ASSERT_TRUE(CopyPath(temp.Join(L"tree"), temp.Join(L"copy")));
  EXPECT_EQ(Content(temp.Join(L"copy\\sub\\deeper\\c.txt")), "ccc");
  EXPECT_TRUE(Exists(temp.Join(L"tree\\a.txt")));

  // A copy over an older file replaces it without asking.
  ASSERT_TRUE(WriteFileBytes(temp.Join(L"old.txt"), "older content"));
  ASSERT_TRUE(CopyPath(temp.Join(L"tree\\sub\\b.txt"), temp.Join(L"old.txt")));
  EXPECT_EQ(Content(temp.Join(L"old.txt")), "bb");

  ASSERT_TRUE(MovePath(temp.Join(L"copy"), temp.Join(L"moved")));
  EXPECT_FALSE(Exists(temp.Join(L"copy")));
  EXPECT_EQ(Content(temp.Join(L"moved\\a.txt")), "a");

  // The way the extraction moves a locked file aside, over an older ".old" file.
  ASSERT_TRUE(WriteFileBytes(temp.Join(L"tool.dll.old"), "stale"));
  ASSERT_TRUE(WriteFileBytes(temp.Join(L"tool.dll"), "current"));
  ASSERT_TRUE(MovePath(temp.Join(L"tool.dll"), temp.Join(L"tool.dll.old")));
  EXPECT_FALSE(Exists(temp.Join(L"tool.dll")));
  EXPECT_EQ(Content(temp.Join(L"tool.dll.old")), "current");

  EXPECT_FALSE(CopyPath(temp.Join(L"missing"), temp.Join(L"x")));
}

TEST(ShellFileOps, DeleteFileQuietly) {
  TempFolder temp;
  EXPECT_FALSE(DeleteFileQuietly(temp.Join(L"missing.lnk")));
  ASSERT_TRUE(WriteFileBytes(temp.Join(L"there.lnk"), "x"));
  EXPECT_TRUE(DeleteFileQuietly(temp.Join(L"there.lnk")));
  EXPECT_FALSE(Exists(temp.Join(L"there.lnk")));
  EXPECT_TRUE(Exists(temp.path()));
}

TEST(ShellFileOps, DeleteFolderTreeRefusesRootsAndWildcards) {
  // A marker in the root of drive C shows that nothing there was touched.
  const std::wstring marker = L"C:\\corvane-root-marker-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  ASSERT_TRUE(WriteFileBytes(marker, "keep"));
  TempFolder temp;
  MakeTree(temp.Join(L"tree"));

  const std::wstring refused[] = {
      L"C:\\", L" C:\\ ", L"\tC:\\\r\n", L"C:", L"", L"   ", L"C:\\\\", L"C:\\.", L"C:/", L"c:\\.\\",
      temp.Join(L"tree\\*"), temp.Join(L"tre?"),
      // Shares and device spellings of roots, and device paths that are no
      // folder of a drive or share.
      L"\\\\server\\share\\", L"\\\\server\\share", L"\\\\server", L"//server/share/", L"\\\\server\\share\\..",
      L"\\\\127.0.0.1\\C$\\", L"\\\\localhost\\c$", L"\\\\.\\C:\\", L"\\\\?\\C:\\", L"\\\\.\\C:\\.", L"\\\\?\\c:",
      L"\\??\\C:\\", L"\\\\?\\UNC\\server\\share\\", L"\\\\.\\UNC\\127.0.0.1\\C$", L"\\\\.\\PhysicalDrive0",
      L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\", L"\\\\.\\GLOBALROOT\\Device\\HarddiskVolume1\\",
  };
  for (const auto& path : refused) {
    EXPECT_TRUE(IsUnsafeToDeleteAsTree(path)) << testing_support::Utf8(path);
    EXPECT_FALSE(DeleteFolderTree(path)) << testing_support::Utf8(path);
  }
  EXPECT_EQ(Content(marker), "keep");
  EXPECT_EQ(Content(temp.Join(L"tree\\sub\\deeper\\c.txt")), "ccc");
  DeleteFileW(marker.c_str());

  // Folders below a root pass, in every spelling.
  const std::wstring passing[] = {L"\\\\server\\share\\folder", L"\\\\?\\" + temp.Join(L"tree"), L"\\\\.\\UNC\\s\\sh\\f",
                                  L"C:\\Program Files\\Orvell"};
  for (const std::wstring& path : passing) {
    EXPECT_FALSE(IsUnsafeToDeleteAsTree(path)) << testing_support::Utf8(path);
  }
}

TEST(ShellFileOps, DeleteFolderTreeRemovesAFolderBelowARootWithItsContents) {
  const std::wstring belowRoot = L"C:\\cv" + std::to_wstring(GetCurrentProcessId() % 100);
  RemoveTree(belowRoot);
  MakeTree(belowRoot);
  ASSERT_FALSE(IsUnsafeToDeleteAsTree(belowRoot));
  EXPECT_TRUE(DeleteFolderTree(belowRoot));
  EXPECT_FALSE(Exists(belowRoot));
  EXPECT_TRUE(Exists(L"C:\\windows"));

  TempFolder temp;
  MakeTree(temp.Join(L"tree"));
  SetFileAttributesW(temp.Join(L"tree\\sub\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFolderTree(temp.Join(L"tree")));
  EXPECT_FALSE(Exists(temp.Join(L"tree")));
  EXPECT_FALSE(DeleteFolderTree(temp.Join(L"tree")));  // gone already
}

TEST(FileContents, WholeFileRoundTripAcrossManyReadBlocks) {
  TempFolder temp;
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>((i * 7) & 0xFF);
  const std::wstring path = temp.Join(L"big.bin");
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  std::string read = "stale";
  ASSERT_TRUE(ReadWholeFile(path, read));
  EXPECT_EQ(read, bytes);

  // Rewriting truncates; an empty file reads as empty.
  ASSERT_TRUE(WriteWholeFile(path, "short"));
  ASSERT_TRUE(ReadWholeFile(path, read));
  EXPECT_EQ(read, "short");
  ASSERT_TRUE(WriteWholeFile(path, ""));
  ASSERT_TRUE(ReadWholeFile(path, read));
  EXPECT_EQ(read, "");

  read = "stale";
  EXPECT_FALSE(ReadWholeFile(temp.Join(L"missing"), read));
  EXPECT_EQ(read, "");
  EXPECT_FALSE(WriteWholeFile(temp.Join(L"no-such-folder\\file"), "x"));
}

TEST(FileContents, ReadWholeFileSharesOnlyReading) {
  TempFolder temp;
  const std::wstring path = temp.Join(L"locked.bin");
  ASSERT_TRUE(WriteWholeFile(path, "data"));
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  std::string read;
  EXPECT_FALSE(ReadWholeFile(path, read));  // someone is writing it
  CloseHandle(writer);
  EXPECT_TRUE(ReadWholeFile(path, read));
  EXPECT_EQ(read, "data");
}

TEST(FileContents, WriteFileRangeClipsToTheBytesThatAreThere) {
  TempFolder temp;
  const std::string bytes = "abcdefgh";
  struct {
    size_t offset, count;
    const char* written;
  } const cases[] = {
      {0, 8, "abcdefgh"}, {2, 3, "cde"}, {5, 100, "fgh"}, {8, 4, ""}, {100, 5, ""}, {3, 0, ""},
  };
  for (const auto& c : cases) {
    const std::wstring path = temp.Join(L"range.bin");
    ASSERT_TRUE(WriteFileRange(path, bytes, c.offset, c.count)) << c.offset << "+" << c.count;
    EXPECT_EQ(Content(path), c.written) << c.offset << "+" << c.count;
  }
}

TEST(FileContents, WriteReportsBytesThatDoNotReachTheDisk) {
  // Wine maps drive Z to the Linux root, whose /dev/full refuses every write.
  const std::wstring full = L"Z:\\dev\\full";
  HANDLE probe = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no device that is always full";
  CloseHandle(probe);
  EXPECT_FALSE(WriteWholeFile(full, std::string(100000, 'x')));
  EXPECT_FALSE(WriteFileRange(full, "abc", 1, 1));
}

}  // namespace
