/*
 * Turns server notices about voice calls, meetings and remote assistance into changes of chat
 * windows, pop-ups, the message box, the chat log and the sound. OnServerNotice takes the record
 * out of lParam and hands it to one handler by sub-code. Invitations find a window or, except for
 * a public group's meeting, create one; answers, control codes and meeting events need a window
 * that exists. What a call waits for is kept per window, in its CallState and its remote
 * assistance state: invitations store it before a panel or session starts, and a later acceptance
 * or voice control code is checked against it.
 */
#include "CallNotices.h"

#include <QDateTime>

#include <vector>

#include "AppPaths.h"
#include "CallPanelFactory.h"
#include "CallRequests.h"
#include "ChatLogStatements.h"
#include "ChatWindows.h"
#include "ContactListFunctions.h"
#include "ContactSettings.h"
#include "EventSoundPlayer.h"
#include "IncomingMessageHost.h"
#include "Log.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "SignalRecords.h"
#include "TipsCalls.h"
#include "UiThread.h"
#include "UserSetup.h"

namespace {

// A COLORREF holds blue, green and red from the high byte down, so this is red 255, green 102,
// blue 0: an orange.
constexpr COLORREF kNoticeColour = 0x66FF;
constexpr int kNoticeHeight = 180;
constexpr std::int32_t kNoticeContent = 3;
// Lies outside the waiting states 0 to 3, so an acceptance that comes after the end finds no
// request or invitation waiting.
constexpr int kNoAssistance = -1;

// Invitation pop-up kinds.
constexpr int kTipVoice = 1;
constexpr int kTipMeeting = 2;
constexpr int kTipAssistRequest = 5;
constexpr int kTipAssistInvitation = 6;

// Voice control codes.
enum VoiceCode : std::uint32_t {
  kVoiceAccepted = 1,
  kVoiceRefused = 2,
  kVoiceCancelled = 3,
  kVoiceHungUp = 4,
  kVoiceBusy = 5,
  kVoiceUnanswered = 6,
  kVoiceOtherTerminal = 21,
  kVoiceStampChanged = 22,
  kVoiceIgnored = 23,
  kVoiceKeepAlive = 30,
  // An offset, not a code: OnVoiceControl subtracts it from values above it, so 101 is
  // kVoiceAccepted from another terminal and 121 is kVoiceOtherTerminal.
  kFromOtherTerminal = 100,
};

// Joins the two halves of a 64-bit call or session id. The widening must come before the shift, as
// a 32-bit value cannot be shifted by 32: high 1 and low 2 give 4294967298.
std::uint64_t Stamp(std::uint32_t high, std::uint32_t low) {
  return (std::uint64_t{high} << 32) | low;
}

QString VoiceLine(std::uint32_t code) {
  switch (code) {
    case kVoiceRefused:
      return QStringLiteral("对方拒绝了您的语音请求。\r\n");
    case kVoiceCancelled:
      return QStringLiteral("对方取消了语音请求。\r\n");
    case kVoiceBusy:
      return QStringLiteral("对方正忙，语音邀请失败。\r\n");
    case kVoiceUnanswered:
      return QStringLiteral("对方给您发起语音会话，由于您长时间未接听，该请求自动取消。\r\n");
    case kVoiceOtherTerminal:
      return QStringLiteral("您已在其它终端进行语音操作。\r\n");
    default:
      return QStringLiteral("\r\n");
  }
}

void LogSingleNotice(std::int32_t peer, std::int32_t ownId, const QString& text,
                     std::int64_t time) {
  InsertSingleLog({peer, ownId, 2, kNoticeContent, CMessageBoxStore::kNoticeStyle, text, time});
}

// Logs a notice under the conversation's existing row. The row is looked up, not created here:
// with id 0 there is nothing to attach the message to, so the notice goes to the program log
// instead.
void LogGroupNotice(std::int32_t creatorId, std::int32_t chatId, std::int32_t sender,
                    const QString& text, std::int64_t time) {
  const std::int32_t logId = FindMultiLogId(creatorId, chatId);
  if (logId == 0) {
    LogInfo(u"meeting notice of %d_%d not logged: the conversation has no log row\r\n", creatorId,
            chatId);
    return;
  }
  InsertMultiLogMessage(logId, sender, kNoticeContent, CMessageBoxStore::kNoticeStyle, text, time);
}

}  // namespace

