#include "SystemSettingsForMainWindow.h"

#include "CleanFolderDlg.h"
#include "NoWarningDlg.h"
#include "SetupPrompts.h"
#include "SignInValues.h"
#include "UserSetup.h"

namespace {
constexpr int kHotKeyPage = 5;
// The sign-in's result for an account that may not send.
constexpr std::int32_t kSendingDisabled = 4;
}  // namespace

SystemSettingsForMainWindow::SystemSettingsForMainWindow(const CContactStore* store) {
  SetupPrompts::SetContactStore(store);
  SettingsCalls::Register(this);
}

SystemSettingsForMainWindow::~SystemSettingsForMainWindow() {
  if (&SettingsCalls::Current() == this) SettingsCalls::Register(nullptr);
  SetupPrompts::SetContactStore(nullptr);
  delete m_frame.data();
}

CSystemSetupDlg* SystemSettingsForMainWindow::Frame() const {
  return m_frame && m_frame->isVisible() ? m_frame.data() : nullptr;
}

void SystemSettingsForMainWindow::OpenSystemSetupPage(int page) {
  if (CSystemSetupDlg* frame = Frame()) {
    frame->showNormal();
    frame->ShowPage(page);
  } else {
    m_frame = new CSystemSetupDlg(*m_effects, UserSetup::Instance(),
                                  LoginResultCode.load() == kSendingDisabled);
    m_frame->SetCurrentPage(page);
    m_frame->SetOpenHotKeyPage([this] { OpenSystemSetupPage(kHotKeyPage); });
    m_frame->Create();
    m_frame->show();
  }
  m_frame->raise();
  m_frame->activateWindow();
}

void SystemSettingsForMainWindow::SelectSystemSetupPage(int page) {
  if (CSystemSetupDlg* frame = Frame()) frame->ShowPage(page);
}

void SystemSettingsForMainWindow::OpenFolderCleaner() {
  CCleanFolderDlg::OpenOrRaise();
}

void SystemSettingsForMainWindow::ShowHotKeyWarning(int kind) {
  CNoWarningDlg warning(nullptr, kind);
  if (warning.DoModal() == 1) OpenSystemSetupPage(kHotKeyPage);
}
