// A conversation window follows the presence of its contacts: a shown window refreshes its
// participants, the receiver pictures of its transfer tree and the transfers of a contact who
// went offline, enables its shake and remote-assistance buttons by presence and ends a remote
// assistance whose side went offline; a window never shown ends the waiting file items of a
// partner who went offline.

#include <algorithm>

#include "ChatDlg.h"
#include "ChatElementIds.h"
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
  m_knownPresence.clear();
  for (const ContactInfo& record : MemberRecords())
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
    for (const std::unique_ptr<FileTransferItem>& item : m_pendingFileItems) {
      const auto id = static_cast<std::uint32_t>(contactId);
      if (item->senderId != id && item->receiverId != id) continue;
      const int next = StateAfterOffline(item->state, contactId == own, signedIn);
      if (next == item->state) continue;
      item->state = next;
      item->live = 0;
    }
    return;
  }
  const std::vector<std::int32_t> members = m_chat.Members();
  const bool participant =
      contactId == own || (single ? contactId == m_chat.PeerId()
                                  : std::find(members.begin(), members.end(), contactId) != members.end());
  if (participant) {
    const auto known = m_knownPresence.find(contactId);
    const bool wasOffline = known != m_knownPresence.end() && known->second == 0;
    const auto id = static_cast<std::uint32_t>(contactId);
    int now = ContactModelCalls::Current().OwnRecord().m_nState;
    if (contactId != own) {
      now = LookUpContact(contactId).m_nState;
      if (now != 0 && wasOffline) {
        UpdateReceiverPresence(id, false);
      } else if (now == 0 && !wasOffline) {
        UpdateReceiverPresence(id, true);
        StopTransfersWithUser(id);
      }
    } else if (!SignedIn() && !wasOffline) {
      StopTransfersWithUser(id);
    }
    m_knownPresence[contactId] = now;
    if (single)
      RefreshParticipants();
    else
      FillMemberTree();
    UpdateTitle();
  }
  if (!single) return;
  const ContactInfo peer = LookUpContact(m_chat.PeerId());
  const ContactInfo& self = ContactModelCalls::Current().OwnRecord();
  const bool bothOnline = Reachable(peer) && Reachable(self);
  if (m_assistPanel && !bothOnline) {
    AppendTimedNotice(!Reachable(peer) && Reachable(self)
                          ? QStringLiteral("对方结束了本次远程协助\r\n")
                          : QStringLiteral("您结束了本次远程协助\r\n"),
                      false);
    CloseRemoteAssistPanel();
    EndRemoteAssistViewer(false);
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
             !m_assistPanel && Reachable(peer) && Reachable(self));
}

void CChatDlg::ClearPeerOnline() {
  if (ChatSizes::IsGroupKind(m_chat.Kind()) || !m_chat.State().created) return;
  SetEnabled(Element(ChatElement::kShake), false);
  SetEnabled(Element(ChatElement::kRemoteAssist), false);
}
