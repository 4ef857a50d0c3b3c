#pragma once
// Reading the chat body (commands 74, 270, 272-276, and inside stored and missed messages)
// and the broadcast body (command 17) into a ReceivedMessage. Every field is checked against
// the bytes that arrived: a message that runs short is dropped (nothing returned, nothing
// queued or written).
//
// Chat body: kind, sender, n, n receivers, [reserved u32], font length F, F bytes of font,
// text length L, L bytes of UTF-8 text, picture count P, P picture entries. A chat picture
// entry is {type, id, size, name length N, N bytes}; a broadcast picture entry is
// {type, id, length M, M bytes of the picture file}.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ReceivedMessage.h"

// Whether the reserved u32 follows the receivers.
enum class ReservedField {
  kPresent,
  kAbsent,
  kUnlessNotice  // absent for kinds 3, 4 and 6
};

// How a body reached the client and what its record is to carry.
struct ChatDelivery {
  bool fromServer = true;        // false: the client's own message handed back unsent
  bool stored = false;           // a stored or missed message: marked not new
  bool pictureKinds = true;      // fill the picture-kind map (stored commands 20 and 69 do not)
  bool translateIds = false;     // replace former contact ids by current ones (command 69)
  bool kindFiveAllowed = false;  // broadcasts: embedded pictures are also read for kind 5
  std::uint32_t time = 0;        // the record's time, and that of file records when stored
  int chatType = 0;
  std::array<std::uint8_t, 8> messageId{};
  std::array<std::uint8_t, 8> announcedId{};
  int ownMessage = 1;
  bool catchUp = false;  // delivered by the catch-up request; own messages come already read
};

// The voice or video code at the start of a text: 1 "[\INSAUDIOID:<digits>]", 2
// "[\INSVIDEOID:<digits>]", 0 otherwise.
int ClipKindOfText(const QString& text);

// Takes the prefix of a server message off the body: the 8-byte message id (into delivery)
// and the u32 server time. False when the body is too short for it.
bool TakeServerPrefix(std::span<const std::uint8_t>& body, ChatDelivery& delivery,
                      std::uint32_t& serverTime);

// A message read from a body: the record for the main window and the numbers it was made of.
struct ReadMessage {
  std::unique_ptr<ReceivedMessage> record;
  std::uint32_t kind = 0;
  std::uint32_t sender = 0;
  std::vector<std::uint32_t> receivers;
  // A voice broadcast's clip (written already), which the clip worker makes playable.
  QString voiceClip;
};

// A chat body from the kind on. Pictures are queued for download (server messages of kinds
// 1, 2, 3 and 5 only); a single picture whose text carries a clip code makes a voice or video
// message.
std::optional<ReadMessage> ReadChatBody(std::span<const std::uint8_t> body, ReservedField reserved,
                                        const ChatDelivery& delivery);

// A broadcast body from the kind on; embedded pictures are written to the user's recvpic
// folder (a file that cannot be created drops the message, with a log line).
std::optional<ReadMessage> ReadBroadcastBody(std::span<const std::uint8_t> body,
                                             ReservedField reserved, const ChatDelivery& delivery);

// The message-id record of a chat message of this kind; false for kinds without one. Type,
// creator and conversation per kind: 1 (1, sender, 0), 2 (2, receivers[0], receivers[1]),
// 5 (3, 0, receivers[0]), 7/8/9 (18/19/20, sender, receivers[0]).
struct MessageIdFields {
  std::uint32_t messageType = 0;
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
};
bool ChatMessageIdFields(const ReadMessage& message, MessageIdFields& fields);

// Posts a record to the main window: 3062 for a server message, 3122 for an own unsent one.
// A voice broadcast is posted at once too, naming the playable file of its clip, so that it
// takes its place among the received messages (its stamp and the point the next sign-in asks
// from go with it); its clip then goes to the clip worker, which tells the views when the file
// is ready.
void DeliverReadMessage(ReadMessage message, bool fromServer);