// The box, host and store are kept by reference and must outlive this object. The clock must be
// callable, as the handlers call it without a test.
CCallNotices::CCallNotices(MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxStore& store,
                           std::function<std::int64_t()> now)
    : m_box(box), m_host(host), m_store(store), m_now(std::move(now)) {}

QString CCallNotices::InvitationSound() {
  return AppPaths::ProgramPath(QStringLiteral("sound/recv.wav"));
}

void CCallNotices::PlayInvitationSound() {
  EventSoundPlayer::Current().Play(InvitationSound(), false);
}

// Formats in the local time zone, for example 09:05:07.
QString CCallNotices::ClockText() const {
  return QDateTime::fromSecsSinceEpoch(m_now()).toString(QStringLiteral("HH:mm:ss"));
}

// Returns true for each sub-code of this family, even when the record cannot be taken, so the
// caller knows that the notice was meant for this class. The handlers get a reference to a record
// held here and must not keep it after they return.
bool CCallNotices::OnServerNotice(WPARAM subCode, LPARAM lParam) {
  PQ_ASSERT_UI_THREAD();
  if (subCode == kNoticeRemoteAssistRequest || subCode == kNoticeRemoteAssistReply) {
    if (auto record = kMsgRemoteAssistNotice.Take(lParam)) {
      if (subCode == kNoticeRemoteAssistRequest) {
        OnRemoteAssistNotice(*record);
      } else {
        OnRemoteAssistAnswer(*record);
      }
    }
    return true;
  }
  // The range is tested before Take, because lParam of a foreign sub-code may hold another kind of
  // record and must stay untouched for its own handler.
  if (subCode < kNoticeVoiceInvite || subCode > kNoticeMeetingRemoved) return false;
  const auto record = kMsgVoiceNotice.Take(lParam);
  if (!record) return true;
  switch (subCode) {
    case kNoticeVoiceInvite:
      OnVoiceInvitation(*record);
      break;
    case kNoticeVoiceControl:
      OnVoiceControl(*record);
      break;
    case kNoticeMeetingInvite:
      OnMeetingInvitation(*record);
      break;
    case kNoticeMeetingRemoved:
      OnMeetingRemoved(*record);
      break;
    // Receives what is left of the range after the four cases above, so a sub-code added inside
    // the range lands in OnMeetingEvent unless it gets its own case.
    default:
      OnMeetingEvent(subCode, *record);
      break;
  }
  return true;
}

