/*
 * Turns requests from the rest of the program into tip windows and passes the user's answers back.
 * Message bubbles go through a queue that a 5 ms timer empties one at a time; other tips are made
 * at once. File offers and invitations share one pop-up, m_offerTip, and the kind of its current
 * offer, 0 for a file, decides how it is hidden and answered. Its links come back through Answer,
 * which finds the conversation's window and calls the chat, tray and incoming-event interfaces.
 * m_answering is set meanwhile, so that HideFileOffer leaves the pop-up alone.
 */
#include "TipsForMainWindow.h"

#include <QDateTime>
#include <QScopedValueRollback>

#include <algorithm>

#include "AppTipDlg.h"
#include "BubbleTipDlg.h"
#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "ChatWindows.h"
#include "GuideBindAccountDlg.h"
#include "IncomingEventCalls.h"
#include "KivDlg.h"
#include "NewFeatureShowDlg.h"
#include "NewMailTipDlg.h"
#include "SearchSourceCalls.h"
#include "SelSkinDlg.h"
#include "SettingsCalls.h"
#include "TrayIconMainWindowCalls.h"

namespace {

constexpr int kBindingPage = 5;

QWidget* MainWindow() {
  return CKivDlg::Instance();
}

// The sender's name with its description (files) or account (invitations) in brackets.
QString SenderText(std::int32_t senderId, bool withDescription) {
  ContactInfo info;
  // A sender not found among the contacts is shown by its bare number.
  if (!SearchSourceCalls::Current().FindContact(senderId, info)) return QString::number(senderId);
  const QString extra = withDescription ? info.m_strDescription : info.m_strAccount;
  // The two-argument arg replaces both places in one pass, so a percent sign and digit inside a
  // name are not taken for a placeholder. An empty extra gives the name without brackets.
  return extra.isEmpty() ? info.m_strName : QStringLiteral("%1(%2)").arg(info.m_strName, extra);
}

// The window listed under the session key, or the null handle.
HWND WindowOf(const QString& key) {
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return {};
  for (const ChatWindowEntry& entry : main->OpenChatWindows().Entries())
    if (entry.key == key && entry.kind == 0) return entry.window;
  return {};
}

}  // namespace

// Registration comes last, so a call arriving through the registered object finds the pop-up made
// and the timer connected.
TipsForMainWindow::TipsForMainWindow()
    : m_offerTip(std::make_unique<CRcvFileTipDlg>(
          [this](int link, const IncomingTipOffer& offer) { Answer(link, offer); })) {
  m_offerTip->Create();
  m_bubbleTurn.setInterval(5);
  QObject::connect(&m_bubbleTurn, &QTimer::timeout, &m_bubbleTurn, [this] { MakeNextBubble(); });
  Register(this);
}

// Withdraws the registration only if it is still this object's; one made since by another object
// stays.
TipsForMainWindow::~TipsForMainWindow() {
  if (&Current() == this) Register(nullptr);
}

// Repeated calls keep the existing tip. Its callback looks the main window up when it runs, so it
// holds no pointer that could go stale.
void TipsForMainWindow::CreateNewMailTip() {
  if (m_newMail) return;
  m_newMail = std::make_unique<CNewMailTipDlg>([] {
    if (CKivDlg* main = CKivDlg::Instance()) main->OpenWebLink(QString());
  });
  m_newMail->Create();
}

void TipsForMainWindow::PrepareNewFeatureShow() {
  auto* slides = new CNewFeatureShowDlg({});
  slides->Create();
}

// The chooser deletes itself when it closes, so the returned pointer must not be used after that.
// Without a main window it gets a null parent and a null owner handle.
QWidget* TipsForMainWindow::OpenSkinChooser(QPoint topLeft) {
  CKivDlg* main = CKivDlg::Instance();
  auto* chooser = new CSelSkinDlg(main, main ? main->GetSafeHwnd() : HWND{}, topLeft);
  chooser->Create();
  return chooser;
}

