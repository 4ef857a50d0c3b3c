#pragma once
// The modal login window: the saved accounts in a combo, the password box, the status
// choice and the two check boxes ("记住密码", "自动登录"), or a QR code for the phone app.
// It starts the receive thread of the connection (UDP or TCP, through the configured proxy)
// with the account and the password digest, and ends with IDOK once the service accepted
// the sign-in and the user folder, the locks and the saved login are in place; IDCANCEL
// when the user closed it.
//
// States (m_nLoginState): 0 the password form, 1 the QR code, 2 signing in.
// Messages: 3053 refused (the server's text), 3054 accepted, 3129 QR state, 3130 QR
// confirmation, 3106 delete a saved account, 3029 reload the skin, 2025 quit.
//
// The window has no frame, so its window menu (restore, minimise, close) opens on a right click
// on the window and on Alt+Space.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "SavedLogins.h"

class CComboxDlg;
class CPwdEditDlg;
class CMyPicture;
class CQRcodeLoginThread;
class NamedMutex;

class CLoginSetupDlg;

class CLoginDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kWidth = 309;
  static constexpr int kHeight = 587;
  // Status menu commands.
  static constexpr UINT kCmdOnline = 32823;
  static constexpr UINT kCmdAway = 32824;
  // The single-shot timer that ends the window after Close hid it.
  static constexpr UINT_PTR kCloseTimer = 60;
  static constexpr UINT kCloseDelayMs = 1000;
  // The window menu's commands, as the system sends them.
  static constexpr UINT kSysCommand = 0x0112;
  static constexpr UINT kScMinimize = 0xF020;
  static constexpr UINT kScClose = 0xF060;
  static constexpr UINT kScRestore = 0xF120;
  // Below this many free bytes in the data folder no sign-in starts.
  static constexpr std::uint64_t kMinimumFreeSpace = 1048576;

  explicit CLoginDlg(QWidget* parent = nullptr);
  ~CLoginDlg() override;

  // The skin pack's pictures the window loads while it opens, in that order (the current
  // skin's).
  static std::vector<QString> PackPictures();

  // The password sign-in. An empty account takes the combo's text; an empty digest takes
  // the password box's text and digests it (the QR sign-in passes both).
  void DoLogin(const QString& account = {}, const QString& passwordDigest = {});
  void CancelLogin();
  void CloseLoginWindow();
  void StartQrLogin();
  void ShowPasswordForm();
  // Sends the outcome (0 signed in, 1 given up, 3 refused) to the QR server and drops the
  // thread.
  void StopQrLogin(std::uint32_t code);
  void ForgetQrThread();
  void ToggleRememberPassword();
  void ToggleAutoLogin();
  // 32823 online, 32824 away.
  void OnStatusCommand(UINT id);
  // The status menu beside the status button.
  void ShowStatusMenu();
  // The window menu at a point of the screen.
  void ShowSystemMenu(const QPoint& globalPos);
  void UpdateLoginView();
  void UpdateLoginAvatar();

  CExControl& Element(int id);
  CComboxDlg* AccountCombo() const { return m_pAccountCombo; }
  CPwdEditDlg* PasswordBox() const { return m_pPasswordBox; }
  CMyPicture* Animation() const { return m_pAnimation; }
  // The rendered QR code as shown (150 x 150), null before one arrived.
  const QImage& QrPicture() const { return m_qrPicture; }

  bool m_bStartedWithArgument = false;
  bool m_bChangeAccount = false;
  int m_nLoginState = 0;  // 0 form, 1 QR code, 2 signing in
  QString m_strPassword;
  std::vector<SavedLogin> m_savedLogins;
  bool m_bCommandLineLogin = false;
  bool m_bFieldsFilled = false;
  bool m_bAccountEdited = false;
  bool m_bQrBackground = false;
  int m_nQrHint = 0;  // 0 none, 1 scanned, 2 no code, 3 expired, 4 network failure
  int m_nStatus = 2;  // 2 online, 1 away
  QString m_strAvatarKey;
  // Free bytes of a folder's file system, nothing when not measurable (tests replace it).
  std::function<std::optional<std::uint64_t>(const QString& path)> m_freeBytes;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool OnChildTextChanged(QWidget* child) override;
  bool OnChildSelChanged(QWidget* child) override;
  void OnChildActivate(bool active) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  void OnCancel() override {}
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

  LRESULT OnLoginFailed(WPARAM wParam, LPARAM lParam);
  LRESULT OnLoginSucceeded(WPARAM wParam, LPARAM lParam);
  LRESULT OnReloadSkin(WPARAM wParam, LPARAM lParam);
  LRESULT OnIgnored(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeleteSavedLogin(WPARAM wParam, LPARAM lParam);
  LRESULT OnQrState(WPARAM wParam, LPARAM lParam);
  LRESULT OnQrConfirmed(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuitRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);

 private:
  void CreateControls();
  void LayoutControls();
  void DecideAutomaticLogin();
  // Loads the link type and the proxy settings and starts the receive thread for the
  // account with the digest.
  void StartReceiveThread(const QString& account, const QString& digest);
  void FillFormFrom(const SavedLogin& login);
  void ReadAccountStatus(const QString& realAccount);
  void SetStatus(int status);
  void SetCheck(int id, bool checked);
  bool IsChecked(int id);
  void UpdateFieldsFilled(bool accountChosen);
  void ShowQrPicture(bool show);
  void ShowRefresh(int x);
  bool RenderQrCode(const QString& text);
  QString AccountText() const;
  // Runs the server settings dialog; a sign-in accepted meanwhile ends this window after it.
  void OpenServerSetup();
  // The last steps of an accepted sign-in: the window ends with IDOK.
  void FinishLogin();
  // Ends a sign-in that failed: shows the text (when not empty) and returns to the form, or
  // to the QR code in QR mode.
  void ReturnToForm(const QString& text);

  CExControl m_elements[26];
  CComboxDlg* m_pAccountCombo = nullptr;  // child dialogs, deleted with the window
  CPwdEditDlg* m_pPasswordBox = nullptr;
  CMyPicture* m_pAnimation = nullptr;
  std::unique_ptr<CQRcodeLoginThread> m_pQrThread;
  QImage* m_hBackgroundForm = nullptr;
  QImage* m_hBackgroundQr = nullptr;
  QImage* m_hCodeHint = nullptr;
  QImage* m_hCodeFail = nullptr;
  QImage m_qrPicture;
  QImage m_avatar;
  QString m_strOrganisation;
  bool m_bSucceeded = false;
  CLoginSetupDlg* m_pSetupDlg = nullptr;  // while the settings dialog runs
  bool m_bLoginWhileSetupOpen = false;
};
