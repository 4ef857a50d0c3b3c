/*
 * Stores messages as rows in the directory's database and reads them back for one receiver at a
 * time. The constructor creates the table, so both statements can count on it. Keep adds one row
 * per call, and Since selects the receiver's rows above a given id. Reading removes nothing, so a
 * client that loses the answer can ask again from the same id.
 */
#include "MessageStore.h"

#include <cstdint>

#include "Directory.h"
#include "SqlStatement.h"

// The index holds the receiver first and the id second, which fits both the filter and the sort
// order of the select in Since.
MessageStore::MessageStore(Directory& directory) : m_directory(directory) {
  m_directory.Execute(
      "CREATE TABLE IF NOT EXISTS stored_message(receiver_id INTEGER NOT NULL, "
      "message_id INTEGER NOT NULL, message_type INTEGER NOT NULL, own INTEGER NOT NULL, "
      "time INTEGER NOT NULL, inner BLOB NOT NULL);"
      "CREATE INDEX IF NOT EXISTS stored_message_by_receiver "
      "ON stored_message(receiver_id, message_id);");
}

void MessageStore::Keep(std::uint32_t receiverId, const StoredMessage& message) {
  SqlStatement insert(m_directory.Database(),
                      "INSERT INTO stored_message(receiver_id,message_id,message_type,own,time,"
                      "inner) VALUES(?,?,?,?,?,?)");
  insert.Bind(1, std::int64_t{receiverId});
  insert.Bind(2, static_cast<std::int64_t>(message.messageId));
  insert.Bind(3, std::int64_t{message.messageType});
  insert.Bind(4, std::int64_t{message.own});
  insert.Bind(5, std::int64_t{message.time});
  insert.BindBlob(6, message.inner);
  insert.Step();
}

std::vector<StoredMessage> MessageStore::Since(std::uint32_t receiverId,
                                               std::uint64_t sinceId) const {
  // Ids are bound as signed 64-bit integers. Without this check an id of 2^64-1 would be bound as
  // -1, and the receiver's whole store would match.
  if (sinceId > static_cast<std::uint64_t>(INT64_MAX)) return {};  // newer than any id given
  SqlStatement select(m_directory.Database(),
                      "SELECT message_id,message_type,own,time,inner FROM stored_message "
                      "WHERE receiver_id=? AND message_id>? ORDER BY message_id");
  select.Bind(1, std::int64_t{receiverId});
  select.Bind(2, static_cast<std::int64_t>(sinceId));
  std::vector<StoredMessage> messages;
  while (select.Step()) {
    StoredMessage message;
    message.messageId = static_cast<std::uint64_t>(select.Int(0));
    message.messageType = static_cast<std::uint32_t>(select.Int(1));
    message.own = static_cast<std::uint32_t>(select.Int(2));
    message.time = static_cast<std::uint32_t>(select.Int(3));
    message.inner = select.Blob(4);
    messages.push_back(std::move(message));
  }
  return messages;
}
