#pragma once
// What the message box store and the verification notices ask of the main window around them:
// the own id, contact names, the pending notices whose counts follow the entries', the chat
// window of a conversation read elsewhere, the message box window, and the recent-conversation
// pane that shows the counts and the verification entries. UI thread.

#include <QString>

#include <cstdint>

class PendingNotices;

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;

  virtual std::int32_t OwnUserId() = 0;
  // The contact's display name (empty when the id names nobody).
  virtual QString DisplayName(std::int32_t contactId) = 0;
  // The title the recent pane gives the multi-person conversation ("creator(n人)"); asked at
  // every refresh of the message box window.
  virtual QString ConversationTitle(std::int32_t creatorId, std::int32_t chatId) = 0;
  // The main window's pending notices; null while there is no main window.
  virtual PendingNotices* Pending() = 0;
  // The conversation (1 partner; 2 creator and chat id) was read on another terminal and
  // nothing of it waits: its chat window's key leaves the unread lists and the notices.
  virtual void ConversationRead(std::int32_t type, std::int32_t firstId, std::int32_t secondId) = 0;
  virtual void RepaintRecentPane() = 0;
  // An entry or item came into the message box or left it: what shows whether anything waits
  // looks again. Nothing by default.
  virtual void MessageBoxChanged() {}
  // Adds or updates the recent pane's entry of the kind (5 friend verification, 7 to 10 group
  // verification) for the contact and group.
  virtual void UpdateRecentItem(std::int32_t kind, std::int32_t fromId, std::int32_t groupSid,
                                std::uint32_t time, const QString& text) = 0;
  // The message box window is open (notices then flash it instead of waiting).
  virtual bool MessageBoxWindowOpen() = 0;
  // The recent pane opens its friend verification entry (the list of those messages).
  virtual void OpenFriendVerifyList() = 0;
  virtual void FlashMessageBoxWindow() = 0;
  // Hides the message box's tray pop-up when it shows.
  virtual void HideMessageBoxTip() = 0;
  // Sets the main window's tray-flashing flag: its tray icon flashes while notices are pending.
  virtual void FlashTray() = 0;
};
