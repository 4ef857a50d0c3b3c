#pragma once
// The points from which the synchronisation requests after a sign-in ask for changes: the
// newest change of each kind that the user's databases hold.

#include <cstdint>
#include <vector>

struct SyncSince {
  std::uint32_t removedContacts = 0;  // contacts of kind 2
  std::uint32_t presentContacts = 0;  // contacts of kind 1
  std::int64_t newestGroupMessage = 0;
  std::vector<std::uint32_t> deletedPublicGroups;
  std::uint32_t publicGroups = 0;
  std::uint32_t publicGroupAdmins = 0;
  std::uint32_t contactSettings = 0;
  std::uint32_t orgConfig = 0;
  std::uint32_t messageNoHint = 0;
  std::uint32_t customGroups = 0;
};
