#pragma once
// The small notice in the corner above the task bar that the main window shows after a
// sign-in: the greeting, where and when the previous sign-in came from, where this one comes
// from and the check of the two; or, in its second mode, that the account signed in or out on a
// phone, with a link to the password page. Created hidden with the main window's panels, it is
// shown, refilled and hidden many times; it hides by itself ten seconds after it appeared
// unless the cursor rests on it.

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

#include "ExControl.h"
#include "ExDialog.h"
#include "LastLoginNotice.h"

class QPropertyAnimation;
struct TerminalNotice;

// Set while the notice is up (from its creation until it hides); the main window's re-login
// shows it again only while this is clear.
extern bool LastLoginNoticeShown;

class CLastLoginDlg : public CExDialog {
 public:
  // The notice's tick (every 500 ms while it shows): it hides ten seconds after its showing.
  static constexpr UINT_PTR kTickTimer = 2;

  enum Element {
    kClose = 1,
    kGreeting = 2,
    kLastLine = 3,
    kTerminalTitle = 4,
    kAccount = 5,
    kThisLine = 6,
    kTerminalLine = 7,
    kChangePassword = 8,
    kCheck = 9,
    kAvatar = 10,
    kIfNotYou = 11,
    kFullStop = 12,
  };

  static constexpr int kWidth = 380;
  static constexpr int kHeight = 190;

  // Who is signed in, as the main window holds it.
  struct Identity {
    QString displayName;
    QString account;
    QImage avatar;  // scaled to 75 x 75
  };
  struct Host {
    std::function<Identity()> identity;
    // Opens the personal settings at the password page and activates them.
    std::function<void()> openPasswordPage;
  };

  CLastLoginDlg(QWidget* parent, Host host);
  ~CLastLoginDlg() override;

  // Builds the window without showing it.
  void CreateHidden();
  // Shows the notice in a mode (0 last login, 1 terminal). On a visible notice only the texts
  // change and the ten seconds start again.
  void StartShow(int mode);
  // Fills the texts of the second mode from a phone's sign-in or sign-out.
  void ShowTerminalNotice(const TerminalNotice& event);
  // Refills the greeting, both places and the check from the values of the sign-in.
  void SetLoginInfo();

  CExControl& ElementAt(Element id) { return m_elements[id]; }
  const LastLoginNotice& Notice() const { return m_notice; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildControls();
  void ApplyModeVisibility();
  void FillLine(Element id, const std::vector<NoticeTextPiece>& pieces);
  void ReloadAvatar();
  void HideNotice();
  void FadeInAtCorner();

  Host m_host;
  CExControl m_elements[kFullStop + 1];  // by element id; 0 unused
  const QImage* m_pHintImage = nullptr;
  const QImage* m_pFormImage = nullptr;
  const QImage* m_pCircleImage = nullptr;
  LastLoginNotice m_notice;
  QPointer<QPropertyAnimation> m_fade;
};
