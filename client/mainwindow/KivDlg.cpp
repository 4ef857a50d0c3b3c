#include "KivDlg.h"

#include "AppChannel.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "FeedAnswers.h"
#include "FeedCalls.h"
#include "FileTransferCalls.h"
#include "IncomingEventCalls.h"
#include "MainPanelCalls.h"
#include "MainWindowMessages.h"
#include "ServerNotices.h"
#include "SkinWindows.h"
#include "SyncResultCalls.h"
#include "UiThread.h"

namespace {

CKivDlg* g_pMainWindow = nullptr;

// The element ids of the main panel, in the order they are registered.
constexpr int kElementIds[] = {1,  2,  3,  4,  5,  6,  7,  47, 48, 9,  10, 11, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 26, 24, 25, 27, 28, 29, 30,
                               31, 32, 33, 50, 34, 35, 51, 40, 41, 42, 43, 44, 45, 46};

using FileEvent = FileTransferCalls::FileEvent;
using FolderEvent = FileTransferCalls::FolderEvent;
using NoticeEvent = FileTransferCalls::NoticeEvent;
using StateEvent = FileTransferCalls::StateEvent;

// The record of a message posted with one, moved out of the message.
PostedPayload TakePayload(LPARAM lParam) {
  return lParam ? std::move(*reinterpret_cast<PostedPayload*>(lParam)) : PostedPayload();
}

}  // namespace

