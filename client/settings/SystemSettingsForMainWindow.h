#pragma once
// The system settings as the main window, the tray, the conversation windows and the pop-ups
// reach them (SettingsCalls), registered for as long as the object lives: one frame at most,
// opened at the asked page or, when open, restored and switched to it; the folder cleaner; the
// hot-key warning of the start-up registration. The personal settings are not built yet: the
// interface's defaults record their calls. The program makes one per sign-in, with the
// organisation the rules' contact picker shows. UI thread.

#include <QPointer>

#include "MainWindowSetupEffects.h"
#include "SettingsCalls.h"
#include "SystemSetupDlg.h"

class CContactStore;

class SystemSettingsForMainWindow final : public SettingsCalls {
 public:
  explicit SystemSettingsForMainWindow(const CContactStore* store = nullptr);
  ~SystemSettingsForMainWindow() override;
  SystemSettingsForMainWindow(const SystemSettingsForMainWindow&) = delete;
  SystemSettingsForMainWindow& operator=(const SystemSettingsForMainWindow&) = delete;

  void OpenSystemSetupPage(int page) override;
  void SelectSystemSetupPage(int page) override;
  void ShowHotKeyWarning(int kind) override;
  void OpenFolderCleaner() override;

  // The open frame, or null.
  CSystemSetupDlg* Frame() const;
  // What the frame's confirmation changes in the main window (tests give their own).
  void SetEffects(SetupEffects* effects) { m_effects = effects ? effects : &m_mainWindow; }

 private:
  MainWindowSetupEffects m_mainWindow;
  SetupEffects* m_effects = &m_mainWindow;
  QPointer<CSystemSetupDlg> m_frame;
};
