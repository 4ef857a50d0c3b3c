#pragma once
// The request builders of the do-not-notify list and the personal settings. Any thread.

#include <cstdint>
#include <vector>

// The do-not-notify list and the personal settings (SettingsRequests.cpp).
void SetMessageNoHint(std::uint32_t operation, const std::vector<std::uint32_t>& ids);
void SendPersonalSettings(const std::vector<std::uint32_t>& values);
