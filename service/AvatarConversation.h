#pragma once
// One connection of the avatar server as its text protocol sees it (see AvatarServer.h): the
// bytes received, the answers waiting to go out and the account signed in. It has no socket:
// the server hands it what arrived and sends what it wrote.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Directory.h"

class AvatarConversation {
 public:
  // A line longer than this closes the connection.
  static constexpr std::size_t kMaxLine = 1023;
  // While this much output waits, further lines wait unread.
  static constexpr std::size_t kMaxPendingOutput = 1 << 20;

  // Starts with the greeting in the output.
  explicit AvatarConversation(Directory& directory);

  // Takes bytes that arrived and answers the complete lines among them.
  void Receive(std::string_view bytes);
  // Answers the complete lines received while the output is below its bound.
  void AnswerLines();

  // What waits to be sent; the server erases what went out.
  std::string output;
  // Close once the output is out.
  bool closing = false;

 private:
  void Answer(std::string_view line);

  Directory& m_directory;
  std::string m_input;
  std::optional<Account> m_account;
};
