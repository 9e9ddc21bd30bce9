#pragma once
// CLHubframe: the one window of the interactive installer and uninstaller.
// Its creation step takes what the start-up found to the pages; it drives the
// install and uninstall engines as their IEngineHost.

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "setup/engine/engine_host.h"
#include "setup/engine/install_job.h"
#include "setup/package/package_config.h"
#include "sys/base/thread.h"
#include "sys/base/unique_handle.h"
#include "ui/frame/frame_window.h"

class UIResource;
class UIButton;
class UICheckBox;
class UILabel;
class UIPane;
class UIProgress;
class CXEdit;
class CXEditCtrl;
class CLShadwWnd;

class CLHubframe : public UIFrameWindow, public IEngineHost {
 public:
  // Window size of every page.
  static constexpr int kWidth = 528;
  static constexpr int kHeight = 348;

  // Takes the package file, its configuration and settings as the start-up
  // found them, the command line's "/update" and "/D" argument (which leads
  // to the first installation folder), for the uninstaller's temporary copy
  // the installed uninstaller that it stands for, and the log of the run.
  // The install worker reads the product's archive from the package file.
  CLHubframe(const std::wstring& packagePath, const Json::Value& config, const PackageSettings& settings,
             bool update, const std::wstring& folderArgument, const std::wstring& installedUninstaller,
             IRunLog& log = NoRunLog());
  ~CLHubframe() override;

  // The installer's own file as held open since the start: the install reads
  // its archive through it, never by the file's name again. Without it the
  // package is opened by `packagePath`.
  void SetPackageFile(void* heldPackage) { packageFile_ = heldPackage; }

  LRESULT OnCreate(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  void OnTimerFired(UINT_PTR timerId) override;
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- IEngineHost ---
  bool IsUninstallMode() const override { return mode_ == PackageMode::kUninstaller; }
  bool DesktopShortcutsChosen() const override;
  bool QuickLaunchChosen() const override;
  bool UninstallEmulatorChosen() const override;
  bool DeleteGameDataChosen() const override;
  std::vector<int> ChosenReasons() const override;
  std::wstring FeedbackText() const override;
  ReportFields& Report() override { return report_; }
  void SetStatusText(const std::wstring& text) override;
  CHLock& ProgressLock() override { return progressLock_; }
  void SetProgressPosition(int percent) override;
  void SetProgressTarget(int percent) override { progressTarget_ = percent; }
  HWND Window() const override { return hwnd_; }
  void PostOperationDone() override;
  void PostOperationFailed() override;
  void TellInstallFailure(int code) override;
  IRunLog& Log() override { return log_; }

 private:
  struct Transition {
    UIPane* from;
    UIPane* to;
    bool forward;
  };

  // Posted by the creation step: the pages after the first are built when
  // the window has painted (the message comes after the first paint).
  static constexpr UINT kBuildLaterPagesMessage = 0x8403;

  // Creation step pieces (installer_window_start.cpp).
  bool RunCreationStep();
  void CreateShadows();
  void PlaceShadows(const WINDOWPOS& position);
  void SizeAndCentre();
  void BuildLaterPages();

  // Pages (installer_window_pages.cpp). The first page of each mode is built in
  // the creation step; the others, which nobody sees before a click, once
  // the window has painted its first frame.
  void BuildInstallFirstPage();
  void BuildInstallLaterPages();
  void BuildUninstallFirstPage();
  void BuildUninstallLaterPages();
  UIPane* AddPage(bool visible);
  void BuildTitle();

  // Clicks and transitions (installer_window_flow.cpp); the work (installer_window_work.cpp).
  void ChooseFolder();
  void StartInstall(UIPane* fromPage);
  void StartWork();
  void InstallThreadRoutine();
  void LaunchProduct();
  void StartTransition(UIPane* from, UIPane* to, bool forward);
  void AnimationRoutine();
  void SetBothInstallButtonsEnabled(bool enabled);
  void ShowError(const wchar_t* text);
  bool WorkRunning() const;

  // Fields, in the order the window keeps them.
  std::wstring installFolder_;
  // The installation folder as it was checked, held until the window goes:
  // nobody renames it or swaps it for a link while the installer works in it.
  UniqueFile heldInstallFolder_;
  std::vector<std::wstring> foldersMadeAbove_;  // made by the install starts of this run, deepest first
  std::wstring packagePath_;
  void* packageFile_ = nullptr;
  PackageMode mode_ = PackageMode::kInstaller;
  std::unique_ptr<UIResource> skin_;
  CXEdit* pathEdit_ = nullptr;
  UIButton* quickInstallButton_ = nullptr;
  UIButton* customInstallButton_ = nullptr;
  UIButton* browseButton_ = nullptr;
  bool update_ = false;
  UICheckBox* agreeBox_ = nullptr;
  UIButton* licenceLink_ = nullptr;
  UIButton* customLink_ = nullptr;
  UICheckBox* desktopBox_ = nullptr;
  UICheckBox* quickLaunchBox_ = nullptr;
  UIProgress* progressBar_ = nullptr;
  UIButton* tryNowButton_ = nullptr;
  UIButton* retryButton_ = nullptr;
  UICheckBox* deleteDataBox_ = nullptr;
  UICheckBox* emulatorBox_ = nullptr;
  UIButton* backButton_ = nullptr;
  UIPane* quickPage_ = nullptr;
  UIPane* customPage_ = nullptr;
  UIPane* progressPage_ = nullptr;
  UIPane* finishPage_ = nullptr;
  UIPane* failurePage_ = nullptr;
  UIPane* reasonPage_ = nullptr;
  UIPane* uninstallProgressPage_ = nullptr;
  UIPane* uninstallDonePage_ = nullptr;
  UIButton* uninstallButton_ = nullptr;
  UIButton* cancelButton_ = nullptr;
  UILabel* statusLabel_ = nullptr;
  UIButton* doneButton_ = nullptr;
  UICheckBox* reasonBoxes_[5] = {};
  CXEditCtrl* otherReasonBox_ = nullptr;
  int channel_ = 30001;
  std::wstring theme_;
  std::wstring installedUninstaller_;
  ReportFields report_;  // operation code, version, channel and l value
  CHThread workerThread_;
  Json::Value config_;
  // The launch path and the instrun copy: written by the install worker
  // before it posts its done message, read by the window after it.
  InstallOutcome outcome_;
  std::map<int, std::wstring> errorTable_;
  std::shared_ptr<CLShadwWnd> leftShadow_, topShadow_, rightShadow_, bottomShadow_;
  volatile LONG progressTarget_ = 0;
  int progressPosition_ = 0;  // mirrors the bar's position, under the progress lock
  CHLock progressLock_;
  UINT_PTR progressTimer_ = 0;
  std::vector<Transition*> transitionQueue_;
  CHThread animationThread_;
  CHLock queueLock_;

  // The close button was used while work runs: the window goes when the
  // work has ended, so that no half-written installation is left behind.
  bool closeRequested_ = false;
  bool laterPagesBuilt_ = false;
  bool uninstallRunning_ = false;
  IRunLog& log_;
};