// Handles a peer's request (type 0) or invitation (type 1) for remote assistance. The session id
// goes into the window's state first; a shown window then opens its panel at once, while a hidden
// one keeps the panel state and the user is told through the pop-up and message box.
void CCallNotices::OnRemoteAssistNotice(const RemoteAssistRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const auto sender = static_cast<std::int32_t>(record.senderId);
  const std::int64_t now = m_now();
  const ChatWindows::IncomingRules rules{UserSetup::Instance().pop == 1,
                                         m_box.MessageBoxWindowOpen()};
  const ContactInfo contact = m_host.Contact(sender);
  auto window = windows->FindSingleChatWindowForIncoming(sender, now, -1, rules);
  if (!window)
    window = windows->CreateSingleChatWindow(1, sender, contact.m_nAvatar, now, false, rules);
  if (!window || record.type > 1) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = window->window;
  // The whole state is read, changed in one field and written back, so that the voice call data of
  // the same window survive.
  ChatDlgCalls::CallState state = chat.CallStateOf(handle);
  state.assistSessionId = Stamp(record.idHigh, record.idLow);
  chat.SetCallState(handle, state);
  const bool muted = IsMessageNoHint(0, record.senderId);
  windows->PresentChatWindow(*window, muted, rules);
  const bool request = record.type == 0;
  const QString line = request ? QStringLiteral("对方向您发送远程协助请求\r\n")
                               : QStringLiteral("对方向您发送远程协助邀请\r\n");
  // The peer's request is state 1 and the peer's invitation 3. The user's own are 0 and 2, which
  // OnRemoteAssistAnswer relies on to tell whose offer waits.
  const int panelState = request ? 1 : 3;
  // Asked after PresentChatWindow, so that a window which that call brings up counts as shown.
  if (ChatWindows::IsShown(handle)) {
    chat.AppendTimedNotice(handle, line, true);
    chat.ShowRemoteAssistPanel(handle, panelState);
    chat.ShowAndActivate(handle);
    chat.BringToForeground(handle);
  } else {
    chat.SetRemoteAssistanceState(handle, panelState);
    QString text;
    // A muted peer still gets a message box entry, with empty text, but no pop-up, log row or
    // sound.
    if (!muted) {
      TipsCalls::Current().ShowInvitation(request ? kTipAssistRequest : kTipAssistInvitation,
                                          sender, window->key, state.callStamp, now);
      text = QStringLiteral("%1 %2").arg(ClockText(), line);
    }
    m_store.AddNoticeToMessageBox(text, sender, {}, now, 1, contact.m_nAvatar, {});
    if (!muted) LogSingleNotice(sender, m_box.OwnUserId(), text, now);
  }
  if (!muted) PlayInvitationSound();
}

// Applies the peer's or server's answer to the assistance that waits in the peer's window. No
// window is created here: without one there is nothing to answer, and the record is dropped.
void CCallNotices::OnRemoteAssistAnswer(const RemoteAssistRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const ChatWindowEntry* entry =
      windows->FindSingleChatWindow(static_cast<std::int32_t>(record.senderId));
  if (!entry) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = entry->window;
  const bool shown = ChatWindows::IsShown(handle);
  // Read once before any case runs, because end overwrites the state and both the acceptance check
  // and the timeout wording need the old value.
  const int stored = chat.RemoteAssistanceState(handle);
  const std::uint64_t session = Stamp(record.idHigh, record.idLow);
  // Clears the waiting state for hidden windows too, so that a later acceptance cannot start a
  // session; the line and the flash are for a shown window.
  const auto end = [&](const QString& line, bool flash) {
    chat.SetRemoteAssistanceState(handle, kNoAssistance);
    if (!shown) return;
    chat.AppendTimedNotice(handle, line, false);
    if (flash) chat.FlashForMessage(handle);
  };
  const auto hideTip = [&] {
    TipsCalls::Current().HideInvitation(entry->key, {kTipAssistRequest, kTipAssistInvitation});
  };
  switch (record.code) {
    case 0:
      end(QStringLiteral("对方取消了本次远程协助\r\n"), true);
      if (shown) chat.CloseRemoteAssistPanel(handle);
      hideTip();
      return;
    case 1: {
      // Only the user's own request (0) or invitation (2) that waits, under the id the server
      // gave it, is started by the peer's acceptance.
      const bool waitingOwn = stored == 0 || stored == 2;
      // A session id of 0 is refused even if the window's state holds 0 as well; otherwise an
      // acceptance without an id would match a request the server has not numbered yet.
      if (!waitingOwn || session == 0 || chat.CallStateOf(handle).assistSessionId != session) {
        LogError(__FILE__, __LINE__,
                 u"remote assistance accepted by %u ignored: no own request waits for it\r\n",
                 record.senderId);
        return;
      }
      if (shown) {
        chat.AppendTimedNotice(handle, QStringLiteral("对方接受了本次远程协助\r\n"), false);
        chat.FlashForMessage(handle);
      }
      // Runs for a hidden window too. This case does not go through end, which would mark the
      // assistance as over just before its session starts.
      chat.StartRemoteAssistSession(handle);
      return;
    }
    case 2:
      end(QStringLiteral("对方拒绝了本次远程协助\r\n"), true);
      if (shown) chat.CloseRemoteAssistPanel(handle);
      return;
    case 3:
      end(QStringLiteral("对方结束了本次远程协助\r\n"), true);
      if (shown) {
        chat.EndRemoteAssistViewer(handle);
        chat.CloseRemoteAssistPanel(handle);
      }
      hideTip();
      return;
    case 4: {
      // The wording follows what waited, read before the state goes.
      const bool invitation = stored == 2 || stored == 3;
      end(invitation ? QStringLiteral("远程协助邀请超时。\r\n")
                     : QStringLiteral("远程协助请求超时。\r\n"),
          true);
      if (shown) chat.CloseRemoteAssistPanel(handle);
      hideTip();
      return;
    }
    // Brings the id for the user's own request or invitation. It has to come before code 1, whose
    // id must equal it: high 1 and low 5 are stored as 4294967301, and an acceptance with any
    // other value is ignored.
    case 10: {
      ChatDlgCalls::CallState state = chat.CallStateOf(handle);
      state.assistSessionId = session;
      chat.SetCallState(handle, state);
      return;
    }
    // Failures to deliver the request: 11 is the general one, 12 and 13 share the text about
    // incompatible versions. The window does not flash for them.
    case 11:
    case 12:
    case 13:
      end(record.code == 11 ? QStringLiteral("远程协助请求失败\r\n")
                            : QStringLiteral("版本不兼容，对方无法收到您的远程协助请求\r\n"),
          false);
      if (shown) chat.CloseRemoteAssistPanel(handle);
      LogError(__FILE__, __LINE__, u"远程协助请求失败：应答=%d\r\n", static_cast<int>(record.code));
      return;
    default:
      return;
  }
}

