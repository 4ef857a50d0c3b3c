#pragma once
// The one process-wide store of the organisation that the main window owns and hands out: the
// own record, the persons of the contact table (each held once, listed in presence order), the
// departments, the visitors met in this run, the contact cache that answers who an id is, the
// message stamps and the pending friend-group operations.
//
// Each person is stored once; the person list is an order of indexes over the stored records,
// and the cache is an index from id to record, so a lookup copies one record and a presence
// change moves one index. The store is rebuilt from the contact table (Rebuild) and answers
// GetContactInfo in the order own record, cache, table (when asked), visitor store. UI thread.

#include <QString>

#include <cstdint>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "ContactStoreListener.h"
#include "FriendGroupInfo.h"
#include "MessageStamp.h"
#include "PersonOrder.h"

// The avatar of a visitor by its source type: the mobile web site 68, the two app channels 69
// and 70, else (WeChat followers) the follower's own picture.
std::int32_t VisitorAvatar(std::int32_t visitorType);

class CContactStore : public ContactDirectory {
 public:
  CContactStore();
  ~CContactStore() override;
  CContactStore(const CContactStore&) = delete;
  CContactStore& operator=(const CContactStore&) = delete;

  // The lookup every window uses: afterwards info.m_nId is -1 when nobody is known and
  // info.m_strName is never empty. useTable lets it read the contact table and the visitor
  // store when the cache does not know the id.
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool useTable) override;
  // The row of the id from the contact table into info; info untouched when there is none.
  bool LoadContactFromDb(std::int32_t id, ContactInfo& info) const;

  // The own record: loaded from the table (type not 0), kept by the profile pages.
  ContactInfo& OwnRecord() { return m_own; }
  const ContactInfo& OwnRecord() const { return m_own; }
  bool LoadOwnContact(std::int32_t ownId);

  // The number of built-in avatar pictures; stored indexes beyond it read as 0.
  void SetBuiltInAvatarCount(int count) { m_builtInAvatars = count; }
  int BuiltInAvatarCount() const { return m_builtInAvatars; }

  // Reads the persons and departments of the contact table anew, keeping every person's last
  // known presence and every visitor; the cache then holds exactly those. False when the
  // table could not be read (the store then holds the visitors only).
  bool Rebuild();
  // The same with the persons and departments the table holds, made elsewhere (each in table
  // order, as ReadContactTable gives them).
  void Install(std::vector<ContactInfo> persons, std::vector<ContactInfo> departments);

  // The person list in presence order (online, phone, away, offline, unset; table order
  // inside each class).
  int PersonCount() const { return m_order.Count(); }
  // A row after a presence change lays the list out anew (one pass over it): walk the rows
  // between changes, not across them.
  const ContactInfo& PersonAt(int row) const;
  // The persons in the contact table's order (by id), each held once.
  const std::vector<ContactInfo>& PersonsInTableOrder() const { return m_records; }
  // The row of a person in the person list, -1 when not a person of the list.
  int PersonRow(std::int32_t id) const;
  // The departments of the table, parents before children as stored.
  const std::vector<ContactInfo>& Departments() const { return m_departments; }
  // The visitors met in this run, by id.
  const std::map<std::int32_t, ContactInfo>& Visitors() const { return m_visitors; }

  // The cache entry of an id (a person, the own record excluded, or a visitor); null when none.
  const ContactInfo* FindCached(std::int32_t id) const;
  // Puts a record into the cache: a visitor (m_bIsVisitor) goes to the visitors; a person
  // known to the store is overwritten (its row keeps its place); an unknown person is added.
  void PutCached(const ContactInfo& info);

  // A presence notice: the person's presence is stored and the row moves to its class.
  // False when the id is not in the cache (the presence is kept for the next rebuild).
  bool ApplyPresence(std::int32_t id, std::int32_t state, std::int32_t phoneState);
  // Many presences at once (the presence list): stored, then the person list ordered once.
  struct PresenceValue {
    std::int32_t id;
    std::int32_t state;
    std::int32_t phoneState;
  };
  void ApplyPresenceList(const std::vector<PresenceValue>& presences);
  // Everybody offline (after the connection ended).
  void MarkAllOffline();

  // The departments from the given one up to the top (the first entry is the department
  // itself), and the path "top->...->department"; a parent chain that loops ends there.
  std::vector<const ContactInfo*> DepartmentChain(std::int32_t departmentId) const;
  QString DepartmentPath(std::int32_t departmentId) const;
  const ContactInfo* FindDepartment(std::int32_t id) const;

  // The message stamps: the in-memory copy of message_sid_recv.
  std::vector<MessageStampEntry>& Stamps() { return m_stamps; }
  // The sid of the stamp of (type, creator, chat id); appends the stamp item for a request.
  std::int64_t FindMessageStamp(std::int32_t type, std::int32_t creator, std::int32_t chatId,
                                std::vector<MessageStampItem>& items) const;
  // The update time stored with a sid, or the current time.
  std::int32_t FindMessageStampTime(std::int64_t sid) const;
  bool RemoveMessageStamp(std::int32_t type, std::int32_t creator, std::int32_t chatId);
  // A received message's stamp (stored in message_sid_recv already): a conversation stamp
  // (creator or chat id set) gives the first entry of the same conversation its type and sid; a
  // stamp without ids gives the first entry of its type its sid and time; without such an
  // entry the stamp is appended.
  void RecordMessageStamp(const MessageStampEntry& stamp);

  // Pending friend-group operations by request sequence number.
  std::map<std::uint32_t, FriendGroupInfo>& PendingFriendGroups() { return m_pendingFriendGroups; }

  // The listeners told of presence changes and rebuilds; a listener unsubscribes before it
  // goes (a listener may unsubscribe while it is told).
  void Subscribe(ContactStoreListener* listener);
  void Unsubscribe(ContactStoreListener* listener);

  // The ids whose own picture (avatar 10000) the avatar preload should fetch, each once.
  const std::vector<std::int32_t>& AvatarPreloadIds() const { return m_avatarPreload; }
  void ClearAvatarPreload() { m_avatarPreload.clear(); }

 private:
  // After the records were taken: their presence and avatar preload, the indexes, the person
  // list, and the listeners told.
  void IndexRecords();
  void ReindexOrder();
  // Tells every listener that is still subscribed when its turn comes.
  template <typename Tell>
  void Announce(Tell tell);

  ContactInfo m_own;
  std::vector<ContactInfo> m_records;                      // persons in table order
  PersonOrder m_order;                                     // person list: record indexes
  std::unordered_map<std::int32_t, std::int32_t> m_index;  // id -> record index
  std::vector<ContactInfo> m_departments;
  std::unordered_map<std::int32_t, std::int32_t> m_departmentIndex;
  std::map<std::int32_t, ContactInfo> m_visitors;
  std::vector<MessageStampEntry> m_stamps;
  std::map<std::uint32_t, FriendGroupInfo> m_pendingFriendGroups;
  std::vector<std::int32_t> m_avatarPreload;
  // The latest presence the server reported per id (state, phone state), also for ids the
  // store does not hold yet: a rebuild takes it over.
  std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> m_reported;
  int m_builtInAvatars = 0;
  std::vector<ContactStoreListener*> m_listeners;
};
