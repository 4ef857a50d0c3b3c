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

// The newest update times of contactset and org_conf (0 without rows or when the table cannot
// be read).
std::uint32_t ContactSettingsSince();
std::uint32_t OrgConfigSince();

// Reads every point from the signed-in user's databases: the contact times of kinds 2 and 1
// (GetContactMaxUpdateTime, which also notes them in setup.ini), the newest received group
// message id, the public groups the lists show and the newest update times of publicgroup,
// publicgroup_admin, contactset, org_conf, message_nohint and customgroup. 0 (or no ids)
// where a table is empty or cannot be read.
SyncSince ReadSyncSince();
