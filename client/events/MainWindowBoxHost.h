#pragma once
// The message box's host in the program: the main window's pending notices and chat windows,
// the contact directory's names, the own record, and the recent pane of the contact panes.
// Whether the message box window is open the program tells it. UI thread.

#include <functional>

#include "MessageBoxHost.h"

class CRecentList;
class ContactPanesForMainWindow;

class MainWindowBoxHost final : public MessageBoxHost {
 public:
  MainWindowBoxHost(CRecentList& recent, const ContactPanesForMainWindow& panes)
      : m_recent(recent), m_panes(panes) {}

  std::int32_t OwnUserId() override;
  QString DisplayName(std::int32_t contactId) override;
  QString ConversationTitle(std::int32_t creatorId, std::int32_t chatId) override;
  PendingNotices* Pending() override;
  void ConversationRead(std::int32_t type, std::int32_t firstId, std::int32_t secondId) override;
  void RepaintRecentPane() override;
  void MessageBoxChanged() override;
  void UpdateRecentItem(std::int32_t kind, std::int32_t fromId, std::int32_t groupSid,
                        std::uint32_t time, const QString& text) override;
  void SetWindowOpen(std::function<bool()> open) { m_windowOpen = std::move(open); }
  bool MessageBoxWindowOpen() override { return m_windowOpen && m_windowOpen(); }
  void FlashMessageBoxWindow() override {}
  void HideMessageBoxTip() override;
  void FlashTray() override;
  void OpenFriendVerifyList() override;

 private:
  CRecentList& m_recent;
  const ContactPanesForMainWindow& m_panes;
  std::function<bool()> m_windowOpen;
};