// Rings a voice call or answers it busy. The stamp from words 0 and 1 becomes the window's call
// stamp, by which OnVoiceControl later tells this call's codes from those of another call.
void CCallNotices::OnVoiceInvitation(const VoiceSignalRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const std::uint32_t senderId = record.words[3];
  const auto sender = static_cast<std::int32_t>(senderId);
  const std::uint64_t stamp = Stamp(record.words[0], record.words[1]);
  // Taken once, so that the window, log row, pop-up and message box entry of one call are given
  // the same time.
  const std::int64_t now = m_now();
  const ChatWindows::IncomingRules rules{UserSetup::Instance().pop == 1,
                                         m_box.MessageBoxWindowOpen()};
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  // Looks for a window without creating one, so that a call answered busy leaves no new window
  // behind.
  auto window = windows->FindSingleChatWindowForIncoming(sender, now, -1, rules);
  // A call or meeting in any window makes the user busy, and so does a waiting invitation of
  // this peer: the new call is not rung.
  bool busy = CallPanelFactory::Current().OpenVoicePanels() > 0;
  if (window && !busy) {
    // A shown window has a panel while a call is on; a hidden one has no panel yet, so its stored
    // invitation tells whether a call of this peer waits.
    const HWND handle = window->window;
    busy = ChatWindows::IsShown(handle) ? chat.HasVoicePanel(handle)
                                        : chat.CallStateOf(handle).voiceInvited;
  }
  if (busy) {
    // The caller's stamp is sent back, low half before high half, so that the caller can match the
    // answer to its call. Returning here leaves the window's state alone, and a waiting call keeps
    // its own stamp.
    SendVoiceControl(static_cast<std::uint32_t>(m_box.OwnUserId()), senderId, kVoiceBusy, 0, 0,
                     record.words[1], record.words[0]);
    return;
  }
  const ContactInfo contact = m_host.Contact(sender);
  if (!window)
    window = windows->CreateSingleChatWindow(1, sender, contact.m_nAvatar, now, false, rules);
  if (!window || record.halves[1] != 0) return;
  const HWND handle = window->window;
  // Address, port and stamp must be stored before StartVoiceSession, which is handed just the
  // window and no call data.
  ChatDlgCalls::CallState state = chat.CallStateOf(handle);
  state.voiceAddress = record.words[5];
  state.voicePort = record.halves[0];
  state.callStamp = stamp;
  state.voiceInvited = true;
  chat.SetCallState(handle, state);
  const bool muted = IsMessageNoHint(0, senderId);
  windows->PresentChatWindow(*window, muted, rules);
  const QString line = QStringLiteral("对方向您发送语音邀请。\r\n");
  if (ChatWindows::IsShown(handle)) {
    chat.AppendHistoryLine(handle, line, kNoticeColour, kNoticeHeight);
    chat.StartVoiceSession(handle, false);
  }
  // Logged whether the window is shown or hidden and the peer muted or not; muting takes away the
  // pop-up and the sound.
  LogSingleNotice(sender, m_box.OwnUserId(), line, now);
  if (!ChatWindows::IsShown(handle)) {
    if (!muted) TipsCalls::Current().ShowInvitation(kTipVoice, sender, window->key, stamp, now);
    m_store.AddNoticeToMessageBox(
        QStringLiteral("对方向您发送语音邀请，请打开会话窗口进行操作。\r\n"), sender, {}, now, 1,
        contact.m_nAvatar, {});
  }
  if (!muted) PlayInvitationSound();
}

