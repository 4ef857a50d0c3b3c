/*
 * Keeps the message box in memory as a list of entries (conversations and broadcasts) and a list
 * of items that name their entry by id, and mirrors messages, broadcasts and member notices to
 * msgbox.db. A received message is checked for a duplicate, raises or adds its entry, gets an
 * item, and has its rows queued for the file. OpenBox writes that queue before the file is used
 * for anything else. Conversations are found through a key map that leads to an entry id, and ids
 * are found by binary search, so the entries must stay in ascending id order. Removal and reading
 * elsewhere update lists, map and file together.
 */
#include "MessageBoxStore.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "Log.h"
#include "MessageBoxHost.h"
#include "MsgBoxStatements.h"
#include "NoticeLine.h"
#include "PendingNotices.h"
#include "ReceivedMessage.h"
#include "ReceivedMessageFields.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UiThread.h"
#include "UserFolders.h"

namespace {

// The texts of join and leave notices, which the counting can leave out.
bool IsMemberNotice(const MsgBoxItem& item) {
  // Looks at the text alone, so an ordinary message quoting these words would match too; callers
  // check the item type first.
  return item.content.contains(u"加入了本次会话") || item.content.contains(u"退出了本次会话");
}

// Type 2 is a file offer and 3 a folder offer. Both exist in memory only, are counted apart from
// messages, and stay when the conversation is read on another terminal.
bool IsFileItem(const MsgBoxItem& item) {
  return item.itemType == 2 || item.itemType == 3;
}

// The detail type an item is stored with: messages and automatic replies 1, join and leave
// notices of a conversation 3, other notice lines 4; 0 for items that are not stored (grey
// notices and file offers).
std::int32_t DetailTypeOf(std::int32_t type, const MsgBoxItem& item) {
  switch (item.itemType) {
    case 1:
    case 5:
      return 1;
    case 4:
      // The same leave text gives 3 in a multi-person conversation and 4 in a one-to-one
      // conversation.
      return type == 2 && IsMemberNotice(item) ? 3 : 4;
    default:
      return 0;
  }
}

// A loaded detail row's item type: join and leave notices (detail type 3) are notice lines,
// not folder offers.
std::int32_t ItemTypeOfDetail(std::int32_t detailType) {
  // Left at 3, a loaded notice would pass IsFileItem: it would be counted as a file and would stay
  // after a read on another terminal.
  return detailType == 3 ? 4 : detailType;
}

// Removes the member's id from a member list that ends with a comma: the id with one
// separating comma.
QString RemoveMemberId(const QString& members, std::int32_t memberId) {
  // For "5,7,9," the split ends with an empty part, which is dropped; removing 7 then gives
  // "5,9,". Removing 7 from "7," gives an empty text without a comma. Whole ids are compared, so
  // 17 is not touched, and of a repeated id just the first goes.
  QStringList ids = members.split(u',');
  const bool trailing = members.endsWith(u',');
  if (trailing) ids.removeLast();
  ids.removeOne(QString::number(memberId));
  QString result = ids.join(u',');
  if (trailing && !result.isEmpty()) result.append(u',');
  return result;
}

}  // namespace

const QString CMessageBoxStore::kNoticeStyle = QString::fromUtf16(::kNoticeStyle);
const QString CMessageBoxStore::kGreyStyle = QStringLiteral("0,0,0,0,180,5263440,宋体");
const QString CMessageBoxStore::kPlainStyle = QStringLiteral("0,0,0,0,200,0,宋体");

CMessageBoxStore::CMessageBoxStore(MessageBoxHost& host) : m_host(host) {}

CMessageBoxStore::Key CMessageBoxStore::KeyOf(const MsgBoxEntry& entry) {
  // The second id of a one-to-one key is always 0, so a chat id set on such an entry cannot split
  // the conversation in two.
  if (entry.type == 1) return {1, entry.peerId, 0};
  return {entry.type, entry.creatorId, entry.chatId};
}

std::vector<MsgBoxEntry>::iterator CMessageBoxStore::PositionOf(std::int32_t entryId) {
  // Needs ascending ids. AppendEntry keeps that by numbering from the last entry, and erasing does
  // not reorder the rest.
  const auto position =
      std::lower_bound(m_entries.begin(), m_entries.end(), entryId,
                       [](const MsgBoxEntry& entry, std::int32_t id) { return entry.id < id; });
  return position != m_entries.end() && position->id == entryId ? position : m_entries.end();
}

