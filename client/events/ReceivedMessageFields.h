#pragma once
// The fields of a received message as the message box reads them: the sender as a number,
// the 64-bit server id of the message, whether its font record marks an automatic reply, and
// its style string (bold, italic, underline and strike-out flags, height, colour and face of
// the 80-byte font record; the plain style without one), and its text as logged.

#include <QString>

#include <cstdint>

struct ReceivedMessage;

std::int32_t SenderIdOf(const ReceivedMessage& message);
std::int64_t ServerIdOf(const ReceivedMessage& message);
// The message carries the sender's 80-byte font record.
bool HasFontRecord(const ReceivedMessage& message);
// The automatic-reply byte of the font record is set (any value but 0).
bool IsMarkedAutoReply(const ReceivedMessage& message);
// The automatic-reply byte of the font record is exactly 1.
bool IsAutoReply(const ReceivedMessage& message);
QString StyleOf(const ReceivedMessage& message);
// A received text as the chat log keeps it: typed picture tags broken, the message's picture
// codes rewritten to files of the user's recvpic folder (pictureOwner: whose pictures).
QString LogTextOf(const QString& text, std::int32_t pictureOwner);
