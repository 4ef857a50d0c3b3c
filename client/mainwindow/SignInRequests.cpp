/*
 * Reads the newest local update times and queues the requests that start from them, so that later
 * changes can be fetched. The work is split in two functions, contacts apart from the rest, and
 * within each the order of the calls is the order of the queue.
 */
#include "SignInRequests.h"

#include <vector>

#include "ChatRequests.h"
#include "CommandNumbers.h"
#include "ContactModelCalls.h"
#include "ContactModelState.h"
#include "ContactRequests.h"
#include "ContactStatements.h"
#include "CustomGroupRequests.h"
#include "FriendRequests.h"
#include "GroupRequests.h"
#include "IncomingEventCalls.h"
#include "RecentStatements.h"
#include "ReplyRequests.h"
#include "SessionRequests.h"
#include "StatementSupport.h"
#include "SyncSince.h"
#include "VisitorRequests.h"

void SendContactSignInRequests() {
  const QString mainDb = MainDatabasePath();
  // Two separate times are read: the id request starts from the one for 2, while the mail domains
  // and the contact list share the one for 1. SendReloginRequests passes removedContacts and
  // presentContacts in the same places.
  RequestContactIds(GetContactMaxUpdateTime(mainDb, 2));
  const std::uint32_t contactsSince = GetContactMaxUpdateTime(mainDb, 1);
  RequestMailDomains(contactsSince);
  RequestContactList(contactsSince);
  ContactModelCalls::Current().ClearFullListRefreshed();
  RequestPresenceList();
}

void SendSignInRequests() {
  const QString mainDb = MainDatabasePath();
  // Friend groups exist only where friendship matters; the time is read in every case.
  const std::uint32_t groupingSince = GetGroupingMaxUpdateTime(mainDb);
  if (ContactModelState::Instance().orgType.load() == 2) RequestFriendGroups(groupingSince);
  RequestFriendSync(GetFriendMaxUpdateTime(mainDb));
  RequestSendRestrictions();
  RequestTimeWindow();
  RequestFlaggedIds();
  RequestCmd63();
  IncomingEventCalls::Current().SendVisitorSessionList();
  RequestPendingVisitors();
  SendU32(ContactSettingsSince(), CMDG_PERSONAL_SETTINGS_REQUEST);
  SendU32(OrgConfigSince(), CMDG_ORG_SETTINGS_REQUEST);
  RequestCustomGroupsAtSignIn();
  std::vector<std::uint32_t> deletedGroups;
  GetShownPublicGroupSids(deletedGroups);
  RequestPublicGroups(deletedGroups, GetPublicGroupMaxUpdateTime());
  SendU32(GetPublicGroupAdminMaxUpdateTime(), CMDG_GROUP_ADMINS_REQUEST);
  SendU32(GetNoHintMaxUpdateTime(), CMDG_NO_HINT_REQUEST);
  RequestLoginTerminals();
  // As in SendReloginRequests, the catch-up has to begin before the messages are requested.
  IncomingEventCalls::Current().BeginCatchUp();
  // The starting point comes from FixMissedMessagesPoint and not from a plain newest time as in
  // the requests below.
  RequestMessagesSince(FixMissedMessagesPoint(mainDb));
  // Replies and files each start from the time of their own table, so one table that lags behind
  // does not move the others' starting points.
  RequestPrivateReplies(GetTableMaxUpdateTime(mainDb, SyncTable::PrivateReply));
  RequestPublicReplies(GetTableMaxUpdateTime(mainDb, SyncTable::PublicReply));
  RequestPublicFiles(GetTableMaxUpdateTime(mainDb, SyncTable::PublicFile));
}
