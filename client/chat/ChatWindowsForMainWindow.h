#pragma once
// The conversation windows as the main window reaches them (ChatDlgCalls): makes a window for
// a conversation or a public group (GroupWindowCalls, which the group panes made later pass
// on), describes, drives and refreshes the ones that live (ChatRefreshCalls), answers their
// message views (RichEditOwnerCalls), and keeps each
// window until it is closed. The program and the benches make one with the main window, before
// the contact panes; it registers itself for the period and takes itself back when it goes,
// closing the windows still open. The calls whose behaviour comes with later parts of the
// window write one line each to the call record. UI thread.

#include <map>
#include <memory>

#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "ChatWindowRefresh.h"
#include "GroupChatWindowCalls.h"
#include "GroupWindowCalls.h"
#include "RichEditOwnerCalls.h"
#include "ScreenCaptureCalls.h"

class CChatDlg;
class ChatConversation;

class ChatWindowsForMainWindow : public ChatDlgCalls,
                                 public ChatFileCalls,
                                 public GroupWindowCalls,
                                 public GroupChatWindowCalls,
                                 public ChatRefreshCalls,
                                 public RichEditOwnerCalls,
                                 public ScreenCaptureCalls {
 public:
  ChatWindowsForMainWindow();
  ~ChatWindowsForMainWindow() override;
  ChatWindowsForMainWindow(const ChatWindowsForMainWindow&) = delete;
  ChatWindowsForMainWindow& operator=(const ChatWindowsForMainWindow&) = delete;

  // The live window of a handle, or null.
  CChatDlg* Window(HWND window) const;

  HWND CreateChatDlg(const ChatDlgSetup& setup) override;
  std::optional<ChatDlgFacts> DescribeChatDlg(HWND window) override;
  void SetSessionKey(HWND window, const QString& key) override;
  void ShowAndActivate(HWND window) override;
  void BringToForeground(HWND window) override;
  void FocusInputSoon(HWND window) override;
  void BlockTips(HWND window) override;
  void ChooseAndSendFiles(HWND window) override;
  void SendFilesAndFolders(HWND window, const std::vector<QString>& files,
                           const std::vector<QString>& folders) override;
  void OnTempSessionRefused(HWND window) override;
  void SetStrangerState(HWND window, int state) override;
  void ShowVisitorTyping(HWND window, const QString& summary) override;
  void ReloadQuickReplies(const std::vector<HWND>& windows) override;
  std::vector<std::int32_t> InviteMembers(HWND window,
                                          const std::vector<std::uint32_t>& ids) override;
  // The stored remote-assistance state and the call state a window keeps.
  int RemoteAssistanceState(HWND window) override;
  void SetRemoteAssistanceState(HWND window, int state) override;
  CallState CallStateOf(HWND window) override;
  void SetCallState(HWND window, const CallState& state) override;
  // Calls and remote assistance.
  bool RemoteAssistancePanelOpen(HWND window) override;
  bool HasVoicePanel(HWND window) override;
  bool VoicePanelStartedByUser(HWND window) override;
  void AppendTimedNotice(HWND window, const QString& text, bool store) override;
  void ShowRemoteAssistPanel(HWND window, int state) override;
  void CloseRemoteAssistPanel(HWND window) override;
  void StartRemoteAssistSession(HWND window) override;
  void EndRemoteAssistViewer(HWND window) override;
  void StartVoiceSession(HWND window, bool own) override;
  void OnVoiceCallState(HWND window, int code, bool answeredElsewhere) override;
  void CloseVoicePanel(HWND window) override;
  void SendVoiceCancel(HWND window) override;
  void SendRemoteAssistCancel(HWND window) override;
  void AcceptInvitation(HWND window, int kind) override;
  // Meeting events by the server notice's sub-code; the values as the connection read them.
  void OnMeetingEvent(HWND window, int subCode, const std::vector<std::uint32_t>& values,
                      const QString& text) override;

  // GroupWindowCalls: the public group's window, set up from its record; the null handle for
  // a group without a server id.
  HWND CreateGroupChatDlg(const PublicGroupInfo& group) override;

  // GroupChatWindowCalls: the windows of the group with the server id.
  void RefreshGroupInfo(std::uint32_t sid, const PublicGroupInfo& record) override;
  void OnGroupRenamed(std::uint32_t sid, const QString& name) override;
  void OnGroupMembersChanged(std::uint32_t sid, const std::vector<std::uint32_t>& ids) override;
  void OnMemberRemoved(std::uint32_t sid, std::int32_t memberId) override;
  void OnOwnerTransferred(std::uint32_t sid, std::int32_t ownerId) override;
  void OnAdminRevoked(std::uint32_t sid, std::int32_t memberId) override;
  void OnAdminGranted(std::uint32_t sid, std::int32_t memberId) override;
  void CloseForGroupGone(std::uint32_t sid) override;
  void SetGroupAdminButton(std::uint32_t sid) override;
  void RefreshGroupChatWindow(const PublicGroupInfo& record) override;
  // The live windows of a public group.
  std::vector<CChatDlg*> GroupWindowsOf(std::uint32_t sid) const;

  // ChatRefreshCalls.
  bool WasShown(HWND window) override;
  void ClearPeerOnline(HWND window) override;
  void ApplyPeerPresence(HWND window, std::int32_t contactId) override;
  void SetReplyTools(HWND window, bool enabled) override;
  void RefreshParticipants(HWND window) override;
  void ForgetOfflinePeer(HWND window, bool peerOffline, bool computerOffline) override;
  void RefreshGroupWindow(HWND window) override;

  // Received messages.
  void QueueReceivedItem(HWND window, const ChatDlgQueuedItem& item) override;
  void AppendHistoryLine(HWND window, const QString& text, COLORREF colour, int height) override;
  void AppendMessageBody(HWND window, const QString& text, const QString& style) override;
  void ShowNotRemindNotice(HWND window, const QString& text, const QString& style) override;
  void ShowNewMessageTip(HWND window, std::int32_t sender, const QString& text) override;
  void SendAutoReply(HWND window, const QString& text) override;
  void OnShakeReceived(HWND window) override;
  void SetLastReceivedId(HWND window, std::int64_t sid) override;
  void FlashForMessage(HWND window) override;
  void RequestLocationMap(HWND window, const QString& text) override;
  bool IsForeground(HWND window) override;
  // Joins and leaves of multi-person conversations.
  void SetMembers(HWND window, const std::vector<std::int32_t>& members) override;
  void OnMemberJoined(HWND window, const QString& joinedIds, std::uint32_t time) override;
  void OnMemberLeft(HWND window, std::int32_t memberId, std::uint32_t time) override;

  // ChatFileCalls: the offers and transfers of a window's file list
  // and transfer tree.
  void AddIncomingFileItem(HWND window, std::uint32_t fileId, const QString& path,
                           std::int64_t size, std::uint32_t senderId, std::uint32_t receiverId,
                           bool offline, bool folder) override;
  void AcceptIncoming(HWND window, std::uint32_t fileId, bool folder) override;
  void PostFileItemState(HWND window, std::uint32_t fileId, int state, std::uint32_t senderId,
                         std::uint32_t receiverId, const QString& text) override;
  void ShowInterruptedFileItem(HWND window, std::uint32_t fileId, std::uint32_t senderId,
                               std::uint32_t receiverId, std::int64_t bytesOnDisk,
                               int state) override;
  void UpdateFileItemProgress(HWND window, std::uint32_t fileId, std::uint32_t senderId,
                              std::uint32_t receiverId, int percent, std::int64_t bytesDone,
                              const QString& text) override;
  void RemoveFileItemByKey(HWND window, std::uint32_t fileId, std::uint32_t senderId,
                           std::uint32_t receiverId) override;
  void SetFileItemResult(HWND window, std::uint32_t fileId, int result,
                         std::uint32_t receiverId) override;
  void UpdateFileProgress(HWND window, std::uint32_t fileId, std::uint32_t receiverId, int percent,
                          std::int64_t bytesDone, bool allReceivers) override;
  void FailOfflineReceivers(HWND window, std::uint32_t fileId) override;
  void RemoveFileItem(HWND window, std::uint32_t fileId) override;
  void RefuseWaitingOffers(HWND window) override;
  bool AnswerFileOffer(HWND window, int answer, std::uint32_t fileId, std::uint32_t senderId,
                       std::uint32_t receiverId) override;

  // RichEditOwnerCalls: what a window's message view asks of it.
  void AddInputItem(HWND owner, std::int32_t itemId, int kind, const QString& text) override;
  void SetPackTicket(HWND owner, int ticket) override;
  // Also ChatDlgCalls': the user left the window's multi-person conversation.
  bool HasLeftConversation(HWND owner) override;
  void ShowNoShakeTip(HWND owner, const QString& text) override;

  // ScreenCaptureCalls: the capture hot key captures into the conversation window in front;
  // with none in front the capture window runs alone.
  bool StartCaptureInForegroundWindow() override;
  void RunCaptureWindow() override;

 private:
  // Keeps a new window, shown unless it waits hidden for its first showing.
  HWND Open(ChatConversation chat, bool show);
  // Shows the window; one shown for the first time joins a tab container while gathering is
  // on.
  void ShowGathered(CChatDlg* dialog);

  std::map<HWND, CChatDlg*> m_windows;  // each deletes itself when it is closed
};
