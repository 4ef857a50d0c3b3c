// Voice calls and meetings of a conversation window: the voice button and its menu, the panel
// of a call or meeting on the voice page, the call's control codes, the meeting's answers and
// password, multi-person voice and the voice-device settings.

#include <QCursor>

#include "AppPaths.h"
#include "BCMenu.h"
#include "CallPanelFactory.h"
#include "CallRequests.h"
#include "ChatDlg.h"
#include "ChatDlgCalls.h"
#include "ChatElementIds.h"
#include "ChatMenus.h"
#include "ChatParticipants.h"
#include "ChatPromptDialogs.h"
#include "ChatVoiceCall.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactViewWindowCalls.h"
#include "EventSoundPlayer.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SignInValues.h"
#include "TransferRequests.h"
#include "contactviews/trees/UserList.h"

namespace {

constexpr std::int32_t kSendingDisabled = 4;

std::uint32_t U32(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

}  // namespace

CallPanelHost CChatDlg::CallHost() {
  CallPanelHost host;
  host.closeVoicePanel = [this] { CloseVoicePanel(); };
  host.showLine = [this](const QString& line, bool keep) { m_voiceCall->ShowLine(line, keep); };
  host.checkMeetingPassword = [this](const QString& password) {
    return CheckMeetingPassword(password);
  };
  host.acceptAssist = [this] { AcceptRemoteAssist(); };
  host.refuseAssist = [this] {
    SendRemoteAssistCancel();
    AppendTimedNotice(QStringLiteral("您拒绝了本次远程协助\r\n"), false);
    CloseRemoteAssistPanel();
  };
  host.cancelAssist = [this] {
    SendRemoteAssistReply(0, U32(m_chat.OwnId()), U32(m_chat.PeerId()),
                          static_cast<std::uint32_t>(m_chat.State().assistSessionId >> 32),
                          static_cast<std::uint32_t>(m_chat.State().assistSessionId));
    AppendTimedNotice(QStringLiteral("您取消了本次远程协助\r\n"), false);
    CloseRemoteAssistPanel();
  };
  host.stopAssist = [this] { EndRemoteAssistByUser(); };
  return host;
}

void CChatDlg::OnVoiceButton() {
  OnVoiceButtonAt(mapFromGlobal(QCursor::pos()));
}

void CChatDlg::OnVoiceButtonAt(QPoint clientPos) {
  CExControl* button = Element(ChatElement::kVoice);
  if (!button || !button->m_bEnabled) return;
  const QRect rect = button->ClientRect();
  if (!ChatMenus::InMenuZone(rect, clientPos.x(), ChatMenus::kVoiceMenuZone)) {
    StartVoiceSession(true);
    return;
  }
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  const std::unique_ptr<BCMenu> menu =
      BuildSkinMenu(ChatMenus::VoiceMenu(group, m_chat.State().stranger));
  const QPoint at = mapToGlobal(QPoint(std::max(rect.left() + 3, 0), rect.bottom() + 1 + 2));
  TrackSkinPopupMenuAt(at.x(), at.y(), this, menu.get());
}

void CChatDlg::StartVoiceSession(bool own) {
  if (VoicePanelOf()) return;
  if (LoginResultCode.load() == kSendingDisabled) {
    AppendNotice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    if (!own) SendVoiceCancel();
    return;
  }
  if (!SignedIn()) {
    AppendNotice(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  if (group && m_chat.MemberIds().size() < 3) {
    OfferInvitation(1);
    return;
  }
  if (!group && own && CheckSendRight(false)) {
    if (!m_sendRightNotice.isEmpty()) {
      QString text = m_sendRightNotice;
      text.replace(QStringLiteral("，详情请咨询管理员！\r\n"),
                   QStringLiteral("，语音操作失败，详情请咨询管理员！\r\n"));
      AppendHistoryLine(text, kNoticeColour, kNoticeHeight);
    }
    if (m_allowedReceivers.empty()) {
      if (m_input) m_input->setFocus();
      return;
    }
  }
  if (CallPanelFactory::Current().VoiceSettingsOpen()) {
    ShowNoShakeTip(QStringLiteral("您正在进行语音设置，暂时不能进行语音聊天。"));
    if (!own) SendVoiceCancel();
    return;
  }
  // The user's own call is a call of its own: it learns its stamp from the server's first
  // control code, so the stamp of the window's last call, which the notices of the new call
  // would not match, goes.
  if (own && !group) m_chat.State().callStamp = 0;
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
  if (!m_voiceCall->Open(fields, CallHost())) return;
  // Participants stay in a conversation that carries a call.
  m_chat.State().noTransferYet = false;
  m_rightTab = 4;
  if (!m_chat.State().rightPanelShown) ToggleRightPanel();
  UpdateRightTabs();
  if (m_input) m_input->setFocus();
  Element(ChatElement::kVoice)->m_bEnabled = false;
  Element(ChatElement::kVoice)->Invalidate();
  if (!group && own)
    EventSoundPlayer::Current().Play(AppPaths::ProgramPath(QStringLiteral("sound/call.wav")), true);
}

void CChatDlg::StartMultiVoice() {
  std::vector<std::int32_t> preset;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    for (std::int32_t id : m_chat.Members()) {
      ContactInfo info;
      ContactDirectory::Current().GetContactInfo(id, info, false);
      if (info.m_nId != -1) preset.push_back(id);
    }
  } else {
    preset.push_back(m_chat.PeerId());
  }
  const std::optional<std::vector<std::int32_t>> picked =
      ContactViewWindowCalls::Current().PickParticipants(preset);
  if (!picked || picked->empty()) return;
  if (picked->size() > ChatMenus::kMaxVoicePeople) {
    ChatPromptDialogs(this).Tell(QStringLiteral("多人会话最多支持200人！"), QStringLiteral("提示"));
    return;
  }
  const HWND window = ContactViewWindowCalls::Current().StartMultiChatWindow(*picked);
  if (window == HWND{}) return;
  ChatDlgCalls::Current().StartVoiceSession(window, true);
}

void CChatDlg::OpenVoiceSettings() {
  if (CallPanelFactory::Current().OpenVoicePanels() > 0) {
    ShowNoShakeTip(QStringLiteral("您正在进行语音聊天，暂时不能进行语音设置。"));
    return;
  }
  if (!CallPanelFactory::Current().ShowVoiceSettings())
    ShowNoShakeTip(QStringLiteral("语音设置暂不可用。"));
}

bool CChatDlg::CheckMeetingPassword(const QString& password) {
  return m_voiceCall->CheckMeetingPassword(password);
}

VoicePanel* CChatDlg::VoicePanelOf() const {
  return m_voiceCall->Panel();
}

void CChatDlg::OnVoiceCallState(int code) {
  const ChatVoiceCall::CallState state = m_voiceCall->OnCallState(code);
  if (state == ChatVoiceCall::CallState::Connected || state == ChatVoiceCall::CallState::Heard)
    return;
  if (state == ChatVoiceCall::CallState::Refused) FlashForMessage(1);
  CloseVoicePanel();
}

void CChatDlg::SendVoiceCancel() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  CloseVoicePanel();
  const std::uint64_t stamp = m_chat.State().callStamp;
  SendVoiceControl(U32(m_chat.OwnId()), U32(m_chat.PeerId()), 2, 0, 0,
                   static_cast<std::uint32_t>(stamp), static_cast<std::uint32_t>(stamp >> 32));
}

void CChatDlg::AcceptVoiceInvitation() {
  if (!m_chat.State().created) {
    m_chat.State().pendingVoice = true;
    ShowAndActivate();
  }
  if (VoicePanel* panel = VoicePanelOf()) panel->AcceptCall();
}

void CChatDlg::JoinVoiceMeeting() {
  if (!m_chat.State().created) {
    m_chat.State().pendingVoice = true;
    ShowAndActivate();
  }
  VoicePanel* panel = VoicePanelOf();
  if (!panel) return;
  if (!panel->fields.meetingQueryPending)
    panel->JoinMeeting();
  else
    panel->fields.joinPending = true;
}

void CChatDlg::CloseVoicePanel() {
  if (m_voiceCall->Close()) {
    if (!m_chat.State().left) {
      Element(ChatElement::kVoice)->m_bEnabled = true;
      Element(ChatElement::kVoice)->Invalidate();
    }
    if (m_rightTab == 4) m_rightTab = 1;
    UpdateRightTabs();
  }
  m_chat.State().pendingVoice = false;
}

void CChatDlg::OnMeetingCreated(std::int32_t creatorId, bool createdHere, std::uint32_t address,
                                std::uint16_t port) {
  m_voiceCall->OnMeetingCreated(creatorId, createdHere, address, port);
}

void CChatDlg::OnMeetingMemberChange(bool end) {
  m_voiceCall->OnMeetingMemberChange(end);
}

void CChatDlg::OnMeetingDissolved(const MeetingInfo& info) {
  m_voiceCall->OnMeetingDissolved(info);
}

void CChatDlg::OnMeetingKick() {
  m_voiceCall->OnMeetingKick();
}

void CChatDlg::InviteToMeeting() {
  const ContactInfo* member = m_participants->Selected();
  if (member && member->m_nType == 2) m_voiceCall->InviteToMeeting(member->m_nId);
}
