// A conversation window follows the presence of its contacts: a shown window refreshes its
// participants (a group window moves the one row of the contact), the receiver pictures of its
// transfer tree and the transfers of a contact who went offline, enables its shake and
// remote-assistance buttons by presence and ends a remote assistance whose side went offline; a
// window never shown ends the waiting file items of a partner who went offline.

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatGroupTransfers.h"
#include "ChatMemberTree.h"
#include "ChatParticipants.h"
#include "ChatRemoteAssist.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"

namespace {

ContactInfo LookUpContact(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info;
}

bool Reachable(const ContactInfo& info) {
  return info.m_nState == 1 || info.m_nState == 2;
}

// Enables or disables an element, repainting it only when that changes.
void SetEnabled(CExControl* element, bool enabled) {
  if (!element || element->m_bEnabled == enabled) return;
  element->m_bEnabled = enabled;
  element->Invalidate();
}

}  // namespace

void CChatDlg::RememberPresences() {
  // A group window's participants tree holds its members' presences.
  m_knownPresence.clear();
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  for (const ContactInfo& record : m_participants->Records())
    m_knownPresence[record.m_nId] = record.m_nState;
}

void CChatDlg::OnContactPresenceChanged(std::int32_t contactId) {
  const std::int32_t own = m_chat.OwnId();
  const bool single = !ChatSizes::IsGroupKind(m_chat.Kind());
  if (!m_chat.State().created) {
    if (contactId == own) {
      if (SignedIn()) return;
    } else {
      if (single && contactId != m_chat.PeerId()) return;
      if (LookUpContact(contactId).m_nState != 0) return;
    }
    const bool signedIn = SignedIn();
    for (const std::unique_ptr<FileTransferItem>& item : m_fileCards->PendingFileItems()) {
      const auto id = static_cast<std::uint32_t>(contactId);
      if (item->senderId != id && item->receiverId != id) continue;
      const int next = StateAfterOffline(item->state, contactId == own, signedIn);
      if (next == item->state) continue;
      item->state = next;
      item->live = 0;
    }
    return;
  }
  // A group window's participants are the people its tree shows (the user among them).
  const ContactInfo* shown =
      m_participants->Tree() ? m_participants->Tree()->Find(contactId) : nullptr;
  const bool participant =
      single ? contactId == own || contactId == m_chat.PeerId() : shown != nullptr;
  if (participant) {
    bool wasOffline = shown && shown->m_nState == 0;
    if (single) {
      const auto known = m_knownPresence.find(contactId);
      wasOffline = known != m_knownPresence.end() && known->second == 0;
    }
    const auto id = static_cast<std::uint32_t>(contactId);
    const ContactInfo record =
        contactId == own ? ContactModelCalls::Current().OwnRecord() : LookUpContact(contactId);
    const int now = record.m_nState;
    if (contactId != own) {
      if (now != 0 && wasOffline) {
        m_groupTransfers->UpdateReceiverPresence(id, false);
      } else if (now == 0 && !wasOffline) {
        m_groupTransfers->UpdateReceiverPresence(id, true);
        StopTransfersWithUser(id);
      }
    } else if (!SignedIn() && !wasOffline) {
      StopTransfersWithUser(id);
    }
    if (single) {
      m_knownPresence[contactId] = now;
      RefreshParticipants();
    } else {
      // The one row moves to its place; the others stay as they are.
      m_participants->Tree()->ApplyPresence(contactId, now, record.m_nPhoneState);
    }
    UpdateTitle();
  }
  if (!single) return;
  const ContactInfo peer = LookUpContact(m_chat.PeerId());
  const ContactInfo& self = ContactModelCalls::Current().OwnRecord();
  const bool bothOnline = Reachable(peer) && Reachable(self);
  if (m_remoteAssist->AssistPanel() && !bothOnline) {
    m_remoteAssist->AppendTimedNotice(!Reachable(peer) && Reachable(self)
                                          ? QStringLiteral("对方结束了本次远程协助\r\n")
                                          : QStringLiteral("您结束了本次远程协助\r\n"),
                                      false);
    m_remoteAssist->CloseRemoteAssistPanel();
    m_remoteAssist->EndRemoteAssistViewer(false);
  }
  ApplyPeerTools();
}

void CChatDlg::ApplyPeerTools() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  const ContactInfo peer = LookUpContact(m_chat.PeerId());
  const ContactInfo& self = ContactModelCalls::Current().OwnRecord();
  SetEnabled(Element(ChatElement::kShake), Reachable(peer));
  // A running assistance keeps its button off.
  SetEnabled(Element(ChatElement::kRemoteAssist),
             !m_remoteAssist->AssistPanel() && Reachable(peer) && Reachable(self));
}

void CChatDlg::ClearPeerOnline() {
  if (ChatSizes::IsGroupKind(m_chat.Kind()) || !m_chat.State().created) return;
  SetEnabled(Element(ChatElement::kShake), false);
  SetEnabled(Element(ChatElement::kRemoteAssist), false);
}
