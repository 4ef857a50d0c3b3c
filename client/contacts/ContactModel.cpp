#include "ContactModel.h"

#include "AvatarRefresh.h"
#include "ConnectionMessages.h"
#include "ContactPaneCalls.h"

namespace {

// A presence value: the state in the low byte, the phone state in the next.
CContactStore::PresenceValue Presence(std::uint32_t id, std::uint32_t value) {
  return {static_cast<std::int32_t>(id), static_cast<std::int32_t>(value & 0xFF),
          static_cast<std::int32_t>((value >> 8) & 0xFF)};
}

// What a friend answer changed reaches the panes.
void ShowFriendSync(const CFriendSync::Outcome& outcome) {
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  if (outcome.refreshFriends) panes.RefreshFriendList();
  if (outcome.groupChange)
    panes.FriendGroupChanged(*outcome.groupChange, outcome.groupSid, outcome.groupName);
}

}  // namespace

CContactModel::CContactModel() {
  ContactDirectory::Register(&m_store);
  m_sync.SetAvatarRefresh([this] { return StartAvatarRefresh(m_store); });
}

CContactModel::~CContactModel() {
  ContactDirectory::Register(nullptr);
}

bool CContactModel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgContactRows:
      m_sync.OnContactRows(kMsgContactRows.Take(lParam));
      return true;
    case kMsgContactListDone:
      m_sync.OnFullContactList(wParam, lParam);
      return true;
    case kMsgOrganisationRows:
      m_sync.OnOrganisationRows(kMsgOrganisationRows.Take(lParam));
      return true;
    case kMsgContactUpdate:
      m_sync.OnUpdateContactInfo(kMsgContactUpdate.Take(lParam));
      return true;
    case kMsgDomainRecord:
      m_sync.OnDomainRecord(kMsgDomainRecord.Take(lParam));
      return true;
    case kMsgDomainGroupRecord:
      m_sync.OnDomainGroupRecord(kMsgDomainGroupRecord.Take(lParam));
      return true;
    case kMsgDomainListDone:
      m_sync.OnMultiDomainList(lParam);
      return true;
    case kMsgDomainListEmpty:
      m_sync.OnNoMultiDomain();
      return true;
    case kMsgPresenceChanged:
      if (const auto record = kMsgPresenceChanged.Take(lParam)) {
        const CContactStore::PresenceValue presence = Presence(record->contactId, record->presence);
        m_store.ApplyPresence(presence.id, presence.state, presence.phoneState);
        ContactPaneCalls::Current().PresenceChanged(presence.id, presence.state,
                                                    presence.phoneState);
      }
      return true;
    case kMsgPresenceList:
      if (const auto list = kMsgPresenceList.Take(lParam)) {
        std::vector<CContactStore::PresenceValue> presences;
        presences.reserve(list->size());
        for (const auto& [id, value] : *list)
          presences.push_back(Presence(id, value));
        m_store.ApplyPresenceList(presences);
        m_sync.OnPresenceList();
        ContactPaneCalls::Current().PresenceListApplied();
      }
      return true;
    case kMsgFriendGroupEvent:
      ShowFriendSync(m_friends.OnGroupingSync(wParam, lParam));
      return true;
    default:
      return false;
  }
}
