#pragma once
// The presence notices' host in the program: the contact panes, the avatar cache and the main
// window's own avatar, the main window's conversation windows and the message box window. UI
// thread.

#include "PresenceNoticeHost.h"

class MessageBoxWindowHolder;

class MainWindowPresenceHost final : public PresenceNoticeHost {
 public:
  explicit MainWindowPresenceHost(MessageBoxWindowHolder& box) : m_box(box) {}

  // The list of the pane of the main window's current tab repaints.
  void RepaintCurrentPane() override;
  void RepaintRecentPane() override;
  void ReloadAvatar(std::int32_t contactId, bool own) override;
  void RefreshPersonWindows(std::int32_t contactId) override;
  void RepaintChatParticipants() override;
  void RepaintMessageBoxList() override;

 private:
  MessageBoxWindowHolder& m_box;
};
