/*
 * Keeps persons, departments, visitors and message stamps in memory and tells listeners when
 * persons or presences change. Rebuild() and Install() replace the lists and end in
 * IndexRecords(), which rebuilds the id indexes, restores the reported presence and resets m_order
 * before announcing. The indexes and m_order hold positions in m_records, so whatever adds,
 * replaces or reclassifies a person must update them in step. GetContactInfo() falls back from
 * memory to the contact table and then to the visitor store.
 */
#include "ContactStore.h"

#include <QDateTime>

#include <algorithm>
#include <unordered_set>

#include "ContactListFunctions.h"
#include "ContactTableRows.h"
#include "Log.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "VisitorDbHelper.h"

namespace {

// Fills info from the visitor store; false when the id is no visitor.
bool LoadVisitor(std::int32_t id, ContactInfo& info) {
  VisitorDbHelper store(UserFolders::MainDbPath());
  VisitorInfo visitor;
  // The visitor is read into a local first, so info is untouched when this fails.
  if (store.Open() != 0 || !store.GetVisitor(id, visitor)) return false;
  info.m_nId = id;
  info.m_bIsVisitor = 1;
  info.m_nVisitorType = visitor.type;
  info.m_strDescription = visitor.remark;
  // The name is made from the id, so that a visitor can be shown by a name.
  info.m_strName = QStringLiteral("访客%1").arg(id);
  info.EditDetails().m_strProvince = visitor.last_login_province;
  info.EditDetails().m_strCity = visitor.last_login_city;
  info.m_bVisitorSessionOpen = visitor.session_state == 1;
  info.m_bVisitorReplied = visitor.reply_state == 1;
  return true;
}

}  // namespace

// A type without a case of its own gets the value that also marks an own picture.
std::int32_t VisitorAvatar(std::int32_t visitorType) {
  switch (visitorType) {
    case 2:
      return 68;
    case 3:
      return 69;
    case 4:
      return 70;
    default:
      return kOwnPictureAvatar;
  }
}

CContactStore::CContactStore() = default;
CContactStore::~CContactStore() = default;

// Fills info from the first source that knows the id: own record, cache, contact table, visitor
// store. Each later source is tried only while info.m_nId is still -1, so callers should pass a
// fresh record. When nothing is found the id serves as the name and m_nId stays -1, which tells
// the caller so.
void CContactStore::GetContactInfo(std::int32_t id, ContactInfo& info, bool useTable) {
  // -1 marks an own record not filled yet; without this test a request for id -1 would match it.
  if (m_own.m_nId != -1 && id == m_own.m_nId) {
    CopyContactInfo(m_own, info);
    // Changes only the copy handed out; m_own keeps its account.
    if (!AccountIsMailAddress.load()) info.m_strAccount = info.Details().m_strLoginName;
  } else {
    if (const ContactInfo* cached = FindCached(id)) CopyContactInfo(*cached, info);
    // With useTable false the database is not opened, and only memory is searched.
    if (info.m_nId == -1 && !useTable) {
      info.m_strName = QString::number(id);
    } else if (info.m_nId == -1) {
      if (LoadContactFromDb(id, info)) {
        if (info.m_strName.isEmpty()) info.m_strName = QString::number(id);
      } else if (info.m_strName.isEmpty()) {
        // Reached only when the caller passed no name either: a name already set in info is kept,
        // and the visitor store is not asked.
        LoadVisitor(id, info);
        if (info.m_nId == -1 && info.m_strName.isEmpty()) info.m_strName = QString::number(id);
      }
    }
  }
  // Set after the lookup, so that visitors from the cache and from the visitor store get the same
  // avatar for their type.
  if (info.m_bIsVisitor) info.m_nAvatar = VisitorAvatar(info.m_nVisitorType);
}

// A second subscription of the same listener is ignored, otherwise it would be told twice. The
// store keeps the bare pointer, so a listener must unsubscribe before it is destroyed.
void CContactStore::Subscribe(ContactStoreListener* listener) {
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.push_back(listener);
}