const MsgBoxEntry* CMessageBoxStore::FindEntry(std::int32_t type, std::int32_t firstId,
                                               std::int32_t secondId) const {
  // The map holds entry ids rather than pointers or indexes, since the vector moves its entries
  // when it grows or one is erased.
  const auto found = m_keys.find(type == 1 ? Key{1, firstId, 0} : Key{type, firstId, secondId});
  if (found == m_keys.end()) return nullptr;
  const auto position =
      std::lower_bound(m_entries.begin(), m_entries.end(), found->second,
                       [](const MsgBoxEntry& entry, std::int32_t id) { return entry.id < id; });
  return position != m_entries.end() && position->id == found->second ? &*position : nullptr;
}

MsgBoxEntry* CMessageBoxStore::FindEntry(std::int32_t type, std::int32_t firstId,
                                         std::int32_t secondId) {
  ++m_changes;  // the caller may change the entry
  // The cast is sound because this overload runs on a store that is not const. The pointer lasts
  // until an entry is added or erased.
  return const_cast<MsgBoxEntry*>(std::as_const(*this).FindEntry(type, firstId, secondId));
}

MsgBoxEntry& CMessageBoxStore::AppendEntry(MsgBoxEntry entry) {
  // The id of a removed last entry is given out again: after 1, 2, 3 with 3 removed, the next
  // entry is 3. Nothing may still refer to a removed id, so its items and broadcast row must go
  // with the entry.
  entry.id = m_entries.empty() ? 1 : m_entries.back().id + 1;
  // emplace leaves an existing key alone, so with two entries of one conversation the earlier one
  // stays the one that is found.
  if (entry.type == 1 || entry.type == 2) m_keys.emplace(KeyOf(entry), entry.id);
  m_entries.push_back(std::move(entry));
  m_host.MessageBoxChanged();
  return m_entries.back();
}

// The item's entryId must already name an entry. The entry's count is not changed here;
// RaiseOrAddEntry does that beforehand.
void CMessageBoxStore::AppendItem(MsgBoxItem item) {
  ++m_changes;
  m_items.push_back(std::move(item));
  m_host.MessageBoxChanged();
}

MsgBoxEntry& CMessageBoxStore::RaiseOrAddEntry(const MsgBoxEntry& fresh, std::int64_t time) {
  ++m_changes;
  // Each broadcast gets an entry of its own, so no existing one is looked for.
  if (fresh.type != 3) {
    if (MsgBoxEntry* entry =
            FindEntry(fresh.type, fresh.type == 1 ? fresh.peerId : fresh.creatorId, fresh.chatId)) {
      // An existing entry takes just the count and the time; the subject, members and other fields
      // of the fresh one are dropped. The returned reference is good until the next entry is added
      // or erased, so callers copy the id.
      ++entry->count;
      entry->lastTime = time;
      return *entry;
    }
  }
  MsgBoxEntry entry = fresh;
  entry.count = 1;
  entry.lastTime = time;
  return AppendEntry(std::move(entry));
}

// Moves the last time without raising the count; an id that names no entry does nothing.
void CMessageBoxStore::TouchEntry(std::int32_t entryId, std::int64_t time) {
  ++m_changes;
  for (MsgBoxEntry& entry : m_entries) {
    if (entry.id == entryId) entry.lastTime = time;
  }
}

void CMessageBoxStore::RepaintRecentPane() {
  m_host.RepaintRecentPane();
}

bool CMessageBoxStore::RemoveOfferNotice(const OfferNoticeKey& key, std::int64_t now) {
  ++m_changes;
  // The free function of the same name does the removal. Comparing sizes tells whether an entry
  // went too, in which case the key map has to be rebuilt.
  const std::size_t entries = m_entries.size();
  if (!::RemoveOfferNotice(m_entries, m_items, key, now)) return false;
  if (m_entries.size() != entries) {
    // The entry whose last item it was went: the keys find the entries that are left.
    m_keys.clear();
    for (const MsgBoxEntry& entry : m_entries)
      if (entry.type == 1 || entry.type == 2) m_keys.emplace(KeyOf(entry), entry.id);
  }
  m_host.MessageBoxChanged();
  RepaintRecentPane();
  return true;
}

