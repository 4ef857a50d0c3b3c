#pragma once
// The personal-settings and organisation-configuration answers, applied on the
// user-interface thread with the copies relayed to the main window (message 3131).

#include <cstdint>

#include "ConnectionMessages.h"

// The organisation configuration: the record posted with 3095 sub-codes 15 and 16 (heap,
// freed by the main window) and the main window's current values.
struct OrgConfigRecord {
  std::uint32_t productType = 1;
  std::uint32_t orgType = 2;
  std::uint32_t privQ = 0;
  std::uint32_t isCircle = 0;
  std::uint32_t updateTime = 0;
  bool operator==(const OrgConfigRecord&) const = default;
};

// The main window's current organisation values (user-interface thread only); it keeps the
// record of sub-code 16 and applies those of sub-code 15 here.
OrgConfigRecord& CurrentOrgConfig();

void OnPersonalSettingAck(const PacketCopy& copy);  // 171
void OnPersonalSetting(const PacketCopy& copy);     // 173
void OnOrgConfig(const PacketCopy& copy);           // 203
