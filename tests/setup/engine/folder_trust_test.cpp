// The folders an elevated install works in: what it makes and what it
// refuses to take from other users.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "setup/engine/install_folder.h"
#include "setup/engine/recovery/kept_stash.h"
#include "sys/files/file_state.h"
#include "sys/files/folder_walk.h"
#include "sys/files/shell_file_ops.h"
#include "sys/files/tree_removal.h"
#include "sys/security/folder_security.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"

using namespace engine_testing;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// "~<name>-<32 lowercase hex digits>.kept"
bool IsUnguessableKeptName(const std::wstring& name, const std::wstring& folderName) {
  const std::wstring head = L"~" + folderName + L"-", tail = L".kept";
  if (name.size() != head.size() + 32 + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  for (size_t i = head.size(); i < head.size() + 32; ++i) {
    if (!iswxdigit(name[i]) || iswupper(name[i])) return false;
  }
  return true;
}

// True when an entry of the access list lets Everyone write into `path`.
bool EveryoneMayWrite(const std::wstring& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  std::wstring name = path;
  if (GetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &raw) != ERROR_SUCCESS) {
    return false;
  }
  UniqueHlocal owner(raw);
  if (!dacl) return true;  // no list at all: everyone may do everything
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof everyone;
  CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone) &&
        (allowed->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL))) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(InstallFolderTrust, AnExistingFolderGetsTheProgramFolderRightsAndIsHeld) {
  TempFolder temp;
  const std::wstring folder = InstallFolderBelow(temp.Join(L"Games"));
  // Left by an earlier version, or made by hand, with rights every user may
  // write through.
  ASSERT_TRUE(CreateFolderTree(folder));
  PSECURITY_DESCRIPTOR open = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                   nullptr));
  UniqueHlocal openOwner(open);
  ASSERT_TRUE(SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, open));
  ASSERT_TRUE(EveryoneMayWrite(folder));

  UniqueFile held;
  ASSERT_EQ(PrepareInstallFolder(folder, &held), FolderReadiness::Ready);
  EXPECT_FALSE(EveryoneMayWrite(folder));
  ASSERT_TRUE(held);
  // Held as it was checked: it cannot be renamed away (and a link put in
  // its place) while the run works in it.
  EXPECT_FALSE(MoveFileW(folder.c_str(), (folder + L"-moved").c_str()));
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  held.reset();
  EXPECT_TRUE(MoveFileW(folder.c_str(), (folder + L"-moved").c_str()));
}

TEST(InstallFolderTrust, MakesWhatIsMissingAndRefusesLinksOnTheWay) {
  TempFolder temp;

  // Nothing there yet: every folder on the way is made, and those above the
  // installation folder are told, deepest first.
  const std::wstring fresh = InstallFolderBelow(temp.Join(L"fresh\\Games"));
  std::vector<std::wstring> made = {L"left from before"};
  EXPECT_EQ(PrepareInstallFolder(fresh, nullptr, &made), FolderReadiness::Ready);
  EXPECT_TRUE(FileOrFolderExists(fresh));
  EXPECT_EQ(InspectFolder(fresh), FolderTrust::Trusted);
  EXPECT_EQ(made, (std::vector<std::wstring>{temp.Join(L"fresh\\Games\\Orvell"), temp.Join(L"fresh\\Games"),
                                             temp.Join(L"fresh")}));
  // An earlier installation's folder, the installer's own: used as it is,
  // and nothing is made.
  ASSERT_TRUE(WriteFileBytes(fresh + L"\\ZanticGC.exe", "earlier"));
  EXPECT_EQ(PrepareInstallFolder(fresh, nullptr, &made), FolderReadiness::Ready);
  EXPECT_EQ(made, std::vector<std::wstring>{});
  std::string earlier;
  EXPECT_TRUE(ReadFileBytes(fresh + L"\\ZanticGC.exe", earlier));
  EXPECT_EQ(earlier, "earlier");

  // A link planted where "Orvell", the installation folder or a folder
  // above them will be: refused, and nothing is made where it leads.
  struct Case {
    const wchar_t* label;
    const wchar_t* linked;  // below the case's base
  };
  for (const Case& c : {Case{L"parent", L"Orvell"}, Case{L"leaf", L"Orvell\\ZanticGC"}, Case{L"above", L"Games"}}) {
    SCOPED_TRACE(testing_support::Utf8(c.label));
    const std::wstring base = temp.Join(c.label);
    const std::wstring victim = temp.Join(std::wstring(L"victim-") + c.label);
    ASSERT_TRUE(CreateFolderTree(victim));
    const std::wstring link = base + L"\\" + c.linked;
    ASSERT_TRUE(CreateFolderTree(link.substr(0, link.find_last_of(L'\\'))));
    ASSERT_TRUE(MakeFolderLink(link, victim));
    const std::wstring folder =
        std::wstring(c.linked) == L"Games" ? InstallFolderBelow(base + L"\\Games") : InstallFolderBelow(base);
    EXPECT_EQ(PrepareInstallFolder(folder), FolderReadiness::NotTrusted);
    EXPECT_TRUE(FolderListing(victim).empty());
  }

  // A file where a folder belongs, and a folder without a root.
  const std::wstring fileBase = temp.Join(L"file");
  ASSERT_TRUE(CreateFolderTree(fileBase));
  ASSERT_TRUE(WriteFileBytes(fileBase + L"\\Orvell", "not a folder"));
  EXPECT_EQ(PrepareInstallFolder(InstallFolderBelow(fileBase)), FolderReadiness::NotTrusted);
  EXPECT_EQ(PrepareInstallFolder(L"Orvell\\ZanticGC"), FolderReadiness::NoRoot);
  EXPECT_EQ(PrepareInstallFolder(L""), FolderReadiness::NoRoot);
}