// ----- Loading -----

void CMessageBoxStore::LoadMessageBox() {
  ++m_changes;
  PQ_ASSERT_UI_THREAD();
  m_entries.clear();
  m_items.clear();
  m_keys.clear();
  m_broadcastRows.clear();
  // The lists are told of when the file has been read, or is left unread.
  const auto told = qScopeGuard([this] { m_host.MessageBoxChanged(); });
  CSqlite db;
  // The queued rows are not part of the lists cleared above, and OpenBox writes them before the
  // file is read. When the file does not open, the box stays empty.
  if (!OpenBox(db)) return;
  MsgBoxStatements::EnsureIndexes(db);
  MsgBoxStatements::StoredBox box;
  MsgBoxStatements::ReadAll(db, box);
  m_entries = std::move(box.entries);
  std::size_t single = 0;
  std::size_t multi = 0;
  for (const MsgBoxEntry& entry : m_entries) {
    if (entry.type == 1 || entry.type == 2) m_keys.emplace(KeyOf(entry), entry.id);
    // A loaded broadcast has its row id as entry id. One that arrives later gets an id from
    // AppendEntry, which can differ from its row, hence the map.
    if (entry.type == 3) m_broadcastRows.emplace(entry.id, entry.id);
    if (entry.type != 1 && entry.type != 2) continue;
    // Both detail lists are in row-id order, as the entries are.
    std::vector<MsgBoxItem>& details = entry.type == 1 ? box.single : box.multi;
    std::size_t& next = entry.type == 1 ? single : multi;
    // Walks entries and details side by side, with a separate position for each detail list. With
    // entries 2 and 5 and details of 2, 2, 3 and 5, both details of 2 are taken, the one of 3 is
    // skipped because it has no entry, and the one of 5 follows.
    while (next < details.size() && details[next].entryId < entry.id)
      ++next;
    for (; next < details.size() && details[next].entryId == entry.id; ++next) {
      MsgBoxItem item = std::move(details[next]);
      item.itemType = ItemTypeOfDetail(item.itemType);
      m_items.push_back(std::move(item));
    }
  }
}

// ----- Storing -----

void CMessageBoxStore::StoreMessageInBox(const ReceivedMessage& message, const QString& body,
                                         bool autoReply) {
  PQ_ASSERT_UI_THREAD();
  // Checked before anything changes, so a message that arrives twice neither raises the count nor
  // is written again.
  if (HoldsMessage(message)) return;
  ++m_changes;
  switch (message.kind) {
    case 1:
      StoreChatMessage(message, autoReply);
      break;
    case 2:
      StoreGroupMessage(message);
      break;
    case 3:
      StoreBroadcast(message, body);
      break;
    default:
      break;
  }
}

bool CMessageBoxStore::HoldsMessage(const ReceivedMessage& message) const {
  const std::int64_t id = ServerIdOf(message);
  // Without a server id a copy cannot be recognised, so such a message is stored each time it
  // comes.
  if (id == 0) return false;
  const std::int32_t sender = SenderIdOf(message);
  // A broadcast has no item, so its server id is looked for in the entries.
  if (message.kind == 3) {
    return std::ranges::any_of(m_entries, [id, sender](const MsgBoxEntry& entry) {
      return entry.type == 3 && entry.serverId == id && entry.peerId == sender;
    });
  }
  // A copy of the message: its id, sender and receivers.
  return std::ranges::any_of(m_items, [&](const MsgBoxItem& item) {
    return item.serverId == id && item.senderId == sender && item.receivers == message.receivers;
  });
}

