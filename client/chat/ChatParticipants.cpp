/*
 * Builds the contact records a conversation window shows for its people and keeps the participants
 * tree in step with them. Fill hands the tree the member ids with the user's last, and the tree
 * gets its records back through RecordOf; ApplyLevels works the same way with LevelOf. Until
 * Attach supplies a list, the tree calls do nothing and the selection getters return nothing,
 * while Records needs no list at all.
 */
#include "ChatParticipants.h"

#include "ChatConversation.h"
#include "ChatMemberTree.h"
#include "ChatWindowSizes.h"
#include "ContactDirectory.h"
#include "ContactListFunctions.h"
#include "ContactModelCalls.h"
#include "contactviews/trees/UserList.h"

ChatParticipants::ChatParticipants(const ChatConversation& chat) : m_chat(chat) {}

ChatParticipants::~ChatParticipants() = default;

void ChatParticipants::Attach(CUserList& list) {
  m_list = &list;
  m_tree = std::make_unique<ChatMemberTree>(m_list);
}

void ChatParticipants::Fill() {
  if (!m_tree) return;
  // The members, then the user.
  std::vector<std::int32_t> ids = m_chat.Members();
  ids.push_back(m_chat.OwnId());
  m_tree->Fill(ids, [this](std::int32_t id, ContactInfo& record) { return RecordOf(id, record); });
}

void ChatParticipants::ApplyLevels() {
  if (m_tree && m_chat.Kind() == ChatKind::PublicGroup)
    m_tree->ApplyLevels([this](std::int32_t id) { return LevelOf(id); });
}

bool ChatParticipants::RecordOf(std::int32_t id, ContactInfo& record) const {
  if (id == m_chat.OwnId()) {
    record = ContactModelCalls::Current().OwnRecord();
  } else {
    ContactDirectory::Current().GetContactInfo(id, record, true);
  }
  // Id -1 after the lookup means the person is unknown. A multi-person conversation then shows the
  // id itself as the name, read as unsigned, so -1294967296 appears as 3000000000.
  if (record.m_nId == -1) {
    if (m_chat.Kind() == ChatKind::PublicGroup) return false;
    record.m_nId = id;
    record.m_strAccount = record.m_strName = QString::number(static_cast<std::uint32_t>(id));
    record.m_nType = 2;
    record.m_nState = -1;
  }
  if (m_chat.Kind() == ChatKind::PublicGroup) record.m_nMemberLevel = LevelOf(id);
  return true;
}

std::vector<ContactInfo> ChatParticipants::Records() const {
  std::vector<ContactInfo> records;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    const std::vector<std::int32_t> members = m_chat.Members();
    records.reserve(members.size() + 1);
    for (std::int32_t id : members) {
      ContactInfo info;
      if (RecordOf(id, info)) records.push_back(std::move(info));
    }
  } else {
    ContactInfo peer;
    ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
    if (peer.m_nId != -1) records.push_back(peer);
  }
  records.push_back(ContactModelCalls::Current().OwnRecord());
  return records;
}

// The owner is tested first, so an owner who is also among the admins still gets 1.
std::int32_t ChatParticipants::LevelOf(std::int32_t id) const {
  const ChatConversation::Group& group = m_chat.GroupFields();
  return id == group.master ? 1 : GetMemberLevel(group.admins, id);
}

// The result points at the list item's own record, so do not keep it across a Fill, which may drop
// that item.
ContactInfo* ChatParticipants::Selected() const {
  if (!m_list) return nullptr;
  const HTREEITEM item = m_list->GetSelectedItem();
  if (item == HTREEITEM{}) return nullptr;
  ContactInfo* record = m_list->GetItemContact(item);
  if (!record || record->m_nId == 0 || record->m_nId == m_chat.OwnId()) return nullptr;
  return record;
}

// Walks the top-level rows only and returns copies, which stay valid when the tree changes.
std::vector<ContactInfo> ChatParticipants::SelectedAll() const {
  std::vector<ContactInfo> selected;
  if (!m_list) return selected;
  for (HTREEITEM item = m_list->GetRootItem(); item != HTREEITEM{};
       item = m_list->GetNextSiblingItem(item)) {
    const ContactInfo* record = m_list->GetItemContact(item);
    if (m_list->IsSelected(item) && record && record->m_nId != m_chat.OwnId())
      selected.push_back(*record);
  }
  return selected;
}
