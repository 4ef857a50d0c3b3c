#pragma once
// What the presence, avatar and marked-contact notices (CPresenceNotices) ask of the windows
// around them: repaints of the contact panes, the avatar pictures, the conversation windows'
// participants and the message box window's list. UI thread.

#include <cstdint>

class PresenceNoticeHost {
 public:
  virtual ~PresenceNoticeHost() = default;

  // The list of the contact pane the main window shows.
  virtual void RepaintCurrentPane() = 0;
  virtual void RepaintRecentPane() = 0;
  // The contact's picture file was saved anew: the picture shown for it reloads (own: the
  // main window's own avatar).
  virtual void ReloadAvatar(std::int32_t contactId, bool own) = 0;
  // The shown one-to-one windows of the contact (of everybody for 0) reload their participants.
  virtual void RefreshPersonWindows(std::int32_t contactId) = 0;
  // Every shown conversation window redraws its participants (marks changed).
  virtual void RepaintChatParticipants() = 0;
  // The message box window's list redraws (its pictures), when the window exists.
  virtual void RepaintMessageBoxList() = 0;
};