void CMessageBoxStore::StoreChatMessage(const ReceivedMessage& message, bool autoReply) {
  const std::int32_t sender = SenderIdOf(message);
  const std::int64_t time = message.time;
  MsgBoxEntry fresh;
  fresh.type = 1;
  fresh.peerId = sender;
  fresh.contentType = message.contentType;
  fresh.subject = message.content;
  fresh.members = message.receivers;
  const MsgBoxEntry& entry = RaiseOrAddEntry(fresh, time);
  const bool notice = message.contentType == 3;
  MsgBoxItem item;
  item.entryId = entry.id;
  // A notice stays a notice even when autoReply is set. Type 5 lasts only in memory: the row is
  // stored as 1, and after loading the reply is an ordinary message.
  item.itemType = notice ? 4 : autoReply ? 5 : 1;
  item.contentType = message.contentType;
  item.senderId = sender;
  item.time = time;
  item.receivers = message.receivers;
  item.content = message.content;
  item.style = notice ? kNoticeStyle : StyleOf(message);
  item.serverId = ServerIdOf(message);
  // Passed as a copy, because the item is moved into the rows below.
  AppendItem(item);
  RepaintRecentPane();

  StoreRows({1, std::move(fresh), std::move(item), notice ? 4 : 1}, message);
}

void CMessageBoxStore::StoreGroupMessage(const ReceivedMessage& message) {
  const std::int32_t sender = SenderIdOf(message);
  const std::int64_t time = message.time;
  // A join notice is recognised by this fixed text in place of a sender's name.
  const bool join = message.sender == u"加入群系统消息";
  const QString& receivers = message.receivers;
  std::int32_t creatorId = 0;
  std::int32_t chatId = 0;
  QString members;
  const qsizetype first = receivers.indexOf(u',');
  if (first >= 0) {
    // A multi-person conversation: creator, chat id, then the members; a text with a single
    // comma still names its chat id.
    const qsizetype second = receivers.indexOf(u',', first + 1);
    // For "12,34,56,78" the commas are at 2 and 5, which gives creator 12, chat 34 and the rest
    // "56,78". For "12,34" there is no second comma, and the length -1 takes everything after the
    // first.
    creatorId = receivers.left(first).toInt();
    chatId = receivers.mid(first + 1, second < 0 ? -1 : second - first - 1).toInt();
    const QString rest = second < 0 ? QString() : receivers.mid(second + 1);
    // The sender is added at the end, and the list closes with a comma, the form RemoveMemberId
    // keeps when a member leaves.
    members = rest.isEmpty() ? message.sender + u',' : rest + u',' + message.sender + u',';
  } else if (!receivers.isEmpty()) {
    // Without a comma the whole text is the chat id, and the creator stays 0.
    chatId = receivers.toInt();
    members = receivers;
  }
  // toInt gives 0 for a text that is not a number, so a conversation that cannot be named is
  // dropped here, before the lists or the file are touched.
  if (chatId == 0) return;
  MsgBoxEntry fresh;
  fresh.type = 2;
  fresh.peerId = sender;
  fresh.creatorId = creatorId;
  fresh.chatId = chatId;
  fresh.subject = message.content;
  fresh.members = members;
  const MsgBoxEntry& entry = RaiseOrAddEntry(fresh, time);
  MsgBoxItem item;
  item.entryId = entry.id;
  item.itemType = join ? 4 : 1;
  item.contentType = message.contentType;
  item.senderId = sender;
  item.time = time;
  item.receivers = receivers;
  item.content = message.content;
  item.style = join ? kNoticeStyle : StyleOf(message);
  item.serverId = ServerIdOf(message);
  AppendItem(item);
  RepaintRecentPane();

  StoreRows({2, std::move(fresh), std::move(item), join ? 4 : 1}, message);
}

void CMessageBoxStore::StoreRows(MsgBoxStatements::MessageRows rows,
                                 const ReceivedMessage& message) {
  // The kind and sender go along just for the log line of a failed write. Rows are queued even
  // when nothing is held, so there is one way of writing them, in order of arrival.
  m_held.push_back({std::move(rows), message.kind, message.sender});
  if (!m_holding) WriteRows();
}

bool CMessageBoxStore::WriteHeldRows() {
  // Holding ends before the write, so later messages are written as they come.
  m_holding = false;
  return WriteRows();
}

