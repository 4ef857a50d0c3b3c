/*
 * Connects the messages of the connection to the contact data. The constructor registers the store
 * as the contact directory, gives the sync object its avatar refresh, and installs one handler per
 * message. Records of contacts, the organisation and domains go on to the sync object; presence is
 * decoded here and written to the store; friend group events go to the friend sync, whose outcome
 * is shown in the panes.
 */
#include "ContactModel.h"

#include "AvatarRefresh.h"
#include "ConnectionMessages.h"
#include "ContactPaneCalls.h"
#include "RestrictionState.h"

namespace {

// A presence value: the state in the low byte, the phone state in the next.
CContactStore::PresenceValue Presence(std::uint32_t id, std::uint32_t value) {
  // The value 0x0102 gives state 2 and phone state 1. Higher bits are dropped, and both results
  // lie between 0 and 255.
  return {static_cast<std::int32_t>(id), static_cast<std::int32_t>(value & 0xFF),
          static_cast<std::int32_t>((value >> 8) & 0xFF)};
}

// What a friend answer changed reaches the panes.
void ShowFriendSync(const CFriendSync::Outcome& outcome) {
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  // The list is refreshed before the group change is passed on; one outcome may ask for both,
  // either or neither.
  if (outcome.refreshFriends) panes.RefreshFriendList();
  if (outcome.groupChange)
    panes.FriendGroupChanged(*outcome.groupChange, outcome.groupSid, outcome.groupName);
}

}  // namespace

CContactModel::CContactModel(MessageRoutes& routes) : m_routes(routes) {
  // Registered before any handler is installed, so the directory is already in place when the
  // first message is handled.
  ContactDirectory::Register(&m_store);
  m_sync.SetAvatarRefresh([this] { return StartAvatarRefresh(m_store); });
  RouteMessages();
}

CContactModel::~CContactModel() {
  // Withdraws the pointer to m_store before that member is destroyed; otherwise the directory
  // would keep a dangling pointer.
  ContactDirectory::Register(nullptr);
}

void CContactModel::RouteMessages() {
  // The handlers capture this, so the model must outlive their use by the routes. Records arrive
  // in a unique_ptr, and moving it on hands the ownership to the sync object.
  m_routes.On(kMsgContactRows, [this](WPARAM, std::unique_ptr<ContactUpdateRows> rows) {
    m_sync.OnContactRows(std::move(rows));
  });
  m_routes.On(kMsgContactListDone,
              [this](WPARAM wParam, LPARAM lParam) { m_sync.OnFullContactList(wParam, lParam); });
  m_routes.On(kMsgOrganisationRows, [this](WPARAM kind, std::unique_ptr<ContactUpdateRows> rows) {
    m_sync.OnOrganisationRows(std::move(rows), kind);
  });
  m_routes.On(kMsgContactUpdate, [this](WPARAM, std::unique_ptr<ContactUpdateRecord> record) {
    m_sync.OnUpdateContactInfo(std::move(record));
  });
  m_routes.On(kMsgDomainRecord, [this](WPARAM, std::unique_ptr<MultiDomainRecord> record) {
    m_sync.OnDomainRecord(std::move(record));
  });
  m_routes.On(kMsgDomainGroupRecord, [this](WPARAM, std::unique_ptr<MultiDomainRecord> record) {
    m_sync.OnDomainGroupRecord(std::move(record));
  });
  m_routes.On(kMsgDomainListDone,
              [this](WPARAM, LPARAM lParam) { m_sync.OnMultiDomainList(lParam); });
  m_routes.On(kMsgDomainListEmpty, [this](WPARAM, LPARAM) { m_sync.OnNoMultiDomain(); });
  m_routes.On(kMsgPresenceChanged, [this](WPARAM, std::unique_ptr<PresenceRecord> record) {
    // The record is only read here and is freed when the handler returns.
    const CContactStore::PresenceValue presence = Presence(record->contactId, record->presence);
    // A contact that went offline is no longer marked (its name is no longer drawn red).
    if (presence.state == 0) RestrictionState::ClearMarks(std::span(&record->contactId, 1));
    m_store.ApplyPresence(presence.id, presence.state, presence.phoneState);
  });
  m_routes.On(kMsgPresenceList, [this](WPARAM, std::unique_ptr<PresenceMap> list) {
    std::vector<CContactStore::PresenceValue> presences;
    presences.reserve(list->size());
    // Offline ids are gathered during decoding so that their marks are cleared in one call, not
    // one per contact.
    std::vector<std::uint32_t> offline;
    for (const auto& [id, value] : *list) {
      presences.push_back(Presence(id, value));
      if (presences.back().state == 0) offline.push_back(id);
    }
    RestrictionState::ClearMarks(offline);
    m_store.ApplyPresenceList(presences);
    // Called last, so the sync object finds the new presences already in the store.
    m_sync.OnPresenceList();
  });
  m_routes.On(kMsgFriendGroupEvent, [this](WPARAM wParam, LPARAM lParam) {
    ShowFriendSync(m_friends.OnGroupingSync(wParam, lParam));
  });
}