BEGIN_MESSAGE_MAP(CKivDlg, CTenSileDialog)
// ===== The window object: messages handed to the subsystems above the main window =====
ON_MESSAGE(kMsgIgnoredSkinReload, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2052, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2054, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2131, OnIgnoredMessage)
ON_MESSAGE(kMsgReloadSkin, OnReloadSkin)
ON_MESSAGE(kMsgMultiChatJoined, OnMultiChatInfo)
ON_MESSAGE(kMsgMultiChatMemberLeft, OnMemberLeft)
ON_MESSAGE(kMsgContactListDone, OnContactModelMessage<kMsgContactListDone>)
ON_MESSAGE(kMsgContactRows, OnContactModelRecord<kMsgContactRows>)
ON_MESSAGE(kMsgOrganisationRows, OnContactModelRecord<kMsgOrganisationRows>)
ON_MESSAGE(kMsgPresenceListDone, OnPresenceList)
ON_MESSAGE(kMsgContactUpdate, OnContactModelRecord<kMsgContactUpdate>)
ON_MESSAGE(kMsgFileRefused, OnFileRefused)
ON_MESSAGE(kMsgFileAccepted, OnPeerAcceptedFile)
ON_MESSAGE(kMsgFileOffer, OnFileOffer)
ON_MESSAGE(kMsgGroupFileNotice, OnFileSentNotice)
ON_MESSAGE(kMsgFileProgress, OnFileProgress)
ON_MESSAGE(kMsgOfflineFileProgress, OnOfflineFileProgress)
ON_MESSAGE(kMsgReceivedMessage, OnIncomingMessage)
ON_MESSAGE(kMsgSkinChosen, OnSkinChanged)
ON_MESSAGE(kMsgFileError, OnFileTransferError)
ON_MESSAGE(kMsgOfflineFileError, OnOfflineFileError)
ON_MESSAGE(kMsgPresenceChanged, OnContactModelRecord<kMsgPresenceChanged>)
ON_MESSAGE(kMsgPresenceList, OnContactModelRecord<kMsgPresenceList>)
ON_MESSAGE(kMsgAvatarChanged, OnAvatarsLoaded)
ON_MESSAGE(kMsgOfflineFileOffer, OnOfflineFileOffer)
ON_MESSAGE(kMsgGroupOfflineFileNotice, OnOfflineFileSentNotice)
ON_MESSAGE(kMsgOfflineFileState, OnOfflineFileItemState)
ON_MESSAGE(kMsgWindowShake, OnShake)
ON_MESSAGE(kMsgFolderOffer, OnFolderOffer)
ON_MESSAGE(kMsgFolderRefused, OnFolderRefused)
ON_MESSAGE(kMsgFolderAccepted, OnPeerAcceptedFolder)
ON_MESSAGE(kMsgGroupFolderNotice, OnFolderSentNotice)
ON_MESSAGE(kMsgFolderError, OnFolderTransferError)
ON_MESSAGE(kMsgFolderProgress, OnFolderProgress)
ON_MESSAGE(kMsgBroadcastNotice, OnBroadcastNotice)
ON_MESSAGE(kMsgMarkedChanged, OnRefreshChatWindows)
ON_MESSAGE(kMsgServerNotice, OnServerNotification)
ON_MESSAGE(kMsgShowTip, OnBubbleTip)
ON_MESSAGE(kMsgContactIds, OnContactsDeleted)
ON_MESSAGE(kMsgDomainRecord, OnContactModelRecord<kMsgDomainRecord>)
ON_MESSAGE(kMsgDomainGroupRecord, OnContactModelRecord<kMsgDomainGroupRecord>)
ON_MESSAGE(kMsgDomainListDone, OnContactModelMessage<kMsgDomainListDone>)
ON_MESSAGE(kMsgDomainListEmpty, OnContactModelMessage<kMsgDomainListEmpty>)
ON_MESSAGE(kMsgFileSwitchedOffline, OnSwitchedToOfflineFile)
ON_MESSAGE(kMsgResync, OnResyncRequest)
ON_MESSAGE(kMsgAccountDeleted, OnOwnAccountRemoved)
ON_MESSAGE(kMsgUnsentMessage, OnBroadcastSendResult)
ON_MESSAGE(kMsgGroupPacket, OnPublicGroupAnswer)
ON_MESSAGE(kMsgGroupPacketQuiet, OnGroupVerifyAnswer)
ON_MESSAGE(kMsgUnreadCount, OnUnreadCountChanged)
ON_MESSAGE(kMsgNewMail, OnNewMail)
ON_MESSAGE(kMsgNewMail2, OnNewMail2)
ON_MESSAGE(kMsgSyncResult, OnSyncResult)
ON_MESSAGE(kMsgFriendPacket, OnFriendAnswer)
ON_MESSAGE(kMsgFriendGroupEvent, OnContactModelRecord<kMsgFriendGroupEvent>)
ON_MESSAGE(kMsgRebuildMenus, OnRebuildMenus)
ON_MESSAGE(kMsgFeedAnswer, OnFeedAnswer)
ON_MESSAGE(kMsgFeedClick, OnFeedMessage<kMsgFeedClick>)
ON_MESSAGE(kMsgFeedPersonalPage, OnFeedMessage<kMsgFeedPersonalPage>)
ON_MESSAGE(kMsgFeedItem, OnFeedMessage<kMsgFeedItem>)
ON_MESSAGE(kMsgFeedLike, OnFeedMessage<kMsgFeedLike>)
ON_MESSAGE(kMsgFeedDelete, OnFeedMessage<kMsgFeedDelete>)
ON_MESSAGE(kMsgFeedComments, OnFeedMessage<kMsgFeedComments>)
ON_MESSAGE(kMsgFeedListQuery, OnFeedMessage<kMsgFeedListQuery>)
ON_MESSAGE(kMsgFeedUpdateKeys, OnFeedKeys<kMsgFeedUpdateKeys>)
ON_MESSAGE(kMsgFeedInfoKeys, OnFeedKeys<kMsgFeedInfoKeys>)
ON_MESSAGE(kMsgFeedQueryDone, OnFeedMessage<kMsgFeedQueryDone>)
ON_MESSAGE(kMsgFeedQueryStart, OnFeedMessage<kMsgFeedQueryStart>)
ON_MESSAGE(kMsgFeedUnread, OnFeedMessage<kMsgFeedUnread>)
ON_MESSAGE(kMsgFeedOwnPage, OnFeedMessage<kMsgFeedOwnPage>)
ON_MESSAGE(kMsgVisitorDetails, OnVisitorList)
ON_MESSAGE(kMsgVisitorStates, OnVisitorStates)
ON_MESSAGE(kMsgVisitorStoredMessage, OnVisitorChatLog)
ON_MESSAGE(kMsgVisitorPacket, OnVisitorPacket)
ON_MESSAGE(kMsgVisitorAvatar, OnVisitorAvatar)
ON_MESSAGE(kMsgQuickRepliesChanged, OnQuickRepliesChanged)
ON_MESSAGE(kMsgVisitorTyping, OnVisitorTyping)
// ===== Timers, connection state and automatic re-login =====
// ===== Quitting, hot keys, tray and activation; own record, avatar and presence =====
// ===== Last-login notice, multi-login manager, pending notices, chat windows =====
END_MESSAGE_MAP()

// ===== The window object =====

CKivDlg::CKivDlg() {
  PQ_ASSERT_UI_THREAD();
  Q_ASSERT(!g_pMainWindow);
  g_pMainWindow = this;
  for (int id : kElementIds)
    m_elements[id].m_nID = id;
}

CKivDlg::~CKivDlg() {
  if (g_pMainWindow == this) g_pMainWindow = nullptr;
}

CKivDlg* CKivDlg::Instance() {
  return g_pMainWindow;
}

ContactInfo& CKivDlg::OwnRecord() {
  return ContactModelCalls::Current().OwnRecord();
}

CExControl& CKivDlg::Element(int id) {
  return m_elements.at(id);
}