bool CMessageBoxStore::WriteRows() {
  if (m_held.empty()) return true;
  // The queue is emptied before the write is tried. Rows that fail are logged by notStored and are
  // not tried again with the next message.
  const std::vector<HeldRows> held = std::exchange(m_held, {});
  std::vector<MsgBoxStatements::MessageRows> rows;
  rows.reserve(held.size());
  for (const HeldRows& message : held)
    rows.push_back(message.rows);
  const QString path = UserFolders::MsgboxDbPath();
  // Both lambdas own copies of what they use, so they do not depend on this call's variables if a
  // batch runs them later.
  const auto notStored = [held, path] {
    for (const HeldRows& message : held) {
      LogError(__FILE__, __LINE__,
               u"received message %lld (kind %d) from %s at %u not stored in %s\r\n",
               message.rows.item.serverId, message.kind, message.sender,
               static_cast<std::uint32_t>(message.rows.item.time), path);
    }
  };
  // Through msgbox.db's writer while a slice gathers a batch for it; one savepoint of its
  // batch, or a transaction of its own when written now.
  return WriteOnPath(
      path,
      [rows = std::move(rows)](CSqlite& db) {
        // The commit is reached only when the rows of every queued message were stored, so one
        // failure fails the whole group.
        SqlTransaction transaction(db);
        return transaction.IsOpen() && MsgBoxStatements::StoreMessages(db, rows) &&
               transaction.Commit();
      },
      notStored);
}

bool CMessageBoxStore::OpenBox(CSqlite& db) {
  // Done even while rows are held. Otherwise a delete could run before the rows of a message it
  // should remove, and the message would be back at the next load. The result tells whether the
  // file opened, not whether these rows were written.
  WriteRows();
  return MsgBoxStatements::Open(db);
}

void CMessageBoxStore::StoreBroadcast(const ReceivedMessage& message, const QString& body) {
  MsgBoxEntry fresh;
  fresh.type = 3;
  fresh.peerId = SenderIdOf(message);
  fresh.subject = message.content;
  fresh.members = message.receivers;
  fresh.body = body;
  fresh.serverId = ServerIdOf(message);
  const std::int32_t id = RaiseOrAddEntry(fresh, message.time).id;
  RepaintRecentPane();
  // RaiseOrAddEntry set the time on its own copy of the entry, so the one to be stored still needs
  // it.
  fresh.lastTime = message.time;
  CSqlite db;
  if (!OpenBox(db)) return;
  // Row 0 means nothing was inserted. The broadcast then stays in memory without a mapped row, and
  // removing it later deletes nothing from the file.
  if (const std::int64_t row = MsgBoxStatements::InsertBroadcastRow(db, fresh))
    m_broadcastRows.emplace(id, row);
}

void CMessageBoxStore::StoreSessionMemberNotice(const MemberChange& change) {
  ++m_changes;
  PQ_ASSERT_UI_THREAD();
  const bool joined = change.kind == MemberChange::Kind::Joined;
  const std::int32_t creatorId = change.creatorId;
  const std::int32_t chatId = change.chatId;
  const std::int32_t senderId = joined ? 0 : change.memberId;
  const std::int64_t time = change.time;
  const QString& text = change.text;
  // The member list after the change: the joined ids before the list (or before the list the
  // user was added with), or the list without the member who left.
  const auto changed = [&change, joined](const QString& members) {
    if (!joined) return RemoveMemberId(members, change.memberId);
    // Joined ids "9" before the list "5,7," give "9,5,7,". When the user was the one added, the
    // list that came with the change replaces the known one.
    return change.joinedIds + u',' + (change.selfJoined ? change.selfJoinedMembers : members);
  };
  MsgBoxEntry* entry = FindEntry(2, creatorId, chatId);
  // A change in a conversation without an entry is not recorded, neither in memory nor in the
  // file.
  if (!entry) return;
  entry->lastTime = time;
  entry->members = changed(entry->members);
  MsgBoxItem item;
  item.entryId = entry->id;
  item.itemType = 4;
  item.senderId = senderId;
  item.time = time;
  // Uses the member list just changed above, so the notice names the members after the join or
  // leave.
  item.receivers = QStringLiteral("%1,%2,%3").arg(creatorId).arg(chatId).arg(entry->members);
  item.content = text;
  item.style = kNoticeStyle;
  AppendItem(item);

  CSqlite db;
  if (!OpenBox(db)) return;
  SqlTransaction transaction(db);
  MsgBoxStatements::StoredRow row;
  // The change is applied to the file's own member list, which may differ from the one in memory.
  // Without a stored row there is nothing to attach the notice to.
  if (!MsgBoxStatements::FindConversationRow(db, 2, creatorId, chatId, row)) return;
  db.Finalize();
  // A leave leaves an empty stored member list as it is.
  const QString members = changed(row.members);
  if (!row.members.isEmpty() || !members.isEmpty())
    MsgBoxStatements::UpdateMembers(db, row.id, members, time);
  MsgBoxItem stored = item;
  // The stored row has sender 0 for a leave as well, while the item in memory names the member who
  // left.
  stored.senderId = 0;
  MsgBoxStatements::InsertDetailRow(db, 2, row.id, stored, 3);
  transaction.Commit();
}

