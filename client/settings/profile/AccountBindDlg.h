#pragma once
// Page 5 of the own profile ("帐号绑定"): whether a login e-mail and a login mobile number are
// bound to the account, each row with its button ("绑定" or "解除绑定"). Binding opens the
// input dialog (CAccountBindTipDlg); what it posts back starts the web call (AccountBindCalls);
// the call's answer comes back as a posted message and updates the row or tells the refusal,
// routed to the code dialog while it is open. An e-mail becomes bound only when the contact
// list reports it. Unbinding asks first and needs a second login method; unbinding the name
// the user signed in with leaves the account (AccountEffects::LeaveChangedAccount). Requests
// still running when the page goes post to a handle that is gone and are dropped. UI thread.

#include <functional>

#include "AccountBindCalls.h"
#include "ProfilePageDlg.h"

class CAccountBindTipDlg;

class CAccountBindDlg : public CProfilePageDlg {
 public:
  enum Element : int {
    kEmailButton = 2,
    kMobileButton = 3,
    kEmailCaption = 4,
    kMobileCaption = 5,
    kTitle = 6,
    kEmailValue = 7,
    kMobileValue = 8,
  };
  static constexpr int kNumber = 5;
  using Sender = std::function<void(BindCall call, const QString& form)>;
  using DialogRunner = std::function<void(CAccountBindTipDlg& dialog)>;

  CAccountBindDlg(QWidget* frame, ProfileRecord& record);
  ~CAccountBindDlg() override;

  bool LoadSettings() override { return true; }
  bool SaveSettings() override { return true; }

  bool EmailBound() const { return m_emailBound; }
  bool MobileBound() const { return m_mobileBound; }
  // Login methods with a name longer than one character: the account, the bound e-mail and
  // the bound mobile number.
  int CountLoginMethods() const;
  // The names the contact list reports as bound: each one given marks its row bound.
  void ShowBoundNames(const QString& email, const QString& mobile);
  // Tests: where the forms go (default: the web call answering to this page).
  void SetSender(Sender sender) { m_send = std::move(sender); }

 protected:
  void CreateElements() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  void OnElementClick(int id) override;

 private:
  LRESULT OnBindMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnBindError(WPARAM wParam, LPARAM lParam);
  void OnRowButton(bool email);
  void RunInputDialog(int mode);
  void Send(BindCall call, const BindValues& values);
  void OnBindResult(int kind);
  void ShowRow(bool email, bool bound, const QString& value);
  void Tell(const QString& text, int buttons = 0);

  QString m_boundEmail;
  QString m_boundMobile;
  bool m_emailBound = false;
  bool m_mobileBound = false;
  bool m_resendPending = false;
  HWND m_inputDialog{};
  const QImage* m_hint = nullptr;
  Sender m_send;

  DECLARE_MESSAGE_MAP()
};
