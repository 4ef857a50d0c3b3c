#pragma once
// What the main window asks of the conversation windows (one-to-one and multi-person): make one,
// tell what an existing one shows, bring it forward and drive its input. The chat windows
// register the implementation at start-up; until then a window cannot be made (CreateChatDlg
// gives the null handle) and the other calls do nothing. UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "CallRecorder.h"
#include "Colorref.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

// The fields a conversation window is given before it is created.
struct ChatDlgSetup {
  std::int32_t peerId = 0;
  std::int32_t ownId = 0;
  bool isVisitor = false;
  bool multiPerson = false;
  std::int32_t creatorId = 0;
  std::int32_t chatId = 0;
  // Multi-person: the creator id, the chat id, then the members other than the user.
  std::vector<std::int32_t> members;
  // Made without being shown: a conversation that received something while it had no window.
  bool hidden = false;
};

// What a window that was never shown keeps of a received message, shown in order when it is
// first shown: a header line (kind 0), a message body with its style text (kind 2; subKind
// the message's content type) or a "不再提醒" notice (kind 3).
struct ChatDlgQueuedItem {
  std::int32_t kind = 0;
  std::int32_t subKind = 0;
  QString text;
  QString style;
  COLORREF colour = 0;
  std::uint32_t time = 0;
};

// What an existing conversation window shows.
struct ChatDlgFacts {
  std::int32_t peerId = 0;
  bool multiPerson = false;
  std::int32_t creatorId = 0;
  std::int32_t chatId = 0;
  std::uint32_t groupSid = 0;  // a public group's server id; 0 for the other conversations
  bool isVisitor = false;
  bool initialised = true;  // the window finished its initialisation
};

class ChatDlgCalls : public UpwardCalls<ChatDlgCalls> {
 public:
  // Creates the window (desktop as parent), shows it normally and focuses its input (unless the
  // setup asks for a hidden one); the null handle when it could not be made.
  virtual HWND CreateChatDlg(const ChatDlgSetup& /*setup*/) { return HWND{}; }
  // The facts of a live conversation window; nothing when the window no longer exists.
  virtual std::optional<ChatDlgFacts> DescribeChatDlg(HWND /*window*/) { return std::nullopt; }
  // The window keeps a copy of the session key it was registered under.
  virtual void SetSessionKey(HWND /*window*/, const QString& /*key*/) {}
  // Shows or restores the window (or its tab), brings it forward and focuses the input.
  virtual void ShowAndActivate(HWND /*window*/) {}
  virtual void BringToForeground(HWND /*window*/) {}
  // Arms the window's timer that focuses the input 100 ms later.
  virtual void FocusInputSoon(HWND /*window*/) {}
  // Opens the file chooser and sends the chosen files in the conversation.
  virtual void ChooseAndSendFiles(HWND /*window*/) {}
  // Sends files and folders handed to the conversation (dropped on its contact or group in a
  // pane): after the send-right check, the files with consecutive new ids, then the folders.
  virtual void SendFilesAndFolders(HWND /*window*/, const std::vector<QString>& /*files*/,
                                   const std::vector<QString>& /*folders*/) {}
  // The peer refused a temporary conversation: a window that holds one tells the user.
  virtual void OnTempSessionRefused(HWND /*window*/) {}
  // A one-to-one window's peer is no friend (1: the toolbar offers "加好友") or a friend (0).
  virtual void SetStrangerState(HWND /*window*/, int /*state*/) {}
  // A visitor's typing text (a one-line summary) in the window's typing strip.
  virtual void ShowVisitorTyping(HWND /*window*/, const QString& /*summary*/) {}
  // The visitor windows rebuild their quick-reply trees from one reading of the replies.
  virtual void ReloadQuickReplies(const std::vector<HWND>& /*windows*/) {}
  // The conversation was muted: the window shows that its tips are blocked.
  virtual void BlockTips(HWND /*window*/) {}
  // Contacts dragged out of a pane were dropped on the window. A one-to-one window whose peer
  // is a friend gives the ids of the multi-person conversation to start: the dragged ids other
  // than the peer, then the peer. A multi-person window invites the contacts itself, and a
  // window that refuses them (the peer is no friend) writes why into its history; both give
  // nothing.
  virtual std::vector<std::int32_t> InviteMembers(HWND /*window*/,
                                                  const std::vector<std::uint32_t>& /*ids*/) {
    return {};
  }
  // Remote assistance in a one-to-one window: whether its panel is open as a window, and the
  // state of its request or session (0 to 4 while one is asked for or runs, -1 none).
  virtual bool RemoteAssistancePanelOpen(HWND /*window*/) { return false; }
  virtual int RemoteAssistanceState(HWND /*window*/) { return -1; }
  virtual void SetRemoteAssistanceState(HWND /*window*/, int /*state*/) {}

