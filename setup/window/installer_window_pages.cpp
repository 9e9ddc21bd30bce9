// The pages of the installer window and the controls on them, as the skin
// package places and draws them.
#include "setup/window/installer_window.h"

#include "setup/engine/default_choices.h"
#include "sys/system/os_version.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/control_kinds.h"
#include "ui/controls/label.h"
#include "ui/controls/pane.h"
#include "ui/controls/progress.h"
#include "ui/edit/x_edit.h"
#include "ui/edit/x_edit_ctrl.h"
#include "ui/skin/ui_resource.h"

namespace {

constexpr int kPageTop = 48;
constexpr int kPageHeight = 300;

template <typename Control>
Control* Make(int kind, IResource* skin, UIObject* parent, const char* path) {
  return static_cast<Control*>(CreateControl(kind, skin, parent, path, nullptr));
}

UIButton* MakeButton(IResource* skin, UIObject* parent, const char* path, const wchar_t* text) {
  auto* button = Make<UIButton>(kKindButton, skin, parent, path);
  button->SetText(text);
  return button;
}

UICheckBox* MakeCheckBox(IResource* skin, UIObject* parent, const wchar_t* text, int x, int y, int width,
                         bool checked) {
  auto* box = Make<UICheckBox>(kKindCheckBox, skin, parent, "MainWindow/CheckBox");
  box->SetText(text);
  box->SetBounds(x, y, width, 12);
  box->SetCheck(checked);
  return box;
}

void MakePicture(IResource* skin, UIObject* page, const char* path) { Make<UIPane>(kKindPane, skin, page, path); }

}  // namespace

UIPane* CLHubframe::AddPage(bool visible) {
  auto* page = new UIPane();
  page->SetFixedOrigin();
  UIObject::AddChild(page, this);
  page->SetBounds(0, kPageTop, kWidth, kPageHeight);
  if (!visible) page->SetVisible(false);
  return page;
}

void CLHubframe::BuildTitle() {
  auto* title = Make<UILabel>(kKindLabel, skin_.get(), this, "MainWindow/title");
  title->SetText(L"Zantic 游戏模拟器");
  title->SetBounds(13, 0, 200, 40);
}

void CLHubframe::BuildInstallFirstPage() {
  IResource* skin = skin_.get();
  BuildTitle();
  statusLabel_ = Make<UILabel>(kKindLabel, skin, this, "MainWindow/Label1");
  statusLabel_->SetVisible(false);

  quickPage_ = AddPage(true);
  MakePicture(skin, quickPage_, "MainWindow/Pane1");
  quickInstallButton_ = MakeButton(skin, quickPage_, "MainWindow/PublishBtn", L"安 装");
  customLink_ = MakeButton(skin, quickPage_, "MainWindow/WordBtn", L"自定义安装>");
  customLink_->SetBounds(427, 277, 90, 12);
  if (update_) {
    customLink_->SetVisible(false);
    quickInstallButton_->SetText(L"立即升级");
  }
}

void CLHubframe::BuildInstallLaterPages() {
  IResource* skin = skin_.get();
  customPage_ = AddPage(true);
  pathEdit_ = new CXEdit();
  pathEdit_->ApplySkin(skin, "MainWindow/EditBoxPath", nullptr);
  UIObject::AddChild(pathEdit_, customPage_);
  pathEdit_->SetText(installFolder_.c_str());
  customInstallButton_ = MakeButton(skin, customPage_, "MainWindow/PublishBtn", L"安 装");
  agreeBox_ = MakeCheckBox(skin, customPage_, L"同意", 366, 115, 45, true);
  licenceLink_ = MakeButton(skin, customPage_, "MainWindow/WordBtn2", L"用户许可协议");
  licenceLink_->SetBounds(405, 115, 80, 12);
  browseButton_ = MakeButton(skin, customPage_, "MainWindow/ButtonBrowser", L"浏览");
  desktopBox_ = MakeCheckBox(skin, customPage_, L"创建桌面图标", 54, 115, 120, DesktopShortcutsByDefault());
  backButton_ = MakeButton(skin, customPage_, "MainWindow/ReturnBtn", L"返回");
  backButton_->SetBounds(10, 275, 50, 16);
  quickLaunchBox_ = MakeCheckBox(skin, customPage_, L"添加到快速启动栏", 210, 115, 120, QuickLaunchByDefault());
  // Windows 10 has no Quick Launch bar.
  if (IsWindows10()) quickLaunchBox_->SetVisible(false);
  customPage_->SetVisible(false);

  progressPage_ = AddPage(true);
  MakePicture(skin, progressPage_, "MainWindow/Pane2");
  progressBar_ = Make<UIProgress>(kKindProgress, skin, progressPage_, "MainWindow/Progress");
  progressBar_->SetBounds(0, 297, kWidth, 3);
  progressBar_->ResetRange();
  progressBar_->SetProgress(0);
  progressPage_->SetVisible(false);

  finishPage_ = AddPage(true);
  MakePicture(skin, finishPage_, "MainWindow/Pane6");
  tryNowButton_ = MakeButton(skin, finishPage_, "MainWindow/PublishBtn", L"立即体验");
  finishPage_->SetVisible(false);

  failurePage_ = AddPage(true);
  MakePicture(skin, failurePage_, "MainWindow/Pane7");
  retryButton_ = MakeButton(skin, failurePage_, "MainWindow/PublishBtn", L"重试");
  failurePage_->SetVisible(false);
  if (update_) customInstallButton_->SetText(L"立即升级");
}

