#pragma once
// Fixtures of the engine tests: ZIP archives and installers made on the spot,
// a host that records what the engines tell the window, and clean-up of the
// registry keys and shortcuts that an installation leaves in the prefix.

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/engine/engine_host.h"
#include "sys/base/unique_handle.h"
#include "tests/net/loopback_servers.h"

namespace engine_testing {

// Data of an entry that are not what its records say (the records keep the
// size and CRC-32 of the whole content).
enum class EntryDamage {
  kNone,
  kStoredCutShort,    // stored, and only the first half of the content is there
  kDeflateEndsEarly,  // deflated, and the stream ends after the first half
  kWrongCrc,          // deflated whole, but the recorded CRC-32 differs in one bit
};

struct ZipItem {
  std::string name;     // as stored; a trailing "/" makes a directory entry
  std::string content;
  EntryDamage damage = EntryDamage::kNone;
};

// A ZIP archive with the items in order (names flagged as UTF-8).
std::string MakeZip(const std::vector<ZipItem>& items);

// Hand-made damage to an archive made by MakeZip: a field of one entry's
// local header and of its central directory record (entries counted from 0).
// False when the archive has no such entry.
bool PatchEntry(std::string& zip, int entry, size_t localOffset, size_t centralOffset, uint16_t value);
bool SetMethod(std::string& zip, int entry, uint16_t method);
bool SetFlags(std::string& zip, int entry, uint16_t flags);

// The product's display name as UTF-8, and a package configuration with one
// desktop (and Start-menu) shortcut of that name to "ZanticGC.exe".
extern const char kProductNameUtf8[];
std::string ConfigWithDesktopShortcut(int channel);

// A string or DWORD value of the product's uninstall entry; "<missing>" or
// 0xDEADBEEF when the key or the value cannot be read.
std::wstring UninstallEntryString(const wchar_t* name);
DWORD UninstallEntryDword(const wchar_t* name);
bool KeyExists(HKEY root, const wchar_t* path);

// An installer: the stub program's image, the configuration and the archive.
bool WriteInstaller(const std::wstring& path, const std::wstring& stubProgram, const std::string& configText,
                    const std::string& archive);

// The console stand-in for the installer window (tools/engine-demo), whose
// uninstaller copies can run a real uninstall.
std::wstring EngineDemoProgram();
// The test helper program (tests/sys/helpers).
std::wstring TestHelperProgram();
// The installer program itself, as it is packed into installers.
std::wstring CorvaneProgram();
// What lies in the temporary folder under names of the uninstaller's
// temporary copies ("ZanticGC" and "ZanticGC-*"), apart from empty folders
// (Wine keeps a folder whose delete-on-close handle closes before the
// running copy's file is gone; the next move removes it): nothing once every
// uninstall is over. Waits up to `ms` for that.
std::vector<std::wstring> RelocationLeftovers(DWORD ms = 60000);
// Points TMP and TEMP of this process, and of the programs it starts, at
// `folder` while it lives; puts them back when it ends.
class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const std::wstring& folder);
  ~TemporaryFolderOverride();
  TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
  TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

 private:
  wchar_t savedTmp_[MAX_PATH] = {};
  wchar_t savedTemp_[MAX_PATH] = {};
};

// Waits up to `ms` for `path` to be gone (the uninstaller's copy removes the
// installed uninstaller's file and folder a moment after the first instance
// ends); true once it is.
bool GoneWithin(const std::wstring& path, DWORD ms = 60000);

// The removals waiting for the next start of Windows (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT), "|" after each path as written there.
std::wstring PendingRemovals();
// Carries out the waiting removals of paths inside `folder` as the next start
// of Windows would, and forgets them all.
void RemoveAsAtNextStart(const std::wstring& folder);
// Forgets the waiting removals, so that nothing of a test is left for the
// next start of Windows.
void ForgetPendingRemovals();

// Records what the engines tell the window.
class RecordingHost : public PlainEngineHost {
 public:
  RecordingHost() { quickLaunch = true; }

  std::vector<std::wstring> statusTexts;
  std::vector<std::string> progress;   // "position N" / "target N"
  bool positionSetWithoutLock = false;
  int doneMessages = 0;
  int failedMessages = 0;

