#pragma once
// The server and proxy settings window of the login window: the proxy (none, HTTP, SOCKS5,
// with address, port, user name and password, and a test), the transport (TCP or UDP) and
// the server (host and port). Everything is written on OK (or Enter) together; Cancel, the
// close button and Escape change nothing. The proxy test runs on a worker and its outcome
// arrives as a posted message, so the window stays live meanwhile. Always ends with 2.

#include <QString>

#include <chrono>

#include "ExControl.h"
#include "ExDialog.h"
#include "LoginSetupValues.h"
#include "ProxyProbe.h"

class CComboxDlg;
class CExEdit;
class CPwdEditDlg;

class CLoginSetupDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Element {
    kClose = 1,
    kOk = 2,
    kCancel = 3,
    kTitle = 4,
    kProxySection = 5,
    kTest = 11,
    kServerSection = 12,
    kLast = 15,
  };

  // The files default to the data folder's conf/server.ini and startset.ini.
  explicit CLoginSetupDlg(QWidget* parent, QString serverFile = {}, QString startFile = {});
  ~CLoginSetupDlg() override;

  CExControl& ElementAt(int id) { return m_elements[id]; }
  CComboxDlg* ProxyTypeCombo() const { return m_proxyType; }
  CComboxDlg* TransportCombo() const { return m_transport; }
  CComboxDlg* HostCombo() const { return m_host; }
  CComboxDlg* PortCombo() const { return m_port; }
  CExEdit* ProxyAddressEdit() const { return m_address; }
  CExEdit* ProxyPortEdit() const { return m_proxyPort; }
  CExEdit* ProxyUserEdit() const { return m_user; }
  CPwdEditDlg* ProxyPasswordBox() const { return m_password; }

  // Where the HTTP proxy test's tunnel leads, and the test's time limit.
  QString m_strTestSiteHost = QStringLiteral("www.example.com");
  std::uint16_t m_nTestSitePort = 80;
  std::chrono::milliseconds m_testTimeout = std::chrono::seconds(15);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  bool OnChildSelChanged(QWidget* child) override;
  bool OnChildTextChanged(QWidget* child) override;

 private:
  LRESULT OnProxyTested(WPARAM wParam, LPARAM lParam);
  void BuildControls();
  void LoadSettings();
  void SaveAndClose();
  void EnableProxyFields(bool enable);
  void FillProxyFields(const ProxyFields& fields);
  void UpdateTestButton();
  void StartProxyTest();

  QString m_serverFile;
  QString m_startFile;
  LoginSetupValues m_values;
  QStringList m_hostList;             // by host combo index
  CExControl m_elements[kLast + 1];   // by element id; 0 unused
  CComboxDlg* m_proxyType = nullptr;  // children, owned by the window
  CComboxDlg* m_transport = nullptr;
  CComboxDlg* m_host = nullptr;
  CComboxDlg* m_port = nullptr;
  CExEdit* m_address = nullptr;
  CExEdit* m_proxyPort = nullptr;
  CExEdit* m_user = nullptr;
  CPwdEditDlg* m_password = nullptr;
  const QImage* m_pForm = nullptr;
  const QImage* m_pLine = nullptr;
  ProxyProbe m_probe;
};