// A run ended after it made the folders on its way and before its record
// could tell: its next run takes the folder that holds the installation
// folder as made (it goes again once empty at the uninstall) while it holds
// nothing but the empty installation folder and ended runs' hidden folders,
// and no folder above it.
TEST(InstallFolderTrust, TheEmptyHolderAnEndedRunMadeIsToldAsMade) {
  TempFolder temp;
  struct Case {
    const wchar_t* label;
    bool madeByTheInstaller;
    bool installFolderGone;
    const wchar_t* alsoInHolder;  // below the holder, or null
    const wchar_t* inInstallFolder;  // a file in the installation folder, or null
    bool toldAsMade;
  } cases[] = {
      {L"left-empty", true, false, nullptr, nullptr, true},
      {L"install-folder-gone-too", true, true, nullptr, nullptr, true},
      {L"made-by-hand", false, false, nullptr, nullptr, true},
      {L"with-an-ended-runs-hidden-folder", true, false, L"~ZanticGC-0123456789abcdef0123456789abcdef.kept", nullptr,
       true},
      {L"holds-another-product", true, false, L"Other", nullptr, false},
      {L"earlier-installation", true, false, nullptr, L"ZanticGC.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::Utf8(c.label));
    const std::wstring base = temp.Join(c.label);
    const std::wstring folder = InstallFolderBelow(base);
    const std::wstring holder = base + L"\\Orvell";
    if (c.madeByTheInstaller) {
      ASSERT_EQ(PrepareInstallFolder(folder), FolderReadiness::Ready);
      if (c.installFolderGone) ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    } else {
      ASSERT_TRUE(CreateFolderTree(folder));
    }
    if (c.alsoInHolder) ASSERT_TRUE(CreateFolderTree(holder + L"\\" + c.alsoInHolder));
    if (c.inInstallFolder) ASSERT_TRUE(WriteFileBytes(folder + L"\\" + c.inInstallFolder, "earlier"));
    std::vector<std::wstring> made;
    EXPECT_EQ(PrepareInstallFolder(folder, nullptr, &made), FolderReadiness::Ready);
    EXPECT_EQ(made, c.toldAsMade ? std::vector<std::wstring>{holder} : std::vector<std::wstring>{});
  }
}

TEST(InstallFolderTrust, AFolderAnotherUserMadeIsRefused) {
  TempFolder temp;
  const std::wstring base = temp.Join(L"D-Games");
  ASSERT_TRUE(CreateFolderTree(base + L"\\Orvell"));
  if (!GiveToAnotherUser(base + L"\\Orvell")) GTEST_SKIP() << "this test may not change a folder's owner";
  ASSERT_EQ(InspectFolder(base + L"\\Orvell"), FolderTrust::Untrusted);
  EXPECT_EQ(PrepareInstallFolder(InstallFolderBelow(base)), FolderReadiness::NotTrusted);
  EXPECT_FALSE(FileOrFolderExists(base + L"\\Orvell\\ZanticGC"));
  // Owned by another user above the installation folder's own.
  const std::wstring above = temp.Join(L"above");
  ASSERT_TRUE(CreateFolderTree(above + L"\\Games"));
  ASSERT_TRUE(GiveToAnotherUser(above + L"\\Games"));
  EXPECT_EQ(PrepareInstallFolder(InstallFolderBelow(above + L"\\Games")), FolderReadiness::NotTrusted);
  EXPECT_TRUE(FolderListing(above + L"\\Games").empty());
}

TEST(KeptFolders, HaveUnguessableNamesAndOnlyTheInstallersOwnAreCleanedUp) {
  TempFolder temp;
  const std::wstring parent = temp.Join(L"Orvell");
  const std::wstring folder = parent + L"\\ZanticGC";
  ASSERT_TRUE(CreateFolderTree(folder));
  ASSERT_TRUE(WriteFileBytes(folder + L"\\a.txt", "a"));
  // Left by runs that were ended: one made by an installer, one that
  // another user made under such a name, with a file of theirs in it.
  const std::wstring leftOver = parent + L"\\~ZanticGC-0123456789abcdef0123456789abcdef.kept";
  const std::wstring planted = parent + L"\\~ZanticGC-planted.kept";
  ASSERT_TRUE(CreateFolderWithRights(leftOver, kInstallerOwnSddl));
  ASSERT_TRUE(WriteFileBytes(leftOver + L"\\1", "old copy"));
  ASSERT_TRUE(CreateFolderTree(planted));
  ASSERT_TRUE(WriteFileBytes(planted + L"\\theirs.txt", "theirs"));
  const bool foreign = GiveToAnotherUser(planted);

  KeptFiles kept;
  ASSERT_TRUE(kept.TakeAway(folder + L"\\a.txt", folder));
  EXPECT_FALSE(FileOrFolderExists(folder + L"\\a.txt"));
  std::wstring hidden;
  for (const std::wstring& name : FolderListing(parent)) {
    if (name != L"ZanticGC" && FileOrFolderExists(parent + L"\\" + name + L"\\owner")) hidden = name;
  }
  EXPECT_TRUE(IsUnguessableKeptName(hidden, L"ZanticGC")) << testing_support::Utf8(hidden);
  EXPECT_EQ(InspectFolder(parent + L"\\" + hidden), FolderTrust::Trusted);

  kept.Discard();
  EXPECT_FALSE(FileOrFolderExists(parent + L"\\" + hidden));
  EXPECT_FALSE(FileOrFolderExists(leftOver));
  if (!foreign) GTEST_SKIP() << "this test may not change a folder's owner";
  std::string theirs;
  EXPECT_TRUE(ReadFileBytes(planted + L"\\theirs.txt", theirs));
  EXPECT_EQ(theirs, "theirs");
}

// The shared data folder below the system's application data: reached one
// folder at a time, never through a link (a Unix symbolic link stands in for
// a junction) nor through a folder another account owns (a foreign Unix
// owner stands in for it); what is refused is left untouched.
TEST(DataFolderWalk, OpensOnlyPlainFoldersWithTrustedOwnersAllTheWay) {
  TempFolder temp;
  const std::wstring relative = L"Orvell\\ZanticGameCenter";
  const std::wstring victim = temp.Join(L"victim");
  ASSERT_TRUE(CreateFolderTree(victim + L"\\ZanticGameCenter"));
  ASSERT_TRUE(WriteFileBytes(victim + L"\\ZanticGameCenter\\precious.txt", "precious"));
  enum class Plant { kNothing, kLink, kAnotherAccount, kFile, kMissing };
  struct Case {
    const char* label;
    const wchar_t* planted;  // below the case's root
    Plant plant;
    FolderWalk expected;
  };
  const Case cases[] = {
      {"plain folders", L"", Plant::kNothing, FolderWalk::kOpened},
      {"\"Orvell\" a link", L"Orvell", Plant::kLink, FolderWalk::kRefused},
      {"the data folder a link", L"Orvell\\ZanticGameCenter", Plant::kLink, FolderWalk::kRefused},
      {"\"Orvell\" another account's", L"Orvell", Plant::kAnotherAccount, FolderWalk::kRefused},
      {"the data folder another account's", L"Orvell\\ZanticGameCenter", Plant::kAnotherAccount,
       FolderWalk::kRefused},
      {"the data folder a file", L"Orvell\\ZanticGameCenter", Plant::kFile, FolderWalk::kRefused},
      {"no data folder", L"Orvell\\ZanticGameCenter", Plant::kMissing, FolderWalk::kMissing},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::wstring root = temp.Join(L"root" + std::to_wstring(index++));
    ASSERT_TRUE(CreateFolderTree(root + L"\\" + relative));
    const std::wstring planted = root + L"\\" + c.planted;
    if (c.plant == Plant::kLink || c.plant == Plant::kFile || c.plant == Plant::kMissing) {
      ASSERT_TRUE(RemoveDirectoryW((root + L"\\" + relative).c_str()));
      if (c.plant == Plant::kLink && std::wstring(c.planted) == L"Orvell") {
        ASSERT_TRUE(RemoveDirectoryW(planted.c_str()));
      }
    }
    if (c.plant == Plant::kLink) {
      ASSERT_TRUE(MakeFolderLink(planted, c.planted[6] ? victim + L"\\ZanticGameCenter" : victim));
    }
    if (c.plant == Plant::kFile) {
      ASSERT_TRUE(WriteFileBytes(planted, "not a folder"));
    }
    if (c.plant == Plant::kAnotherAccount && !GiveToAnotherUser(planted)) {
      GTEST_SKIP() << "this test may not change a folder's owner";
    }
    UniqueFile folder;
    EXPECT_EQ(OpenFolderBelow(root, relative, kTreeRemovalAccess, folder), c.expected);
    EXPECT_EQ(static_cast<bool>(folder), c.expected == FolderWalk::kOpened);
    // What was opened is deleted through the handle, and only that.
    if (folder) {
      EXPECT_TRUE(DeleteOpenTreeWithoutFollowingLinks(folder.get()));
    }
    folder.reset();
    if (c.expected == FolderWalk::kOpened) {
      EXPECT_FALSE(PathExists(root + L"\\" + relative));
    }
    if (c.plant == Plant::kLink) {
      ASSERT_TRUE(RemoveLinksBelow(root));
    }
  }
  std::string precious;
  EXPECT_TRUE(ReadFileBytes(victim + L"\\ZanticGameCenter\\precious.txt", precious));
  EXPECT_EQ(precious, "precious");
}
