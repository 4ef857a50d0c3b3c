#pragma once
// Notices kept in a directory table (id, user_id, command, body) for a user who could not be
// reached, handed over at the user's next sign-in in the order they were kept. A notice handed
// over is deleted; the hand-over stops at the first notice that reaches no session, so the
// rest stay kept, in order, for the sign-in after.

#include <cstdint>
#include <span>
#include <string>

class Directory;
class ServiceHub;

class PendingNotices {
 public:
  // table is a name of the code, never input. Creates the table when missing. Throws
  // std::runtime_error.
  PendingNotices(Directory& directory, const char* table);

  void Keep(std::uint32_t userId, std::uint16_t command, std::span<const std::uint8_t> body);
  // Sends the kept notices to every session of the user, or with signingInOnly to the session
  // that is signing in alone (while the families hear of its sign-in).
  void HandOver(ServiceHub& hub, std::uint32_t userId, bool signingInOnly = false);

 private:
  Directory& m_directory;
  std::string m_table;
};