bool CKivDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  for (int id : kElementIds)
    AddControl(id, &m_elements[id]);
  m_bInitialised = true;
  return false;
}

LRESULT CKivDlg::OnIgnoredMessage(WPARAM, LPARAM) {
  return 0;
}

LRESULT CKivDlg::OnReloadSkin(WPARAM, LPARAM) {
  ReloadChosenSkin();
  return 0;
}

// ----- Contact model -----

template <UINT message>
LRESULT CKivDlg::OnContactModelRecord(WPARAM wParam, LPARAM lParam) {
  if (lParam) ContactModelCalls::Current().HandleMessage(message, wParam, lParam);
  return 0;
}

template <UINT message>
LRESULT CKivDlg::OnContactModelMessage(WPARAM wParam, LPARAM lParam) {
  ContactModelCalls::Current().HandleMessage(message, wParam, lParam);
  return 0;
}

// ----- Incoming events and the message box -----

LRESULT CKivDlg::OnMultiChatInfo(WPARAM, LPARAM lParam) {
  if (auto record = kMsgMultiChatJoined.Take(lParam))
    IncomingEventCalls::Current().OnMultiChatJoined(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnMemberLeft(WPARAM, LPARAM lParam) {
  if (auto record = kMsgMultiChatMemberLeft.Take(lParam))
    IncomingEventCalls::Current().OnMultiChatMemberLeft(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnPresenceList(WPARAM, LPARAM) {
  IncomingEventCalls::Current().OnPresenceListDone();
  return 0;
}

LRESULT CKivDlg::OnIncomingMessage(WPARAM, LPARAM lParam) {
  if (auto message = kMsgReceivedMessage.Take(lParam))
    IncomingEventCalls::Current().OnIncomingMessage(std::move(message));
  return 0;
}

LRESULT CKivDlg::OnAvatarsLoaded(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnAvatarChanged(wParam, static_cast<std::int32_t>(lParam));
  return 0;
}

LRESULT CKivDlg::OnShake(WPARAM, LPARAM lParam) {
  if (auto record = kMsgWindowShake.Take(lParam))
    IncomingEventCalls::Current().OnShake(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnBroadcastNotice(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnBroadcastNotice(wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnRefreshChatWindows(WPARAM, LPARAM) {
  IncomingEventCalls::Current().OnMarkedChanged();
  return 0;
}

LRESULT CKivDlg::OnServerNotification(WPARAM wParam, LPARAM lParam) {
  // Some sub-codes carry a record, the others a plain number.
  if (!ServerNoticeCarriesRecord(wParam)) {
    IncomingEventCalls::Current().OnServerNotification(wParam, lParam, PostedPayload());
  } else if (PostedPayload record = TakePayload(lParam)) {
    IncomingEventCalls::Current().OnServerNotification(wParam, 0, std::move(record));
  }
  return 0;
}

LRESULT CKivDlg::OnBubbleTip(WPARAM, LPARAM lParam) {
  if (auto tip = kMsgShowTip.Take(lParam))
    IncomingEventCalls::Current().OnBubbleTip(std::move(tip));
  return 0;
}

LRESULT CKivDlg::OnBroadcastSendResult(WPARAM wParam, LPARAM lParam) {
  if (auto message = kMsgUnsentMessage.Take(lParam))
    IncomingEventCalls::Current().OnMessageNotDelivered(wParam, std::move(message));
  return 0;
}

LRESULT CKivDlg::OnPublicGroupAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgGroupPacket.Take(lParam))
    IncomingEventCalls::Current().OnPublicGroupAnswer(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnGroupVerifyAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgGroupPacketQuiet.Take(lParam))
    IncomingEventCalls::Current().OnGroupVerifyAnswer(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnUnreadCountChanged(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnUnreadCountChanged(wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnNewMail(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnNewMail(false, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnNewMail2(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnNewMail(true, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFriendAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgFriendPacket.Take(lParam))
    IncomingEventCalls::Current().OnFriendAnswer(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnRebuildMenus(WPARAM, LPARAM) {
  ContactPaneCalls::Current().RebuildMenus();
  return 0;
}

LRESULT CKivDlg::OnVisitorList(WPARAM, LPARAM lParam) {
  if (auto visitors = kMsgVisitorDetails.Take(lParam))
    IncomingEventCalls::Current().OnVisitorList(std::move(visitors));
  return 0;
}

LRESULT CKivDlg::OnVisitorStates(WPARAM, LPARAM lParam) {
  if (auto states = kMsgVisitorStates.Take(lParam))
    IncomingEventCalls::Current().OnVisitorStates(std::move(states));
  return 0;
}

LRESULT CKivDlg::OnVisitorChatLog(WPARAM, LPARAM lParam) {
  if (auto message = kMsgVisitorStoredMessage.Take(lParam))
    IncomingEventCalls::Current().OnVisitorChatLog(std::move(message));
  return 0;
}

LRESULT CKivDlg::OnVisitorPacket(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgVisitorPacket.Take(lParam))
    IncomingEventCalls::Current().OnVisitorPacket(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnVisitorAvatar(WPARAM wParam, LPARAM) {
  IncomingEventCalls::Current().OnVisitorAvatar(static_cast<std::int32_t>(wParam));
  return 0;
}

LRESULT CKivDlg::OnQuickRepliesChanged(WPARAM, LPARAM) {
  IncomingEventCalls::Current().OnQuickRepliesChanged();
  return 0;
}

LRESULT CKivDlg::OnVisitorTyping(WPARAM, LPARAM lParam) {
  if (auto typing = kMsgVisitorTyping.Take(lParam))
    IncomingEventCalls::Current().OnVisitorTyping(std::move(typing));
  return 0;
}

// ----- File transfer -----

LRESULT CKivDlg::OnFileRefused(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileRefused.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::Refused, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnPeerAcceptedFile(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileAccepted.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::Accepted, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFileOffer(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileOffer.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::Offer, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnOfflineFileOffer(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgOfflineFileOffer.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::OfflineOffer, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnSwitchedToOfflineFile(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileSwitchedOffline.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::SwitchedToOffline, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFileSentNotice(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgGroupFileNotice.Take(lParam))
    FileTransferCalls::Current().OnFileNotice(NoticeEvent::FileSent, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnOfflineFileSentNotice(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgGroupOfflineFileNotice.Take(lParam))
    FileTransferCalls::Current().OnFileNotice(NoticeEvent::OfflineFileSent, wParam,
                                              std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFolderOffer(WPARAM, LPARAM lParam) {
  if (auto record = kMsgFolderOffer.Take(lParam))
    FileTransferCalls::Current().OnFolder(FolderEvent::Offer, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFolderRefused(WPARAM, LPARAM lParam) {
  if (auto record = kMsgFolderRefused.Take(lParam))
    FileTransferCalls::Current().OnFolder(FolderEvent::Refused, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnPeerAcceptedFolder(WPARAM, LPARAM lParam) {
  if (auto record = kMsgFolderAccepted.Take(lParam))
    FileTransferCalls::Current().OnFolder(FolderEvent::Accepted, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFolderSentNotice(WPARAM, LPARAM lParam) {
  if (auto record = kMsgGroupFolderNotice.Take(lParam))
    FileTransferCalls::Current().OnFolderSentNotice(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFileProgress(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FileProgress, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnOfflineFileProgress(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::OfflineFileProgress, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFileTransferError(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FileError, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnOfflineFileError(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::OfflineFileError, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnOfflineFileItemState(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::OfflineFileItemState, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFolderTransferError(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FolderError, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFolderProgress(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FolderProgress, wParam, lParam);
  return 0;
}

// ----- Main panel, skin change and synchronisation results -----

LRESULT CKivDlg::OnSkinChanged(WPARAM wParam, LPARAM lParam) {
  MainPanelCalls::Current().OnSkinChanged(wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnContactsDeleted(WPARAM wParam, LPARAM) {
  SyncResultCalls::Current().OnContactsDeleted(static_cast<std::uint32_t>(wParam));
  return 0;
}

LRESULT CKivDlg::OnResyncRequest(WPARAM, LPARAM) {
  SyncResultCalls::Current().OnResyncRequest();
  return 0;
}

LRESULT CKivDlg::OnOwnAccountRemoved(WPARAM, LPARAM) {
  SyncResultCalls::Current().OnOwnAccountRemoved();
  return 0;
}

LRESULT CKivDlg::OnSyncResult(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgSyncResult.Take(lParam))
    SyncResultCalls::Current().OnSyncResult(wParam, std::move(packet));
  return 0;
}

// ----- Activity feed -----

LRESULT CKivDlg::OnFeedAnswer(WPARAM, LPARAM lParam) {
  // The answer's handler stores what the server sent and posts the feed's messages back here.
  if (auto answer = kMsgFeedAnswer.Take(lParam)) HandleFeedAnswer(*answer);
  return 0;
}

template <UINT message>
LRESULT CKivDlg::OnFeedKeys(WPARAM, LPARAM lParam) {
  constexpr Msg<std::vector<FeedInfoKey>> keysMessage{message};
  if (auto keys = keysMessage.Take(lParam))
    FeedCalls::Current().OnFeedKeys(message, std::move(keys));
  return 0;
}

template <UINT message>
LRESULT CKivDlg::OnFeedMessage(WPARAM wParam, LPARAM lParam) {
  FeedCalls::Current().OnFeedMessage(message, wParam, lParam);
  return 0;
}
