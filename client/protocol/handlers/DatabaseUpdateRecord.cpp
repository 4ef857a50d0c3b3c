/*
 * Carries out the changes of the main database that two kinds of record describe, with fixed
 * statements and bound values, and posts the record that names a received message's id.
 * PostUiRecord only fills and posts a MessageIdRecord; the insert happens when
 * ApplyMessageIdRecord is called with one.
 */
#include "DatabaseUpdateRecord.h"

#include "ConnectionMessages.h"
#include "PostQueue.h"
#include "Sqlite.h"

int ApplyDatabaseUpdate(CSqlite& database, const DatabaseUpdateRecord& record) {
  switch (record.kind) {
    case DatabaseUpdateRecord::kSetOrgType:
      return database.Execute(QStringLiteral("update org_conf set org_type=? where id=1;"),
                              {record.value});
    case DatabaseUpdateRecord::kMessageIdSeen:
      return database.Execute(QStringLiteral("INSERT INTO message_sid_recv "
                                             "(id,sid,type,msgtype,createid,chatid,update_time) "
                                             "VALUES(NULL,?,0,0,0,0,?)"),
                              {record.messageId, record.time});
  }
  // A kind outside the enum runs no statement; -1 is neither of the success codes 0 and 101.
  return -1;
}

int ApplyMessageIdRecord(CSqlite& database, const MessageIdRecord& record) {
  // The high half is widened before the shift, so high 1 and low 5 give 4294967301.
  const std::int64_t number =
      static_cast<std::int64_t>((std::uint64_t{record.numberHigh} << 32) | record.numberLow);
  return database.Execute(
      QStringLiteral("INSERT INTO message_sid_recv (id,sid,type,msgtype,createid,chatid,"
                     "update_time) VALUES(NULL,?,1,?,?,?,?)"),
      {number, static_cast<std::int32_t>(record.messageType),
       static_cast<std::int32_t>(record.creatorId), static_cast<std::int32_t>(record.chatId),
       static_cast<std::int32_t>(record.updateTime)});
}

void PostUiRecord(std::uint32_t numberLow, std::uint32_t numberHigh, std::uint32_t messageType,
                  std::uint32_t updateTime, std::uint32_t creatorId, std::uint32_t chatId) {
  // The record is filled by position, so this order must follow the fields of MessageIdRecord.
  PostToWindow(GetMainWindowHandle(), kMsgMessageIdNotice, kNoticeMessageId,
               std::make_unique<MessageIdRecord>(MessageIdRecord{
                   messageType, 0, creatorId, chatId, numberLow, numberHigh, updateTime}));
}
