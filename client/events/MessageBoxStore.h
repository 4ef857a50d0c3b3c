#pragma once
// The message box store: what arrived for conversations the user has not looked at yet, as two
// process-wide lists in order of creation (one entry per waiting conversation or broadcast,
// one item per waiting message, notice or file-offer event) and, for chat messages, join and
// leave notices and broadcasts, as rows of msgbox.db that survive a restart. File offers and
// short notices live in memory only.
//
// An entry is keyed by its type and ids: a one-to-one entry by its partner, a group or
// multi-person entry by its creator and chat id (a key-to-entry map beside the ordered list
// finds it); broadcasts are never merged and are found by their sender and time or server id,
// their stored row by its own row id. Run-time entry ids grow along the list, loaded entries
// carry their row ids. The memory half of every operation stands when msgbox.db cannot be
// written. While a slice of received messages holds the rows (HoldRows), the msgbox.db rows of
// its messages wait in memory and are written together by WriteHeldRows, in the slice's batch
// for the file's writer thread; any other use of the file writes them first (and waits for the
// writer), so the file sees every change in order. UI thread.

#include <QString>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "MsgBoxEntry.h"
#include "MsgBoxItem.h"
#include "MsgBoxStatements.h"
#include "OfferNoticeRemoval.h"

class CSqlite;
class MessageBoxHost;
struct ReceivedMessage;

class CMessageBoxStore {
 public:
  // The style of notice lines in orange, and of grey notice lines and file items.
  static const QString kNoticeStyle;
  static const QString kGreyStyle;
  // The style of a message without a font record.
  static const QString kPlainStyle;

  explicit CMessageBoxStore(MessageBoxHost& host);

  const std::vector<MsgBoxEntry>& Entries() const { return m_entries; }
  const std::vector<MsgBoxItem>& Items() const { return m_items; }
  bool HasEntries() const { return !m_entries.empty(); }
  // Grows with every operation that may change the lists: a reader that saw the same number
  // before has nothing new to read.
  std::uint64_t ChangeCount() const { return m_changes; }

  // Clears both lists and reads them from msgbox.db (indexing its keys first).
  void LoadMessageBox();

  // From now until WriteHeldRows, the rows of received messages wait instead of being written
  // one message at a time.
  void HoldRows() { m_holding = true; }
  // Writes the rows that wait in one transaction (a savepoint of the batch while a slice gathers
  // one for msgbox.db's writer thread, which then writes them later) and stops holding them.
  // When that fails none of them is written and each message is logged as not stored in
  // msgbox.db; false when that is known at once.
  bool WriteHeldRows();

  // One received message of kind 1 (one-to-one), 2 (group or multi-person) or 3 (broadcast or
  // system notice; the body is the broadcast's); other kinds are ignored. An automatic reply
  // is kept as item type 5 and stored as a message. A message whose server id, sender and
  // receivers the box holds already (its rows were committed before the program ended, its log
  // rows not, and it was fetched again) is not added again.
  void StoreMessageInBox(const ReceivedMessage& message, const QString& body, bool autoReply);
  // A member joined or left a multi-person conversation, with the notice text. Nothing without
  // the conversation's entry; the stored row only when there is one.
  struct MemberChange {
    enum class Kind { Joined, Left };
    Kind kind = Kind::Joined;
    std::int32_t creatorId = 0;
    std::int32_t chatId = 0;
    QString joinedIds;  // joined: the ids that joined, comma-separated
    // Joined: the user was the one added, and the conversation's member list is now this.
    bool selfJoined = false;
    QString selfJoinedMembers;
    std::int32_t memberId = 0;  // left: who left
    std::int64_t time = 0;
    QString text;
  };
  void StoreSessionMemberNotice(const MemberChange& change);
  // In memory only: kind 1 one-to-one, 2 multi-person (ids: creator, chat id, members),
  // 3 broadcast-like (the body kept); other kinds only repaint the recent pane.
  void AddNoticeToMessageBox(const QString& text, std::int32_t peerId,
                             const std::vector<std::int32_t>& ids, std::int64_t time, int kind,
                             std::int32_t avatarIndex, const QString& body);
  // Removes the entry of type 1 (partner), 2 (creator and chat id) or 3 (sender and last
  // time) with its items and stored rows. In keep mode (removeAll false) offline-file offers
  // (state 5 or 6) stay with their entry, whose count and pending notices become their number.
  // True when no item stayed.
  bool RemoveMessageBoxEntry(std::int32_t type, std::int32_t peerId, std::int32_t creatorId,
                             std::int32_t chatId, std::int64_t time, bool removeAll);
  // Empties both lists and the three tables of msgbox.db (only the lists when the file cannot
  // be opened).
  void ClearAllTables();
  // Messages read on another terminal up to the server id: kind 1 one-to-one (partner),
  // 2 group or multi-person (creator, chat id), 3 broadcasts of that server id.
  void SyncMessageBoxItems(std::uint32_t kind, std::int32_t firstId, std::int32_t secondId,
                           std::int64_t readUpTo);

