// The voice call or meeting of a conversation window: its panel, its page, its closing and
// the meeting's answers.

#include "ChatVoiceCall.h"

#include <QCursor>

#include <optional>

#include "AppPaths.h"
#include "BCMenu.h"
#include "CallPanelFactory.h"
#include "CallRequests.h"
#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatDlgCalls.h"
#include "ChatLogWriter.h"
#include "ChatMenus.h"
#include "ChatPromptDialogs.h"
#include "ContactDirectory.h"
#include "ContactViewWindowCalls.h"
#include "EventSoundPlayer.h"
#include "NoticeLine.h"
#include "SignInValues.h"

namespace {

constexpr std::int32_t kNoticeContent = 3;
constexpr std::int32_t kSendingDisabled = 4;
constexpr int kPasswordMode = 3;
constexpr int kKeepAlive = 30;

// Conversation ids are signed and the requests take unsigned words. The conversion is modulo 2^32,
// so -1 goes out as 4294967295 and other negative ids likewise keep their bits.
std::uint32_t U32(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

}  // namespace

ChatVoiceCall::ChatVoiceCall(QWidget& window, ChatConversation& chat, WindowCalls calls)
    : m_window(window), m_chat(chat), m_calls(std::move(calls)) {}

ChatVoiceCall::~ChatVoiceCall() = default;

// The fields are set before StartRequest, so the request starts with the call's data in place. The
// page is attached last: when the factory makes no panel, neither m_page nor the hooks change and
// the caller sees false.
bool ChatVoiceCall::Open(const VoicePanel::Fields& fields, CallPanelHost host) {
  if (m_panel) return false;
  m_panel = CallPanelFactory::Current().CreateVoicePanel(&m_window, std::move(host));
  if (!m_panel) return false;
  m_panel->fields = fields;
  m_panel->StartRequest();
  Attach(m_panel->Widget(), PanelHooks());
  return true;
}

// The order matters: HangUp is given the panel's widget and so has to run while the panel exists,
// and Detach drops the page and its hooks before the panel is destroyed.
bool ChatVoiceCall::Close() {
  if (!m_panel) return false;
  CallPanelFactory::Current().HangUp(m_panel->Widget());
  Detach();
  m_panel.reset();
  return true;
}

void ChatVoiceCall::Attach(QWidget* page, VoicePageHooks hooks) {
  m_page = page;
  m_hooks = std::move(hooks);
}

void ChatVoiceCall::Detach() {
  m_page = nullptr;
  m_hooks = {};
}

// m_page is a QPointer and turns null when its widget is destroyed, so a page that its owner
// deleted without Detach also answers None.
VoicePageHooks::Question ChatVoiceCall::Question() const {
  if (!m_page || !m_hooks.question) return VoicePageHooks::Question::None;
  return m_hooks.question();
}

void ChatVoiceCall::EndOnClose() const {
  if (m_hooks.endOnClose) m_hooks.endOnClose();
}

void ChatVoiceCall::ClosePage() const {
  // The hook may detach the page and so clear the hooks it runs from.
  const std::function<void()> close = m_hooks.closePanel;
  if (close) close();
}

// The hooks hold this object, not the panel, and look m_panel up each time they run. One that runs
// after the panel went answers None or does nothing.
VoicePageHooks ChatVoiceCall::PanelHooks() {
  VoicePageHooks hooks;
  hooks.question = [this] {
    using Question = VoicePageHooks::Question;
    if (!m_panel) return Question::None;
    const VoicePanel::Fields& f = m_panel->fields;
    if (!f.multi) return Question::Call;
    // A meeting the user has not yet created or joined is closed without a question; a one-to-one
    // call asks even before it is connected.
    if (!f.connected) return Question::None;
    return f.initiator ? Question::HostedMeeting : Question::JoinedMeeting;
  };
  hooks.endOnClose = [this] {
    if (m_panel) m_panel->EndCall();
  };
  hooks.closePanel = [this] { CloseVoicePanel(); };
  return hooks;
}

// Tells the caller what became of the call but never closes the panel itself; OnVoiceCallState
// does that from the result. An ending code without a notice line, such as 7 before the call was
// connected, returns Ended with nothing shown or logged.
ChatVoiceCall::CallState ChatVoiceCall::OnCallState(int code) {
  VoicePanel* panel = m_panel.get();
  const ChatConversation::Flags& state = m_chat.State();
  if (code == kKeepAlive) {
    if (panel) panel->Heard();
    return CallState::Heard;
  }
  if (code == 1) {
    if (!panel) return CallState::Connected;
    // Address, port and stamp are taken again from the conversation, since those copied when the
    // panel was opened may be older. The stamp of the user's own one-to-one call was 0 then.
    panel->fields.voiceAddress = state.voiceAddress;
    panel->fields.voicePort = state.voicePort;
    panel->fields.callStamp = state.callStamp;
    panel->fields.connected = true;
    panel->SetState();
    return CallState::Connected;
  }
  // True only when there is a panel, which is why the branches below read it without another null
  // check.
  const bool single = panel && !panel->fields.multi;
  QString line;
  if (code == 2 && state.created && single) {
    line = QStringLiteral("对方拒绝了您的语音请求。\r\n");
  } else if (single && panel->fields.connected) {
    if (code == 4)
      line = QStringLiteral("对方中止了语音通话，通话时长%1秒。\r\n").arg(panel->CallSeconds());
    else if (code == 7)
      line = QStringLiteral("语音连接失败，语音通话中断。\r\n");
    else if (code == 8)
      line = QStringLiteral("对方注册语音服务器失败，语音通话中断。\r\n");
  }
  if (line.isEmpty()) return CallState::Ended;
  m_calls.notice(line);
  ChatLogWriter::SaveNoticeToSingleLog(m_chat.PeerId(), QString::fromUtf16(kNoticeStyle), line,
                                       ChatClock::Now());
  // Code 2 gets this far only through the first branch, because the second has no line for it.
  // Refused therefore means that the refusal notice was shown.
  return code == 2 ? CallState::Refused : CallState::Ended;
}

void ChatVoiceCall::ShowLine(const QString& line, bool keep) {
  m_calls.notice(line);
  if (keep && !ChatSizes::IsGroupKind(m_chat.Kind()))
    ChatLogWriter::SaveNoticeToSingleLog(m_chat.PeerId(), QString::fromUtf16(kNoticeStyle), line,
                                         ChatClock::Now());
}

// An empty password is the creator's case: the prompt offers to set one, and the result is true
// even when it is cancelled, so the meeting goes on without. With a password set, cancelling
// returns false silently, while a wrong entry also shows a notice.
bool ChatVoiceCall::CheckMeetingPassword(const QString& password) {
  ChatPromptDialogs prompts(&m_window);
  if (password.isEmpty()) {
    const std::optional<QString> entered = prompts.AskName(QString(), kPasswordMode, 0);
    if (entered && m_chat.MemberIds().size() >= 2)
      SendConferencePassword(U32(m_chat.MemberIds()[0]), U32(m_chat.MemberIds()[1]), *entered);
    return true;
  }
  const std::optional<QString> entered = prompts.AskName(QString(), kPasswordMode, 1);
  if (!entered) return false;
  if (*entered == password) return true;
  m_calls.notice(QStringLiteral("语音会议密码校验失败！\r\n"));
  return false;
}

// Three outcomes: somebody else created the meeting, and its details are asked for; the user
// created it from another terminal, and this panel closes; or it was created here, and the user
// joins, may set a password and invites the others.
void ChatVoiceCall::OnMeetingCreated(std::int32_t creatorId, bool createdHere,
                                     std::uint32_t address, std::uint16_t port) {
  if (!m_panel) return;
  ChatConversation::Flags& state = m_chat.State();
  state.voiceAddress = address;
  state.voicePort = port;
  VoicePanel::Fields& fields = m_panel->fields;
  fields.voiceAddress = address;
  fields.voicePort = port;
  fields.meetingValue = createdHere ? 1 : 0;
  fields.callStamp = state.callStamp;
  fields.meetingCreator = creatorId;
  // The first two entries go as a pair into each conference request; the participants start at
  // index 2. Hence the checks for at least 2 ids before a request and at least 3 before members
  // are sent.
  const std::vector<std::int32_t>& ids = m_chat.MemberIds();
  if (creatorId != m_chat.OwnId()) {
    fields.initiator = false;
    fields.connected = false;
    if (ids.size() >= 2) {
      CreateConference(U32(ids[0]), U32(ids[1]));
      // While this is set, JoinVoiceMeeting only notes the wish in joinPending. OnMeetingDissolved
      // clears it when the meeting's information arrives with code 0, and then carries out the
      // join.
      fields.meetingQueryPending = true;
    }
    m_panel->SetState();
    return;
  }
  if (!createdHere) {
    m_calls.notice(QStringLiteral("您已用其他终端在本会话创建了语音会议室，本次创建失败！\r\n"));
    CloseVoicePanel();
    return;
  }
  fields.initiator = true;
  fields.connected = true;
  if (ids.size() >= 2) JoinConference(U32(ids[0]), U32(ids[1]), 0);
  m_calls.updateTabs();
  m_panel->SetState();
  // The prompt can outlive the panel. The reference fields points into the panel, so it must not
  // be used after this call.
  CheckMeetingPassword(QString());
  // The question may have closed the window's panel meanwhile.
  if (!m_panel) return;
  m_panel->StartMemberRefresh();
  if (ids.size() >= 3) {
    // The user's own id leads the list. With ids {7, 9, 101, 102} and own id 100, the request
    // carries the pair 7 and 9 and the members {100, 101, 102}, as the full list and as those
    // invited.
    std::vector<std::uint32_t> members{U32(m_chat.OwnId())};
    for (std::size_t i = 2; i < ids.size(); ++i)
      members.push_back(U32(ids[i]));
    SendConferenceMembers(U32(ids[0]), U32(ids[1]), members, members);
  }
}

// For a participant this is the moment the meeting counts as connected, and from then on closing
// the page asks the JoinedMeeting question. The initiator was already connected in
// OnMeetingCreated.
void ChatVoiceCall::OnMeetingMemberChange(bool end) {
  if (!m_panel) return;
  if (end) {
    CloseVoicePanel();
    return;
  }
  m_panel->FillMembers(m_chat.OwnId(), 0);
  if (!m_panel->fields.initiator) {
    m_panel->fields.connected = true;
    m_panel->SetState();
  }
}

// Handles the meeting's information as well as its end: code 0 refreshes the panel and runs a
// waiting join, code 1 closes the panel, and other codes are ignored.
void ChatVoiceCall::OnMeetingDissolved(const MeetingInfo& info) {
  if (!m_panel) return;
  if (info.code == 0) {
    ChatConversation::Flags& state = m_chat.State();
    state.voiceAddress = info.address;
    state.voicePort = info.port;
    VoicePanel::Fields& fields = m_panel->fields;
    fields.voiceAddress = info.address;
    fields.voicePort = info.port;
    fields.meetingValue = info.meetingValue;
    fields.callStamp = state.callStamp;
    fields.meetingCreator = info.creatorId;
    fields.password = info.password;
    fields.meetingQueryPending = false;
    // The reset comes before the filling, so the list is built from this answer's members alone.
    m_panel->ResetMembers();
    for (std::int32_t id : info.members)
      m_panel->FillMembers(id, 0);
    m_panel->EnableMeetingButton(true);
    if (fields.joinPending) {
      // Cleared before the call, so one noted wish leads to one join.
      fields.joinPending = false;
      m_panel->JoinMeeting();
    }
    return;
  }
  if (info.code != 1) return;
  // Only participants get the notice and the log entry; the initiator's panel closes without
  // either. The log takes the bare text, the view the same text with a line break.
  if (!m_panel->fields.initiator) {
    const QString notice = QStringLiteral("语音会议已解散。");
    ChatLogWriter::SaveToMultiLog(m_chat, 0, kNoticeContent, QString::fromUtf16(kNoticeStyle),
                                  notice, ChatClock::Now());
    m_calls.notice(notice + QStringLiteral("\r\n"));
  }
  CloseVoicePanel();
}

// Sends the same request as OnMeetingCreated does for a participant. It needs no panel, but
// OnMeetingDissolved drops the information if none is open when it arrives.
void ChatVoiceCall::OnMeetingKick() {
  const std::vector<std::int32_t>& ids = m_chat.MemberIds();
  if (ids.size() >= 2) CreateConference(U32(ids[0]), U32(ids[1]));
}

// Sends the same full member list as OnMeetingCreated, but names just this one person as invited.
// The user's own id and a conversation without participants are ignored.
void ChatVoiceCall::InviteToMeeting(std::int32_t memberId) {
  const std::vector<std::int32_t>& ids = m_chat.MemberIds();
  if (memberId == m_chat.OwnId() || ids.size() < 3) return;
  std::vector<std::uint32_t> members{U32(m_chat.OwnId())};
  for (std::size_t i = 2; i < ids.size(); ++i)
    members.push_back(U32(ids[i]));
  SendConferenceMembers(U32(ids[0]), U32(ids[1]), members, {U32(memberId)});
}

void ChatVoiceCall::OnVoiceButton() {
  OnVoiceButtonAt(m_window.mapFromGlobal(QCursor::pos()));
}

void ChatVoiceCall::OnVoiceButtonAt(QPoint clientPos) {
  const std::optional<QRect> rect = m_calls.button();
  if (!rect) return;
  if (!ChatMenus::InMenuZone(*rect, clientPos.x(), ChatMenus::kVoiceMenuZone)) {
    StartVoiceSession(true);
    return;
  }
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  const std::unique_ptr<BCMenu> menu =
      BuildSkinMenu(ChatMenus::VoiceMenu(group, m_chat.State().stranger));
  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge and + 2 a small
  // gap: a button with top 10 and height 24 has bottom() 33 and its menu opens at 36. The left
  // side is kept from going negative before the mapping to screen coordinates.
  const QPoint at =
      m_window.mapToGlobal(QPoint(std::max(rect->left() + 3, 0), rect->bottom() + 1 + 2));
  TrackSkinPopupMenuAt(at.x(), at.y(), &m_window, menu.get());
}

// The checks run from the account to the conversation to the devices, and the first that fails
// ends the attempt. For an incoming call, disabled sending and open voice settings also send the
// peer a cancel; a user who is not signed in only sees the refusal.
void ChatVoiceCall::StartVoiceSession(bool own) {
  if (m_panel) return;
  if (LoginResultCode.load() == kSendingDisabled) {
    m_calls.refusal(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    if (!own) SendVoiceCancel();
    return;
  }
  if (!m_calls.signedIn()) {
    m_calls.refusal(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  if (group && m_chat.MemberIds().size() < 3) {
    m_calls.offerInvitation();
    return;
  }
  // Asked only for the user's own one-to-one call; incoming calls and meetings skip it. The window
  // explains the bar itself, so nothing is shown here.
  if (!group && own && m_calls.sendBarred()) return;
  if (CallPanelFactory::Current().VoiceSettingsOpen()) {
    m_calls.tip(QStringLiteral("您正在进行语音设置，暂时不能进行语音聊天。"));
    if (!own) SendVoiceCancel();
    return;
  }
  // The user's own call is a call of its own: it learns its stamp from the server's first
  // control code, so the stamp of the window's last call, which the notices of the new call
  // would not match, goes.
  if (own && !group) m_chat.State().callStamp = 0;
  // Read after the stamp was cleared above, so the user's own one-to-one call starts with 0, while
  // an incoming call or a meeting takes the stamp the conversation holds.
  const ChatConversation::Flags& state = m_chat.State();
  VoicePanel::Fields fields;
  fields.multi = group;
  fields.voiceAddress = state.voiceAddress;
  fields.voicePort = state.voicePort;
  fields.callStamp = state.callStamp;
  fields.ownId = m_chat.OwnId();
  fields.peerId = m_chat.PeerId();
  fields.memberIds = m_chat.MemberIds();
  fields.initiator = own;
  // When no panel can be made, the steps below are skipped: the voice button stays as it was and
  // no page is shown.
  if (!Open(fields, m_calls.host())) return;
  // Participants stay in a conversation that carries a call.
  m_chat.State().noTransferYet = false;
  m_calls.showPage();
  m_calls.enableButton(false);
  if (!group && own)
    EventSoundPlayer::Current().Play(AppPaths::ProgramPath(QStringLiteral("sound/call.wav")), true);
}

void ChatVoiceCall::StartMultiVoice() {
  std::vector<std::int32_t> preset;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    for (std::int32_t id : m_chat.Members()) {
      ContactInfo info;
      ContactDirectory::Current().GetContactInfo(id, info, false);
      // An id whose contact record comes back with -1 is left out of the preselection.
      if (info.m_nId != -1) preset.push_back(id);
    }
  } else {
    preset.push_back(m_chat.PeerId());
  }
  const std::optional<std::vector<std::int32_t>> picked =
      ContactViewWindowCalls::Current().PickParticipants(preset);
  if (!picked || picked->empty()) return;
  if (picked->size() > ChatMenus::kMaxVoicePeople) {
    ChatPromptDialogs(&m_window).Tell(QStringLiteral("多人会话最多支持200人！"),
                                      QStringLiteral("提示"));
    return;
  }
  const HWND window = ContactViewWindowCalls::Current().StartMultiChatWindow(*picked);
  if (window == HWND{}) return;
  // The call is started through the new window's handle, so it belongs to that window's
  // conversation; a call in this one is left alone.
  ChatDlgCalls::Current().StartVoiceSession(window, true);
}

// The counterpart of the check in StartVoiceSession: voice settings and voice panels keep each
// other from opening, whichever was there first.
void ChatVoiceCall::OpenVoiceSettings() {
  if (CallPanelFactory::Current().OpenVoicePanels() > 0) {
    m_calls.tip(QStringLiteral("您正在进行语音聊天，暂时不能进行语音设置。"));
    return;
  }
  if (!CallPanelFactory::Current().ShowVoiceSettings())
    m_calls.tip(QStringLiteral("语音设置暂不可用。"));
}

void ChatVoiceCall::OnVoiceCallState(int code) {
  // Runs before the panel is closed, because the notice of an ended call reads the call's length
  // from it.
  const CallState state = OnCallState(code);
  if (state == CallState::Connected || state == CallState::Heard) return;
  if (state == CallState::Refused) m_calls.callForAttention();
  CloseVoicePanel();
}

void ChatVoiceCall::SendVoiceCancel() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  CloseVoicePanel();
  // The stamp comes from the conversation, not the panel, so it can still be read after the close.
  // It travels as two 32-bit words, low one first: 0x0000000500000007 is sent as 7 and 5.
  const std::uint64_t stamp = m_chat.State().callStamp;
  SendVoiceControl(U32(m_chat.OwnId()), U32(m_chat.PeerId()), 2, 0, 0,
                   static_cast<std::uint32_t>(stamp), static_cast<std::uint32_t>(stamp >> 32));
}

void ChatVoiceCall::AcceptVoiceInvitation() {
  if (!m_chat.State().created) {
    // Set before the window is shown, so that whatever runs during showAndActivate already finds
    // the voice call pending.
    m_chat.State().pendingVoice = true;
    m_calls.showAndActivate();
  }
  // Tested only after the window was shown, as that may change whether there is a panel.
  if (m_panel) m_panel->AcceptCall();
}

void ChatVoiceCall::JoinVoiceMeeting() {
  if (!m_chat.State().created) {
    m_chat.State().pendingVoice = true;
    m_calls.showAndActivate();
  }
  if (!m_panel) return;
  // Joining needs the details that the pending query brings; until then the wish is only noted,
  // and OnMeetingDissolved carries it out.
  if (!m_panel->fields.meetingQueryPending)
    m_panel->JoinMeeting();
  else
    m_panel->fields.joinPending = true;
}

// May be called again or without a panel: the button and the page are touched only when Close
// really closed something, while pendingVoice is cleared either way.
void ChatVoiceCall::CloseVoicePanel() {
  if (Close()) {
    if (!m_chat.State().left) m_calls.enableButton(true);
    m_calls.pageClosed();
  }
  m_chat.State().pendingVoice = false;
}