  // Received messages. A window that was never shown keeps the item for when it is; a shown
  // one writes it at once.
  virtual void QueueReceivedItem(HWND /*window*/, const ChatDlgQueuedItem& /*item*/) {}
  // A notice or header line at the end of the message view, in the colour and height (twips).
  virtual void AppendHistoryLine(HWND /*window*/, const QString& /*text*/, COLORREF /*colour*/,
                                 int /*height*/) {}
  // A message body in the style text's font ("bold,italic,underline,strikeout,size,colour,face").
  virtual void AppendMessageBody(HWND /*window*/, const QString& /*text*/,
                                 const QString& /*style*/) {}
  // A peer's automatic reply, followed by the link "不再提醒" that hides that peer's replies.
  virtual void ShowNotRemindNotice(HWND /*window*/, const QString& /*text*/,
                                   const QString& /*style*/) {}
  // A message of the sender arrived in a shown window: while the user has scrolled its history
  // up, the window's new-message strip shows the sender and the text.
  virtual void ShowNewMessageTip(HWND /*window*/, std::int32_t /*sender*/,
                                 const QString& /*text*/) {}
  // Answers the peer with the user's automatic-reply text through the window's send path.
  virtual void SendAutoReply(HWND /*window*/, const QString& /*text*/) {}
  // The peer shook the window: its notice, and the window shakes when the user shows shakes.
  virtual void OnShakeReceived(HWND /*window*/) {}
  // The server id of the last message received in the conversation (its read report).
  virtual void SetLastReceivedId(HWND /*window*/, std::int64_t /*sid*/) {}
  // A message arrived in a shown window that is not in front: it asks for attention.
  virtual void FlashForMessage(HWND /*window*/) {}
  // A location message ("coord1,coord2,zoom,address") under its header: the window fetches
  // the map picture and then writes the location line.
  virtual void RequestLocationMap(HWND /*window*/, const QString& /*text*/) {}
  virtual bool IsForeground(HWND /*window*/) { return false; }

  // Membership events of multi-person conversations; without conversation windows each call
  // writes one line to the call record.
  // The user left this multi-person conversation (only a join that brings him back counts).
  virtual bool HasLeftConversation(HWND /*window*/) { return false; }
  // The user was brought back: the member list becomes creator, chat id and the members.
  virtual void SetMembers(HWND /*window*/, const std::vector<std::int32_t>& members) {
    Record(QStringLiteral("take %1 members back into the conversation").arg(members.size()));
  }
  // Members joined (ids comma-separated) or one left the conversation: its member list and
  // the notice line in its history (kept while the window was never shown).
  virtual void OnMemberJoined(HWND /*window*/, const QString& joinedIds, std::uint32_t time) {
    Record(QStringLiteral("show that %1 joined at %2").arg(joinedIds).arg(time));
  }
  virtual void OnMemberLeft(HWND /*window*/, std::int32_t memberId, std::uint32_t time) {
    Record(QStringLiteral("show that %1 left at %2").arg(memberId).arg(time));
  }

  // Calls and remote assistance. What a window keeps of them (for a window never shown, until
  // it is): the session id of remote assistance, the call's voice address, port and stamp,
  // and whether a voice invitation waits. RemoteAssistanceState above is the stored state.
  struct CallState {
    std::uint64_t assistSessionId = 0;
    bool voiceInvited = false;
    std::uint32_t voiceAddress = 0;
    std::uint16_t voicePort = 0;
    std::uint64_t callStamp = 0;
  };
  virtual CallState CallStateOf(HWND /*window*/) { return {}; }
  virtual void SetCallState(HWND /*window*/, const CallState& /*state*/) {}
  // The window's voice panel: whether it has one, and whether the user started its call.
  virtual bool HasVoicePanel(HWND /*window*/) { return false; }
  virtual bool VoicePanelStartedByUser(HWND /*window*/) { return false; }
  // A notice line with the time in front; stored in the chat log when store is set.
  virtual void AppendTimedNotice(HWND /*window*/, const QString& text, bool store) {
    Record(QStringLiteral("write the timed notice %1%2")
               .arg(text.trimmed(), store ? u" (logged)" : u""));
  }
  virtual void ShowRemoteAssistPanel(HWND /*window*/, int state) {
    Record(QStringLiteral("show the remote-assistance panel in state %1").arg(state));
  }
  virtual void CloseRemoteAssistPanel(HWND /*window*/) {
    Record(u"close the remote-assistance panel");
  }
  virtual void StartRemoteAssistSession(HWND /*window*/) {
    Record(u"start the remote-assistance session");
  }
  // The peer ended the session: the viewer window closes without telling the peer.
  virtual void EndRemoteAssistViewer(HWND /*window*/) {
    Record(u"close the remote-assistance viewer");
  }
  // The voice panel of a call (own: the user calls) or of an incoming one.
  virtual void StartVoiceSession(HWND /*window*/, bool own) {
    Record(
        QStringLiteral("start the voice panel of %1 call").arg(own ? u"an own" : u"an incoming"));
  }
  // A call's control code (answeredElsewhere: code 1 from the user's other terminal).
  virtual void OnVoiceCallState(HWND /*window*/, int code, bool answeredElsewhere) {
    Record(QStringLiteral("apply the call code %1%2")
               .arg(code)
               .arg(answeredElsewhere ? u" answered elsewhere" : u""));
  }
  virtual void CloseVoicePanel(HWND /*window*/) { Record(u"close the voice panel"); }
  // The user refuses what waits for a window never shown (the message box dismissed it): a
  // voice invitation (voice control code 2), an incoming remote-assistance request or
  // invitation (221 code 2).
  virtual void SendVoiceCancel(HWND /*window*/) {}
  virtual void SendRemoteAssistCancel(HWND /*window*/) {}
  // The user takes up what waits in the window from outside it: kind 1 accepts the voice
  // invitation, 2 joins the voice meeting, 5 and 6 accept the remote-assistance request or
  // invitation.
  virtual void AcceptInvitation(HWND /*window*/, int kind) {
    Record(QStringLiteral("accept the invitation of kind %1").arg(kind));
  }
  // A voice meeting's event of the server notice sub-code (6, 7, 9 to 12) with the values the
  // meeting carries (the record's six words, its two halves, then its ids), and the password
  // (7) or text (11).
  virtual void OnMeetingEvent(HWND /*window*/, int subCode,
                              const std::vector<std::uint32_t>& /*values*/,
                              const QString& /*text*/) {
    Record(QStringLiteral("apply the meeting event %1").arg(subCode));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"chat windows", what); }
};
