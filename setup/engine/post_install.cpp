#include "setup/engine/post_install.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "net/report.h"
#include "setup/engine/folder_access.h"
#include "setup/engine/recovery/hidden_folder.h"
#include "setup/package/install_errors.h"
#include "setup/package/install_paths.h"
#include "setup/engine/package_commands.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/recovery/run_points.h"
#include "setup/package/package_config.h"
#include "setup/package/package_reader.h"
#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "sys/files/file_contents.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/text/number_text.h"
#include "sys/system/os_version.h"
#include "sys/system/reg_key.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "sys/base/thread.h"
#include "sys/text/utf8_text.h"
#include "sys/system/version_info.h"

#ifndef CORVANE_PRODUCT_SITE
#define CORVANE_PRODUCT_SITE L"https://www.orvell-zantic.com/"
#endif

using Microsoft::WRL::ComPtr;

namespace {

const wchar_t kDataSubfolder[] = L"Orvell\\ZanticGameCenter";

std::wstring TargetOf(const InstallJob& job, const ShortcutEntry& entry) {
  return job.installFolder + L"\\" + WithBackslashes(entry.file);
}

std::wstring SpecialFolderCreated(int csidl) {
  wchar_t path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE) ? path : L"";
}

void CreateDesktopShortcuts(const InstallJob& job, const PackageConfig& package) {
  for (const ShortcutEntry& entry : package.desktop) {
    const std::wstring target = TargetOf(job, entry);
    if (!entry.name.empty() && !entry.file.empty() && FileOrFolderExists(target)) CreateDesktopShortcut(entry.name, target);
  }
}

void CreateQuickLaunchShortcutsAndPins(const InstallJob& job, const PackageConfig& package) {
  for (const ShortcutEntry& entry : package.taskbar) {
    const std::wstring target = TargetOf(job, entry);
    if (entry.name.empty() || entry.file.empty() || !FileOrFolderExists(target)) continue;
    CreateQuickLaunchShortcut(entry.name, target);
    if (IsNt6OrLater()) {
      const std::wstring link = ShortcutPath(GetQuickLaunchFolder(), entry.name);
      ShellExecuteW(nullptr, L"taskbarpin", link.c_str(), nullptr, nullptr, 0);
    }
  }
}

// Start-menu links carry the name as their description, and are made
// whether or not the target is there.
void CreateStartMenuShortcuts(const InstallJob& job, const PackageConfig& package) {
  const std::wstring folder = StartMenuFolder();
  if (folder.empty()) return;
  CreateFolderTree(folder);
  // One initialisation for all links, undone at the end when it took; in
  // the multithreaded apartment, which makes no window (see CreateShortcut).
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (const ShortcutEntry& entry : package.desktop) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(__uuidof(ShellLink), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) continue;
    link->SetPath(TargetOf(job, entry).c_str());
    link->SetDescription(entry.name.c_str());
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(link.As(&file))) file->Save(ShortcutPath(folder, entry.name).c_str(), TRUE);
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

// Undoes the taskbar pins the steps above made: the shell keeps them where
// no record of the run can name them (the links themselves are files the
// record names).
void UnpinTaskbarLinks(const PackageConfig& package) {
  if (!IsNt6OrLater()) return;
  for (const ShortcutEntry& entry : package.taskbar) {
    if (entry.name.empty()) continue;
    const std::wstring link = ShortcutPath(GetQuickLaunchFolder(), entry.name);
    if (FileOrFolderExists(link)) ShellExecuteW(nullptr, L"taskbarunpin", link.c_str(), nullptr, nullptr, 0);
  }
}

std::wstring UninstallerPath(const InstallJob& job) { return job.installFolder + L"\\unins000.exe"; }

