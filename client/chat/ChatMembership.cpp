// The members of a multi-person conversation window: invitations, joins and leaves, the stored
// partner list and the tools the user's own leave freezes.

#include "ChatMembership.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <unordered_set>

#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatLogStatements.h"
#include "ChatLogWriter.h"
#include "ChatPromptDialogs.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "ConversationRequests.h"
#include "ExControl.h"
#include "Log.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SignInValues.h"
#include "TextLists.h"

using namespace ChatElement;

namespace {

constexpr std::int32_t kSendingDisabled = 4;
// The most people a multi-person conversation holds, the user included.
constexpr std::size_t kMaxPeople = 200;
// The text spells the 200 out itself, so it has to change together with kMaxPeople.
const QString kLimitText = QStringLiteral("多人会话最多支持200人！");

std::unordered_set<std::int32_t> SetOf(const std::vector<std::int32_t>& ids) {
  return {ids.begin(), ids.end()};
}

// The same comma-separated form that SplitIdList reads back: {5, 7} gives "5,7", and no ids give
// an empty text.
QString IdsText(const std::vector<std::int32_t>& ids) {
  QStringList parts;
  for (const std::int32_t id : ids)
    parts << QString::number(id);
  return parts.join(u',');
}

// The invitation request takes unsigned ids, so a negative id would wrap to a large number here.
std::vector<std::uint32_t> Unsigned(const std::vector<std::int32_t>& ids) {
  return {ids.begin(), ids.end()};
}

// The lookup's own result is not passed on. Callers test m_nId against -1 to tell a person the
// directory does not know.
ContactInfo Known(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info;
}

// Adds the ids that the log row's partner list lacks; the list keeps its order.
void AddMultiLogPartners(std::int32_t multiLogId, const std::vector<std::int32_t>& ids) {
  // An id of -1 or 0 means the conversation has no log row yet, so there is no list to extend.
  if (multiLogId <= 0 || ids.empty()) return;
  const std::optional<QString> partner = ReadMultiLogPartner(multiLogId);
  if (!partner) {
    LogError(__FILE__, __LINE__, u"partners of multilog %d not read\r\n", multiLogId);
    return;
  }
  std::vector<std::int32_t> kept;
  SplitIdList(kept, *partner);
  // The set grows along with the list, so an id repeated in ids is stored once: "5,7" with {7, 9,
  // 9} becomes "5,7,9".
  std::unordered_set<std::int32_t> present = SetOf(kept);
  bool changed = false;
  for (const std::int32_t id : ids) {
    if (present.insert(id).second) {
      kept.push_back(id);
      changed = true;
    }
  }
  // The row is left unwritten when everybody was already in it.
  if (changed && !UpdateMultiLogPartner(multiLogId, IdsText(kept)))
    LogError(__FILE__, __LINE__, u"partners of multilog %d not written\r\n", multiLogId);
}

}  // namespace

// The window and the conversation are held by reference and must outlive this object; the
// callbacks are moved in and kept.
ChatMembership::ChatMembership(QWidget& window, ChatConversation& chat, WindowCalls calls)
    : m_window(window), m_chat(chat), m_calls(std::move(calls)) {}

// The user is added here because the member list is kept without him. The size of the result is
// therefore the head count that the limit checks compare with kMaxPeople.
std::vector<std::int32_t> ChatMembership::InvitationPresent() const {
  std::vector<std::int32_t> present = m_chat.Members();
  present.push_back(m_chat.OwnId());
  return present;
}

bool ChatMembership::CanInvite() {
  // The disabled account is tested before the sign-in, so it gets its own notice even when the
  // user is signed out as well.
  if (LoginResultCode.load() == kSendingDisabled) {
    m_calls.notice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return false;
  }
  if (!m_calls.signedIn()) {
    m_calls.notice(QStringLiteral("您还未登录！\r\n"));
    return false;
  }
  return true;
}

// Sends the request first and then applies the join locally, without waiting for the server's
// notice. The order matters: OnMemberJoined puts the new people into the member list, and
// InvitationPresent would then report them as already present. An empty joinedText sends the
// request alone.
void ChatMembership::Invite(const std::vector<std::int32_t>& added, const QString& joinedText) {
  SendMultiChatInvite(static_cast<std::uint32_t>(m_chat.CreatorId()),
                      static_cast<std::uint32_t>(m_chat.ChatId()), Unsigned(InvitationPresent()),
                      Unsigned(added));
  if (joinedText.isEmpty()) return;
  OnMemberJoined(joinedText, ChatClock::Now());
  ContactPaneCalls::Current().AddRecentGroupMembers(m_chat.CreatorId(), m_chat.ChatId(),
                                                    joinedText);
}

