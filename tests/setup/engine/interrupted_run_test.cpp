// Runs ended half-way, as the next start finds them: the record and the kept
// copies that a killed install or uninstall left beside the installation
// folder are made here by the same calls a run makes, then the run "dies"
// (its objects go without putting anything back or discarding it, and its
// owner file is no longer held), and the settling that every start does
// first must leave the state before the run or the state after it.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/engine/post_install.h"
#include "setup/engine/recovery/interrupted_runs.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/recovery/run_journal.h"
#include "setup/package/uninstaller_config.h"
#include "sys/files/file_state.h"
#include "sys/files/shell_file_ops.h"
#include "sys/json/json_text.h"
#include "sys/system/reg_key.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"

using namespace engine_testing;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

std::string Content(const std::wstring& path) {
  std::string bytes;
  return ReadFileBytes(path, bytes) ? bytes : "<missing>";
}

// A registration as the installer writes it for `folder`; `version` tells
// one from another.
void WriteRegistration(const std::wstring& folder, const wchar_t* version, DWORD channel) {
  RegKey uninstall, product;
  ASSERT_EQ(uninstall.Create(HKEY_LOCAL_MACHINE, kUninstallKey), ERROR_SUCCESS);
  ASSERT_EQ(uninstall.WriteString(L"UninstallString", (L"\"" + folder + L"\\unins000.exe\"").c_str()), ERROR_SUCCESS);
  ASSERT_EQ(uninstall.WriteString(L"DisplayVersion", version), ERROR_SUCCESS);
  ASSERT_EQ(product.Create(HKEY_CURRENT_USER, kProductKey), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(product.handle(), L"Channel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&channel),
                           sizeof channel),
            ERROR_SUCCESS);
}

class InterruptedRuns : public testing::Test {
 protected:
  TempFolder temp;
  std::wstring parent = temp.Join(L"Orvell");
  std::wstring folder = parent + L"\\ZanticGC";

  void SetUp() override { RemoveInstallationTraces(L"Interrupted"); }
  void TearDown() override { RemoveInstallationTraces(L"Interrupted"); }
  std::wstring At(const std::wstring& name) const { return folder + L"\\" + name; }
};

// How far the killed install or update got.
enum class Stage {
  kRecordBegun,       // the record written, nothing changed yet
  kEarlierTakenAway,  // the earlier installation's files and registration gone
  kHalfUnpacked,      // some new files written, others not
  kRegistered,        // everything written, not yet recorded as done
  kCommitted,         // recorded as done; the kept copies not yet deleted
  kPartlyDiscarded,   // some kept copies deleted
};

