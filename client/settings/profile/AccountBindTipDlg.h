#pragma once
// "绑定帐号": the small modal dialog in which the user types the e-mail address or the mobile
// number to bind (one-shot: a valid entry is posted to the binding page and the dialog ends),
// or the SMS code sent to that number (the code is posted and the dialog stays until the page
// closes it, the daily quota runs out or the user closes it). Format errors show in red in the
// dialog and post nothing. In code mode "再次发送" stays unusable through a 60-second
// countdown; the page's answers (kMsgAccountBind) tell a number already bound (2002), the
// quota used up (2007, which ends the dialog), an expired code (2010, resend usable at once), a
// resend accepted (countdown again) or the server's own text. UI thread.

#include <QString>

#include "ExControl.h"
#include "ExDialog.h"

class QLineEdit;

class CAccountBindTipDlg : public CExDialog {
 public:
  enum Mode : int { kEmailMode = 0, kMobileMode = 1, kCodeMode = 2 };
  enum Element : int {
    kClose = 1,
    kCaption = 2,
    kPrompt = 3,
    kNote = 5,
    kConfirm = 8,
    kResend = 9,
    kError = 10,
  };
  static constexpr int kCountdownStart = 60;
  static constexpr UINT_PTR kCountdownTimer = 1;

  CAccountBindTipDlg(QWidget* parent, int mode, HWND owner);
  ~CAccountBindTipDlg() override;

  // On a trimmed copy: one "@", not first or last, a "." after it and not last, none of the
  // blank, tab, / ' \ * " : ? < >.
  static bool IsValidEmail(const QString& text);
  // On a trimmed copy: exactly 11 characters, each a digit or "-".
  static bool IsValidMobile(const QString& text);

  int Mode() const { return m_mode; }
  int Countdown() const { return m_countdown; }
  QLineEdit* TextBox() const { return m_text; }
  QLineEdit* MobileBox() const { return m_mobile; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  // The confirm step ("验证" or Enter).
  void OnConfirm();

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;

 private:
  LRESULT OnPageAnswer(WPARAM wParam, LPARAM lParam);
  void ShowCountdown();
  void EnableResend();
  void Tell(const QString& text);

  int m_mode;
  HWND m_owner;
  int m_countdown = kCountdownStart;
  CExControl m_elements[kError + 1];  // by element id
  QLineEdit* m_text = nullptr;        // children
  QLineEdit* m_mobile = nullptr;
  const QImage* m_form = nullptr;

  DECLARE_MESSAGE_MAP()
};
