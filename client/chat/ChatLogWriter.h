#pragma once
// The rows a conversation writes into the chat log of the main database: one-to-one and
// visitor conversations into singlelog, multi-person conversations and public groups into
// their multilog row (made with the first message) and one multilogatt row per message. A
// message of nothing but a line break is not stored. After a row is stored the recent
// conversations record it; a failed write leaves them as they were and is reported to the
// caller, which tells the user. Texts are bound, never written into a statement; no message
// text reaches the program log. UI thread.

#include <QString>

#include <cstdint>

class ChatConversation;

enum class LogWrite { Stored, Empty, Failed };

namespace ChatLogWriter {

// Chat types of singlelog.
inline constexpr std::int32_t kOrdinaryMessage = 1;
inline constexpr std::int32_t kOwnNotice = 2;
inline constexpr std::int32_t kVisitorMessage = 12;

// A message of a one-to-one or visitor conversation; the partner the recent list shows is the
// sender when the receiver is the user, else the receiver.
LogWrite SaveToSingleLog(std::int32_t sender, std::int32_t receiver, std::int32_t chatType,
                         std::int32_t messageType, const QString& style, const QString& content,
                         std::int64_t time);
// A notice the user's side wrote into a one-to-one conversation (chat type 2, from the user).
LogWrite SaveNoticeToSingleLog(std::int32_t receiver, const QString& style, const QString& content,
                               std::int64_t time);
// A message of a multi-person conversation or public group: the conversation's multilog row is
// found or made first (with the content as its subject), so that no message is stored without
// its conversation.
LogWrite SaveToMultiLog(ChatConversation& chat, std::int32_t sender, std::int32_t messageType,
                        const QString& style, const QString& content, std::int64_t time);
// Finds the conversation's multilog row, or makes it: partner the members from entry 2 of the
// member-id list and then the user, the subject, the time (now for 0). The recent multi-person
// conversations keep it named after the subject's first 10 characters. False when the row
// could neither be found nor made.
bool EnsureMultiLog(ChatConversation& chat, const QString& subject, std::int64_t time);

}  // namespace ChatLogWriter