  // Adding to an entry for the file offers: the entry of the type and key gets one more
  // waiting item and the time, or a new entry is made from the template.
  MsgBoxEntry& RaiseOrAddEntry(const MsgBoxEntry& fresh, std::int64_t time);
  // The entry of the type and key, or null.
  MsgBoxEntry* FindEntry(std::int32_t type, std::int32_t firstId, std::int32_t secondId);
  const MsgBoxEntry* FindEntry(std::int32_t type, std::int32_t firstId,
                               std::int32_t secondId) const;
  void AppendItem(MsgBoxItem item);
  std::vector<MsgBoxItem>& MutableItems() {
    ++m_changes;
    return m_items;
  }
  // The notice of a refused offer leaves the lists (OfferNoticeRemoval.h); true when one was
  // found.
  bool RemoveOfferNotice(const OfferNoticeKey& key, std::int64_t now);
  // Every entry of the id takes the time as its last time.
  void TouchEntry(std::int32_t entryId, std::int64_t time);
  void RepaintRecentPane();

 private:
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  static Key KeyOf(const MsgBoxEntry& entry);

  MsgBoxEntry& AppendEntry(MsgBoxEntry entry);
  // Whether the box holds the message's item (its broadcast entry), found by its server id and
  // sender (and receivers).
  bool HoldsMessage(const ReceivedMessage& message) const;
  std::vector<MsgBoxEntry>::iterator PositionOf(std::int32_t entryId);
  // Erases the entry at the position and its items (all, or all but offline-file offers);
  // the number of items that stayed.
  int RemoveEntryAt(std::vector<MsgBoxEntry>::iterator position, bool removeAll);
  void StoreChatMessage(const ReceivedMessage& message, bool autoReply);
  void StoreGroupMessage(const ReceivedMessage& message);
  void StoreBroadcast(const ReceivedMessage& message, const QString& body);
  // Keeps the message's rows for msgbox.db: they wait while rows are held, else are written now.
  void StoreRows(MsgBoxStatements::MessageRows rows, const ReceivedMessage& message);
  // Writes the rows that wait (see WriteHeldRows); holding goes on.
  bool WriteRows();
  // Opens msgbox.db after writing the rows that wait; false (logged) when it cannot be opened.
  bool OpenBox(CSqlite& db);
  void SyncConversation(std::int32_t type, std::int32_t firstId, std::int32_t secondId,
                        std::int64_t readUpTo);
  void SetPendingCounts(std::int32_t type, std::int32_t firstId, std::int32_t secondId,
                        std::int32_t count);

  MessageBoxHost& m_host;
  std::uint64_t m_changes = 0;
  std::vector<MsgBoxEntry> m_entries;
  std::vector<MsgBoxItem> m_items;
  // One-to-one and group entries by key; broadcast entries by id to their stored row ids.
  std::map<Key, std::int32_t> m_keys;
  std::map<std::int32_t, std::int64_t> m_broadcastRows;
  // The rows of received messages waiting to be written, with what the log says of a message
  // that was not stored.
  struct HeldRows {
    MsgBoxStatements::MessageRows rows;
    int kind = 0;
    QString sender;
  };
  std::vector<HeldRows> m_held;
  bool m_holding = false;
};

// The waiting items of a conversation (the message box's counting): a key and chat id 0 count
// the broadcasts, a chat id 0 the partner's items, else the group entry of (key, chat id).
// File and folder offers go to the file counter; with the skip flag join and leave notices of
// a conversation are not counted at all.
int CountMessageBoxItems(const CMessageBoxStore& store, std::int32_t chatId, std::int32_t key,
                         int& fileItems, bool skipMemberNotices);
