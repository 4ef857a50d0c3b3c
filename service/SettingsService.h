#pragma once
// Each user's do-not-notify list (persons and groups), personal settings and the
// organisation configuration. A change made on one device reaches every session of the user:
// the full do-not-notify list (169) or the personal settings (173) are sent again.

#include <cstdint>

#include "ChangeClock.h"
#include "Directory.h"
#include "PersonSettings.h"
#include "RequestFamily.h"

class SettingsService : public RequestFamily {
 public:
  explicit SettingsService(Directory& directory);

  bool Handle(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) override;

 private:
  void OnNoHintChange(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendNoHintList(ServiceHub& hub, std::uint32_t userId);
  void OnSettingsChange(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendSettings(ServiceHub& hub, std::uint32_t userId);
  void SendOrgConfig(ServiceHub& hub, std::uint32_t userId);

  Directory& m_directory;
  PersonSettings m_settings;
  ChangeClock m_clock;
};