void CContactStore::Unsubscribe(ContactStoreListener* listener) {
  std::erase(m_listeners, listener);
}

template <typename Tell>
void CContactStore::Announce(Tell tell) {
  // A listener may subscribe or unsubscribe while it is being told, which would invalidate
  // iteration over m_listeners itself. One that joins during the round hears from the next
  // announcement on.
  const std::vector<ContactStoreListener*> listeners = m_listeners;
  for (ContactStoreListener* listener : listeners) {
    // Skips a listener that an earlier one in this round has removed and perhaps destroyed.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
      tell(*listener);
  }
}

bool CContactStore::LoadContactFromDb(std::int32_t id, ContactInfo& info) const {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return false;
  if (db.ExecuteQuery(QStringLiteral("SELECT %1 FROM contact WHERE id=?;").arg(ContactSelectList()),
                      {id}) != 0 ||
      db.NextRow() != 0) {
    return false;
  }
  // Read into a separate row and then copied, as in LoadOwnContact(); a failed lookup has already
  // returned with info unchanged.
  ContactInfo row;
  ReadContactColumns(db, row, m_builtInAvatars);
  CopyContactInfo(row, info);
  return true;
}

// Refreshes m_own from its table row. On false, when the database does not open or no row with a
// type other than 0 exists, m_own keeps its former values.
bool CContactStore::LoadOwnContact(std::int32_t ownId) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return false;
  if (db.ExecuteQuery(
          QStringLiteral("SELECT %1 FROM contact WHERE id=? and type<>0").arg(ContactSelectList()),
          {ownId}) != 0 ||
      db.NextRow() != 0) {
    return false;
  }
  ContactInfo row;
  ReadContactColumns(db, row, m_builtInAvatars);
  // The sign-in fields belong to the sign-in and profile code: they stay.
  row.m_nRights = m_own.m_nRights;
  row.EditDetails().m_strBoundEmail = m_own.Details().m_strBoundEmail;
  row.EditDetails().m_strBoundMobile = m_own.Details().m_strBoundMobile;
  row.EditDetails().m_strLoginName = m_own.Details().m_strLoginName;
  row.m_nState = m_own.m_nState;
  row.m_nPhoneState = m_own.m_nPhoneState;
  // Takes the part after the last "@": "a@b" gives "b". An account without "@" becomes the domain
  // as a whole, unlike in ContactRowDomain().
  if (row.m_strDomain.isEmpty()) row.m_strDomain = row.m_strAccount.section(QLatin1Char('@'), -1);
  CopyContactInfo(row, m_own);
  return true;
}

// Even on false the store is left consistent: both lists are empty, the indexes match them and the
// listeners are told.
bool CContactStore::Rebuild() {
  // The rows are read into the buffers of the previous build (their capacity kept): a rebuild
  // does not ask the system for fresh memory.
  bool read = false;
  {
    // The block ends the life of the database object before IndexRecords() calls the listeners.
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) == 0)
      read = ReadContactTable(db, m_builtInAvatars, m_records, m_departments);
  }
  if (!read) {
    // A failed read may have left part of the rows or those of the previous build, so neither list
    // is kept.
    m_records.clear();
    m_departments.clear();
  }
  IndexRecords();
  return read;
}

// Takes lists built elsewhere in place of reading the table. Pointers obtained earlier from
// FindCached() for persons or from FindDepartment() are no longer valid afterwards.
void CContactStore::Install(std::vector<ContactInfo> persons,
                            std::vector<ContactInfo> departments) {
  m_records = std::move(persons);
  m_departments = std::move(departments);
  IndexRecords();
}