void ChatMembership::OfferInvitation(int buttons) {
  if (ChatPromptDialogs(&m_window).Ask(QStringLiteral("当前无接收者，是否邀请会话人？"),
                                       QStringLiteral("提示"), buttons) == 1) {
    // Answer 1 is the yes; after any other answer just the focus below is set.
    if (m_chat.Kind() == ChatKind::PublicGroup)
      m_calls.inviteToGroup();
    else
      InviteToMultiChat();
  }
  if (CRichEditCtrlEx* input = m_calls.input()) input->setFocus();
}

void ChatMembership::InviteToMultiChat() {
  if (!CanInvite()) return;
  const bool multi = m_chat.Kind() == ChatKind::MultiPerson;
  ChatPromptDialogs prompts(&m_window);
  // The id list starts with the creator and the chat id, so 201 entries mean 199 members, who make
  // the full 200 with the user. Refusing here spares him a picker from which nobody could be
  // added.
  if (multi && m_chat.MemberIds().size() > kMaxPeople) {
    prompts.Tell(kLimitText, QStringLiteral("提示"));
    return;
  }
  // The participants the picker starts with: the known members, or the peer.
  std::vector<std::int32_t> preset;
  if (multi) {
    // Members the directory does not know are not handed to the picker. They still count as
    // members below, where the picked people are compared with the full list.
    for (const std::int32_t id : m_chat.Members())
      if (Known(id).m_nId != -1) preset.push_back(id);
  } else {
    preset.push_back(m_chat.PeerId());
  }
  const std::optional<std::vector<std::int32_t>> picked =
      ContactViewWindowCalls::Current().PickParticipants(preset);
  if (!picked) return;
  // The sign-in is tested again because it may have been lost while the picker was open.
  if (!m_calls.signedIn()) {
    m_calls.notice(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  if (!multi) {
    // The user comes on top of the picked people, so 199 of them fit and 200 do not.
    if (picked->size() >= kMaxPeople) {
      prompts.Tell(kLimitText, QStringLiteral("提示"));
      return;
    }
    ContactViewWindowCalls::Current().StartMultiChat(*picked, false);
    return;
  }
  // The picker gives the people it started with first; whoever follows is new.
  const std::unordered_set<std::int32_t> members = SetOf(m_chat.Members());
  std::vector<std::int32_t> added;
  for (const std::int32_t id : *picked)
    if (id != m_chat.OwnId() && !members.contains(id)) added.push_back(id);
  if (added.empty()) return;
  // The user is counted on the left side: 150 members make 151 present, so 49 new people fit and
  // 50 are refused.
  if (InvitationPresent().size() + added.size() > kMaxPeople) {
    prompts.Tell(kLimitText, QStringLiteral("提示"));
    return;
  }
  Invite(added, IdsText(added));
}

// Returns true just when the caller has to start a new conversation with the ids in added; a
// multi-person window has done its own work, or refused, by the time it returns false. Ids are
// appended to added without clearing it, so the caller passes it empty: leftovers would count
// against the limit and be invited too.
bool ChatMembership::AddDroppedMembers(const std::vector<std::int32_t>& candidates,
                                       std::vector<std::int32_t>& added) {
  const bool multi = m_chat.Kind() == ChatKind::MultiPerson;
  if (!multi && m_chat.State().stranger) {
    m_calls.notice(QStringLiteral("对方还不是你的好友，不能发起多人会话！\r\n"));
    return false;
  }
  if (m_chat.State().left) return false;
  // In a one-to-one window the peer is treated as present, which keeps him out of the loop's
  // result; he is appended once, at the end.
  const std::unordered_set<std::int32_t> present =
      multi ? SetOf(m_chat.Members()) : std::unordered_set<std::int32_t>{m_chat.PeerId()};
  for (const std::int32_t id : candidates)
    if (!present.contains(id) && id != m_chat.OwnId()) added.push_back(id);
  if (!multi) {
    added.push_back(m_chat.PeerId());
    return true;
  }
  // Nobody new is tested first, so dropping people who are already in gives no notice about the
  // account.
  if (added.empty() || !CanInvite()) return false;
  if (InvitationPresent().size() + added.size() > kMaxPeople) {
    m_calls.notice(kLimitText + QStringLiteral("\r\n"));
    m_window.raise();
    m_window.activateWindow();
    return false;
  }
  // The join line names the new people only; those already in are passed over there.
  Invite(added, IdsText(candidates));
  m_window.raise();
  m_window.activateWindow();
  return false;
}

// Applies a join once however often it is announced: ids already in the list are passed over, so a
// server notice that follows the local join from Invite adds nobody and shows no second line. When
// the user himself had left, the line speaks of his return instead of naming people, and the tools
// are unlocked again.
void ChatMembership::OnMemberJoined(const QString& idsText, std::int64_t time) {
  std::vector<std::int32_t> listed;
  SplitIdList(listed, idsText);
  std::unordered_set<std::int32_t> members = SetOf(m_chat.Members());
  std::vector<std::int32_t> joined;
  QStringList names;
  for (const std::int32_t id : listed) {
    // Inserting while testing also drops an id listed twice in the same notice.
    if (!members.insert(id).second) continue;
    joined.push_back(id);
    const ContactInfo info = Known(id);
    if (info.m_nId != -1) names << info.m_strName;
  }
  // Read before the flag is cleared below, since the text, the rights and the activation depend on
  // it.
  const bool rejoined = m_chat.State().left;
  const QString text = rejoined ? QStringLiteral("您已加入本次会话")
                                : names.join(u',') + QStringLiteral(" 加入了本次会话");
  const bool created = m_chat.State().created;
  if (!names.isEmpty() || rejoined) {
    ShowMembershipNotice(text, time);
  } else if (m_chat.MultiLogId() == -1) {
    // People nobody here knows still join the stored partner list of a logged conversation.
    const std::int32_t found = FindMultiLogId(m_chat.CreatorId(), m_chat.ChatId());
    // A result of 0 means no row was found; the id then stays -1 and AddMultiLogPartners does
    // nothing.
    if (found != 0) m_chat.SetMultiLogId(found);
  }
  AddMultiLogPartners(m_chat.MultiLogId(), joined);
  // The full list is extended, not Members(), so the creator and chat id in front stay in place.
  // The user's own id goes to the stored partners but not into this list.
  std::vector<std::int32_t> ids = m_chat.MemberIds();
  for (const std::int32_t id : joined)
    if (id != m_chat.OwnId()) ids.push_back(id);
  m_chat.SetMemberIds(std::move(ids));
  if (rejoined) {
    // ApplyMultiChatRights reads this flag, so it is cleared first.
    m_chat.State().left = false;
    ApplyMultiChatRights();
  }
  if (!created) return;
  m_calls.fillMemberTree();
  m_calls.updateTitle();
  if (rejoined && !m_window.isMinimized()) m_calls.showAndActivate();
}

void ChatMembership::ShowMembershipNotice(const QString& text, std::int64_t time) {
  if (m_chat.State().created) {
    m_calls.line(text + QStringLiteral("\r\n"));
  } else {
    PendingChatItem item;
    item.kind = PendingChatItem::kColouredNotice;
    item.text = text + QStringLiteral("\r\n");
    item.colour = kNoticeColour;
    item.word1 = static_cast<std::uint32_t>(ChatClock::Now());
    m_chat.QueueOfflineMessage(item);
  }
  // Logged on both paths, so a notice queued for a window not yet made is already in the log.
  ChatLogWriter::SaveToMultiLog(m_chat, 0, 1, QString::fromUtf16(kNoticeStyle), text, time);
}

void ChatMembership::OnMemberLeft(std::int32_t memberId, std::int64_t time) {
  const bool self = memberId == m_chat.OwnId();
  QString text;
  if (self) {
    text = QStringLiteral("您已退出本次会话");
  } else {
    const ContactInfo info = Known(memberId);
    if (info.m_nId == -1) return;
    text = info.m_strName + QStringLiteral(" 退出了本次会话");
  }
  ShowMembershipNotice(text, time);
  if (self) {
    // The member list is kept when the user leaves, which is why the tree is not refilled for him
    // below.
    m_chat.State().left = true;
    ApplyMultiChatRights();
  } else {
    // Entries 0 and 1 name the conversation, whatever their values.
    std::vector<std::int32_t> ids = m_chat.MemberIds();
    // The size test keeps begin() + 2 inside the list. With {7, 100, 7, 9} and 7 leaving, the
    // result is {7, 100, 9}: the creator's id in front survives his own departure.
    if (ids.size() > 2) ids.erase(std::remove(ids.begin() + 2, ids.end(), memberId), ids.end());
    m_chat.SetMemberIds(std::move(ids));
  }
  if (!m_chat.State().created) return;
  if (!self) m_calls.fillMemberTree();
  if (self && !m_window.isMinimized()) m_calls.showAndActivate();
  m_calls.updateTitle();
}

void ChatMembership::SetMembers(std::vector<std::int32_t> memberIds) {
  m_chat.SetMemberIds(std::move(memberIds));
  if (!m_chat.State().created) return;
  m_calls.fillMemberTree();
  m_calls.updateTitle();
}

// Derives the state of the tools from the left flag alone, so it can be called repeatedly. Before
// the window is created it does nothing, and a flag set by then takes effect with the next call
// after creation.
void ChatMembership::ApplyMultiChatRights() {
  if (m_chat.Kind() != ChatKind::MultiPerson || !m_chat.State().created) return;
  const bool enabled = !m_chat.State().left;
  for (const int id : {kFont, kEmoticons, kClearScreen, kInsertPicture, kScreenCapture, kSendFile,
                       kLeave, kSend, kSendKey, kParticipants, kVoice, kVideo}) {
    CExControl* element = m_calls.element(id);
    // Elements not made yet are skipped, and those already in the right state are not repainted.
    if (!element || element->m_bEnabled == enabled) continue;
    element->m_bEnabled = enabled;
    element->Invalidate();
  }
  if (CRichEditCtrlEx* input = m_calls.input()) input->setReadOnly(!enabled);
}
