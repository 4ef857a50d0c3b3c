/*
 * Opens the connection setup window on two ini files in a temporary folder, works it as a user
 * would and checks what it shows and what it saves. A test writes the files, builds the window on
 * their paths and gives Run a function that operates the window from inside its modal loop. That
 * function must close the window itself, or the modal call does not return. Whether anything was
 * saved is judged from the files, as the result is 2 for cancel and OK alike.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "ComboxDlg.h"
#include "ExEdit.h"
#include "GeneratedSkin.h"
#include "LoginSetupDlg.h"
#include "ProfileIni.h"
#include "PwdEditDlg.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WcagContrast.h"

namespace {

class LoginSetupDlgTest : public ::testing::Test {
 protected:
  QString Server() const { return m_dir.filePath(QStringLiteral("server.ini")); }
  QString Start() const { return m_dir.filePath(QStringLiteral("startset.ini")); }

  // Runs the window modally and drives it once its posted selections have arrived.
  INT_PTR Run(CLoginSetupDlg& dlg, const std::function<void(CLoginSetupDlg&)>& drive) {
    // Queued before DoModal because that call blocks until the window closes; the timer fires once
    // the modal loop handles events. The blocking also keeps the captured references valid.
    QTimer::singleShot(0, &dlg, [&] {
      ShowActive(&dlg);
      // EXPECT rather than ASSERT: a fatal failure would return before drive runs, leaving nothing
      // to close the window.
      EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }));
      ProcessEvents();
      drive(dlg);
    });
    return dlg.DoModal();
  }

  static void Click(CLoginSetupDlg& dlg, int id) {
    const QPoint at = dlg.ElementAt(id).ClientRect().center();
    MoveMouse(&dlg, at);
    PressMouse(&dlg, at);
    ReleaseMouse(&dlg, at);
  }

  GeneratedSkin m_skin;
  QTemporaryDir m_dir;
};

// Both proxy types have saved values, so a switch between them has something to show. The list
// pairs give a.example two ports, 8000 and 8001; Host0 and Port0 name the chosen server and add no
// third port.
const QByteArray kSavedHttp =
    "[kiv]\nHost=a.example\nPort=8000\nHost1=a.example\nPort1=8001\nHost0=a.example\n"
    "Port0=8000\n[ProxyServer]\nProxyType=1\nHttpHost=proxy.example\nHttpPort=3128\n"
    "HttpUser=u\nHttpPassword=pw\nSocks5Host=socks.example\nSocks5Port=1080\n";

TEST_F(LoginSetupDlgTest, ShowsTheSavedValuesAndCancelLeavesTheFilesUntouched) {
  ASSERT_TRUE(WriteFileBytes(Server(), kSavedHttp));
  // LinkType=0 means UDP, yet the window must show TCP for the HTTP proxy; cancelling has to leave
  // the 0 in place.
  ASSERT_TRUE(WriteFileBytes(Start(), "[Login]\nLinkType=0\n"));
  for (int way : {0, 1, 2}) {  // Cancel, close button, Escape
    CLoginSetupDlg dlg(nullptr, Server(), Start());
    const INT_PTR result = Run(dlg, [&](CLoginSetupDlg& d) {
      EXPECT_EQ(d.ProxyTypeCombo()->GetCurSel(), 1);
      EXPECT_EQ(d.ProxyAddressEdit()->text(), QStringLiteral("proxy.example"));
      EXPECT_EQ(d.ProxyPasswordBox()->GetText(), QStringLiteral("pw"));
      EXPECT_EQ(d.TransportCombo()->GetCurSel(), 0);  // an HTTP proxy goes with TCP
      EXPECT_FALSE(d.TransportCombo()->isEnabled());
      EXPECT_EQ(d.HostCombo()->GetWindowText(), QStringLiteral("a.example"));
      EXPECT_EQ(d.PortCombo()->GetCount(), 2);
      EXPECT_TRUE(d.ElementAt(CLoginSetupDlg::kTest).m_bEnabled);
      // Switching away and back shows the saved values, not what was typed.
      d.ProxyTypeCombo()->SetCurSel(2);
      ProcessEvents();
      EXPECT_EQ(d.ProxyAddressEdit()->text(), QStringLiteral("socks.example"));
      EXPECT_TRUE(d.TransportCombo()->isEnabled());
      d.ProxyAddressEdit()->setText(QStringLiteral("typed"));
      d.ProxyTypeCombo()->SetCurSel(0);
      ProcessEvents();
      // Type 0 has no proxy, so the typed address must not carry over, and the test button goes
      // off with the field.
      EXPECT_TRUE(d.ProxyAddressEdit()->text().isEmpty());
      EXPECT_FALSE(d.ProxyAddressEdit()->isEnabled());
      EXPECT_FALSE(d.ElementAt(CLoginSetupDlg::kTest).m_bEnabled);
      if (way == 0) Click(d, CLoginSetupDlg::kCancel);
      if (way == 1) Click(d, CLoginSetupDlg::kClose);
      if (way == 2) PressKey(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 2) << way;
    // Comparing bytes also catches a rewrite that keeps the values but changes key order or line
    // ends.
    EXPECT_EQ(ReadFileBytes(Server()), kSavedHttp) << way;
    EXPECT_EQ(ReadFileBytes(Start()), QByteArray("[Login]\nLinkType=0\n")) << way;
  }
}

TEST_F(LoginSetupDlgTest, OkWritesEverythingTogether) {
  ASSERT_TRUE(WriteFileBytes(Server(), kSavedHttp));
  CLoginSetupDlg dlg(nullptr, Server(), Start());
  const INT_PTR result = Run(dlg, [&](CLoginSetupDlg& d) {
    d.ProxyTypeCombo()->SetCurSel(2);
    d.TransportCombo()->SetCurSel(1);
    // Handled before the edits below, because a change of type refills the proxy fields and would
    // replace text entered earlier.
    ProcessEvents();
    d.ProxyPortEdit()->setText(QStringLiteral("10a80"));  // digits only
    EXPECT_EQ(d.ProxyPortEdit()->text(), QStringLiteral("1080"));
    d.ProxyPasswordBox()->SetText(QStringLiteral("secret"));
    d.HostCombo()->SetWindowText(QStringLiteral(" b.example "));
    Click(d, CLoginSetupDlg::kOk);
  });
  EXPECT_EQ(result, 2);
  auto value = [&](const QString& file, const char* section, const char* key) {
    return ProfileIni::GetString(file, QString::fromLatin1(section), QString::fromLatin1(key));
  };
  EXPECT_EQ(value(Server(), "kiv", "Host0"), QStringLiteral("b.example"));
  EXPECT_EQ(value(Server(), "ProxyServer", "ProxyType"), QStringLiteral("2"));
  EXPECT_EQ(value(Server(), "ProxyServer", "Socks5Port"), QStringLiteral("1080"));
  EXPECT_EQ(value(Server(), "ProxyServer", "Socks5Password"), QStringLiteral("secret"));
  // Saving with SOCKS5 chosen must not lose the HTTP proxy's values.
  EXPECT_EQ(value(Server(), "ProxyServer", "HttpHost"), QStringLiteral("proxy.example"));
  // Transport index 1 is UDP, stored as 0: the combo's numbering runs opposite to LinkType's.
  EXPECT_EQ(value(Start(), "Login", "LinkType"), QStringLiteral("0"));
}

TEST_F(LoginSetupDlgTest, Screenshots) {
  ASSERT_TRUE(WriteFileBytes(Server(), kSavedHttp));
  CLoginSetupDlg dlg(nullptr, Server(), Start());
  Run(dlg, [&](CLoginSetupDlg& d) {
    const char* names[] = {"login-setup-none", "login-setup-http", "login-setup-socks5"};
    for (int type : {0, 1, 2}) {
      d.ProxyTypeCombo()->SetCurSel(type);
      ProcessEvents();
      const QImage shot = Grab(&d);
      // A grab is in device pixels: at a ratio of 2 it measures 976 by 616 and divides back to 488
      // by 308.
      EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(488, 308));
      // The section titles read at 4.5:1 or more on the window.
      for (int id : {CLoginSetupDlg::kProxySection, CLoginSetupDlg::kServerSection}) {
        const TextColours title = MeasureText(shot, d.ElementAt(id).ClientRect());
        EXPECT_NE(title.ink, title.paper) << id;
        EXPECT_GE(title.Contrast(), 4.5) << id << ": " << title.ink.name().toStdString() << " on "
                                         << title.paper.name().toStdString();
      }
      SaveScreenshot(shot, QString::fromLatin1(names[type]));
    }
    PressKey(&d, Qt::Key_Escape);
  });
}

}  // namespace