// Applies a control code to the call of the sender's window. The sender is word 2 here but word 3
// in an invitation. The checks run in order: window, offset, stamp, then the codes that end early,
// and after them the state, the panel and the user's notices.
void CCallNotices::OnVoiceControl(const VoiceSignalRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const std::uint32_t senderId = record.words[2];
  const auto sender = static_cast<std::int32_t>(senderId);
  const ChatWindowEntry* entry = windows->FindSingleChatWindow(sender);
  if (!entry || record.halves[1] != 0) return;
  std::uint32_t code = record.words[4];
  const bool otherTerminal = code > kFromOtherTerminal;
  if (otherTerminal) code -= kFromOtherTerminal;
  // Tested after the offset is gone, so that 123 is ignored like 23.
  if (code == kVoiceIgnored) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = entry->window;
  ChatDlgCalls::CallState state = chat.CallStateOf(handle);
  const std::uint64_t stamp = Stamp(record.words[0], record.words[1]);
  const bool hasPanel = chat.HasVoicePanel(handle);
  // The user's own call learns its stamp from the callee's first control code.
  const bool ownCallUnstamped =
      state.callStamp == 0 && hasPanel && chat.VoicePanelStartedByUser(handle);
  // Every other control code belongs to the window's call: another call's codes are dropped.
  if (stamp != state.callStamp && !ownCallUnstamped) {
    if (code == kVoiceCancelled) LogError(__FILE__, __LINE__, u"cancelradio no this session\r\n");
    return;
  }
  // Changes the local copy alone; the window learns the stamp at one of the SetCallState calls
  // below.
  state.callStamp = stamp;
  const auto ownId = static_cast<std::uint32_t>(m_box.OwnUserId());
  // Gets here with the window's own stamp or with the first stamp of the user's unstamped call;
  // storing it is all there is to do.
  if (code == kVoiceStampChanged) {
    chat.SetCallState(handle, state);
    return;
  }
  if (code == kVoiceKeepAlive) {
    // Just the called side answers a keep-alive: with a panel, one the user did not start; without
    // one, an invitation that still waits. If both sides answered, each answer would call forth
    // another.
    const bool waiting = hasPanel ? !chat.VoicePanelStartedByUser(handle) : state.voiceInvited;
    if (waiting)
      SendVoiceControl(ownId, senderId, kVoiceKeepAlive, 0, 0, record.words[1], record.words[0]);
    if (hasPanel) chat.OnVoiceCallState(handle, static_cast<int>(code), false);
    return;
  }
  if (code == kVoiceBusy)
    SendVoiceControl(ownId, senderId, kVoiceCancelled, 0, 0, record.words[1], record.words[0]);
  const bool shown = ChatWindows::IsShown(handle);
  state.voiceAddress = record.words[5];
  state.voicePort = record.halves[0];
  const bool callOver = code == kVoiceCancelled || code == kVoiceUnanswered ||
                        code == kVoiceOtherTerminal || code == kVoiceRefused ||
                        code == kVoiceHungUp || code == kVoiceBusy;
  // A window never shown keeps no invitation of a call that is over, so the peer can call again.
  if (!shown && callOver) state.voiceInvited = false;
  chat.SetCallState(handle, state);
  if (code == kVoiceCancelled || code == kVoiceOtherTerminal)
    TipsCalls::Current().HideInvitation(entry->key, {kTipVoice});
  // The last argument is true for an acceptance from another terminal alone: 101 gives code 1 and
  // true, a plain 1 gives false.
  chat.OnVoiceCallState(handle, static_cast<int>(code), code == kVoiceAccepted && otherTerminal);
  const QString line = VoiceLine(code);
  const std::int64_t now = m_now();
  if (shown) {
    // Read after the window took the code: a refusal the window wrote closed its panel.
    const bool writes = code != kVoiceHungUp &&
                        (code != kVoiceRefused ||
                         (chat.HasVoicePanel(handle) && chat.VoicePanelStartedByUser(handle)));
    if (writes) {
      chat.AppendHistoryLine(handle, line, kNoticeColour, kNoticeHeight);
      LogSingleNotice(sender, static_cast<std::int32_t>(ownId), line, now);
    }
    // A hang-up flashes the window although no line was written; a refusal flashes it when its
    // line was written here.
    if (writes || code != kVoiceRefused) chat.FlashForMessage(handle);
    return;
  }
  // For a hidden window these three codes leave an entry in the message box and the log, since the
  // user would otherwise not learn that a call came and went. Other codes pass without a trace
  // there.
  if (code == kVoiceCancelled || code == kVoiceUnanswered || code == kVoiceOtherTerminal) {
    m_store.AddNoticeToMessageBox(line, sender, {}, now, 1, m_host.Contact(sender).m_nAvatar, {});
    LogSingleNotice(sender, static_cast<std::int32_t>(ownId), line, now);
  }
}

