// Extraction of real archives into real folders, with rollback and the
// locked-file handling.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "setup/engine/extraction/product_archive.h"
#include "setup/engine/process_control.h"
#include "setup/package/install_paths.h"
#include "sys/base/unique_handle.h"
#include "sys/files/shell_file_ops.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"

using engine_testing::MakeZip;
using engine_testing::PathExists;
using engine_testing::ZipItem;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// The archive lies inside a larger file, between a program-like head and a
// signature-like tail, as it does in an installer: it is read in place.
const std::string kHead = "MZ" + std::string(3000, '\x90');
const std::string kTail(700, '\x5A');

struct Extraction {
  TempFolder temp;
  std::wstring folder = temp.Join(L"Program Files (x86)\\Orvell\\ZanticGC");
  std::wstring file = temp.Join(L"setup.bin");
  std::string zip;
  InstallManifest manifest;

  explicit Extraction(const std::vector<ZipItem>& items) : zip(MakeZip(items)) {
    CreateDirectoryW(temp.Join(L"Program Files (x86)").c_str(), nullptr);
    CreateDirectoryW(temp.Join(L"Program Files (x86)\\Orvell").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  // Opens the archive (the check of its directory) and, when that passes,
  // extracts it.
  bool Run() {
    opened = false;
    WriteFileBytes(file, kHead + zip + kTail);
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ProductArchive archive;
    opened = archive.Open(handle.get(), kHead.size(), zip.size());
    if (!opened) return false;
    // As the install worker does: taken back whole on failure, the files
    // written over deleted on success.
    KeptFiles kept;
    const bool extracted = archive.Extract(folder, manifest, kept);
    if (extracted) {
      kept.Discard();
    } else {
      kept.RollBack();
    }
    return extracted;
  }
  bool opened = false;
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
  // Recorded as Windows paths.
  EXPECT_EQ(x.manifest.Files(), (std::vector<std::wstring>{x.At(L"data\\sub\\level.bin"), x.At(L"ZanticGC.exe"),
                                                           x.At(L"\x6E38\x620F\\readme.txt")}));
  // The last entry is a file whose name as stored has only forward slashes:
  // its containing folder is recorded as the installation folder, which
  // ends the list.
  EXPECT_EQ(x.manifest.Folders(),
            (std::vector<std::wstring>{x.At(L"data"), x.At(L"data\\sub"), x.At(L"\x6E38\x620F"), x.folder}));
}

TEST(Extraction, AnEmptyArchiveSucceedsWithEmptyLists) {
  Extraction x({});
  ASSERT_TRUE(x.Run());
  EXPECT_TRUE(x.manifest.Files().empty());
  EXPECT_TRUE(x.manifest.Folders().empty());
}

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
    Extraction x(c.items);
    EXPECT_FALSE(x.Run());
    EXPECT_TRUE(x.FolderIsEmpty());
    EXPECT_FALSE(PathExists(x.temp.Join(L"Program Files (x86)\\Orvell\\escaped.txt")));
    EXPECT_FALSE(PathExists(x.temp.Join(L"Program Files (x86)\\up")));
    EXPECT_FALSE(PathExists(L"C:\\escaped.txt"));
  }
}

TEST(Extraction, ATruncatedArchiveFailsWithoutWritingAnything) {
  Extraction x({{"a.txt", std::string(100000, 'a')}, {"b.txt", "b"}});
  x.zip.resize(x.zip.size() / 2);
  EXPECT_FALSE(x.Run());
  EXPECT_FALSE(x.opened);
  EXPECT_TRUE(x.FolderIsEmpty());
}

TEST(Extraction, DamagedEntryDataFailAndUndoEverything) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  Extraction x({{"a/", ""}, {"a/first.txt", "intact"}, {"second.txt", text}});
  std::string& bytes = x.zip;
  // Damage the compressed data of the last entry, after its local header.
  const size_t header = bytes.rfind(std::string("PK\x03\x04", 4));
  ASSERT_NE(header, std::string::npos);
  for (size_t at = header + 30 + 10 + 40; at < header + 30 + 10 + 60; ++at) bytes[at] = static_cast<char>(~bytes[at]);
  EXPECT_FALSE(x.Run());
  EXPECT_TRUE(x.opened);
  EXPECT_TRUE(x.FolderIsEmpty());
}

