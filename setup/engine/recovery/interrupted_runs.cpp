#include "setup/engine/recovery/interrupted_runs.h"

#include <windows.h>

#include <algorithm>

#include "setup/engine/recovery/hidden_folder.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/post_install.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/recovery/run_journal.h"
#include "setup/engine/recovery/run_record_rules.h"
#include "setup/engine/recovery/run_undo.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/engine/uninstall_steps.h"
#include "setup/package/install_paths.h"
#include "setup/package/uninstaller_config.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "setup/package/package_config.h"
#include "sys/files/path_compare.h"
#include "sys/system/shell_links.h"
#include "sys/files/shell_file_ops.h"
#include "sys/files/tree_removal.h"
#include "sys/base/unique_handle.h"

namespace {

// An install or update that had finished: its registration, once more.
void Finish(const std::wstring& hidden, const RunRecord& record) {
  ApplyRegistration(record.after);
  for (size_t number = 0; number < record.areas.size(); ++number)
    DeleteTreeWithoutFollowingLinks(hidden + L"\\" + AreaFolderName(number));
  for (const RunRecord::MovedAside& moved : record.movedAside) DeleteFileW(moved.aside.c_str());
}

// A user's uninstall: the product goes, as its configuration records it.
bool FinishRemoval(const RunRecord& record, IRunLog& log) {
  Json::Value config;
  if (!ParseUninstallerConfigText(record.removal, config) ||
      !IsSamePath(WithBackslashes(ConfigInstallFolder(config)), record.folder)) {
    return false;
  }
  CompleteRemoval(config, log);
  return true;
}

// Once the hidden folder beside the installation folder is gone: the
// folders that were made above the installation folder for a run that is
// taken back, or that a finished uninstall's install had made, each only
// while it is empty.
void RemoveEmptyFoldersAbove(const RunRecord& record, IRunLog& log) {
  Json::Value config;
  if (record.kind != RunKind::kUninstall) {
    RemoveFoldersWhileEmpty(RemovalScope(record.folder).FoldersAbove(record.createdParents), log);
  } else if (ParseUninstallerConfigText(record.removal, config)) {
    RemoveEmptyInstallationFolders(config, log);
  }
}

// The shortcut names a configuration gives: a package's, or an
// uninstaller's (under "setup").
void AddShortcutNames(const Json::Value& config, std::vector<std::wstring>& names) {
  for (const Json::Value* holder : {&config, config.isObject() ? &config["setup"] : &config}) {
    for (const char* list : {"desktop", "taskbar"}) {
      for (const ShortcutEntry& entry : ConfigShortcuts(*holder, list)) {
        if (IsPlainShortcutName(entry.name)) names.push_back(entry.name);
      }
    }
  }
}

// What a record found beside `installFolder` may name: the folder, the
// shortcuts of the running program's configuration (and, for an
// uninstall, of the configuration it records), and the registration's
// fixed texts.
RecordPlaces PlacesOf(const std::wstring& installFolder, const Json::Value& config, const RunRecord& record) {
  RecordPlaces places;
  places.folder = WithBackslashes(installFolder);
  std::vector<std::wstring> names;
  AddShortcutNames(config, names);
  Json::Value removal;
  if (record.kind == RunKind::kUninstall && ParseUninstallerConfigText(record.removal, removal))
    AddShortcutNames(removal, names);
  const std::wstring startMenu = StartMenuFolder();
  for (const std::wstring& folder :
       {GetDesktopFolder(true), GetDesktopFolder(false), GetQuickLaunchFolder(), startMenu}) {
    if (folder.empty()) continue;
    places.shortcutFolders.push_back(folder);
    for (const std::wstring& name : names) places.shortcutFiles.push_back(ShortcutPath(folder, name));
  }
  if (!startMenu.empty()) places.shortcutFolders.push_back(ContainingFolder(startMenu));
  for (const wchar_t* theme : {L"kestrel", L"5m5m", L"default"})
    places.fixedTexts.push_back({L"Publisher", PublisherForTheme(theme)});
  places.fixedTexts.push_back({L"DisplayName", kProductDisplayName});
  places.fixedTexts.push_back({L"HelpLink", CORVANE_PRODUCT_SITE});
  places.fixedTexts.push_back({L"Lang", L"2052"});
  return places;
}

}  // namespace

int SettleInterruptedRuns(const std::wstring& installFolder, IRunLog& log) {
  return SettleInterruptedRuns(installFolder, Json::Value(), log);
}

int SettleInterruptedRuns(const std::wstring& installFolder, const Json::Value& config, IRunLog& log) {
  int settled = 0;
  for (EndedRunFolder& ended : ClaimFoldersOfEndedRuns(installFolder, log)) {
    RunRecord record;
    std::wstring outcome;
    bool leftForLater = false;
    bool removeAbove = false;  // a run taken back, or an uninstall finished
    if (!LoadRunRecord(ended.folder.get(), record)) {
      // Ended before its record was written (nothing was changed yet), or
      // left by a version that kept no record: nothing to put back.
      outcome = L"no record: removed";
    } else if (const std::wstring refusal = RunRecordRefusal(record, PlacesOf(installFolder, config, record));
               !refusal.empty()) {
      // Not a record the installer wrote for this folder: nothing is done,
      // and the folder stays for an administrator to look at.
      outcome = L"refused, nothing done, left for an administrator: " + refusal;
      leftForLater = true;
    } else if (record.kind == RunKind::kUninstall) {
      removeAbove = FinishRemoval(record, log);
      outcome = removeAbove ? L"an uninstall ended half-way: finished"
                            : L"an uninstall ended half-way, whose record names another folder: dropped";
    } else if (record.committed) {
      Finish(ended.path, record);
      outcome = L"an install ended after it had succeeded: finished";
    } else if (TakeBackRun(ended.path, record, [&ended](const RunRecord& now) { return SaveRunRecord(ended.path, now); },
                           TakenBack::kFilesAndRegistration, log)) {
      removeAbove = true;
      outcome = L"an install ended half-way: what was there before is put back";
    } else {
      // What could not go back yet stays kept, with its record, for the
      // next start.
      outcome = L"an install ended half-way: put back in part, the rest stays kept for the next start";
      leftForLater = true;
    }
    log.Step(L"interrupted run " + Quoted(ended.path), outcome);
    if (leftForLater) continue;
    DeleteRunRecord(ended.path);
    ended.owner.reset();
    ended.folder.reset();
    DeleteTreeWithoutFollowingLinks(ended.path);
    if (removeAbove) RemoveEmptyFoldersAbove(record, log);
    ++settled;
  }
  return settled;
}
