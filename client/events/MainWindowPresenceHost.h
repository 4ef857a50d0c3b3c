#pragma once
// The presence notices' host in the program: the contact panes, the avatar cache and the main
// window's own avatar, and the main window's conversation windows. UI thread.

#include "PresenceNoticeHost.h"

class MainWindowPresenceHost final : public PresenceNoticeHost {
 public:
  // Every pane's list repaints (the one shown among them).
  void RepaintCurrentPane() override;
  void RepaintRecentPane() override;
  void ReloadAvatar(std::int32_t contactId, bool own) override;
  void RefreshPersonWindows(std::int32_t contactId) override;
  void RepaintChatParticipants() override;
};
