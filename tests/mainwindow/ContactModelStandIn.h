/*
 * Writes what reaches the contact model to CallRecorder under "contact model", from two sources:
 * direct calls through the overrides, and window messages through the routes set up in the
 * constructor. Both end in the same Record, so a test sees them in the order in which they came.
 * Handing out the own record is the one call that leaves no line.
 */
#pragma once
// The recording stand-in of the contact model (CallRecorder.h): it keeps an own record of its
// own and records every other call and the model's messages (routed to it while it lives).

#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "MessageRoutes.h"

class ContactModelStandIn final : public ContactModelCalls {
 public:
  ContactModelStandIn() {
    // Those that carry a record are recorded only with it.
    m_routes.OnFamily(
        {kMsgContactRows, kMsgOrganisationRows, kMsgContactUpdate, kMsgPresenceChanged,
         kMsgPresenceList, kMsgDomainRecord, kMsgDomainGroupRecord, kMsgFriendGroupEvent},
        [](UINT message, WPARAM wParam, LPARAM lParam) {
          // A message of this family with a zero lParam leaves no trace. The handler needs no
          // captured object because RecordMessage is static.
          if (lParam) RecordMessage(message, wParam);
        });
    // These messages are recorded whatever their lParam is.
    m_routes.OnFamily({kMsgContactListDone, kMsgDomainListDone, kMsgDomainListEmpty},
                      [](UINT message, WPARAM wParam, LPARAM) { RecordMessage(message, wParam); });
  }
  // Hands out the member itself, so what a caller writes into it is there at the next call.
  ContactInfo& OwnRecord() override { return m_own; }
  void MarkAllOffline() override { Record(u"mark every contact offline"); }
  void CacheContactAvatar(std::int32_t contactId, const QString&) override {
    Record(QStringLiteral("cache the picture of contact %1").arg(contactId));
  }
  void SetContactOffline(std::int32_t contactId) override {
    Record(QStringLiteral("mark contact %1 offline").arg(contactId));
  }
  void ClearFullListRefreshed() override { Record(u"clear the full-list mark"); }
  void ClearAvatarsRefreshed() override { Record(u"clear the avatar-refresh mark"); }
  void LoadOrgConfig() override { Record(u"load the organisation configuration"); }
  void StartAvatarPreload() override { Record(u"preload the avatars of the listed contacts"); }
  // Reports that no row was read and leaves the own record as it was; a test that needs values
  // there has to set them through OwnRecord.
  bool LoadOwnContact(std::int32_t ownId) override {
    Record(QStringLiteral("read the own row of %1").arg(ownId));
    return false;
  }
  void OwnContactChanged() override { Record(u"show the own person anew"); }

  void OpenGroupAdministration() override { Record(u"open the group administration"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"contact model", what); }
  // Message and wParam are written as plain numbers: message 1025 with wParam 3 gives "handle
  // message 1025 (3)".
  static void RecordMessage(UINT message, WPARAM wParam) {
    Record(QStringLiteral("handle message %1 (%2)").arg(message).arg(wParam));
  }

  ContactInfo m_own;
  MessageRouteSet m_routes;
};