void TipsForMainWindow::ShowBindAccountGuide() {
  auto* guide = new CGuideBindAccountDlg(
      [] { SettingsCalls::Current().OpenPersonalSetupPage(kBindingPage); });
  guide->Create();
}

// An OA message is saved before the already-read test, so a read one is kept but gets no bubble. A
// system message is queued either way and carries its read mark to the bubble as the store-only
// setting.
void TipsForMainWindow::ShowMessageBubble(const BubbleMessage& message) {
  const bool oa = message.kind == BubbleMessage::Kind::Oa;
  if (oa) {
    CBubbleTipDlg::SaveOaMessage(message.oaName, message.mailAddress, message.senderName,
                                 message.subject, message.text, QString(), message.time);
    // Read elsewhere: only kept.
    if (message.alreadyRead) return;
  }
  m_waitingBubbles.push_back(message);
  m_bubbleTurn.start();
}

// The timer stops on the turn that finds the queue empty, so three waiting messages take four
// turns.
void TipsForMainWindow::MakeNextBubble() {
  if (m_waitingBubbles.empty()) {
    m_bubbleTurn.stop();
    return;
  }
  // The message leaves the queue before its bubble is made, so a turn that runs during Create
  // cannot show it twice.
  const BubbleMessage message = std::move(m_waitingBubbles.front());
  m_waitingBubbles.pop_front();
  const bool oa = message.kind == BubbleMessage::Kind::Oa;
  auto* bubble = new CBubbleTipDlg(MainWindow(),
                                   oa ? CBubbleTipDlg::kOaMessage : CBubbleTipDlg::kSystemMessage);
  bubble->SetSystemMessage(message.title, message.subject, message.time, message.text);
  bubble->SetDisplaySeconds(oa ? CBubbleTipDlg::kOaSeconds : int(message.displayValue));
  if (oa) {
    bubble->SetOaSender(message.oaName, message.mailAddress, message.senderName);
  } else {
    bubble->SetStoreOnly(message.alreadyRead);
  }
  bubble->Create();
}

void TipsForMainWindow::ShowNoticeBubble(const QString& title, const QString& text) {
  auto* bubble = new CBubbleTipDlg(MainWindow(), CBubbleTipDlg::kNotice);
  // SetMessage takes the text first and the title second, the reverse of this method's parameters.
  bubble->SetMessage(text, title);
  bubble->Create();
}

void TipsForMainWindow::QueueNewMailEvent(int kind, const QString& text) {
  // Makes the tip if there is none yet, so an event may come before anyone has called
  // CreateNewMailTip.
  CreateNewMailTip();
  m_newMail->QueueEvent(kind, text);
}

void TipsForMainWindow::ShowFileOffer(const QString& sessionKey, const FileTipTarget& target,
                                      const FileTipOffer& offer) {
  IncomingTipOffer shown;
  shown.kind = 0;
  shown.sessionKey = sessionKey;
  shown.file = offer;
  shown.target = target;
  shown.senderText = SenderText(std::int32_t(offer.senderId), true);
  m_offerTip->ShowOffer(shown);
  m_offerTip->PlaceAtWorkArea();
}

void TipsForMainWindow::ShowInvitation(int kind, std::int32_t senderId, const QString& sessionKey,
                                       std::uint64_t callStamp, std::int64_t time) {
  IncomingTipOffer shown;
  shown.kind = kind;
  shown.sessionKey = sessionKey;
  shown.inviterId = senderId;
  shown.callStamp = callStamp;
  shown.inviteTime = time;
  shown.senderText = SenderText(senderId, false);
  m_offerTip->ShowOffer(shown);
  m_offerTip->PlaceAtWorkArea();
}