// What the steps below make outside the extracted files, told to the run's
// record before they are made: the links, the uninstaller and the
// Start-menu folder.
void RecordWhatTheStepsMake(const InstallJob& job, const PackageConfig& package, bool desktop, bool quickLaunch,
                            KeptFiles& kept) {
  std::vector<std::wstring> files = {UninstallerPath(job)};
  const std::wstring startMenu = StartMenuFolder();
  for (const ShortcutEntry& entry : package.desktop) {
    if (entry.name.empty()) continue;
    if (desktop) files.push_back(ShortcutPath(GetDesktopFolder(true), entry.name));
    if (!startMenu.empty()) files.push_back(ShortcutPath(startMenu, entry.name));
  }
  for (const ShortcutEntry& entry : package.taskbar) {
    if (quickLaunch && !entry.name.empty()) files.push_back(ShortcutPath(GetQuickLaunchFolder(), entry.name));
  }
  std::vector<std::wstring> folders;
  if (!startMenu.empty()) folders = {ContainingFolder(startMenu), startMenu};
  kept.WillMake(files, folders);
}

bool WriteUninstaller(const InstallJob& job, const PackageConfig& package, long channel, const std::string& image,
                      uint32_t payloadOffset, const InstallManifest& manifest, KeptFiles& kept, IRunLog& log) {
  // The configuration text goes straight into the image: with thousands of
  // files it is long, and is not held twice.
  const std::string bytes = payload::BuildUninstallerImage(
      image, payloadOffset, UninstallerConfigTextBound(manifest), [&](std::string& out) {
        AppendUninstallerConfigText(out, manifest, package, job.installFolder, static_cast<int>(channel));
      });
  const std::wstring path = UninstallerPath(job);
  if (bytes.empty()) return false;
  // An older uninstaller there is kept until this one is in place for good.
  if (FileOrFolderExists(path)) kept.KeepBeforeOverwrite(path, job.installFolder);
  ClearWriteError();
  if (!WriteWholeFile(path, bytes)) {
    log.FileFailed(FileAction::kWrite, path, LastWriteError(path));
    return false;
  }
  // The image as written holds the offset already; writing it once more is
  // a second chance, and a file that cannot be opened for it stays as
  // written.
  if (!RewritePayloadOffsetSlot(path, payloadOffset)) {
    const DWORD error = GetLastError();
    log.Step(L"uninstaller", L"its payload offset slot could not be written again (error " + DecimalText(error) +
                                 L"); the file stays as written");
  }
  return true;
}

