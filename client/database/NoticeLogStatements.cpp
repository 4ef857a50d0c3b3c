/*
 * Appends rows to two logs of the main database, each with one bound INSERT whose values must keep
 * the order of its column list.
 */
#include "NoticeLogStatements.h"

#include "StatementSupport.h"

bool InsertSystemLog(const QString& subject, const QString& plainText, const QString& content,
                     std::int64_t time) {
  return ExecuteOnPath(MainDatabasePath(),
                       u"INSERT INTO systemlog (id,sender,subject,style,content,logtime) "
                       u"VALUES(NULL,0,?,?,?,?)"_qs,
                       {subject, plainText, content, time});
}

bool InsertOaMessage(const OaLogRecord& record) {
  // The time goes through the unsigned type to keep its low 32 bits, so 3000000000 is stored as
  // -1294967296.
  return ExecuteOnPath(
      MainDatabasePath(),
      u"INSERT INTO oa_message (sender,oa_name,sender_mail,sender_name,subject,"
      u"content,link,logtime) VALUES(-1,?,?,?,?,?,?,?)"_qs,
      {record.oaName, record.senderMail, record.senderName, record.subject, record.content,
       record.link, static_cast<std::int32_t>(static_cast<std::uint32_t>(record.time))});
}
