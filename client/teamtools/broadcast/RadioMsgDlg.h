#pragma once
// The broadcast window ("广播消息") in its four modes, chosen by what its opener fills before
// Create: composing a broadcast to chosen receivers (the action button sends), a received
// broadcast (the action button turns the window into a reply to its sender, quoting it), a
// notice of the system in the broadcast style (no action button) and the user's own broadcast
// that could not be sent (the action button sends it again).
//
// A top-level window of its own that deletes itself when it closes or once it has sent. The
// text is a plain rich edit whose content goes out as RTF; a received RTF is only read by the
// RTF reader (RtfText.h), never handed to the edit as markup. Bold, italic, underline, colour
// and font apply to the selection character by character, keeping each character's other
// attributes, and to further typing. UI thread.

#include <QColor>
#include <QTextCharFormat>

#include <array>
#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "ExControl.h"
#include "TenSileDialog.h"

class BroadcastHost;
class CRichEditEx;
class CSkinScrollWnd;
class QLineEdit;

class CRadioMsgDlg : public CTenSileDialog {
 public:
  enum Element {
    kMinimize = 1,
    kMaximize = 2,
    kCloseTitle = 3,
    kClose = 4,
    kAdd = 5,
    kAction = 6,
    kFont = 7,
    kBold = 8,
    kItalic = 9,
    kUnderline = 10,
    kColour = 11,
    kTitle = 12,
    kSenderLabel = 13,
    kReceiversLabel = 14,
    kTimeLabel = 15,
  };
  static constexpr int kElementCount = 16;
  static constexpr QSize kLeastSize{540, 445};

  explicit CRadioMsgDlg(BroadcastHost& host);
  ~CRadioMsgDlg() override;

  // What the opener fills before Create (compose: sender, receivers and their records;
  // received: the broadcast; system notice; failed: the broadcast and its receivers' ids).
  std::vector<std::int32_t> m_vecRecvIds;
  bool m_bShowRecv = false;
  std::int32_t m_nSenderId = 0;
  QString m_strSender;
  QString m_strRecvNames;
  QString m_strText;
  std::int64_t m_tMsgTime = 0;
  std::vector<ContactInfo> m_vecRecvContacts;
  QString m_strRtf;
  QString m_strUnreadKey;
  bool m_bSystemNotice = false;
  bool m_bResend = false;
  QString m_strResendIds;
  std::int64_t m_nMsgSid = 0;

  // The window's own state.
  QString m_strTime;
  bool m_bCreated = false;
  QString m_strForbidden;
  bool m_bCanSend = true;
  std::int64_t m_nReadStamp = 0;
  bool m_bBold = false;
  bool m_bItalic = false;
  bool m_bUnderline = false;
  QColor m_clrText = Qt::black;

  // Creates a window kept pending, then shows it in front.
  void OpenWindow();
  // The action button: send, reply or resend.
  void SendBroadcast();
  void CloseWindow();
  void AddReceivers();
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void ChooseTextColor();
  void ChooseFont();
  void ToggleMaximize();

  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  CRichEditEx* Editor() const { return m_pEdit; }
  QLineEdit* SenderEdit() const { return m_pSender; }
  QLineEdit* TimeEdit() const { return m_pTime; }
  QLineEdit* ReceiversEdit() const { return m_pReceivers; }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Effect { Bold, Italic, Underline };

  void CreateControls();
  void LayoutControls();
  void ShowResend();
  void ShowReceived();
  void ShowCompose();
  // Appends text in a colour at the end of the edit.
  void AppendText(const QString& text, const QColor& colour);
  void MakeReadOnly();
  // The restrictions over the receivers: m_bCanSend follows them, and the action button hides
  // when every receiver is barred (and, with showAllowed, shows otherwise).
  void CheckPermission(bool showAllowed);
  void SetActionCaption(const QString& caption, int accelerator, int removed);
  void ToggleEffect(Effect effect);
  // Applies the format to the selection (merged, so each character keeps the rest) and to
  // further typing, keeping the selection, and gives the edit the focus.
  void ApplyToSelection(const QTextCharFormat& format);
  void MakeReply();
  void SendNew();
  void Resend();
  void ReportRead();
  void SetMaximizeFrame();

  BroadcastHost& m_host;
  std::array<CExControl, kElementCount> m_elements;
  QTextCharFormat m_cfInput;
  CRichEditEx* m_pEdit = nullptr;  // child widgets, deleted with the window
  CSkinScrollWnd* m_pEditFrame = nullptr;
  QLineEdit* m_pSender = nullptr;
  QLineEdit* m_pTime = nullptr;
  QLineEdit* m_pReceivers = nullptr;
  const QImage* m_form = nullptr;
  QColor m_clrStrip;
  QColor m_clrFrame;
  bool m_bInit = false;
  bool m_bClosing = false;
};
