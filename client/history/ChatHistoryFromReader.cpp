/*
 * Answers history requests by turning a peer or multi-person log id into a HistoryQuery and
 * putting it to a CMsgDB made for that one call. The newest-id methods give the bound that the
 * read methods take as newestId. Both kinds build their query through the same helpers, so the
 * bound and the rows concern the same log. No state is kept between calls.
 */
#include "ChatHistoryFromReader.h"

#include "HistoryKind.h"
#include "MsgDB.h"

namespace {

HistoryQuery Conversation(std::int32_t kind, std::int32_t id) {
  HistoryQuery query;
  query.kind = kind;
  query.id = id;
  return query;
}

// A visitor's conversation reads alike whatever the visitor's source.
HistoryQuery SingleConversation(std::int32_t peerId, bool visitor) {
  return Conversation(visitor ? HistoryKind::kVisitorWeb : HistoryKind::kSingle, peerId);
}

// Rows are appended to what the caller already holds. They are collected in a local list first, so
// a failed read returns false with the caller's rows unchanged, while an empty log is a success
// that adds none.
bool Read(const HistoryQuery& query, std::int64_t newestId, int limit,
          std::vector<ChatLogRow>& rows) {
  std::vector<LogRow> read;
  // The window reads up to the newest row it found, in the order the rows were stored; an
  // empty log has none.
  if (newestId <= 0) return true;
  if (!CMsgDB(0).ReadNewestMessages(query, limit, newestId, ConversationLog::Order::kStored, read))
    return false;
  for (const LogRow& row : read)
    rows.push_back(
        {row.id, row.sender, row.chatType, row.messageType, row.style, row.content, row.time});
  return true;
}

}  // namespace

std::optional<std::int64_t> ChatHistoryFromReader::NewestSingleLogId(std::int32_t peerId,
                                                                     bool visitor) {
  // The visitor flag must be the same here and in ReadSingleLog, or the id found would bound
  // another conversation's log.
  return CMsgDB(0).NewestMessageId(SingleConversation(peerId, visitor));
}

std::optional<std::int64_t> ChatHistoryFromReader::NewestMultiLogId(std::int32_t multiLogId) {
  return CMsgDB(0).NewestMessageId(Conversation(HistoryKind::kMultiPerson, multiLogId));
}

bool ChatHistoryFromReader::ReadSingleLog(std::int32_t peerId, bool visitor, std::int64_t newestId,
                                          int limit, std::vector<ChatLogRow>& rows) {
  return Read(SingleConversation(peerId, visitor), newestId, limit, rows);
}

bool ChatHistoryFromReader::ReadMultiLog(std::int32_t multiLogId, std::int64_t newestId, int limit,
                                         std::vector<ChatLogRow>& rows) {
  return Read(Conversation(HistoryKind::kMultiPerson, multiLogId), newestId, limit, rows);
}
