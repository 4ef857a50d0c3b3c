#pragma once
// The ids of received messages: an id travels as 8 raw bytes read as one little-endian 64-bit
// number (the number the server announced with command 208). Duplicate checks look in the
// sets loaded at sign-in (announced ids, the newest received ids), in the ids recorded since,
// and, for ids older than the loaded ones, in the user's database.

#include <cstdint>

std::int64_t MessageIdFromBytes(const std::uint8_t* bytes);

// True when command 208 announced the id: the message is the user's own, sent from here.
bool IsAnnouncedMessageId(std::int64_t id);
// True when a message with this id was received before (in this session or any earlier one).
bool IsReceivedMessageId(std::int64_t id);
// The same for a message that arrived (live, or missed and fetched) and is dropped when true:
// logs "repeat recv msg recvsid <id> msgtype <type>". A message is shown and stored once,
// whichever copies of it come and by whichever way.
bool IsRepeatedMessage(std::int64_t id, std::uint32_t messageType);

// Records a received message: posts its id record to the main window (which stores it in
// message_sid_recv) and remembers it for the duplicate checks of this session.
void RecordReceivedMessageId(std::int64_t id, std::uint32_t messageType, std::uint32_t time,
                             std::uint32_t creatorId, std::uint32_t chatId);
