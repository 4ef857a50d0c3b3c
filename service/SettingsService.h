#pragma once
// Each user's do-not-notify list (persons and groups), personal settings and the
// organisation configuration. A request is answered to the terminal that asked; a change made
// on one device reaches every session of the user: the full do-not-notify list (169) or the
// personal settings (173) are sent again. The organisation configuration (202 → 203) is product
// type 1, no extra rights and no circle until the test hook changes it for the account's
// organisation and sends 203 to the account's sessions:
//   org-config <account> <product type> <extra rights> <circle>

#include <cstdint>

#include "BodyBytes.h"
#include "ChangeClock.h"
#include "Directory.h"
#include "PersonSettings.h"
#include "RequestFamily.h"

class SettingsService : public RequestFamily {
 public:
  explicit SettingsService(Directory& directory);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void OnNoHintChange(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendNoHintList(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnSettingsChange(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendSettingsList(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendOrgConfig(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

 private:
  // The do-not-notify list (body of 169).
  BodyBytes NoHintList(std::uint32_t userId) const;
  // The personal settings (body of 173).
  BodyBytes SettingsList(std::uint32_t userId) const;
  // The organisation configuration of the user's organisation (body of 172).
  BodyBytes OrgConfig(std::uint32_t userId) const;

  Directory& m_directory;
  PersonSettings m_settings;
  ChangeClock m_clock;
};