TEST(Extraction, AProgramHoldingATargetIsEndedAndTheFileRewritten) {
  const std::wstring name = L"ZanticHeld" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  Extraction x(std::vector<ZipItem>{{testing_support::Utf8(name), "new program"}});
  ASSERT_TRUE(CopyFileW(engine_testing::TestHelperProgram().c_str(), x.At(name).c_str(), FALSE));
  // The helper runs from the target file itself, which holds it open; a
  // program of the same name runs from another folder.
  UniqueHandle process = engine_testing::StartWaitingProgram(x.At(name));
  ASSERT_TRUE(process);
  const std::wstring elsewhere = x.temp.Join(name);
  ASSERT_TRUE(CopyFileW(engine_testing::TestHelperProgram().c_str(), elsewhere.c_str(), FALSE));
  UniqueHandle sameName = engine_testing::StartWaitingProgram(elsewhere);
  ASSERT_TRUE(sameName);

  ASSERT_TRUE(x.Run());
  EXPECT_TRUE(engine_testing::EndsWithCodeZero(process.get()));  // ended, not finished on its own
  EXPECT_EQ(x.Content(name), "new program");
  EXPECT_FALSE(PathExists(x.At(name + L".old")));
  EXPECT_EQ(WaitForSingleObject(sameName.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "left running";
  TerminateProcess(sameName.get(), 1);
  WaitForSingleObject(sameName.get(), 60000);
}

// Entry names use "/" as ZIP archives do, the paths of running programs and
// loaded modules "\\": a file of a sub-folder is still found by the programs
// that hold it.
TEST(Extraction, ProgramsHoldingAFileOfASubFolderAreEndedAndTheFileRewritten) {
  const struct {
    const char* what;
    bool module;  // loaded by a program elsewhere, else run itself
  } cases[] = {{"a program run from the sub-folder", false}, {"a module of the sub-folder loaded elsewhere", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring name = L"Held" + std::to_wstring(GetCurrentProcessId()) + (c.module ? L".dll" : L".exe");
    Extraction x(std::vector<ZipItem>{{"bin/", ""}, {"bin/sub/", ""}, {"bin/sub/" + testing_support::Utf8(name), "new"}});
    ASSERT_TRUE(CreateDirectoryW(x.At(L"bin").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(x.At(L"bin\\sub").c_str(), nullptr));
    const std::wstring target = x.At(L"bin\\sub\\" + name);
    const std::wstring original = c.module ? testing_support::TestProgramFolder() + L"\\corvane_test_module.dll"
                                           : engine_testing::TestHelperProgram();
    ASSERT_TRUE(CopyFileW(original.c_str(), target.c_str(), FALSE));
    std::wstring program = target;
    if (c.module) {
      program = x.temp.Join(L"ModuleHolder" + std::to_wstring(GetCurrentProcessId()) + L".exe");
      ASSERT_TRUE(CopyFileW(engine_testing::TestHelperProgram().c_str(), program.c_str(), FALSE));
    }
    UniqueHandle process = engine_testing::StartWaitingProgram(program, c.module ? target : L"");
    ASSERT_TRUE(process);

    ASSERT_TRUE(x.Run());
    EXPECT_TRUE(engine_testing::EndsWithCodeZero(process.get()));  // ended, not finished on its own
    EXPECT_EQ(x.Content(L"bin\\sub\\" + name), "new");
    EXPECT_FALSE(PathExists(target + L".old"));
    EXPECT_EQ(x.manifest.Files(), std::vector<std::wstring>{target});
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 60000);
  }
}

TEST(Extraction, AModuleLoadedByTheInstallerItselfIsMovedAside) {
  // The installer's own process is never ended, and nothing else holds the
  // module: the file can then only be moved.
  Extraction x(std::vector<ZipItem>{{"sub/", ""}, {"sub/held.dll", "new module"}});
  ASSERT_TRUE(CreateDirectoryW(x.At(L"sub").c_str(), nullptr));
  const std::wstring dll = x.At(L"sub\\held.dll");
  ASSERT_TRUE(CopyFileW((testing_support::TestProgramFolder() + L"\\corvane_test_module.dll").c_str(), dll.c_str(), FALSE));
  HMODULE module = LoadLibraryW(dll.c_str());
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(x.Run());
  EXPECT_EQ(x.Content(L"sub\\held.dll"), "new module");
  // Still loaded here, so the moved-aside copy cannot be deleted and stays
  // beside the new file.
  EXPECT_TRUE(PathExists(dll + L".old"));
  EXPECT_EQ(x.manifest.Files(), (std::vector<std::wstring>{dll}));
  FreeLibrary(module);
}

TEST(Extraction, HostileEntriesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string name;
    int method = -1;  // a compression method written over the real one
    int flags = -1;
  } cases[] = {
      {"name of 1024 bytes", std::string(1024, 'n')},
      {"name of 1100 bytes", "sub/" + std::string(1096, 'n')},
      {"NUL", "NUL"},
      {"COM1.txt", "COM1.txt"},
      {"LPT1.log", "LPT1.log"},
      {"AUX as a folder", "aux/readme.txt"},
      {"CON as a directory entry", "bin/con/"},
      {"conin$", "CONIN$"},
      {"bzip2 entry", "packed.bin", 12},
      {"unknown method", "packed.bin", 99},
      {"encrypted entry", "secret.bin", -1, 1 | (1 << 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Extraction x({{"a/", ""}, {"a/one.txt", "1"}, {c.name, std::string(3000, 'c')}});
    if (c.method >= 0) {
      ASSERT_TRUE(engine_testing::SetMethod(x.zip, 2, static_cast<uint16_t>(c.method)));
    }
    if (c.flags >= 0) {
      ASSERT_TRUE(engine_testing::SetFlags(x.zip, 2, static_cast<uint16_t>(c.flags)));
    }
    EXPECT_FALSE(x.Run());
    EXPECT_FALSE(x.opened);
    EXPECT_TRUE(x.FolderIsEmpty());
  }
}

TEST(Extraction, AnEntryThatDoesNotOpenFailsAndUndoesEverything) {
  // The directory is sound, the last entry's local header is not: found only
  // while extracting, after the first files are written.
  Extraction x({{"res/img/a.png", "a"}, {"deep/er/b.txt", "b"}, {"broken.txt", "c"}});
  const size_t last = x.zip.rfind(std::string("PK\x03\x04", 4));
  ASSERT_NE(last, std::string::npos);
  x.zip[last + 3] = '\x09';
  EXPECT_FALSE(x.Run());
  EXPECT_TRUE(x.opened);
  EXPECT_TRUE(x.FolderIsEmpty());  // the folders that only the names implied go too
}

TEST(Extraction, FilesInFoldersWithoutDirectoryEntriesInstall) {
  Extraction x({{"res/img/a.png", "png"},
                {"res/img/b.png", "png2"},
                {"res/snd/c.ogg", "ogg"},
                {"deep\\er\\d.txt", "d"},
                {"mixed/sep\\e.txt", "e"},
                {"top.txt", "top"}});
  ASSERT_TRUE(x.Run());
  EXPECT_EQ(x.Content(L"res\\img\\a.png"), "png");
  EXPECT_EQ(x.Content(L"res\\img\\b.png"), "png2");
  EXPECT_EQ(x.Content(L"res\\snd\\c.ogg"), "ogg");
  EXPECT_EQ(x.Content(L"deep\\er\\d.txt"), "d");
  EXPECT_EQ(x.Content(L"mixed\\sep\\e.txt"), "e");
  EXPECT_EQ(x.Content(L"top.txt"), "top");
  // Recorded as Windows paths; the folder list keeps its one slot for the
  // containing folder before the last backslash of the name as stored,
  // which ends with the installation folder itself.
  EXPECT_EQ(x.manifest.Files(), (std::vector<std::wstring>{x.At(L"res\\img\\a.png"), x.At(L"res\\img\\b.png"),
                                                           x.At(L"res\\snd\\c.ogg"), x.At(L"deep\\er\\d.txt"),
                                                           x.At(L"mixed\\sep\\e.txt"), x.At(L"top.txt")}));
  EXPECT_EQ(x.manifest.Folders(), (std::vector<std::wstring>{x.folder}));
}

// The uninstaller records, for a file, the folder before the last backslash
// of its name as the archive stores it (forward slashes were not separators
// there): with forward slashes only, the installation folder itself. An
// archive that ends with a file ends the folder list with it.
TEST(Extraction, TheFolderRecordedForAFileEndsBeforeTheLastBackslashOfItsStoredName) {
  const struct {
    const char* last;
    const wchar_t* recorded;  // below the installation folder; empty for the folder itself
  } cases[] = {
      {"top.txt", L""}, {"a/b/c.txt", L""}, {"a\\b\\c.txt", L"a\\b"}, {"a/b\\c.txt", L"a\\b"}, {"a\\b/c.txt", L"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    Extraction x({{"x/", ""}, {"x/one.txt", "1"}, {c.last, "last"}});
    ASSERT_TRUE(x.Run());
    const std::wstring recorded = *c.recorded ? x.At(c.recorded) : x.folder;
    EXPECT_EQ(x.manifest.Folders(), (std::vector<std::wstring>{x.At(L"x"), recorded}));
    EXPECT_EQ(x.manifest.Files().back(), x.At(WithBackslashes(testing_support::Wide(c.last))));
  }
}

TEST(Extraction, TheMovedAsideSlotKeepsTheOldPathWhenTheMoveFails) {
  // A target that cannot be written, deleted or moved (held without any
  // sharing, by no program the in-use test could name), and the ".old" copy
  // an earlier attempt left beside it, held too.
  Extraction first(std::vector<ZipItem>{{"held.dll", "new module"}});
  const std::wstring held = first.At(L"held.dll");
  ASSERT_TRUE(WriteFileBytes(held, "old module"));
  ASSERT_TRUE(WriteFileBytes(held + L".old", "older module"));
  {
    UniqueFile holdTarget(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueFile holdOld(CreateFileW((held + L".old").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holdTarget && holdOld);
    EXPECT_FALSE(first.Run());
    EXPECT_TRUE(first.opened);
  }
  EXPECT_EQ(first.Content(L"held.dll"), "old module");
  // The slot still names the ".old" path: the next file written (by the next
  // extraction of this process) removes the copy left from before.
  Extraction next(std::vector<ZipItem>{{"other.txt", "x"}});
  ASSERT_TRUE(next.Run());
  EXPECT_FALSE(PathExists(held + L".old"));
  EXPECT_EQ(first.Content(L"held.dll"), "old module");
}
