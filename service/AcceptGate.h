#pragma once
// Takes connections from a listening socket without spinning when descriptors run out.
//
// A connection is held only while kHeadroom descriptors stay free for the service's own needs
// (the directory's journal, the random source): one whose descriptor lies within kHeadroom of
// the limit (RLIMIT_NOFILE; descriptors are numbered lowest free first) is closed at once. For
// descriptors taken elsewhere, it also holds one reserve descriptor. When accept fails for want of
// descriptors (EMFILE or ENFILE), the reserve is given up, the waiting connection taken and closed
// at once (its peer sees the connection end instead of waiting in the backlog) and the reserve
// taken back. When even that is not possible the listener rests for kRestMs: the loop leaves it out
// of its poll set until then, instead of polling a socket that stays readable.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

class AcceptGate {
 public:
  static constexpr std::int64_t kRestMs = 250;
  static constexpr int kHeadroom = 16;

  // name: the server's name in the log.
  explicit AcceptGate(std::string name);
  ~AcceptGate();
  AcceptGate(const AcceptGate&) = delete;
  AcceptGate& operator=(const AcceptGate&) = delete;

  // One waiting connection (non-blocking, close-on-exec) with its peer, or -1 when none waits
  // or none can be taken now.
  int Accept(int listenFd, sockaddr_in* peer, std::int64_t now);
  // Whether the loop polls the listener at this time.
  bool Listening(std::int64_t now) const { return now >= m_restUntil; }
  // When a resting listener is polled again; nothing while it is not resting.
  std::optional<std::int64_t> RestsUntil(std::int64_t now) const;
  // The connections closed at once for want of descriptors or of headroom.
  std::uint64_t Refused() const { return m_refused; }

 private:
  std::string m_name;
  int m_limit = 0;  // the first descriptor number a connection may not have
  int m_reserve = -1;
  std::int64_t m_restUntil = 0;
  std::uint64_t m_refused = 0;
};
