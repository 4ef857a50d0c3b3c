/*
 * Opens, reuses and finally deletes the settings and profile windows for callers elsewhere in the
 * program. Construction registers the object as the current SettingsCalls and hands over the
 * picker's store; destruction withdraws both before deleting the windows. Windows are tracked by
 * QPointer because they can be deleted after closing, and a hidden one counts as closed even while
 * its deletion is pending. Login names arriving by message are kept, so a profile opened later can
 * still show them.
 */
#include "SystemSettingsForMainWindow.h"

#include "AccountBindDlg.h"
#include "CleanFolderDlg.h"
#include "ConnectionMessages.h"
#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "NoWarningDlg.h"
#include "SetupPrompts.h"
#include "SignInValues.h"
#include "UserSetup.h"
#include "contactviews/trees/UserInfoCard.h"

namespace {
// Pages count from 1; the hot keys are the fifth tab.
constexpr int kHotKeyPage = 5;
// The sign-in's result for an account that may not send.
constexpr std::int32_t kSendingDisabled = 4;
}  // namespace

SystemSettingsForMainWindow::SystemSettingsForMainWindow(const CContactStore* store) {
  SetupPrompts::SetContactStore(store);
  SettingsCalls::Register(this);
  m_routes.On(kMsgOwnLoginNames, [this](WPARAM, std::unique_ptr<OwnLoginNames> names) {
    m_loginNames = std::move(*names);
    ShowLoginNames();
  });
}

void SystemSettingsForMainWindow::ShowLoginNames() {
  if (!m_ownProfile) return;
  // The cast gives null when the page is absent or of another type; the names then stay stored for
  // a later call.
  if (auto* page =
          dynamic_cast<CAccountBindDlg*>(m_ownProfile->Page(CPersonalSetupDlg::kBindingPage)))
    page->ShowBoundNames(m_loginNames.email, m_loginNames.mobile);
}

SystemSettingsForMainWindow::~SystemSettingsForMainWindow() {
  // If another object has registered since, its registration is left in place.
  if (&SettingsCalls::Current() == this) SettingsCalls::Register(nullptr);
  SetupPrompts::SetContactStore(nullptr);
  // A window already gone has a null QPointer, and deleting null does nothing. The system frame
  // refers to the effects object, whose default is a member and still exists in this body.
  delete m_frame.data();
  delete m_ownProfile.data();
  for (const QPointer<CPersonalSetupDlg>& frame : m_details)
    delete frame.data();
}

CSystemSetupDlg* SystemSettingsForMainWindow::Frame() const {
  return m_frame && m_frame->isVisible() ? m_frame.data() : nullptr;
}

void SystemSettingsForMainWindow::OpenSystemSetupPage(int page) {
  if (CSystemSetupDlg* frame = Frame()) {
    frame->showNormal();
    frame->ShowPage(page);
  } else {
    // A closed frame may still be waiting for its deferred deletion; the pointer moves on to the
    // new frame and the old one deletes itself.
    m_frame = new CSystemSetupDlg(*m_effects, UserSetup::Instance(),
                                  LoginResultCode.load() == kSendingDisabled);
    // Has to precede Create, since the frame's initialisation shows the page that is current then.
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
  // A result of 1 means the user wants to change the keys.
  if (warning.DoModal() == 1) OpenSystemSetupPage(kHotKeyPage);
}

CPersonalSetupDlg* SystemSettingsForMainWindow::OwnProfile() const {
  return m_ownProfile && m_ownProfile->isVisible() ? m_ownProfile.data() : nullptr;
}

std::vector<CPersonalSetupDlg*> SystemSettingsForMainWindow::ContactDetails() const {
  std::vector<CPersonalSetupDlg*> open;
  for (const QPointer<CPersonalSetupDlg>& frame : m_details)
    if (frame && frame->isVisible()) open.push_back(frame.data());
  return open;
}

void SystemSettingsForMainWindow::OpenPersonalSetup() {
  // An open frame keeps its page; a new one starts at the base page.
  OpenPersonalSetupPage(0);
}

void SystemSettingsForMainWindow::OpenPersonalSetupPage(int page) {
  if (!OwnProfile()) {
    delete m_ownProfile.data();  // closed, its deletion not yet run
    m_ownProfile = new CPersonalSetupDlg(*m_profileEffects, m_profileEffects->OwnId(),
                                         CPersonalSetupDlg::Mode::kOwn);
    m_ownProfile->Create();
    // Names that arrived before this frame existed are shown now.
    ShowLoginNames();
  }
  // Page 0 asks for no particular page, so a frame already open stays where it is.
  if (page != 0) m_ownProfile->ShowPage(page);
  m_ownProfile->showNormal();
  m_ownProfile->raise();
  m_ownProfile->activateWindow();
}

void SystemSettingsForMainWindow::OpenContactDetails(std::int32_t id, bool visitor) {
  // The user's own id leads to the own profile, whatever the visitor flag says.
  if (id == m_profileEffects->OwnId()) {
    OpenPersonalSetup();
    return;
  }
  // Drops the entries of deleted frames; otherwise the list would grow with every details window
  // opened.
  std::erase_if(m_details, [](const QPointer<CPersonalSetupDlg>& frame) { return frame.isNull(); });
  auto* frame = new CPersonalSetupDlg(
      *m_profileEffects, id,
      visitor ? CPersonalSetupDlg::Mode::kVisitor : CPersonalSetupDlg::Mode::kOther);
  m_details.emplace_back(frame);
  if (visitor) {
    ContactInfo info;
    ContactDirectory::Current().GetContactInfo(id, info, true);
    const UserInfoCard card = CardOf(info, QString());
    QString region = card.region;
    // The address becomes a second line below the region; without one the region stands alone.
    if (!card.address.isEmpty()) region += QStringLiteral("\n") + card.address;
    frame->SetVisitor(card.visitorName, card.sex, {card.remark, region});
  }
  frame->Create();
  frame->show();
  frame->raise();
  frame->activateWindow();
}
