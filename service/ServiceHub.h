#pragma once
// What the request families may do with the signed-in clients: send them commands, ask who
// is online, and reach the directory.

#include <cstdint>
#include <span>
#include <vector>

class Directory;

// One signed-in session of an account, as the terminal list shows it.
struct SignedInTerminal {
  std::uint32_t loginId = 0;   // the service's number of the session, never a user id
  std::uint16_t kind = 0;      // the login's client source: 2 to 7 a phone, else a computer
  std::uint32_t address = 0;   // the peer's IPv4 address
  std::uint32_t location = 0;  // the location code of the login
  std::uint32_t time = 0;      // sign-in time in seconds
  bool asking = false;         // the session whose message is being handled
};

class ServiceHub {
 public:
  virtual ~ServiceHub() = default;
  // Sends the command with its body to every open session of the user (in parts for the
  // server's part commands): for notices, never for the answer to a request. Returns the number of
  // sessions reached: 0 when the user is offline.
  virtual int SendTo(std::uint32_t userId, std::uint16_t command,
                     std::span<const std::uint8_t> body) = 0;
  // Sends an answer to the terminal that asked: the session whose message is being handled
  // (while the families hear of a sign-in, the session that signed in). Returns 1 when it was
  // sent, 0 outside such a message or when that session is closing.
  virtual int Answer(std::uint16_t command, std::span<const std::uint8_t> body) = 0;
  // As SendTo, but leaves out the session whose message is being handled: the user's other
  // terminals.
  virtual int SendToOtherSessions(std::uint32_t userId, std::uint16_t command,
                                  std::span<const std::uint8_t> body) = 0;
  // Sends the log-off notice with the reason to the user's other terminals, which then end.
  // Returns the number of sessions reached.
  virtual int LogOffOtherSessions(std::uint32_t userId, std::uint32_t reason) = 0;
  // The user's open sessions in sign-in order.
  virtual std::vector<SignedInTerminal> Terminals(std::uint32_t userId) const = 0;
  // Sends the log-off notice with the reason to the user's open session with that login id,
  // unless it is the asking one; false when there is none.
  virtual bool LogOffTerminal(std::uint32_t userId, std::uint32_t loginId,
                              std::uint32_t reason) = 0;
  virtual bool IsOnline(std::uint32_t userId) const = 0;
  // Every user with an open session, each once.
  virtual std::vector<std::uint32_t> OnlineUsers() const = 0;
  virtual Directory& GetDirectory() = 0;
  // The monotonic time in milliseconds of the event being handled.
  virtual std::int64_t Now() const = 0;
  // Gives the message being handled its server message id: over UDP the last part of a chat
  // message or broadcast (74, 270, 17) is then acknowledged with 208 {id high, id low, time}
  // instead of a plain acknowledgement. Outside such a message it does nothing.
  virtual void NumberAcknowledgement(std::uint64_t /*messageId*/, std::uint32_t /*time*/) {}
};
