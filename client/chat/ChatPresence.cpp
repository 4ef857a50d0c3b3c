// A conversation window following the presence of its contacts.

#include "ChatPresence.h"

#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatGroupTransfers.h"
#include "ChatMemberTree.h"
#include "ChatParticipants.h"
#include "ChatRemoteAssist.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"

namespace {

// The call's result is not checked: an id the directory cannot resolve is still handed on as
// whatever the record holds afterwards.
ContactInfo LookUpContact(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info;
}

// States 1 and 2 count as reachable. Other code here treats only 0 as offline, so a state outside
// 0 to 2 would turn the buttons off without stopping any transfer.
bool Reachable(const ContactInfo& info) {
  return info.m_nState == 1 || info.m_nState == 2;
}

}  // namespace

ChatPresence::ChatPresence(const ChatConversation& chat, ChatParticipants& participants,
                           ChatFileCards& fileCards, ChatGroupTransfers& groupTransfers,
                           ChatRemoteAssist& remoteAssist, WindowCalls calls)
    : m_chat(chat),
      m_participants(participants),
      m_fileCards(fileCards),
      m_groupTransfers(groupTransfers),
      m_remoteAssist(remoteAssist),
      m_calls(std::move(calls)) {}

void ChatPresence::RememberPresences() {
  // A group window's participants tree holds its members' presences.
  m_knownPresence.clear();
  // The map was cleared first, so a group window leaves here with an empty one and takes old
  // presences from its tree rows instead.
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  for (const ContactInfo& record : m_participants.Records())
    m_knownPresence[record.m_nId] = record.m_nState;
}

void ChatPresence::OnContactPresenceChanged(std::int32_t contactId) {
  const std::int32_t own = m_chat.OwnId();
  const bool single = !ChatSizes::IsGroupKind(m_chat.Kind());
  if (!m_chat.State().created) {
    // While the user is still signed in, a change of their own presence ends no waiting item.
    if (contactId == own) {
      if (m_calls.signedIn()) return;
    } else {
      if (single && contactId != m_chat.PeerId()) return;
      // A one-to-one window has already dropped strangers. A group window has no such test, so
      // there the sender and receiver ids of each item decide whether the contact matters.
      if (LookUpContact(contactId).m_nState != 0) return;
    }
    const bool signedIn = m_calls.signedIn();
    for (const std::unique_ptr<FileTransferItem>& item : m_fileCards.PendingFileItems()) {
      const auto id = static_cast<std::uint32_t>(contactId);
      if (item->senderId != id && item->receiverId != id) continue;
      const int next = StateAfterOffline(item->state, contactId == own, signedIn);
      // An item whose state stays the same keeps its live value too; only a real change of state
      // clears it.
      if (next == item->state) continue;
      item->state = next;
      item->live = 0;
    }
    return;
  }
  // A group window's participants are the people its tree shows (the user among them).
  const ContactInfo* shown =
      m_participants.Tree() ? m_participants.Tree()->Find(contactId) : nullptr;
  const bool participant =
      single ? contactId == own || contactId == m_chat.PeerId() : shown != nullptr;
  if (participant) {
    // The old presence must be read before ApplyPresence or the map assignment below overwrites
    // it. In a one-to-one window a contact missing from the map counts as not offline, so a first
    // report of state 0 still stops the transfers.
    bool wasOffline = shown && shown->m_nState == 0;
    if (single) {
      const auto known = m_knownPresence.find(contactId);
      wasOffline = known != m_knownPresence.end() && known->second == 0;
    }
    const auto id = static_cast<std::uint32_t>(contactId);
    const ContactInfo record =
        contactId == own ? ContactModelCalls::Current().OwnRecord() : LookUpContact(contactId);
    const int now = record.m_nState;
    // Only crossings of 0 matter: 0 to 1 marks the receiver online, 2 to 0 marks it offline and
    // stops its transfers, and 1 to 2 does neither.
    if (contactId != own) {
      if (now != 0 && wasOffline) {
        m_groupTransfers.UpdateReceiverPresence(id, false);
      } else if (now == 0 && !wasOffline) {
        m_groupTransfers.UpdateReceiverPresence(id, true);
        m_calls.stopTransfersWith(id);
      }
    } else if (!m_calls.signedIn() && !wasOffline) {
      m_calls.stopTransfersWith(id);
    }
    if (single) {
      m_knownPresence[contactId] = now;
      m_calls.refreshParticipants();
    } else {
      // The one row moves to its place; the others stay as they are.
      m_participants.Tree()->ApplyPresence(contactId, now, record.m_nPhoneState);
    }
    m_calls.updateTitle();
  }
  if (!single) return;
  const ContactInfo peer = LookUpContact(m_chat.PeerId());
  const ContactInfo& self = ContactModelCalls::Current().OwnRecord();
  const bool bothOnline = Reachable(peer) && Reachable(self);
  if (m_remoteAssist.AssistPanel() && !bothOnline) {
    // With the peer at 0 and the user at 1 the notice names the peer as the one who ended it. If
    // the user is unreachable, alone or together with the peer, it names the user.
    m_remoteAssist.AppendTimedNotice(!Reachable(peer) && Reachable(self)
                                         ? QStringLiteral("对方结束了本次远程协助\r\n")
                                         : QStringLiteral("您结束了本次远程协助\r\n"),
                                     false);
    m_remoteAssist.CloseRemoteAssistPanel();
    m_remoteAssist.EndRemoteAssistViewer(false);
  }
  // This has to follow the closing above: CloseRemoteAssistPanel turns the assistance button on
  // without looking at presences, and ApplyPeerTools tests whether a panel is still there.
  ApplyPeerTools();
}

void ChatPresence::ApplyPeerTools() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  const ContactInfo peer = LookUpContact(m_chat.PeerId());
  const ContactInfo& self = ContactModelCalls::Current().OwnRecord();
  // The shake depends on the peer alone, while remote assistance needs both sides reachable.
  m_calls.enableTool(ChatElement::kShake, Reachable(peer));
  // A running assistance keeps its button off.
  m_calls.enableTool(ChatElement::kRemoteAssist,
                     !m_remoteAssist.AssistPanel() && Reachable(peer) && Reachable(self));
}

void ChatPresence::ClearPeerOnline() {
  if (ChatSizes::IsGroupKind(m_chat.Kind()) || !m_chat.State().created) return;
  // No presence is consulted here, so the buttons stay off until something such as ApplyPeerTools
  // enables them again.
  m_calls.enableTool(ChatElement::kShake, false);
  m_calls.enableTool(ChatElement::kRemoteAssist, false);
}