  void SetStatusText(const std::wstring& text) override { statusTexts.push_back(text); }
  void SetProgressPosition(int percent) override;
  void SetProgressTarget(int percent) override { progress.push_back("target " + std::to_string(percent)); }
  void PostOperationDone() override { ++doneMessages; }
  void PostOperationFailed() override { ++failedMessages; }
  // The real program deletes the user's download folders (this test
  // program would not know the switch).
  std::wstring UserFolderRemover() const override { return CorvaneProgram(); }
};

// Starts a copy of the test helper that loads `dllToLoad` (when given) and
// waits until it is ended (at most until this test program ends); returns
// once it runs, or an empty owner.
UniqueHandle StartWaitingProgram(const std::wstring& program, const std::wstring& dllToLoad = L"");
// True when `process` ends within a minute with exit code 0, as a process
// that the installer ends does (one that ends on its own gives another code).
bool EndsWithCodeZero(HANDLE process);
// A stand-in for the user's desktop shell (the test desktop has none): a
// helper whose window is the shell window until it is ended. Empty when it
// could not become the shell.
UniqueHandle StartShellStandIn();

// Removes what an installation registers outside its folder: both registry
// keys, the shortcuts named `shortcutName` and the Start-menu folder.
void RemoveInstallationTraces(const std::wstring& shortcutName);

bool PathExists(const std::wstring& path);
// The names directly in a folder, without "." and "..", sorted.
std::vector<std::wstring> FolderListing(const std::wstring& folder);

// Makes `link` a symbolic link to the folder `target`. Wine cannot make NTFS
// junctions (FSCTL_SET_REPARSE_POINT is not supported, CreateSymbolicLinkW
// does nothing), but it shows a Unix symbolic link as a reparse point and
// follows it as Windows follows a junction; the link is made by starting the
// system's ln. True once the link shows as a reparse point.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);
// Makes another account the owner of `path`, as when a limited user made it:
// the Unix owner changes to an account that is not this one, which Wine
// shows as a foreign owner. False where this test may not change owners
// (it runs without root rights).
bool GiveToAnotherUser(const std::wstring& path);
// Removes every link below `folder` (made with MakeFolderLink), which Wine
// cannot delete itself. True when the system's find ran.
bool RemoveLinksBelow(const std::wstring& folder);
// The Unix path of a Windows path, through Wine's own export; empty where
// there is none.
std::wstring UnixPath(const std::wstring& path);

// Runs a shell script of the Unix side (mounting, links) and returns what it
// writes (without the final line break) to the file named by its first
// argument, or an empty text when it writes none within `timeoutMs`. Wine does not wait for Unix
// programs, so the script tells when it is done through that file.
std::string RunUnixScript(const std::string& script, DWORD timeoutMs = 60000);

// One line of a run's log ("/log"): the process that wrote it and its text
// after the time stamp.
struct RunLogLine {
  unsigned long processId = 0;
  std::string text;         // UTF-8, as written
  bool wellFormed = false;  // "yyyy-mm-dd hh:mm:ss.mmm [process] " in front, "\r\n" after
};
// The lines of a log file; empty when there is none.
std::vector<RunLogLine> ReadRunLog(const std::wstring& path);
// The first line at or after `from` whose text starts with `prefix`, or
// lines.size().
size_t FindRunLogLine(const std::vector<RunLogLine>& lines, const std::string& prefix, size_t from = 0);
// The whole log as text, for failure messages.
std::string RunLogText(const std::vector<RunLogLine>& lines);

// The *.zip files directly in the temporary folder.
std::vector<std::wstring> TemporaryZipFiles();

// A statistics service on 127.0.0.1 for the life of the object: the
// programs and engines of this process, and the programs it starts, report
// to it (CORVANE_STATS_HOST).
struct StatsService {
  net_testing::WinsockUser winsock;
  net_testing::RecordingHttpServer server{
      net_testing::ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}};
  StatsService();
  ~StatsService();
  // The request paths received, in order.
  std::vector<std::string> Paths() const;
};

}  // namespace engine_testing