// Brings an invitation to a voice meeting into its conversation. Creator 0 marks a public group,
// which is looked up by chat id alone and must have the user as a member; any other conversation
// is known by creator and chat id together.
void CCallNotices::OnMeetingInvitation(const VoiceSignalRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const auto inviter = static_cast<std::int32_t>(record.words[0]);
  const auto creator = static_cast<std::int32_t>(record.words[1]);
  const auto chatId = static_cast<std::int32_t>(record.words[2]);
  if (creator == 0 && !m_host.IsPublicGroupMember(chatId)) return;
  const ContactInfo contact = m_host.Contact(inviter);
  const std::int64_t now = m_now();
  const ChatWindows::IncomingRules rules{UserSetup::Instance().pop == 1,
                                         m_box.MessageBoxWindowOpen()};
  auto window = windows->FindGroupChatWindowForIncoming(inviter, now, creator, chatId,
                                                        contact.m_nAvatar, rules);
  // The conversation's member-id list: creator (0 for a public group), chat id, members.
  std::vector<std::int32_t> members{creator, chatId};
  if (creator != 0) {
    const std::int32_t own = m_box.OwnUserId();
    for (std::uint32_t id : record.ids) {
      const auto member = static_cast<std::int32_t>(id);
      // The user's own id is left out: creator 5, chat 3, own id 7 and the ids 5, 7, 9 give 5, 3,
      // 5, 9.
      if (member != own) members.push_back(member);
    }
    if (!window)
      window =
          windows->CreateGroupChatWindow(inviter, contact.m_nAvatar, now, members, false, rules);
  }
  // Reached with no window mostly by a public group that has none open, since a window is created
  // just for the other conversations.
  if (!window) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = window->window;
  // Read before StartVoiceSession, so that the sound test at the end sees whether a session was
  // there already, not the one started below.
  const bool hasPanel = chat.HasVoicePanel(handle);
  ChatDlgCalls::CallState state = chat.CallStateOf(handle);
  state.voiceInvited = true;
  chat.SetCallState(handle, state);
  // Muting is looked up for public groups alone, under kind 1 and the chat id; a single peer is
  // looked up under kind 0.
  const bool muted = creator == 0 && IsMessageNoHint(1, static_cast<std::uint32_t>(chatId));
  windows->PresentChatWindow(*window, muted, rules);
  const QString text = QStringLiteral("%1创建了语音会议室").arg(FormatUserDisplayName(contact));
  // The log takes the bare text; the message box and the window each add their own ending to it.
  LogGroupNotice(creator, chatId, inviter, text, now);
  if (!ChatWindows::IsShown(handle)) {
    if (!muted) TipsCalls::Current().ShowInvitation(kTipMeeting, inviter, window->key, 0, now);
    m_store.AddNoticeToMessageBox(text + QStringLiteral("，请打开会话窗口进行操作。\r\n"), inviter,
                                  members, now, 2, contact.m_nAvatar, {});
  } else if (!hasPanel) {
    chat.AppendHistoryLine(handle, text + QStringLiteral("\r\n"), kNoticeColour, kNoticeHeight);
    chat.StartVoiceSession(handle, false);
  }
  // An invitation to a window that already has a voice panel stays silent.
  if (!muted && !hasPanel) PlayInvitationSound();
}