void CMessageBoxStore::AddNoticeToMessageBox(const QString& text, std::int32_t peerId,
                                             const std::vector<std::int32_t>& ids,
                                             std::int64_t time, int kind, std::int32_t avatarIndex,
                                             const QString& body) {
  ++m_changes;
  PQ_ASSERT_UI_THREAD();
  QStringList joined;
  for (std::int32_t id : ids)
    joined.append(QString::number(id));
  MsgBoxEntry fresh;
  fresh.peerId = peerId;
  fresh.avatarIndex = avatarIndex;
  fresh.subject = text;
  MsgBoxItem item;
  // Type 0 has no detail type, so when SyncConversation rewrites the details these notices are
  // left out of the file.
  item.itemType = 0;
  item.senderId = peerId;
  item.time = time;
  item.content = text;
  item.style = kGreyStyle;
  if (kind == 1) {
    fresh.type = 1;
    fresh.members = QString::number(m_host.OwnUserId());
    item.receivers = fresh.members;
  } else if (kind == 2 && ids.size() >= 2) {
    // The entry keeps the members without the creator and chat id, as the stored entries do;
    // the item's receivers name them once.
    fresh.type = 2;
    fresh.creatorId = ids[0];
    fresh.chatId = ids[1];
    // Ids 7, 3, 7 and 9 give creator 7, chat 3, members "7,9" and receivers "7,3,7,9".
    fresh.members = QStringList(joined.mid(2)).join(u',');
    item.receivers = joined.join(u',');
  } else if (kind == 3) {
    fresh.type = 3;
    fresh.members = joined.join(u',');
    fresh.body = body;
  }
  // The type is still -1 for an unknown kind, or for kind 2 with fewer than two ids; then nothing
  // is added and the pane is just repainted.
  if (fresh.type != -1) {
    item.entryId = RaiseOrAddEntry(fresh, time).id;
    if (fresh.type != 3) AppendItem(std::move(item));
  }
  RepaintRecentPane();
}

// ----- Removing -----

int CMessageBoxStore::RemoveEntryAt(std::vector<MsgBoxEntry>::iterator position, bool removeAll) {
  // Copied first, because the id is still needed after the entry has been erased.
  const std::int32_t id = position->id;
  int kept = 0;
  std::erase_if(m_items, [&](const MsgBoxItem& item) {
    if (item.entryId != id) return false;
    // Offline file items, waiting (5) or received (6), outlive an ordinary removal and keep their
    // entry alive.
    if (!removeAll && (item.state == 5 || item.state == 6)) {
      ++kept;
      return false;
    }
    return true;
  });
  if (kept > 0) {
    // With three messages and one offline file, the entry stays with a count of 1.
    position->count = kept;
    m_host.MessageBoxChanged();
    return kept;
  }
  // The key and type are read now, since erasing the entry below makes the position invalid.
  const Key key = KeyOf(*position);
  const std::int32_t type = position->type;
  // Must go with the entry: its id can be given out again, and a new broadcast would find the old
  // row.
  m_broadcastRows.erase(id);
  m_entries.erase(position);
  if (type == 1 || type == 2) {
    m_keys.erase(key);
    // An older list may hold a second entry of the key.
    const auto other = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const MsgBoxEntry& entry) { return KeyOf(entry) == key; });
    if (other != m_entries.end()) m_keys.emplace(key, other->id);
  }
  m_host.MessageBoxChanged();
  return 0;
}

