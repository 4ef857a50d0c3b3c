#pragma once
// The administrative lists the service sends at sign-in: the four send-restriction sets, the
// marked contacts and the sign-in time window. The process thread writes them, the windows
// read them; every access takes the lock and readers get copies.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string_view>

struct SignInTimeWindow {
  bool valid = false;
  std::uint32_t firstDay = 0;  // weekdays 1 to 7
  std::uint32_t lastDay = 0;
  std::uint32_t firstSecond = 0;  // seconds of the day, below 86400
  std::uint32_t lastSecond = 0;
};

namespace RestrictionState {

// Kinds of the restriction sets: persons and departments barred from messages, from files.
enum Kind { kMessagePersons = 1, kMessageDepartments = 2, kFilePersons = 3, kFileDepartments = 4 };

void ReplaceSet(int kind, std::set<std::uint32_t> ids);
std::set<std::uint32_t> Set(int kind);

// Marked contacts: id → flag (1 marked).
void ReplaceMarked(const std::set<std::uint32_t>& ids);
void SetMarked(std::uint32_t id, int flag);
// The marks of those of the ids that have one are cleared (flag 0): contacts gone offline. An
// id never marked gets no entry; one lock for all of them.
void ClearMarks(std::span<const std::uint32_t> ids);
std::map<std::uint32_t, int> Marked();
// Whether the contact is marked (flag 1).
bool IsMarked(std::uint32_t id);

// The window of answer 62's text "d1,d2,s1,s2": valid when both days lie in 1 to 7 and both
// seconds below 86400; a text without a comma leaves every value 0.
SignInTimeWindow ParseTimeWindow(std::string_view text);
void SetTimeWindow(const SignInTimeWindow& window);
SignInTimeWindow TimeWindow();

// At log-off: the window is no longer valid and no contact is marked.
void ClearAtLogoff();

}  // namespace RestrictionState