void CLHubframe::BuildUninstallFirstPage() {
  IResource* skin = skin_.get();
  BuildTitle();

  reasonPage_ = AddPage(true);
  MakePicture(skin, reasonPage_, "MainWindow/Pane4");
  MakePicture(skin, reasonPage_, "MainWindow/LinePane");
  auto* heading = Make<UILabel>(kKindLabel, skin, reasonPage_, "MainWindow/Label2");
  heading->SetText(L"请选择卸载原因：");
  heading->SetBounds(20, 2, 200, 20);
  uninstallButton_ = MakeButton(skin, reasonPage_, "MainWindow/ButtonOK", L"卸载");
  uninstallButton_->SetBounds(347, 258, 74, 28);
  cancelButton_ = MakeButton(skin, reasonPage_, "MainWindow/ButtonOK", L"取消");
  cancelButton_->SetBounds(434, 258, 74, 28);
  emulatorBox_ = MakeCheckBox(skin, reasonPage_, L"卸载模拟器", 21, 267, 115, false);
  deleteDataBox_ = MakeCheckBox(skin, reasonPage_, L"同时删除游戏数据", 142, 267, 155, false);
  deleteDataBox_->SetEnabled(false);
  static const wchar_t* const kReasons[5] = {L"下载模拟器失败", L"启动游戏太慢", L"游戏闪退",
                                             L"运行多开游戏不流畅会卡", L"安装失败"};
  for (int i = 0; i < 5; ++i) reasonBoxes_[i] = MakeCheckBox(skin, reasonPage_, kReasons[i], 40, 40 + 30 * i, 250, false);
  otherReasonBox_ = new CXEditCtrl();
  otherReasonBox_->ApplySkin(skin, "MainWindow/EditBoxPath1", nullptr);
  UIObject::AddChild(otherReasonBox_, reasonPage_);
  if (EmulatorRemovalByDefault()) {
    emulatorBox_->SetCheck(true);
    deleteDataBox_->SetCheck(true);
    deleteDataBox_->SetEnabled(true);
  }
}

void CLHubframe::BuildUninstallLaterPages() {
  IResource* skin = skin_.get();

  uninstallProgressPage_ = AddPage(true);
  MakePicture(skin, uninstallProgressPage_, "MainWindow/Pane5");
  progressBar_ = Make<UIProgress>(kKindProgress, skin, uninstallProgressPage_, "MainWindow/UninstallProgress");
  progressBar_->SetBounds(55, 203, 420, 2);
  progressBar_->ResetRange();
  progressBar_->SetProgress(0);
  statusLabel_ = Make<UILabel>(kKindLabel, skin, uninstallProgressPage_, "MainWindow/Label1");
  statusLabel_->SetBounds(0, 212, kWidth, 20);
  uninstallProgressPage_->SetVisible(false);

  uninstallDonePage_ = AddPage(true);
  MakePicture(skin, uninstallDonePage_, "MainWindow/Pane3");
  doneButton_ = MakeButton(skin, uninstallDonePage_, "MainWindow/PublishBtn", L"卸载完成");
  uninstallDonePage_->SetVisible(false);
}