void CContactStore::IndexRecords() {
  // Presence carried over by id from the latest reports; an unknown presence (-1) is not.
  const auto& presence = m_reported;
  // The set starts with the ids already listed, so repeated rebuilds add each own-picture contact
  // to m_avatarPreload only once.
  std::unordered_set<std::int32_t> preload(m_avatarPreload.begin(), m_avatarPreload.end());
  for (ContactInfo& row : m_records) {
    row.m_bMergedMember = 1;
    if (row.m_nAvatar == kOwnPictureAvatar && preload.insert(row.m_nId).second)
      m_avatarPreload.push_back(row.m_nId);
    const auto carried = presence.find(row.m_nId);
    if (carried != presence.end()) {
      // State and phone state are tested separately: a report of -1 and 1 leaves the state from
      // the row and carries over the phone state 1.
      if (carried->second.first >= 0 && carried->second.first <= 2)
        row.m_nState = carried->second.first;
      if (carried->second.second >= 0 && carried->second.second <= 2)
        row.m_nPhoneState = carried->second.second;
    }
  }
  m_index.clear();
  m_index.reserve(m_records.size());
  for (std::size_t i = 0; i < m_records.size(); ++i)
    m_index[m_records[i].m_nId] = static_cast<std::int32_t>(i);
  m_departmentIndex.clear();
  // If an id occurs twice, emplace() keeps the first department, whereas the assignment in the
  // person index above keeps the last person.
  for (std::size_t i = 0; i < m_departments.size(); ++i)
    m_departmentIndex.emplace(m_departments[i].m_nId, static_cast<std::int32_t>(i));
  // Comes after the presence is restored, since the order classes depend on it, and before the
  // announcement, since listeners may ask for rows at once.
  ReindexOrder();
  Announce([](ContactStoreListener& listener) { listener.ContactListRebuilt(); });
}

namespace {

std::uint8_t OrderClass(const ContactInfo& record) {
  return static_cast<std::uint8_t>(ClassOfContact(record));
}

}  // namespace

void CContactStore::ReindexOrder() {
  // The place in classes is the record's place in m_records, which is how m_order identifies
  // records in At(), Row() and Move().
  std::vector<std::uint8_t> classes(m_records.size());
  for (std::size_t i = 0; i < m_records.size(); ++i)
    classes[i] = OrderClass(m_records[i]);
  m_order.Reset(classes);
}

// Translates a row of the ordered list into a record; the row must be within the list, as it is
// not checked here.
const ContactInfo& CContactStore::PersonAt(int row) const {
  return m_records[static_cast<std::size_t>(m_order.At(row))];
}

// The reverse of PersonAt(). Visitors are not part of the order, so they give -1 like unknown ids.
int CContactStore::PersonRow(std::int32_t id) const {
  const auto found = m_index.find(id);
  return found == m_index.end() ? -1 : m_order.Row(found->second);
}

// Persons come before visitors when both hold the id. A record whose own id is -1 counts as
// absent. The pointer to a person lasts only until m_records grows or is replaced, for example by
// PutCached() with a new id.
const ContactInfo* CContactStore::FindCached(std::int32_t id) const {
  if (const auto found = m_index.find(id); found != m_index.end()) {
    const ContactInfo& record = m_records[found->second];
    return record.m_nId == -1 ? nullptr : &record;
  }
  if (const auto visitor = m_visitors.find(id); visitor != m_visitors.end())
    return visitor->second.m_nId == -1 ? nullptr : &visitor->second;
  return nullptr;
}

// Adds or updates one record without telling the listeners. Visitors go to their own map and get
// no place in the order.
void CContactStore::PutCached(const ContactInfo& info) {
  if (info.m_bIsVisitor) {
    CopyContactInfo(info, m_visitors[info.m_nId]);
    return;
  }
  if (const auto found = m_index.find(info.m_nId); found != m_index.end()) {
    const std::int32_t record = found->second;
    CopyContactInfo(info, m_records[record]);
    // Must follow the copy: the class is worked out from the new values, and the record changes
    // its row when the class differs.
    m_order.Move(record, OrderClass(m_records[record]));
    return;
  }
  // The size before the push is the new record's place. m_records, m_index and m_order have to
  // grow together, or later rows would lead to the wrong person.
  const auto record = static_cast<std::int32_t>(m_records.size());
  m_records.push_back(info);
  m_index.emplace(info.m_nId, record);
  m_order.Append(OrderClass(m_records.back()));
}

