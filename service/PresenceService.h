#pragma once
// The organisation and presence family: the contact list (9 → 10, followed by the
// organisation rows 125), the ids of every existing contact (67 → 68), the presence list
// (13 → 14), presence changes (15 both ways, fanned out to the online members of the
// organisation) and the own profile (11 → 12).

#include <cstdint>
#include <map>

#include "CommandNumbers.h"
#include "RequestFamily.h"

class PresenceService : public RequestFamily {
 public:
  // The largest profile record accepted.
  static constexpr std::size_t kMaxProfileSize = 8192;

  // The requests, reached through the request table (RequestDispatch.cpp).
  void OnContactListRequest(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendContactIds(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void SendPresenceList(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void OnPresence(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SaveProfile(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);

  void OnSignedIn(ServiceHub& hub, std::uint32_t userId) override;
  void OnSignedOut(ServiceHub& hub, std::uint32_t userId) override;

 private:
  void SendContactList(ServiceHub& hub, std::uint32_t userId, std::uint32_t since);
  // Records the presence and tells every other online member of the organisation.
  void ChangePresence(ServiceHub& hub, std::uint32_t userId, std::uint32_t presence);

  std::map<std::uint32_t, std::uint32_t> m_presence;  // user id → 1 away, 2 online
};