bool CMessageBoxStore::RemoveMessageBoxEntry(std::int32_t type, std::int32_t peerId,
                                             std::int32_t creatorId, std::int32_t chatId,
                                             std::int64_t time, bool removeAll) {
  ++m_changes;
  PQ_ASSERT_UI_THREAD();
  int kept = 0;
  std::int64_t broadcastRow = 0;
  auto position = m_entries.end();
  if (type == 1 || type == 2) {
    // FindEntry gives a pointer, while erasing needs a position, so the id is looked up again.
    if (MsgBoxEntry* entry = FindEntry(type, type == 1 ? peerId : creatorId, chatId))
      position = PositionOf(entry->id);
  } else if (type == 3) {
    // A broadcast has no conversation key; its sender and exact time name it, and the first match
    // is taken.
    position = std::find_if(m_entries.begin(), m_entries.end(), [&](const MsgBoxEntry& entry) {
      return entry.type == 3 && entry.peerId == peerId && entry.lastTime == time;
    });
  }
  if (position != m_entries.end()) {
    if (type == 3) {
      // The row has to be read before RemoveEntryAt, which drops the mapping.
      const auto row = m_broadcastRows.find(position->id);
      if (row != m_broadcastRows.end()) broadcastRow = row->second;
    }
    kept = RemoveEntryAt(position, removeAll);
  }
  // Pending notices of the conversation now count just the offline files that stayed.
  if (kept > 0) SetPendingCounts(type, type == 1 ? peerId : creatorId, chatId, kept);
  CSqlite db;
  if (OpenBox(db)) {
    // The stored rows go even when the entry stays, because the items kept are file offers, which
    // the file does not hold. They also go when memory had no such entry.
    if (type == 1 || type == 2)
      MsgBoxStatements::DeleteConversationRows(db, type, type == 1 ? peerId : creatorId, chatId);
    else if (broadcastRow != 0)
      MsgBoxStatements::DeleteRow(db, 3, broadcastRow);
  }
  RepaintRecentPane();
  return kept == 0;
}

void CMessageBoxStore::ClearAllTables() {
  PQ_ASSERT_UI_THREAD();
  ++m_changes;
  m_entries.clear();
  m_items.clear();
  m_keys.clear();
  m_broadcastRows.clear();
  CSqlite db;
  // OpenBox writes the queued rows first, so they are deleted with the rest instead of turning up
  // in the file afterwards. The lists are empty even if the file does not open.
  if (OpenBox(db)) MsgBoxStatements::DeleteEverything(db);
  m_host.MessageBoxChanged();
  RepaintRecentPane();
}

void CMessageBoxStore::SetPendingCounts(std::int32_t type, std::int32_t firstId,
                                        std::int32_t secondId, std::int32_t count) {
  PendingNotices* pending = m_host.Pending();
  if (!pending) return;
  pending->SetCounts(
      [&](const PendingNotice& notice) {
        // A one-to-one notice is matched by its sender and ignores the second id; a multi-person
        // one needs both creator and chat id.
        if (type == 1) return notice.kind == 1 && notice.senderId == firstId;
        return notice.kind == 2 && notice.creatorId == firstId && notice.chatId == secondId;
      },
      count);
}

// ----- Read on another terminal -----

void CMessageBoxStore::SyncMessageBoxItems(std::uint32_t kind, std::int32_t firstId,
                                           std::int32_t secondId, std::int64_t readUpTo) {
  PQ_ASSERT_UI_THREAD();
  ++m_changes;
  if (kind == 1 || kind == 2) {
    SyncConversation(static_cast<std::int32_t>(kind), firstId, secondId, readUpTo);
  } else if (kind == 3) {
    for (auto position = m_entries.begin(); position != m_entries.end();) {
      // For broadcasts readUpTo names one message, so it is compared for equality and not as an
      // upper limit.
      if (position->type != 3 || position->serverId != readUpTo) {
        ++position;
        continue;
      }
      const auto row = m_broadcastRows.find(position->id);
      const std::int64_t stored = row == m_broadcastRows.end() ? 0 : row->second;
      const std::int32_t id = position->id;
      RemoveEntryAt(position, true);
      if (stored != 0) {
        CSqlite db;
        if (OpenBox(db)) MsgBoxStatements::DeleteRow(db, 3, stored);
      }
      // Erasing made the old position invalid, so the walk goes on from the first id above the
      // removed one. With 1, 2 and 4, removing 2 continues at 4.
      position = std::upper_bound(
          m_entries.begin(), m_entries.end(), id,
          [](std::int32_t removed, const MsgBoxEntry& entry) { return removed < entry.id; });
    }
  }
  RepaintRecentPane();
}

