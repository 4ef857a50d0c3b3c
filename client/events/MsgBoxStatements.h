#pragma once
// The statements of msgbox.db: one row of msgboxmain per stored conversation or broadcast and
// its detail rows in msgboxsingle (one-to-one) or msgboxmulti (group and multi-person). A
// conversation's row is found by its key (the partner; the creator and chat id), a broadcast's
// by its own row id; the keys are indexed. Every value is bound. A file that cannot be opened
// or a statement that fails is logged and leaves the file as it was. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "MsgBoxEntry.h"
#include "MsgBoxItem.h"

class CSqlite;

namespace MsgBoxStatements {

// The stored row of a conversation, found by its key.
struct StoredRow {
  std::int64_t id = 0;
  std::int32_t count = 0;
  QString members;  // log_to
};

// Opens the user's msgbox.db; false (logged) when it cannot be opened.
bool Open(CSqlite& db);
// Creates the indexes of the keys when the file lacks them.
void EnsureIndexes(CSqlite& db);

// The first stored row of the conversation: type 1 keyed by the partner, type 2 by the creator
// and chat id. False when there is none.
bool FindConversationRow(CSqlite& db, std::int32_t type, std::int32_t peerOrCreator,
                         std::int32_t chatId, StoredRow& row);
// A new conversation row (count 1, both times the message time); its row id, 0 when it failed.
std::int64_t InsertConversationRow(CSqlite& db, const MsgBoxEntry& entry, std::int64_t time);
bool UpdateConversationRow(CSqlite& db, std::int64_t rowId, std::int32_t count, std::int64_t time);
bool UpdateMembers(CSqlite& db, std::int64_t rowId, const QString& members, std::int64_t time);
// A broadcast or system notice row; its row id, 0 when it failed.
std::int64_t InsertBroadcastRow(CSqlite& db, const MsgBoxEntry& entry);
// A detail row of the conversation type (1 msgboxsingle, 2 msgboxmulti) with the detail type
// (1 message, 3 join or leave notice, 4 notice line).
bool InsertDetailRow(CSqlite& db, std::int32_t type, std::int64_t rowId, const MsgBoxItem& item,
                     std::int32_t detailType);
// A received message's rows: a detail row of the conversation type (1 msgboxsingle,
// 2 msgboxmulti) with the detail type, and its conversation's row, made from fresh (count 1,
// both times the item's) when the conversation has no row with messages.
struct MessageRows {
  std::int32_t type = 1;
  MsgBoxEntry fresh;
  MsgBoxItem item;
  std::int32_t detailType = 1;
};
// Stores the messages in their order, with one prepared statement per shape: a conversation's
// stored row is found once and counted up once for all its messages (its last time the last
// message's), each message gets its detail row. False (logged) at the first statement that
// fails; the caller's transaction undoes what was written.
bool StoreMessages(CSqlite& db, const std::vector<MessageRows>& messages);
// Deletes the row and its detail rows.
bool DeleteRow(CSqlite& db, std::int32_t type, std::int64_t rowId);
// Every detail row, then every row, in one transaction.
bool DeleteEverything(CSqlite& db);
// Every row of the conversation's key with its details, in one transaction.
void DeleteConversationRows(CSqlite& db, std::int32_t type, std::int32_t peerOrCreator,
                            std::int32_t chatId);
// Replaces the details of the row by the given items (each with its detail type) and sets its
// count, in one transaction; false (rolled back) when a statement failed.
bool RewriteDetails(CSqlite& db, std::int32_t type, std::int64_t rowId,
                    const std::vector<std::pair<const MsgBoxItem*, std::int32_t>>& items,
                    std::int32_t count);

// What the file holds: the rows of msgboxmain in id order (each entry's id is its row id),
// and the detail rows of each table by row id, in the order they were stored; an item's type
// is its stored detail type.
struct StoredBox {
  std::vector<MsgBoxEntry> entries;
  std::vector<MsgBoxItem> single;
  std::vector<MsgBoxItem> multi;
};
// False (logged) when a query cannot be run; what was read stays.
bool ReadAll(CSqlite& db, StoredBox& box);

}  // namespace MsgBoxStatements
