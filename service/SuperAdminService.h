#pragma once
// The super administrators of each organisation: the people who manage every public group of
// their organisation. The list lives in the directory (super_admin, with the time of its last
// change in super_admin_change). 151 with the time the client holds is answered with the list
// (152) when the client's copy is not the current one; a change made through the test hook
// sends the new list to every signed-in member of the organisation.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChangeClock.h"
#include "RequestFamily.h"

class SuperAdminService : public RequestFamily {
 public:
  explicit SuperAdminService(Directory& directory);

  // 151 → 152, reached through the request table (RequestDispatch.cpp).
  void SendAdmins(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  // super-admins <account> <ids|->: the super administrators of the account's organisation.
  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

 private:
  // The body of 152: {time of the last change, n, n ids}.
  std::vector<std::uint8_t> AdminList(std::uint32_t organisationId) const;
  std::uint32_t ChangeTime(std::uint32_t organisationId) const;

  Directory& m_directory;
  ChangeClock m_clock;
};