bool CContactStore::ApplyPresence(std::int32_t id, std::int32_t state, std::int32_t phoneState) {
  // Kept even for an id the store does not hold, so that IndexRecords() can apply it once the
  // contact arrives with a later build.
  m_reported[id] = {state, phoneState};
  ContactStoreListener::PresenceChange change{id, state, phoneState};
  bool known = true;
  if (const auto found = m_index.find(id); found != m_index.end()) {
    const std::int32_t record = found->second;
    // The old row and states are taken before the record changes, and toRow after the move, so
    // that a listener can shift one row instead of rebuilding its list.
    change.fromRow = m_order.Row(record);
    change.oldState = m_records[record].m_nState;
    change.oldPhoneState = m_records[record].m_nPhoneState;
    m_records[record].m_nState = state;
    m_records[record].m_nPhoneState = phoneState;
    m_order.Move(record, OrderClass(m_records[record]));
    change.toRow = m_order.Row(record);
  } else if (const auto visitor = m_visitors.find(id); visitor != m_visitors.end()) {
    change.oldState = visitor->second.m_nState;
    change.oldPhoneState = visitor->second.m_nPhoneState;
    visitor->second.m_nState = state;
    visitor->second.m_nPhoneState = phoneState;
  } else {
    known = false;
  }
  change.known = known;
  // A contact the store does not hold yet may still show in a pane (a stranger's row).
  Announce([&change](ContactStoreListener& listener) { listener.PresenceChanged(change); });
  return known;
}

// Applies many presences with one reordering and one announcement at the end, where
// ApplyPresence() would do both for each contact. If an id occurs twice, the later entry wins.
void CContactStore::ApplyPresenceList(const std::vector<PresenceValue>& presences) {
  for (const PresenceValue& presence : presences) {
    m_reported[presence.id] = {presence.state, presence.phoneState};
    ContactInfo* record = nullptr;
    if (const auto found = m_index.find(presence.id); found != m_index.end())
      record = &m_records[found->second];
    else if (const auto visitor = m_visitors.find(presence.id); visitor != m_visitors.end())
      record = &visitor->second;
    // Nothing more to do for an unknown id: its report is already in m_reported.
    if (!record) continue;
    record->m_nState = presence.state;
    record->m_nPhoneState = presence.phoneState;
  }
  ReindexOrder();
  Announce([](ContactStoreListener& listener) { listener.PresencesReset(); });
}

void CContactStore::MarkAllOffline() {
  // Without this the next rebuild would bring back the presences reported before.
  m_reported.clear();
  for (ContactInfo& record : m_records) {
    record.m_nState = 0;
    record.m_nPhoneState = 0;
  }
  for (auto& [id, visitor] : m_visitors) {
    visitor.m_nState = 0;
    visitor.m_nPhoneState = 0;
  }
  ReindexOrder();
  Announce([](ContactStoreListener& listener) { listener.PresencesReset(); });
}

const ContactInfo* CContactStore::FindDepartment(std::int32_t id) const {
  const auto found = m_departmentIndex.find(id);
  return found == m_departmentIndex.end() ? nullptr : &m_departments[found->second];
}

// Lists the department first and its ancestors after it. It ends at a parent that is not a known
// department, so an unknown start gives an empty list.
std::vector<const ContactInfo*> CContactStore::DepartmentChain(std::int32_t departmentId) const {
  std::vector<const ContactInfo*> chain;
  std::unordered_set<std::int32_t> seen;
  // The insertion fails for an id already visited, which ends a loop: 12 under 3 under 12 gives
  // 12, 3.
  for (const ContactInfo* department = FindDepartment(departmentId);
       department && seen.insert(department->m_nId).second;
       department = FindDepartment(department->m_nParentId)) {
    chain.push_back(department);
  }
  return chain;
}

