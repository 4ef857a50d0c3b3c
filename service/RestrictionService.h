#pragma once
// The administrative lists of a user: the send restrictions (57 → four 58), the marked
// contacts (59 → 60, 65 when one is added), the sign-in time window (61 → 62), request 63
// (→ 64) and the departments the organisation view shows (135, sent only through its verb).
// Test-hook verbs change them while the user is signed in:
//   restrict <account> <kind 1-4> <ids|->     replaces a restriction set, sends its 58
//   mark <account> <id>                       marks a contact, sends 65
//   signin-window <account> <d1,d2,s1,s2|->   sets or removes the window, sends 62
//   show-departments <account> <ids|->        sends 135: the organisation view shows these
//                                             departments of the account's organisation

#include "RequestFamily.h"

class RestrictionService : public RequestFamily {
 public:
  explicit RestrictionService(Directory& directory);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void SendRestrictions(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendMarkedContacts(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendTimeWindow(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendSignal(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;
};
