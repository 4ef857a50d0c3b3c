#pragma once
// The pop-up of an offer that came into a hidden conversation: a file or folder (kind 0), an
// invitation to a voice session (1) or a voice meeting (2), a request to control the user's
// computer (5) or an invitation to control the sender's (6). 270 x 138 at the work area's
// corner, shown without taking the focus; it names the sender and the offer and carries the
// links to answer it ("接收", "另存为", "拒绝"; "接受"; "加入"). One pop-up for the process: a
// new offer replaces the one shown and hides ten seconds after it was filled. What a link
// does is the conversation's business (the answer function); the pop-up hides on a refusal and
// otherwise stays until its ten seconds ran out. UI thread.

#include <QIcon>

#include <array>
#include <functional>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"
#include "TimerHost.h"
#include "TipsCalls.h"

// What the pop-up shows.
struct IncomingTipOffer {
  int kind = 0;  // 0 file or folder, 1 voice session, 2 voice meeting, 5, 6 remote assistance
  QString sessionKey;
  QString senderText;  // the sender's name, with its description (files) or account
  FileTipOffer file;   // kind 0
  FileTipTarget target;
  std::int32_t inviterId = 0;  // kinds 1, 2, 5, 6
  std::uint64_t callStamp = 0;
  std::int64_t inviteTime = 0;  // the time of the invitation's notice in the message box
};

class CRcvFileTipDlg final : public CExDialog {
 public:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 138;
  static constexpr UINT_PTR kHideTimer = 1;
  static constexpr UINT kHideMs = 10000;
  enum Element { kClose = 1, kAccept, kSaveAs, kRefuse };

  // answer(link, offer): link kAccept, kSaveAs or kRefuse. timers: the pop-up's own window's
  // when null.
  using Answer = std::function<void(int link, const IncomingTipOffer& offer)>;
  explicit CRcvFileTipDlg(Answer answer, TimerHost* timers = nullptr);
  ~CRcvFileTipDlg() override;

  void Create();

  // Fill the pop-up and start its ten seconds; PlaceAtWorkArea shows it.
  void ShowOffer(const IncomingTipOffer& offer);
  void PlaceAtWorkArea();
  // Hides the pop-up and clears the links' hover marks.
  void HideTip();

  const IncomingTipOffer& Offer() const { return m_offer; }
  // The name shown for a file offer: the path's last part.
  QString FileName() const;
  const CExControl& ElementAt(int id) const { return m_elements[static_cast<std::size_t>(id)]; }

  void OnTimer(UINT_PTR id) override;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  int OnNcHitTest(const QPoint& screenPt) override;
  void OnCancel() override;

 private:
  void PlaceLinks();

  Answer m_answer;
  std::unique_ptr<TimerHost> m_ownTimers;
  TimerHost& m_timers;
  IncomingTipOffer m_offer;
  QIcon m_fileIcon;
  QImage m_kindPictures;
  const QImage* m_form = nullptr;
  std::array<CExControl, kRefuse + 1> m_elements;
};
