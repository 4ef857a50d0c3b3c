#pragma once
// What the administrators restrict per user, kept in the directory file and enforced by the
// service: to whom a user may not send messages or files, which contacts are marked for him,
// and the weekly time window in which he may sign in.
//
// Tables (created on first use):
//   send_restriction(user_id, kind, target_id)  kind 1 persons and 2 departments barred from
//                                                messages, 3 persons and 4 departments barred
//                                                from files; a person target 0 bars everyone
//   marked_contact(user_id, target_id)
//   sign_in_window(user_id PRIMARY KEY, text)    "d1,d2,s1,s2" as the client receives it

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Directory;

// Creates the tables when they are missing. Throws std::runtime_error.
void EnsureRestrictionTables(Directory& directory);

// True when sender may send a message (files: MaySendFile) to the receiver: the receiver is
// not in the sender's person set, the set is not "everyone" (0), and neither the receiver's
// department nor any department above it is in the sender's department set.
bool MaySend(Directory& directory, std::uint32_t sender, std::uint32_t receiver);
bool MaySendFile(Directory& directory, std::uint32_t sender, std::uint32_t receiver);

// The ids of one restriction set (kind 1 to 4) of the user, ascending.
std::vector<std::uint32_t> RestrictionSet(Directory& directory, std::uint32_t userId, int kind);
// Replaces one restriction set.
void SetRestrictionSet(Directory& directory, std::uint32_t userId, int kind,
                       const std::vector<std::uint32_t>& ids);

std::vector<std::uint32_t> MarkedContacts(Directory& directory, std::uint32_t userId);
// Adds one marked contact; false when it was marked already.
bool AddMarkedContact(Directory& directory, std::uint32_t userId, std::uint32_t targetId);

// The sign-in window text of the user ("" when he has none); an empty text removes it.
std::string SignInWindowText(Directory& directory, std::uint32_t userId);
void SetSignInWindowText(Directory& directory, std::uint32_t userId, std::string_view text);

// A parsed window: weekdays 1 (Monday) to 7 (Sunday), seconds of the day 0 to 86399. A first
// value above the last wraps (Saturday to Monday, 22:00 to 06:00).
struct SignInWindow {
  int firstDay = 0;
  int lastDay = 0;
  std::uint32_t firstSecond = 0;
  std::uint32_t lastSecond = 0;
};
// The window of a text "d1,d2,s1,s2", or nothing when it is not one the client accepts.
std::optional<SignInWindow> ParseSignInWindow(std::string_view text);
bool InsideSignInWindow(const SignInWindow& window, int weekday, std::uint32_t secondOfDay);
// "1001,1002" as a list of ids; "-" is the empty list; nothing when a part is not a number.
std::optional<std::vector<std::uint32_t>> ParseIdList(std::string_view text);

// True when the user has no valid window or the local time lies inside it.
bool SignInAllowed(Directory& directory, std::uint32_t userId, std::time_t now);