TEST_F(InterruptedRuns, AnUpdateEndedAtEachStageIsTakenBackOrFinished) {
  const struct {
    const char* label;
    Stage stage;
    bool finished;  // the state after the run; otherwise the state before it
  } cases[] = {
      {"record begun", Stage::kRecordBegun, false},
      {"earlier installation taken away", Stage::kEarlierTakenAway, false},
      {"half unpacked", Stage::kHalfUnpacked, false},
      {"registered, not committed", Stage::kRegistered, false},
      {"committed", Stage::kCommitted, true},
      {"committed, kept copies partly deleted", Stage::kPartlyDiscarded, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFolderTree(parent);
    // The earlier installation: two files, an empty folder, a registration.
    ASSERT_TRUE(CreateFolderTree(At(L"bin")) && CreateFolderTree(At(L"logs")));
    ASSERT_TRUE(WriteFileBytes(At(L"a.txt"), "old a") && WriteFileBytes(At(L"bin\\m.dll"), "old m"));
    WriteRegistration(folder, L"old", 1);
    {
      KeptFiles kept;
      RegistrationSnapshot before;
      before.Take();
      ASSERT_TRUE(kept.BeginRecord(folder, RunKind::kInstall, before.Recorded()));
      if (c.stage >= Stage::kEarlierTakenAway) {
        kept.WillTakeAway({At(L"a.txt"), At(L"bin\\m.dll")}, {At(L"bin"), At(L"logs")});
        ASSERT_TRUE(kept.TakeAway(At(L"a.txt"), folder));
        kept.TakeAwayTree(At(L"bin"), folder);
        kept.TakeAwayTree(At(L"logs"), folder);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
      }
      if (c.stage >= Stage::kHalfUnpacked) {
        kept.WillMake({At(L"a.txt"), At(L"bin\\m.dll"), At(L"new\\n.txt")}, {At(L"bin"), At(L"new")});
        ASSERT_TRUE(CreateFolderTree(At(L"new")) && CreateFolderTree(At(L"bin")));
        ASSERT_TRUE(WriteFileBytes(At(L"a.txt"), "new a") && WriteFileBytes(At(L"new\\n.txt"), "new n"));
      }
      if (c.stage >= Stage::kRegistered) {
        ASSERT_TRUE(WriteFileBytes(At(L"bin\\m.dll"), "new m"));
        WriteRegistration(folder, L"new", 2);
      }
      if (c.stage >= Stage::kCommitted) {
        RegistrationSnapshot after;
        after.Take();
        kept.Commit(after.Recorded());
        // Lost, as a killed Wine server loses what it had not saved.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
      }
      if (c.stage >= Stage::kPartlyDiscarded) {
        for (const std::wstring& name : FolderListing(parent)) {
          if (name[0] == L'~') {
            ASSERT_TRUE(DeleteFileW((parent + L"\\" + name + L"\\0\\a.txt").c_str()));
          }
        }
      }
    }  // the run dies here: nothing put back, nothing discarded
    ASSERT_EQ(FolderListing(parent).size(), 2u);

    EXPECT_EQ(SettleInterruptedRuns(folder), 1);
    EXPECT_EQ(FolderListing(parent), std::vector<std::wstring>{L"ZanticGC"});
    if (c.finished) {
      EXPECT_EQ(FolderListing(folder), (std::vector<std::wstring>{L"a.txt", L"bin", L"new"}));
      EXPECT_EQ(Content(At(L"a.txt")), "new a");
      EXPECT_EQ(Content(At(L"bin\\m.dll")), "new m");
      EXPECT_EQ(Content(At(L"new\\n.txt")), "new n");
      EXPECT_EQ(UninstallEntryString(L"DisplayVersion"), L"new");
    } else {
      EXPECT_EQ(FolderListing(folder), (std::vector<std::wstring>{L"a.txt", L"bin", L"logs"}));
      EXPECT_EQ(Content(At(L"a.txt")), "old a");
      EXPECT_EQ(FolderListing(At(L"bin")), std::vector<std::wstring>{L"m.dll"});
      EXPECT_EQ(Content(At(L"bin\\m.dll")), "old m");
      EXPECT_TRUE(FolderListing(At(L"logs")).empty());
      EXPECT_EQ(UninstallEntryString(L"DisplayVersion"), L"old");
    }
    RegKey product;
    DWORD channel = 0;
    ASSERT_EQ(product.Open(HKEY_CURRENT_USER, kProductKey, RegKey::kReadAccess), ERROR_SUCCESS);
    EXPECT_EQ(product.ReadDword(L"Channel", channel), ERROR_SUCCESS);
    EXPECT_EQ(channel, c.finished ? 2u : 1u);
    // Settled once: the next start finds nothing more.
    EXPECT_EQ(SettleInterruptedRuns(folder), 0);
  }
}

TEST_F(InterruptedRuns, AFreshInstallEndedHalfWayLeavesNothing) {
  ASSERT_TRUE(CreateFolderTree(folder));
  {
    KeptFiles kept;
    RegistrationSnapshot before;
    before.Take();
    ASSERT_TRUE(kept.BeginRecord(folder, RunKind::kInstall, before.Recorded()));
    kept.WillMake({At(L"a.txt"), At(L"bin\\m.dll"), At(L"bin\\sub\\x.txt"), At(L"bin\\sub\\y.txt")},
                  {At(L"bin"), At(L"bin\\sub")});
    // What goes into folders that are not there yet is recorded by the
    // outermost of them alone.
    std::wstring hidden;
    for (const std::wstring& name : FolderListing(parent)) {
      if (name[0] == L'~') hidden = parent + L"\\" + name;
    }
    RunRecord record;
    ASSERT_TRUE(LoadRunRecord(hidden, record));
    EXPECT_EQ(record.madeFiles, std::vector<std::wstring>{At(L"a.txt")});
    EXPECT_EQ(record.madeFolders, std::vector<std::wstring>{At(L"bin")});
    ASSERT_TRUE(CreateFolderTree(At(L"bin\\sub")) && WriteFileBytes(At(L"a.txt"), "new a") &&
                WriteFileBytes(At(L"bin\\m.dll"), "new m") && WriteFileBytes(At(L"bin\\sub\\x.txt"), "new x"));
    WriteRegistration(folder, L"new", 2);
  }
  EXPECT_EQ(SettleInterruptedRuns(folder), 1);
  EXPECT_TRUE(FolderListing(parent).empty());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
}

// "/D <base>" made "<base>" and "Orvell" for the installation folder: a
// fresh install taken back takes them away again once they are empty,
// never one that holds something by then.
TEST_F(InterruptedRuns, AFreshInstallEndedHalfWayTakesAwayTheEmptyFoldersItMadeAboveItsFolder) {
  const std::wstring base = temp.Join(L"Games"), orvell = base + L"\\Orvell", made = orvell + L"\\ZanticGC";
  for (bool baseHoldsMore : {false, true}) {
    SCOPED_TRACE(baseHoldsMore ? "the base holds something by then" : "nothing else there");
    ASSERT_TRUE(CreateFolderTree(made));
    {
      KeptFiles kept;
      RegistrationSnapshot before;
      before.Take();
      ASSERT_TRUE(kept.BeginRecord(made, RunKind::kInstall, before.Recorded(), std::string(), {orvell, base}));
      kept.WillMake({made + L"\\a.txt"}, {});
      ASSERT_TRUE(WriteFileBytes(made + L"\\a.txt", "new a"));
    }
    if (baseHoldsMore) {
      ASSERT_TRUE(WriteFileBytes(base + L"\\notes.txt", "the user's"));
    }
    EXPECT_EQ(SettleInterruptedRuns(made), 1);
    EXPECT_FALSE(FileOrFolderExists(orvell));
    EXPECT_EQ(FileOrFolderExists(base + L"\\notes.txt"), baseHoldsMore);
    EXPECT_EQ(FileOrFolderExists(base), baseHoldsMore);
    testing_support::RemoveTree(base);
  }
}

// Finished as the uninstall itself would have ended: with the folder above
// the installation folder when its install made it (it is empty by then),
// never when the install found it.
TEST_F(InterruptedRuns, AnUninstallEndedHalfWayIsFinished) {
  for (bool parentMade : {false, true}) {
    SCOPED_TRACE(parentMade ? "its install made the folder above" : "its install found the folder above");
    ASSERT_TRUE(CreateFolderTree(At(L"bin")));
    ASSERT_TRUE(WriteFileBytes(At(L"a.txt"), "a") && WriteFileBytes(At(L"bin\\m.dll"), "m") &&
                WriteFileBytes(At(L"unins000.exe"), "uninstaller"));
    InstallManifest manifest;
    manifest.AddFile(At(L"a.txt"));
    manifest.AddFolder(At(L"bin"));
    manifest.AddFile(At(L"bin\\m.dll"));
    if (parentMade) manifest.SetCreatedParents({parent});
    const Json::Value config = BuildUninstallerConfig(manifest, Json::Value(Json::objectValue), folder, 30077);
    WriteRegistration(folder, L"installed", 30077);
    {
      KeptFiles record;
      RegistrationSnapshot before;
      before.Take();
      ASSERT_TRUE(record.BeginRecord(folder, RunKind::kUninstall, before.Recorded(), WriteCompactJson(config)));
      ASSERT_TRUE(DeleteFileW(At(L"a.txt").c_str()));
    }
    EXPECT_EQ(SettleInterruptedRuns(folder), 1);
    EXPECT_TRUE(FolderListing(parent).empty());
    EXPECT_EQ(FileOrFolderExists(parent), !parentMade);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
  }
}

TEST_F(InterruptedRuns, ARunThatStillGoesIsLeftAlone) {
  ASSERT_TRUE(CreateFolderTree(folder));
  ASSERT_TRUE(WriteFileBytes(At(L"a.txt"), "old a"));
  KeptFiles kept;
  RegistrationSnapshot before;
  before.Take();
  ASSERT_TRUE(kept.BeginRecord(folder, RunKind::kInstall, before.Recorded()));
  ASSERT_TRUE(kept.TakeAway(At(L"a.txt"), folder));
  EXPECT_EQ(SettleInterruptedRuns(folder), 0);
  EXPECT_FALSE(FileOrFolderExists(At(L"a.txt")));
  EXPECT_TRUE(kept.RollBack());
  EXPECT_EQ(Content(At(L"a.txt")), "old a");
  EXPECT_EQ(FolderListing(parent), std::vector<std::wstring>{L"ZanticGC"});
}

// A record that someone other than the installer wrote, or that asks for
// more than the installer writes for the folder it lies beside, is refused
// whole: nothing it names is touched, and it stays for an administrator.
TEST_F(InterruptedRuns, APlantedRecordIsRefusedWhole) {
  const std::wstring victim = temp.Join(L"victim");
  const struct {
    const char* label;
    void (*plant)(RunRecord& record, const std::wstring& folder, const std::wstring& victim);
  } cases[] = {
      {"naming another folder",
       [](RunRecord& r, const std::wstring&, const std::wstring& v) {
         r.folder = v;
         r.madeFolders = {v + L"\\data"};
       }},
      {"a made folder outside",
       [](RunRecord& r, const std::wstring&, const std::wstring& v) { r.madeFolders = {v + L"\\data"}; }},
      {"an earlier folder's files moved over a file outside",
       [](RunRecord& r, const std::wstring& f, const std::wstring& v) {
         r.movedAside = {{f + L"\\a.txt", v + L"\\data\\keep.txt"}};
       }},
      {"an uninstaller of its own choosing",
       [](RunRecord& r, const std::wstring&, const std::wstring& v) {
         const std::wstring program = L"\"" + v + L"\\evil.exe\"";
         r.committed = true;
         r.after.uninstall = {true, {{L"UninstallString", REG_SZ,
                                      std::string(reinterpret_cast<const char*>(program.c_str()),
                                                  (program.size() + 1) * sizeof(wchar_t))}}};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteFolderTree(parent);
    DeleteFolderTree(victim);
    RemoveInstallationTraces(L"Interrupted");
    ASSERT_TRUE(CreateFolderTree(victim + L"\\data") && WriteFileBytes(victim + L"\\data\\keep.txt", "keep"));
    ASSERT_TRUE(CreateFolderTree(folder) && WriteFileBytes(At(L"a.txt"), "a"));
    std::wstring hidden;
    {
      // The installer's own hidden folder, as a run leaves it; its record
      // then replaced.
      KeptFiles kept;
      RegistrationSnapshot before;
      before.Take();
      ASSERT_TRUE(kept.BeginRecord(folder, RunKind::kInstall, before.Recorded()));
      for (const std::wstring& name : FolderListing(parent)) {
        if (name[0] == L'~') hidden = parent + L"\\" + name;
      }
      RunRecord record;
      ASSERT_TRUE(LoadRunRecord(hidden, record));
      c.plant(record, folder, victim);
      ASSERT_TRUE(SaveRunRecord(hidden, record));
    }
    EXPECT_EQ(SettleInterruptedRuns(folder), 0);
    EXPECT_EQ(Content(victim + L"\\data\\keep.txt"), "keep");
    EXPECT_EQ(Content(At(L"a.txt")), "a");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(FileOrFolderExists(RunRecordPath(hidden)));
    // And again at the next start: still nothing done.
    EXPECT_EQ(SettleInterruptedRuns(folder), 0);
    EXPECT_EQ(Content(victim + L"\\data\\keep.txt"), "keep");
  }
  DeleteFolderTree(victim);
}

// A hidden folder that is not the installer's own (made with the rights
// of the folder it lies in, or by another account) is not obeyed, however
// well-formed its record.
TEST_F(InterruptedRuns, AHiddenFolderThatIsNotTheInstallersOwnIsLeftAlone) {
  for (bool anotherAccount : {false, true}) {
    SCOPED_TRACE(anotherAccount ? "another account's" : "open to everyone");
    DeleteFolderTree(parent);
    ASSERT_TRUE(CreateFolderTree(folder) && WriteFileBytes(At(L"a.txt"), "a"));
    const std::wstring hidden = parent + L"\\~ZanticGC-0123456789abcdef0123456789abcdef.kept";
    ASSERT_TRUE(CreateFolderTree(hidden));
    RunRecord record;
    record.folder = folder;
    record.madeFiles = {At(L"a.txt")};  // a take-back would delete it
    ASSERT_TRUE(SaveRunRecord(hidden, record));
    if (anotherAccount && !GiveToAnotherUser(hidden)) GTEST_SKIP() << "this test may not change a folder's owner";
    EXPECT_EQ(SettleInterruptedRuns(folder), 0);
    EXPECT_EQ(Content(At(L"a.txt")), "a");
    EXPECT_TRUE(FileOrFolderExists(RunRecordPath(hidden)));
  }
}

}  // namespace
