/*
 * Gathers the starting points of the synchronisation requests into one SyncSince. The times of
 * contactset and org_conf are queried here; the others come from the helpers of their own tables.
 */
#include "SyncSince.h"

#include "ContactStatements.h"
#include "CustomGroupRequests.h"
#include "RecentStatements.h"
#include "StatementSupport.h"

namespace {

// max() over an empty table still gives one row, holding NULL, which comes out as 0. The 64-bit
// result is cut to the 32 bits that the requests' times have.
std::uint32_t NewestUpdateTime(const QString& select) {
  return static_cast<std::uint32_t>(QueryInt64OnPath(MainDatabasePath(), select));
}

}  // namespace

std::uint32_t ContactSettingsSince() {
  return NewestUpdateTime(QStringLiteral("select max(update_time) from contactset"));
}

std::uint32_t OrgConfigSince() {
  return NewestUpdateTime(QStringLiteral("select max(update_time) from org_conf"));
}

SyncSince ReadSyncSince() {
  const QString mainDb = MainDatabasePath();
  SyncSince since;
  since.removedContacts = GetContactMaxUpdateTime(mainDb, 2);
  since.presentContacts = GetContactMaxUpdateTime(mainDb, 1);
  since.newestGroupMessage = GetMissedMessagesSince(mainDb);
  GetShownPublicGroupSids(since.deletedPublicGroups);
  since.publicGroups = GetPublicGroupMaxUpdateTime();
  since.publicGroupAdmins = GetPublicGroupAdminMaxUpdateTime();
  since.contactSettings = ContactSettingsSince();
  since.orgConfig = OrgConfigSince();
  since.messageNoHint = GetNoHintMaxUpdateTime();
  since.customGroups = GetCustomGroupMaxTime();
  return since;
}
