/*
 * Queues one fixed series of requests after a reconnect. Those that fetch changes take their
 * starting times from the SyncSince argument, so it must be filled before the call. The visitor
 * follow-ups go through the host object instead.
 */
#include "ReloginRequests.h"

#include "ChatRequests.h"
#include "CommandNumbers.h"
#include "ContactModelCalls.h"
#include "ContactRequests.h"
#include "CustomGroupRequests.h"
#include "GroupRequests.h"
#include "IncomingEventCalls.h"
#include "OwnConnectionHost.h"
#include "SessionRequests.h"
#include "VisitorRequests.h"

namespace {

constexpr std::uint32_t kOneDay = 86400;

}  // namespace

void SendReloginRequests(const SyncSince& since, OwnConnectionHost& calls) {
  RequestContactIds(since.removedContacts);
  RequestMailDomains(since.presentContacts);
  RequestContactList(since.presentContacts);
  ContactModelCalls::Current().ClearFullListRefreshed();
  RequestPresenceList();
  RequestSendRestrictions();
  RequestTimeWindow();
  RequestFlaggedIds();
  RequestCmd63();
  // The catch-up begins before the messages are requested, so their answers cannot come ahead of
  // it.
  IncomingEventCalls::Current().BeginCatchUp();
  RequestMessagesSince(since.newestGroupMessage);
  RequestLoginTerminals();
  RequestPublicGroups(since.deletedPublicGroups, since.publicGroups);
  SendU32(since.publicGroupAdmins, CMDG_GROUP_ADMINS_REQUEST);
  SendU32(since.contactSettings, CMDG_PERSONAL_SETTINGS_REQUEST);
  SendU32(since.orgConfig, CMDG_ORG_SETTINGS_REQUEST);
  calls.RefreshVisitorsAfterRelogin();
  calls.SendVisitorSessionList();
  RequestPendingVisitors();
  SendU32(since.messageNoHint, CMDG_NO_HINT_REQUEST);
  // The test keeps the subtraction from going below zero: 100000 gives 13600, while 50000 gives 0.
  RequestCustomGroups(since.customGroups > kOneDay ? since.customGroups - kOneDay : 0);
}