LONG WriteDword(RegKey& key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key.handle(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// What deployment tools read from the uninstall entry besides the values
// the product has always written.
struct EntryFacts {
  std::wstring displayVersion;  // empty when the launcher has no version resource
  DWORD estimatedKiB = 0;
  std::wstring installDate;     // yyyymmdd, local time
};

EntryFacts InstalledEntryFacts(const InstallJob& job, const InstallManifest& manifest) {
  EntryFacts facts;
  uint32_t most = 0, least = 0;
  if (GetFileVersionNumbers(job.installFolder + L"\\" + kLauncherFileName, most, least))
    facts.displayVersion = Utf8ToUtf16(pe::VersionText(most, least));
  uint64_t bytes = 0;
  auto add = [&bytes](const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(WithBackslashes(file).c_str(), GetFileExInfoStandard, &data))
      bytes += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  };
  for (const std::wstring& file : manifest.Files()) add(file);
  add(UninstallerPath(job));
  facts.estimatedKiB = static_cast<DWORD>(std::min<uint64_t>((bytes + 1023) / 1024, 0xFFFFFFFFu));
  SYSTEMTIME today;
  GetLocalTime(&today);
  facts.installDate = UnsignedDecimalText(today.wYear, 4) + UnsignedDecimalText(today.wMonth, 2) +
                      UnsignedDecimalText(today.wDay, 2);
  return facts;
}

// Both keys with all their values: ERROR_SUCCESS, or the error of the first
// key or value that could not be written.
LONG WriteRegistration(const InstallJob& job, long channel, const EntryFacts& facts) {
  const std::wstring uninstaller = QuotedProgramPath(UninstallerPath(job));
  LONG failed = ERROR_SUCCESS;
  auto note = [&failed](LONG result) {
    if (failed == ERROR_SUCCESS) failed = result;
  };
  RegKey key;
  if (LONG created = key.Create(HKEY_LOCAL_MACHINE, kUninstallKey)) return created;
  note(key.WriteString(L"DisplayName", kProductDisplayName));
  note(key.WriteString(L"DisplayIcon", uninstaller.c_str()));
  note(key.WriteString(L"HelpLink", CORVANE_PRODUCT_SITE));
  note(key.WriteString(L"UninstallString", uninstaller.c_str()));
  note(key.WriteString(L"Publisher", PublisherForTheme(job.theme)));
  note(key.WriteString(L"Lang", L"2052"));
  note(WriteDword(key, L"Channel", static_cast<DWORD>(channel)));
  // The entry as deployment tools and Apps & Features read it. A version
  // left by an earlier installation must not stand for this one.
  if (facts.displayVersion.empty()) {
    RegDeleteValueW(key.handle(), L"DisplayVersion");
  } else {
    note(key.WriteString(L"DisplayVersion", facts.displayVersion.c_str()));
  }
  note(key.WriteString(L"InstallLocation", job.installFolder.c_str()));
  note(WriteDword(key, L"EstimatedSize", facts.estimatedKiB));
  note(key.WriteString(L"InstallDate", facts.installDate.c_str()));
  note(key.WriteString(L"QuietUninstallString", (uninstaller + L" /q").c_str()));
  note(WriteDword(key, L"NoModify", 1));
  note(WriteDword(key, L"NoRepair", 1));
  RegKey product;
  if (LONG created = product.Create(HKEY_CURRENT_USER, kProductKey)) return created;
  note(WriteDword(product, L"Channel", static_cast<DWORD>(channel)));
  note(product.WriteString(L"Theme", job.theme.c_str()));
  return failed;
}

std::wstring RegistrationText(const EntryFacts& facts) {
  return L"written (DisplayVersion " + (facts.displayVersion.empty() ? L"unknown" : facts.displayVersion) +
         L", EstimatedSize " + DecimalText(facts.estimatedKiB) + L" KiB, InstallDate " + facts.installDate + L")";
}

// An installation without its uninstaller or its registration could be
// neither removed nor updated: the caller takes the whole run back from its
// record (KeptFiles::RollBack), files, links and registration alike.
int FailWithPinsUndone(const PackageConfig& package) {
  UnpinTaskbarLinks(package);
  return kExtractFailed;
}

}  // namespace

const wchar_t* PublisherForTheme(const std::wstring& theme) {
  if (theme == L"kestrel") return L"\x5317\x4EAC" L"Kestrel" L"\x7F51\x7EDC\x6280\x672F\x6709\x9650\x516C\x53F8";
  if (theme == L"5m5m") return L"\x5317\x4EAC" L"Wendle" L"\x4FE1\x606F\x6280\x672F\x6709\x9650\x516C\x53F8";
  return L"\x6DF1\x5733\x5E02" L"Orvell" L"\x79D1\x6280\x80A1\x4EFD\x6709\x9650\x516C\x53F8";
}

DataFolder SharedDataFolderParts() {
  const std::wstring user = SpecialFolderCreated(CSIDL_APPDATA);
  if (!user.empty() && FileOrFolderExists(user + L"\\" + kDataSubfolder)) return {user, kDataSubfolder};
  const std::wstring common = SpecialFolderCreated(CSIDL_COMMON_APPDATA);
  return common.empty() ? DataFolder() : DataFolder{common, kDataSubfolder};
}

std::wstring SharedDataFolder() {
  const DataFolder data = SharedDataFolderParts();
  return data.base.empty() ? std::wstring() : data.base + L"\\" + data.relative;
}