void CMessageBoxStore::SyncConversation(std::int32_t type, std::int32_t firstId,
                                        std::int32_t secondId, std::int64_t readUpTo) {
  MsgBoxEntry* entry = FindEntry(type, firstId, type == 1 ? 0 : secondId);
  if (!entry) return;
  const std::int32_t id = entry->id;
  // Messages up to the read id go; a notice without a server id goes with them when it is no
  // newer than the last message read. File offers stay.
  std::int64_t readTime = -1;
  // Example: message 10 at time 100, notices at 90 and 110, message 11 at 120, read up to 10. The
  // read time is 100, so message 10 and the notice at 90 go, while the notice at 110 and message
  // 11 stay. If no message counts as read, the time stays -1 and notices stay too.
  for (const MsgBoxItem& item : m_items) {
    if (item.entryId == id && !IsFileItem(item) && item.serverId != 0 && item.serverId <= readUpTo)
      readTime = std::max(readTime, item.time);
  }
  int erased = 0;
  int left = 0;
  std::erase_if(m_items, [&](const MsgBoxItem& item) {
    if (item.entryId != id) return false;
    const bool read = !IsFileItem(item) &&
                      (item.serverId != 0 ? item.serverId <= readUpTo : item.time <= readTime);
    (read ? erased : left) += 1;
    return read;
  });
  // Also reached when the entry had no items to begin with. A waiting file offer counts as left
  // and keeps the entry.
  if (left == 0) {
    m_host.ConversationRead(type, firstId, secondId);
    // firstId is passed as both partner and creator, because the type decides which is used; the
    // time matters just for broadcasts.
    RemoveMessageBoxEntry(type, firstId, firstId, secondId, 0, true);
    return;
  }
  if (erased == 0) return;
  entry = FindEntry(type, firstId, type == 1 ? 0 : secondId);
  entry->count = left;
  m_host.MessageBoxChanged();
  SetPendingCounts(type, firstId, secondId, left);
  // Points into m_items, so that list must not change until the details are rewritten. OpenBox may
  // write queued rows but does not touch it.
  std::vector<std::pair<const MsgBoxItem*, std::int32_t>> stored;
  for (const MsgBoxItem& item : m_items) {
    if (item.entryId != id) continue;
    if (const std::int32_t detailType = DetailTypeOf(type, item))
      stored.emplace_back(&item, detailType);
  }
  CSqlite db;
  if (!OpenBox(db)) return;
  MsgBoxStatements::StoredRow row;
  if (!MsgBoxStatements::FindConversationRow(db, type, firstId, type == 1 ? 0 : secondId, row))
    return;
  db.Finalize();
  // The count passed is what is left in memory, file offers included, so it can exceed the rows:
  // two messages and one file offer give 3 with two rows.
  if (!MsgBoxStatements::RewriteDetails(db, type, row.id, stored, left))
    LogError(__FILE__, __LINE__, u"msgbox.db: read items not rewritten\r\n");
}

// ----- Counting -----

int CountMessageBoxItems(const CMessageBoxStore& store, std::int32_t chatId, std::int32_t key,
                         int& fileItems, bool skipMemberNotices) {
  // With both ids 0 the broadcasts are counted, and fileItems is left as it is.
  if (key == 0 && chatId == 0) {
    const std::vector<MsgBoxEntry>& entries = store.Entries();
    return static_cast<int>(std::count_if(
        entries.begin(), entries.end(), [](const MsgBoxEntry& entry) { return entry.type == 3; }));
  }
  const MsgBoxEntry* entry =
      chatId == 0 ? store.FindEntry(1, key, 0) : store.FindEntry(2, key, chatId);
  if (!entry) return 0;
  int result = 0;
  for (const MsgBoxItem& item : store.Items()) {
    if (item.entryId != entry->id) continue;
    // A conversation whose creator is 0 has its join and leave notices counted even when they are
    // to be skipped.
    if (skipMemberNotices && key != 0 && (item.itemType == 3 || item.itemType == 4) &&
        IsMemberNotice(item))
      continue;
    // Files are added to the caller's number, which is not reset here, so the caller has to start
    // it; the result covers the other items.
    if (IsFileItem(item))
      ++fileItems;
    else
      ++result;
  }
  return result;
}