// Tells the user of the removal from a meeting and closes its panel. A hidden window or one
// without a panel has no meeting to leave, so nothing is shown or logged for it.
void CCallNotices::OnMeetingRemoved(const VoiceSignalRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const auto creator = static_cast<std::int32_t>(record.words[1]);
  const auto chatId = static_cast<std::int32_t>(record.words[2]);
  const ChatWindowEntry* entry =
      creator == 0 ? windows->FindPublicGroupWindow(static_cast<std::uint32_t>(chatId))
                   : windows->FindGroupChatWindow(creator, chatId);
  if (!entry || !ChatWindows::IsShown(entry->window)) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  if (!chat.HasVoicePanel(entry->window)) return;
  chat.FlashForMessage(entry->window);
  chat.AppendHistoryLine(entry->window, QStringLiteral("您已被踢出语音会议室。\r\n"), kNoticeColour,
                         kNoticeHeight);
  LogGroupNotice(creator, chatId, m_box.OwnUserId(), QStringLiteral("您已被踢出语音会议室。"),
                 m_now());
  chat.CloseVoicePanel(entry->window);
}

// Passes the remaining meeting events to the conversation's window without interpreting them.
// Events for a window that is missing or hidden are dropped, not kept for later.
void CCallNotices::OnMeetingEvent(WPARAM subCode, const VoiceSignalRecord& record) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  // The member state names its member first; the others start with the conversation.
  const std::size_t first = subCode == kNoticeMeetingMemberState ? 1 : 0;
  const auto creator = static_cast<std::int32_t>(record.words[first]);
  const auto chatId = static_cast<std::int32_t>(record.words[first + 1]);
  const ChatWindowEntry* entry =
      creator == 0 ? windows->FindPublicGroupWindow(static_cast<std::uint32_t>(chatId))
                   : windows->FindGroupChatWindow(creator, chatId);
  if (!entry || !ChatWindows::IsShown(entry->window)) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  // These two events concern a running session and need its panel; the others reach a shown window
  // even without one.
  const bool needsPanel = subCode == kNoticeMeetingPassword || subCode == kNoticeMeetingMemberState;
  if (needsPanel && !chat.HasVoicePanel(entry->window)) return;
  // One flat list: the words keep their indexes, the halves follow, and the ids come last because
  // their number varies. Another order would shift the positions the window reads.
  std::vector<std::uint32_t> values(record.words.begin(), record.words.end());
  values.insert(values.end(), record.halves.begin(), record.halves.end());
  values.insert(values.end(), record.ids.begin(), record.ids.end());
  chat.OnMeetingEvent(entry->window, static_cast<int>(subCode), values, record.text);
}
