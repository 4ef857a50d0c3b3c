/*
 * Stores conversation messages and passes what was stored on to the lists that show it. Each save
 * rejects empty content first, then needs a user folder, writes the row, and only after success
 * informs the recent conversations. Group messages also need a parent row: SaveToMultiLog calls
 * EnsureMultiLog, which leaves the row's id in the ChatConversation for the message insert to use.
 */
#include "ChatLogWriter.h"

#include <QDateTime>
#include <QStringList>

#include "ChatConversation.h"
#include "ChatLogStatements.h"
#include "ContactModelCalls.h"
#include "HistoryCalls.h"
#include "RecentConversationCalls.h"
#include "Log.h"
#include "SessionPaths.h"
#include "TimingMarks.h"

namespace {

// Only a single line break counts as empty; a space or two line breaks are stored.
bool IsEmptyContent(const QString& content) {
  return content.isEmpty() || content == QStringLiteral("\r\n");
}

// Nobody's chat log is open while no user's folder is known.
bool HasUserFolder() {
  return !SessionPaths::UserFolder().isEmpty();
}

std::int64_t TimeOrNow(std::int64_t time) {
  return time != 0 ? time : QDateTime::currentSecsSinceEpoch();
}

// Recent kinds of the recent-conversation list: 1 a multi-person conversation, 2 a group.
std::int32_t RecentKindOf(const ChatConversation& chat) {
  return chat.Kind() == ChatKind::PublicGroup ? 2 : 1;
}

// The insert functions' row id 0 stands for failure.
LogWrite Inserted(std::int32_t rowId) {
  return rowId != 0 ? LogWrite::Stored : LogWrite::Failed;
}

}  // namespace

namespace ChatLogWriter {

LogWrite SaveToSingleLog(std::int32_t sender, std::int32_t receiver, std::int32_t chatType,
                         std::int32_t messageType, const QString& style, const QString& content,
                         std::int64_t time) {
  if (IsEmptyContent(content)) return LogWrite::Empty;
  if (!HasUserFolder()) return LogWrite::Failed;
  ContactModelCalls& model = ContactModelCalls::Current();
  // Both ids get the time before the insert, so it stays set even when the row is not stored.
  for (const std::int32_t id : {sender, receiver})
    model.SetVisitorMessageTime(id, static_cast<std::uint32_t>(time));
  const std::int32_t ownId = model.OwnRecord().m_nId;
  const LogWrite written = Inserted(
      InsertSingleLog({sender, receiver, chatType, messageType, style, content, time}));
  if (written != LogWrite::Stored) {
    LogError(__FILE__, __LINE__, u"singlelog row of %d to %d not stored\r\n", sender, receiver);
    return written;
  }
  // With own id 3, a message from 8 to 3 and one from 3 to 8 both give partner 8.
  const std::int32_t partner = receiver == ownId ? sender : receiver;
  RecentConversationCalls::Current().RecordRecentMessage(0, partner, 0, 0, time, content);
  // The message manager lists a partner that gained its first one-to-one history.
  if (chatType == 1 || chatType == 2) HistoryCalls::Current().PartnerGainedHistory(1, partner);
  TimingMarks::Mark("log.written");
  return written;
}

LogWrite SaveNoticeToSingleLog(std::int32_t receiver, const QString& style, const QString& content,
                               std::int64_t time) {
  const std::int32_t ownId = ContactModelCalls::Current().OwnRecord().m_nId;
  return SaveToSingleLog(ownId, receiver, kOwnNotice, 1, style, content, time);
}

bool EnsureMultiLog(ChatConversation& chat, const QString& subject, std::int64_t time) {
  if (!HasUserFolder()) return false;
  // A public group is kept under creator 0 and its server id.
  const std::int32_t creator = chat.CreatorId();
  const std::int32_t chatId = chat.ChatId();
  // An existing row ends the work here: its subject and members are not rewritten, and no list is
  // told of a new conversation.
  if (const std::int32_t found = FindMultiLogId(creator, chatId); found != 0) {
    chat.SetMultiLogId(found);
    return true;
  }
  const std::vector<std::int32_t> members = chat.Members();
  QStringList partner;
  for (const std::int32_t id : members)
    partner << QString::number(id);
  // The user goes last: members 5 and 7 with own id 3 give "5,7,3".
  partner << QString::number(chat.OwnId());
  const std::int32_t id =
      InsertMultiLog(creator, chatId, partner.join(u','), subject, TimeOrNow(time));
  if (id == 0) {
    LogError(__FILE__, __LINE__, u"multilog row of %d,%d not made\r\n", creator, chatId);
    return false;
  }
  // Set before the lists are told, so the conversation already knows its row by then.
  chat.SetMultiLogId(id);
  HistoryCalls::Current().MultiPersonLogAdded(
      {id, creator, chatId, partner.join(u','), subject, TimeOrNow(time)});
  std::vector<std::int32_t> others;
  // The recent list gets the members without the user, unlike the stored partner text.
  for (const std::int32_t member : members)
    if (member != chat.OwnId()) others.push_back(member);
  RecentConversationCalls::Current().SaveRecentGroup(creator, chatId, others, subject.left(10));
  return true;
}

LogWrite SaveToMultiLog(ChatConversation& chat, std::int32_t sender, std::int32_t messageType,
                        const QString& style, const QString& content, std::int64_t time) {
  // Tested before EnsureMultiLog, so an empty message does not create a conversation row.
  if (IsEmptyContent(content)) return LogWrite::Empty;
  if (!EnsureMultiLog(chat, content, time)) return LogWrite::Failed;
  const LogWrite written = Inserted(
      InsertMultiLogMessage(chat.MultiLogId(), sender, messageType, style, content, time));
  // A multilog row made just before stays when the message fails; the next message finds it
  // through FindMultiLogId.
  if (written != LogWrite::Stored) {
    LogError(__FILE__, __LINE__, u"multilogatt row of multilog %d not stored\r\n",
             chat.MultiLogId());
    return written;
  }
  // A negative sender is kept as it is in the message row but recorded as 0 in the recent list.
  RecentConversationCalls::Current().RecordRecentMessage(RecentKindOf(chat), sender < 0 ? 0 : sender,
                                                  chat.CreatorId(), chat.ChatId(), time, content);
  return written;
}

}  // namespace ChatLogWriter
