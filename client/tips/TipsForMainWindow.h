#pragma once
// The tips as the main window and the incoming events reach them (TipsCalls), registered for
// as long as the object lives: the new-mail tip and the incoming file and call pop-up (one
// each, made hidden), the bubbles of system and OA messages and of short notices, the timed
// tips of the application centre, the skin chooser, the new-feature slides and the
// account-binding guide (heap windows that delete themselves). The program makes one per
// sign-in, before the main window. UI thread.

#include <QTimer>

#include <deque>
#include <memory>

#include "RcvFileTipDlg.h"
#include "TipsCalls.h"

class CNewMailTipDlg;

class TipsForMainWindow final : public TipsCalls {
 public:
  TipsForMainWindow();
  ~TipsForMainWindow() override;
  TipsForMainWindow(const TipsForMainWindow&) = delete;
  TipsForMainWindow& operator=(const TipsForMainWindow&) = delete;

  void CreateNewMailTip() override;
  void PrepareNewFeatureShow() override;
  QWidget* OpenSkinChooser(QPoint topLeft) override;
  void ShowBindAccountGuide() override;
  void ShowMessageBubble(const BubbleMessage& message) override;
  void ShowNoticeBubble(const QString& title, const QString& text) override;
  void QueueNewMailEvent(int kind, const QString& text) override;
  void ShowFileOffer(const QString& sessionKey, const FileTipTarget& target,
                     const FileTipOffer& offer) override;
  void ShowInvitation(int kind, std::int32_t senderId, const QString& sessionKey,
                      std::uint64_t callStamp, std::int64_t time) override;
  void HideInvitation(const QString& sessionKey, std::vector<int> kinds) override;
  void HideFileOffer(std::uint32_t fileId, std::uint32_t senderId) override;
  void ShowAppTip(int kind, const QString& text) override;

  CNewMailTipDlg* NewMailTip() const { return m_newMail.get(); }
  // Messages whose bubble is still to be made.
  std::size_t WaitingBubbles() const { return m_waitingBubbles.size(); }
  CRcvFileTipDlg& OfferTip() { return *m_offerTip; }

 private:
  // A link of the offer pop-up, answered by the conversation's window as its own words would
  // be: a file is received (where the user chooses with "另存为") or refused, its notice
  // leaving the message box; an invitation is taken up or withdrawn. Receiving clears the
  // conversation's unread marks. Nothing without the conversation's window.
  void Answer(int link, const IncomingTipOffer& offer);

  // Makes the bubble of the oldest waiting message; one every 5 ms, so that a burst of messages
  // never holds the window thread for long: the timers each bubble sets then expire apart too,
  // where bubbles made on consecutive turns had 100 of them showing their windows in one pass
  // of the event loop half a second later.
  void MakeNextBubble();

  std::deque<BubbleMessage> m_waitingBubbles;
  QTimer m_bubbleTurn;
  std::unique_ptr<CNewMailTipDlg> m_newMail;
  std::unique_ptr<CRcvFileTipDlg> m_offerTip;
  bool m_answering = false;
};