// An empty session key matches every conversation, but the shown kind must still be listed: with
// kinds 1 and 2, an invitation of kind 5 stays, and an empty list hides nothing.
void TipsForMainWindow::HideInvitation(const QString& sessionKey, std::vector<int> kinds) {
  const IncomingTipOffer& shown = m_offerTip->Offer();
  if (!m_offerTip->isVisible()) return;
  if (!sessionKey.isEmpty() && shown.sessionKey != sessionKey) return;
  if (std::find(kinds.begin(), kinds.end(), shown.kind) == kinds.end()) return;
  m_offerTip->HideTip();
}

void TipsForMainWindow::ShowAppTip(int kind, const QString& text) {
  auto* tip = new CAppTipDlg(MainWindow(), kind, text);
  tip->Create();
}

void TipsForMainWindow::HideFileOffer(std::uint32_t fileId, std::uint32_t senderId) {
  const IncomingTipOffer& shown = m_offerTip->Offer();
  // The kind is tested because an invitation never fills in the file ids compared below.
  if (m_answering || !m_offerTip->isVisible() || shown.kind != 0) return;
  if (shown.file.fileId == fileId && shown.file.senderId == senderId) m_offerTip->HideTip();
}

// Link numbers belong to the pop-up and card words to the chat window, so they are translated
// rather than passed on. For a file, a link other than refuse or save-as counts as receive; for an
// invitation, each link but refuse accepts.
void TipsForMainWindow::Answer(int link, const IncomingTipOffer& offer) {
  // The answers of a file card's words (ChatFileCalls::AnswerFileOffer).
  enum CardWord { kReceive = 0, kSaveAs = 1, kRefuse = 2 };
  const HWND window = WindowOf(offer.sessionKey);
  if (window == HWND{}) return;
  // The pop-up answers here: what the window does then does not hide it again.
  const QScopedValueRollback answering(m_answering, true);
  const FileTipOffer& file = offer.file;
  if (link != CRcvFileTipDlg::kRefuse) {
    TrayIconMainWindowCalls::Current().RemoveUnreadSessionKey(offer.sessionKey);
    if (offer.kind == 0) {
      ChatFileCalls::Current().AnswerFileOffer(window,
                                               link == CRcvFileTipDlg::kSaveAs ? kSaveAs : kReceive,
                                               file.fileId, file.senderId, file.receiverId);
    } else {
      ChatDlgCalls::Current().AcceptInvitation(window, offer.kind);
    }
    return;
  }
  if (offer.kind == 0) {
    // A window never shown refuses its only waiting offer without coming forward (false):
    // nothing of the conversation waits any more.
    const bool shownInWindow = ChatFileCalls::Current().AnswerFileOffer(
        window, kRefuse, file.fileId, file.senderId, file.receiverId);
    OfferNoticeKey notice;
    // The notice key holds a signed id, so one above 2147483647 turns negative: 4294967295 becomes
    // -1. The key's fileOffer keeps its default here, while the invitation branch below clears it.
    notice.fileId = static_cast<std::int32_t>(file.fileId);
    IncomingEventCalls::Current().RemoveOfferNotice(notice, QDateTime::currentSecsSinceEpoch());
    if (!shownInWindow) TrayIconMainWindowCalls::Current().RemoveUnreadSessionKey(offer.sessionKey);
    return;
  }
  // An invitation's notice is the grey line of the voice invitation from the inviter at its time.
  OfferNoticeKey notice;
  notice.fileOffer = false;
  notice.senderId = offer.inviterId;
  notice.time = offer.inviteTime;
  IncomingEventCalls::Current().RemoveOfferNotice(notice, QDateTime::currentSecsSinceEpoch());
  // Kinds 1 and 2 send a voice cancel, 5 and 6 a remote-assistance cancel; for other kinds only
  // the notice is removed.
  if (offer.kind == 1 || offer.kind == 2) {
    ChatDlgCalls::Current().SendVoiceCancel(window);
  } else if (offer.kind == 5 || offer.kind == 6) {
    ChatDlgCalls::Current().SendRemoteAssistCancel(window);
  }
}
