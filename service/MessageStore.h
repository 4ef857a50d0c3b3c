#pragma once
// The messages the service keeps for each receiver, so that a client that was offline (or
// lost a delivery) gets them with the missed-message answer 210 after its request 209.
//
// Table (created on first use):
//   stored_message(receiver_id, message_id, message_type, own, time, inner)
// message_id is the server message id (increasing); request 209 names the newest id the
// client has, and every kept message with a larger id is delivered again. own is 1 when the
// receiver sent the message himself (a copy for his other devices).

#include <cstdint>
#include <span>
#include <vector>

class Directory;

struct StoredMessage {
  std::uint64_t messageId = 0;
  std::uint32_t messageType = 0;
  std::uint32_t own = 0;
  std::uint32_t time = 0;
  std::vector<std::uint8_t> inner;
};

class MessageStore {
 public:
  // Creates the table when missing. Throws std::runtime_error.
  explicit MessageStore(Directory& directory);

  void Keep(std::uint32_t receiverId, const StoredMessage& message);
  // The receiver's messages with an id above sinceId, oldest first.
  std::vector<StoredMessage> Since(std::uint32_t receiverId, std::uint64_t sinceId) const;

 private:
  Directory& m_directory;
};