QString CContactStore::DepartmentPath(std::int32_t departmentId) const {
  QString path;
  // The chain runs upwards, so each name is put in front: Team, Sales, Company becomes
  // "Company->Sales->Team".
  for (const ContactInfo* department : DepartmentChain(departmentId))
    path = path.isEmpty() ? department->m_strName
                          : department->m_strName + QStringLiteral("->") + path;
  return path;
}

namespace {

// The ids a stamp item carries for its message type.
void FillStampIds(MessageStampItem& item, std::int32_t creator, std::int32_t chatId) {
  // Decides by type which of the two ids is filled in; any other type leaves both at their initial
  // values.
  switch (item.messageType) {
    case 1:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
      item.firstId = creator;
      break;
    case 2:
      item.firstId = creator;
      item.secondId = chatId;
      break;
    case 3:
      item.secondId = chatId;
      break;
    default:
      break;
  }
}

}  // namespace

// Returns the sid of the first matching stamp and appends an item for it; on 0 items is unchanged.
// The item carries the type asked for, which can differ from the stored one.
std::int64_t CContactStore::FindMessageStamp(std::int32_t type, std::int32_t creator,
                                             std::int32_t chatId,
                                             std::vector<MessageStampItem>& items) const {
  const auto matches = [&](const MessageStampEntry& entry) {
    // With both ids 0 the type alone decides. Otherwise both ids must match, and the type counts
    // only when they are equal: 7 and 9 match whatever the type, 7 and 7 only with the same type.
    if (creator == 0 && chatId == 0) return entry.messageType == type;
    if (entry.creatorId != creator || entry.chatId != chatId) return false;
    return creator != chatId || entry.messageType == type;
  };
  const auto found = std::find_if(m_stamps.begin(), m_stamps.end(), matches);
  // A stamp with sid 0 is treated as none, and no further match is looked for.
  if (found == m_stamps.end() || found->sid == 0) return 0;
  MessageStampItem item;
  item.messageType = type;
  item.sid = found->sid;
  FillStampIds(item, creator, chatId);
  items.push_back(item);
  return found->sid;
}

std::int32_t CContactStore::FindMessageStampTime(std::int64_t sid) const {
  for (const MessageStampEntry& entry : m_stamps) {
    if (entry.sid == sid) return entry.updateTime;
  }
  // An unknown sid gets the current time in seconds, so the result does not tell whether a stamp
  // was found.
  return static_cast<std::int32_t>(QDateTime::currentSecsSinceEpoch());
}

// Stricter than FindMessageStamp(): type and both ids must all match. At most one stamp is removed
// per call.
bool CContactStore::RemoveMessageStamp(std::int32_t type, std::int32_t creator,
                                       std::int32_t chatId) {
  const auto found = std::find_if(m_stamps.begin(), m_stamps.end(), [&](const auto& entry) {
    return entry.messageType == type && entry.creatorId == creator && entry.chatId == chatId;
  });
  if (found == m_stamps.end()) return false;
  m_stamps.erase(found);
  return true;
}

void CContactStore::RecordMessageStamp(const MessageStampEntry& stamp) {
  // One nonzero id is enough to make the pair of ids the key; with both 0 the type is the key.
  const bool conversation = stamp.creatorId != 0 || stamp.chatId != 0;
  const auto found = std::find_if(m_stamps.begin(), m_stamps.end(), [&](const auto& entry) {
    return conversation ? entry.creatorId == stamp.creatorId && entry.chatId == stamp.chatId
                        : entry.messageType == stamp.messageType;
  });
  if (found == m_stamps.end()) {
    m_stamps.push_back(stamp);
  } else if (conversation) {
    // The type is not part of the key here, so a newer message of another type takes over the
    // pair's entry instead of adding a second one.
    found->messageType = stamp.messageType;
    found->sid = stamp.sid;
  } else {
    found->sid = stamp.sid;
    found->updateTime = stamp.updateTime;
  }
}