int RunPostInstallSteps(IEngineHost& host, const InstallJob& job, const PackageConfig& package,
                        const std::string& installerImage, uint32_t payloadOffset, const InstallManifest& manifest,
                        KeptFiles& kept, InstallOutcome& outcome) {
  // One channel for the report, the registration and the uninstaller: the
  // package's, or the earlier installation's when an update took it over.
  const long channel = host.Report().channel;
  // The desktop links, the Start-menu links and the uninstaller do not
  // depend on one another, and saving a link waits on the shell: the links
  // are made on threads of their own (each in an apartment of its own)
  // while this one goes on. (A thread that cannot start leaves its links to
  // this one.)
  const bool quickLaunch = host.QuickLaunchChosen() && !IsWindows10();
  RecordWhatTheStepsMake(job, package, host.DesktopShortcutsChosen(), quickLaunch, kept);
  CHThread desktopLinks, startMenuLinks;
  if (host.DesktopShortcutsChosen() &&
      !desktopLinks.Start([&job, &package](CHThread*) { CreateDesktopShortcuts(job, package); })) {
    CreateDesktopShortcuts(job, package);
  }
  if (!startMenuLinks.Start([&job, &package](CHThread*) { CreateStartMenuShortcuts(job, package); }))
    CreateStartMenuShortcuts(job, package);
  SetProgressMilestone(host, 85, 100);
  if (quickLaunch) CreateQuickLaunchShortcutsAndPins(job, package);
  IRunLog& log = host.Log();
  const bool uninstallerWritten =
      WriteUninstaller(job, package, channel, installerImage, payloadOffset, manifest, kept, log);
  desktopLinks.WaitWithMessages();
  startMenuLinks.WaitWithMessages();
  log.Step(L"shortcuts", std::wstring(host.DesktopShortcutsChosen() ? L"desktop, " : L"") +
                             (quickLaunch ? L"Quick Launch, " : L"") + L"Start menu");
  if (!uninstallerWritten) {
    log.Step(L"uninstaller", L"could not be written");
    return FailWithPinsUndone(package);
  }
  log.Step(L"uninstaller", L"written: " + Quoted(UninstallerPath(job)));
  outcome.launchPath = job.installFolder + L"\\" + package.lastRun;
  outcome.instrun = package.instrun;
  const DataFolder data = SharedDataFolderParts();
  StartPackageCommands(job.installFolder, package.instOptions, log);
  // Only the shared data folder is opened to all users; the installation
  // folder holds programs that administrators run and keeps its inherited
  // rights.
  if (IsNt6OrLater() && !data.base.empty()) OpenFolderToEveryone(data.base, data.relative);
  host.Report().version = 0;
  const EntryFacts facts = InstalledEntryFacts(job, manifest);
  if (const LONG failed = WriteRegistration(job, channel, facts)) {
    log.Step(L"registration", L"could not be written (error " + DecimalText(failed) + L")");
    return FailWithPinsUndone(package);
  }
  log.Step(L"registration", RegistrationText(facts));
  PassRunPoint(RunPoint::kRegistered);
  // Installed for good, and recorded so with the registration as written
  // (flushed first): a run ended from here on is finished by the next start.
  FlushRegistration();
  RegistrationSnapshot written;
  written.Take();
  kept.Commit(written.Recorded());
  PassRunPoint(RunPoint::kCommitted);
  SetProgressPosition(host, 100);
  const ReportFields& report = host.Report();
  log.Step(L"report", Utf8ToUtf16(ReportOutcomeText(
                          ReportEvent(report.operation, report.version, report.channel, report.lValue, L"", 0))));
  StartPackageCommands(job.installFolder, package.instRun, log);
  // What was kept of the earlier installation goes, with what killed runs
  // left beside the folder.
  kept.Discard();
  RemoveFoldersOfKilledRuns(job.installFolder);
  host.PostOperationDone();
  return kInstallOk;
}
