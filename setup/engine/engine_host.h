#pragma once
// What the install and uninstall engines need from the window that drives
// them: its mode and choices, the report fields, the status line, the progress
// bar and the completion messages. The installer window implements it; the
// tests and the engine demo implement it too.

// The engines send reports over Windows Sockets, whose header must come
// before the rest of the Windows headers.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "net/report.h"
#include "setup/engine/run_log.h"
#include "sys/base/lock.h"
#include "sys/base/thread.h"
#include "sys/files/known_folders.h"

// Posted to the window at the end of a successful install or uninstall, and
// after a failed install (both parameters 0).
constexpr UINT OperationDoneMessage = 0x8401;
constexpr UINT OperationFailedMessage = 0x8402;

// The fields that go into the statistics event report.
struct ReportFields {
  long operation = kReportFreshInstall;  // or kReportUninstall, kReportInstallOver
  long version = 0;
  long channel = 30001;
  long lValue = 1;
};

class IEngineHost {
 public:
  virtual ~IEngineHost() = default;

  // The window's mode: true for the uninstaller, false for the installer.
  virtual bool IsUninstallMode() const = 0;

  // Check boxes of the install pages.
  virtual bool DesktopShortcutsChosen() const = 0;
  virtual bool QuickLaunchChosen() const = 0;

  // Choices of the uninstall page: the emulator, its game data, the reasons
  // ticked (numbers 1 to 5, ascending) and the feedback text.
  virtual bool UninstallEmulatorChosen() const = 0;
  virtual bool DeleteGameDataChosen() const = 0;
  virtual std::vector<int> ChosenReasons() const = 0;
  virtual std::wstring FeedbackText() const = 0;

  virtual ReportFields& Report() = 0;

  virtual void SetStatusText(const std::wstring& text) = 0;

  // The progress bar's position may be changed only while ProgressLock() is
  // held; the target is a plain value that the window's timer moves towards.
  virtual CHLock& ProgressLock() = 0;
  virtual void SetProgressPosition(int percent) = 0;
  virtual void SetProgressTarget(int percent) = 0;

  // The window whose messages are dispatched while the engines wait, and to
  // which the completion messages go. May be null (then nothing is posted).
  virtual HWND Window() const = 0;
  // Posts OperationDoneMessage or OperationFailedMessage to the window.
  virtual void PostOperationDone() = 0;
  virtual void PostOperationFailed() = 0;
  // A failed install's code, before OperationFailedMessage: the window shows
  // its message; a host without one does nothing.
  virtual void TellInstallFailure(int /*code*/) {}

  // The log of the run ("/log"); one that writes nothing unless the host
  // has one.
  virtual IRunLog& Log() { return NoRunLog(); }

  // The program started as the desktop user to delete the user's own
  // download folders (user_folder_removal.h): this program itself, which
  // knows the switch, unless the host runs elsewhere (a test).
  virtual std::wstring UserFolderRemover() const { return GetModulePath(); }

  // Starts `body` on `thread` for an engine that would rather not wait for
  // it; false when no thread could be had, and the engine then does the
  // work on its own thread. A host may refuse every thread (a test of the
  // engines on a machine out of threads).
  virtual bool StartThread(CHThread& thread, CHThread::Body body) { return thread.Start(std::move(body)); }
};

// A host whose choices and report fields are plain members and which has no
// window: for driving the engines without the installer window (the engine
// demo, the tests).
class PlainEngineHost : public IEngineHost {
 public:
  bool uninstallMode = false;
  bool desktop = true;
  bool quickLaunch = false;
  bool emulator = false;
  bool gameData = false;
  std::vector<int> reasons;
  std::wstring feedback;
  ReportFields report;
  IRunLog* log = nullptr;  // none: nothing is logged

  bool IsUninstallMode() const override { return uninstallMode; }
  bool DesktopShortcutsChosen() const override { return desktop; }
  bool QuickLaunchChosen() const override { return quickLaunch; }
  bool UninstallEmulatorChosen() const override { return emulator; }
  bool DeleteGameDataChosen() const override { return gameData; }
  std::vector<int> ChosenReasons() const override { return reasons; }
  std::wstring FeedbackText() const override { return feedback; }
  ReportFields& Report() override { return report; }
  CHLock& ProgressLock() override { return lock_; }
  HWND Window() const override { return nullptr; }
  IRunLog& Log() override { return log ? *log : NoRunLog(); }

 private:
  CHLock lock_;
};

// Sets the position under the progress lock, then the new target.
void SetProgressMilestone(IEngineHost& host, int position, int target);
// Sets only the position, under the progress lock.
void SetProgressPosition(IEngineHost& host, int position);
