#pragma once
// The chat log of one-to-one conversations (singlelog of the main database): one row per
// message or notice, sent or received.

#include <QString>

#include <cstdint>
#include <optional>

struct SingleLogRow {
  std::int32_t sender = 0;
  std::int32_t receiver = 0;
  std::int32_t chatType = 1;     // 2 a notice line
  std::int32_t messageType = 1;  // the message's content type
  QString style;
  QString content;
  std::int64_t logTime = 0;  // seconds since 1970
};

// Inserts the row; its id, 0 when it could not be written (logged).
std::int32_t InsertSingleLog(const SingleLogRow& row);
// The same for a caller that needs no id: through the main database's writer while this thread
// gathers a batch for it (WriteOnPath). False when it could not be written (logged).
bool WriteSingleLog(const SingleLogRow& row);

// The chat log of multi-person conversations and public groups: a multilog row per
// conversation (creator 0 and the group's server id for a public group) and a multilogatt
// row per message.
// The conversation's row id, 0 when it has none.
std::int32_t FindMultiLogId(std::int32_t creatorId, std::int32_t chatId);
// Inserts the conversation's row (partner: its member ids; subject: its first message); its
// id, 0 when it could not be written.
std::int32_t InsertMultiLog(std::int32_t creatorId, std::int32_t chatId, const QString& partner,
                            const QString& subject, std::int64_t logTime);
// The member ids kept with the conversation's row, comma-separated; nothing when the row
// cannot be read.
std::optional<QString> ReadMultiLogPartner(std::int32_t multiLogId);
bool UpdateMultiLogPartner(std::int32_t multiLogId, const QString& partner);
std::int32_t InsertMultiLogMessage(std::int32_t multiLogId, std::int32_t sender,
                                   std::int32_t messageType, const QString& style,
                                   const QString& content, std::int64_t logTime);

// The broadcast log (broadcastlog of the main database): one row per broadcast received, sent
// or not sent, and per refusal notice; partner: the recipients' ids or the notice's title.
// The row's id, 0 when it could not be written (logged).
std::int32_t InsertBroadcastLog(std::int32_t sender, const QString& partner, const QString& style,
                                const QString& content, std::int64_t logTime);
