#pragma once
// Statements over the logs of the service's own messages in the main database: system
// messages (systemlog) and messages from an OA system (oa_message). Every text is bound, so
// apostrophes and any other character are stored as they came.

#include <cstdint>

#include <QString>

// A system message: sender 0, the subject, its plain text (style), its HTML content and its
// time. False when the database could not be opened or the insert failed (both logged).
bool InsertSystemLog(const QString& subject, const QString& plainText, const QString& content,
                     std::int64_t time);

// A message of an OA system: sender -1, and the link (empty from the service's messages); the
// time is stored as its low 32 bits.
struct OaLogRecord {
  QString oaName;
  QString senderMail;
  QString senderName;
  QString subject;
  QString content;
  QString link;
  std::int64_t time = 0;
};
bool InsertOaMessage(const OaLogRecord& record);
