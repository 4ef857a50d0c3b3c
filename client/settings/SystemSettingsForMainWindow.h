#pragma once
// The system settings as the main window, the tray, the conversation windows and the pop-ups
// reach them (SettingsCalls), registered for as long as the object lives: one frame at most,
// opened at the asked page or, when open, restored and switched to it; the folder cleaner; the
// hot-key warning of the start-up registration; the personal profile: one own frame, opened
// at the asked page or raised, and a new read-only frame for every other contact's details
// (every frame still open goes with this object). The login e-mail and mobile number that the
// contact list reports as bound to the account are kept and shown on the own profile's binding
// page. The program makes one per sign-in, with the organisation the rules' contact picker
// shows. UI thread.

#include <QPointer>

#include <vector>

#include "ContactRecords.h"
#include "MainWindowSetupEffects.h"
#include "MessageRoutes.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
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
  void OpenPersonalSetup() override;
  // Page 0 opens the frame at its first page.
  void OpenPersonalSetupPage(int page) override;
  void OpenContactDetails(std::int32_t id, bool visitor) override;

  // The open frame, or null.
  CSystemSetupDlg* Frame() const;
  // What the frame's confirmation changes in the main window (tests give their own).
  void SetEffects(SetupEffects* effects) { m_effects = effects ? effects : &m_mainWindow; }
  // The open own profile frame, or null; the frames of other contacts still open.
  CPersonalSetupDlg* OwnProfile() const;
  std::vector<CPersonalSetupDlg*> ContactDetails() const;
  // What the profile frames need of the main window (tests give their own).
  void SetProfileEffects(ProfileEffects* effects) {
    m_profileEffects = effects ? effects : &m_mainWindowProfile;
  }

 private:
  MainWindowSetupEffects m_mainWindow;
  SetupEffects* m_effects = &m_mainWindow;
  QPointer<CSystemSetupDlg> m_frame;
  MainWindowProfileEffects m_mainWindowProfile;
  ProfileEffects* m_profileEffects = &m_mainWindowProfile;
  QPointer<CPersonalSetupDlg> m_ownProfile;
  std::vector<QPointer<CPersonalSetupDlg>> m_details;
  OwnLoginNames m_loginNames;
  MessageRouteSet m_routes;

  void ShowLoginNames();
};
