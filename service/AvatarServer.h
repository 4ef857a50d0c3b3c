#pragma once
// The avatar server: the line-oriented text protocol over TCP through which clients fetch the
// pictures that users uploaded (commands 39 and 127, kept in the directory's avatar table).
// It runs its own thread with a poll loop and reads the directory through its own SQLite
// connection (the login server's connection belongs to the service thread).
//
// Every line ends in CR LF and is UTF-8; a line longer than 1023 bytes closes the connection.
//   on connect          → "connect success"
//   sevo_login <account> <digest>
//                       → "* login success", or "* login failed" and the connection closes
//   avatar search [<domain> ]<time>
//                       → "*avatar list", "* id:<id> time:<time>" per person of the domain
//                         (the signed-in account's when none is named) whose picture changed
//                         after <time>, oldest first, then "*ok avatar search done"
//   avatar get <id> / avatar getbig <id>
//                       → "* avatar get <size>", exactly <size> bytes, "* avatar get ok";
//                         size 0 when there is no such picture
// Nothing but sevo_login is answered before the login; anything else gets
// "* unknown command".

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class AvatarServer {
 public:
  // Opens its own connection to the directory file and creates the avatar table when missing.
  // A connection that sends nothing for idleTimeoutMs is closed. Throws std::runtime_error.
  explicit AvatarServer(const std::string& directoryPath, std::int64_t idleTimeoutMs = 180000);
  ~AvatarServer();
  AvatarServer(const AvatarServer&) = delete;
  AvatarServer& operator=(const AvatarServer&) = delete;

  // Listens on 127.0.0.1:port (0: any free port) and starts serving; returns the port bound.
  // Throws std::runtime_error.
  std::uint16_t Start(std::uint16_t port);
  // Ends the thread and closes every connection; safe to call twice.
  void Stop();

 private:
  struct State;
  void Serve();

  std::unique_ptr<State> m_state;
  std::thread m_thread;
};
