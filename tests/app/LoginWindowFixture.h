#pragma once
// The fixture of the login window tests: the stand-in service, the generated skin, a keyring in
// memory and the prompts recorded instead of shown.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStringList>

#include <memory>

#include "ComboxDlg.h"
#include "ConnectionValues.h"
#include "GeneratedSkin.h"
#include "LoginDlg.h"
#include "LoginSession.h"
#include "MemoryKeyring.h"
#include "PwdEditDlg.h"
#include "ServiceFixture.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "StartSettings.h"
#include "UserPrompt.h"

inline const QString kAccount = QString::fromLatin1(kDemoAccount);
inline const QString kPassword = QString::fromLatin1(kDemoPassword);

class LoginWindowTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    GetStartSettings() = StartSettings{};
    PasswordKeyring::SetCurrent(&m_keyring);
    SetUserPrompt([this](QWidget*, const QString& text, const QString&, int) {
      m_prompts << text;
      return m_answer;
    });
  }
  void TearDown() override {
    m_window.reset();
    LoginSession::StopReceiveThread();
    LoginSession::StopWorkers();
    LoginSession::ReleaseLocks();
    ProgramExitingFlag = false;
    SetUserPrompt({});
    PasswordKeyring::SetCurrent(nullptr);
    ConnectionState = 0;
    ServiceFixture::TearDown();
  }

  CLoginDlg& Open() {
    m_window = std::make_unique<CLoginDlg>();
    m_window->Create();
    ShowActive(m_window.get());
    ProcessEvents();
    return *m_window;
  }
  // Types into the account combo as a user does (key presses, caret at the end).
  void TypeAccount(const QString& text) {
    QWidget* edit = m_window->AccountCombo()->Edit();
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &press);
      ProcessEvents();
    }
  }
  void FillForm(const QString& account, const QString& password) {
    m_window->AccountCombo()->SetWindowText(account);
    ProcessEvents();
    m_window->PasswordBox()->SetText(password);
    ProcessEvents();
  }
  // Waits until the window has left the signing-in state.
  bool WaitForOutcome() {
    return WaitUntil([&] { return m_window->m_nLoginState != 2 || m_window->isHidden(); }, 30000);
  }
  void Screenshot(const QString& name) { SaveScreenshot(m_window->grab().toImage(), name); }

  GeneratedSkin m_skin;
  MemoryKeyring m_keyring;
  QStringList m_prompts;
  int m_answer = IDOK;
  std::unique_ptr<CLoginDlg> m_window;
};
