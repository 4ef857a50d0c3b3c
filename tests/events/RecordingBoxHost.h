#pragma once
// The message box's host for the store's tests: a pending-notice list of its own, the own id
// 1000, names "名<id>", and a record of the conversations read elsewhere, the recent entries,
// the repaints, what the test does at each change of the lists, and the flashes of a message box
// window that the test opens or closes, and the times the tray was set flashing.

#include <QString>
#include <QStringList>

#include <functional>
#include <tuple>
#include <vector>

#include "MessageBoxHost.h"
#include "PendingNotices.h"

class RecordingBoxHost final : public MessageBoxHost {
 public:
  struct RecentItem {
    std::int32_t kind;
    std::int32_t fromId;
    std::int32_t groupSid;
    std::uint32_t time;
    QString text;
  };

  std::int32_t OwnUserId() override { return ownId; }
  std::int32_t ownId = 1000;  // the signed-in user
  QString DisplayName(std::int32_t contactId) override {
    return QStringLiteral("名%1").arg(contactId);
  }
  QString ConversationTitle(std::int32_t creatorId, std::int32_t chatId) override {
    return QStringLiteral("名%1(%2)").arg(creatorId).arg(chatId);
  }
  PendingNotices* Pending() override { return &pending; }
  void ConversationRead(std::int32_t type, std::int32_t firstId, std::int32_t secondId) override {
    read.emplace_back(type, firstId, secondId);
  }
  void RepaintRecentPane() override { ++repaints; }
  void MessageBoxChanged() override {
    if (onChanged) onChanged();
  }
  void UpdateRecentItem(std::int32_t kind, std::int32_t fromId, std::int32_t groupSid,
                        std::uint32_t time, const QString& text) override {
    recent.push_back({kind, fromId, groupSid, time, text});
  }
  bool MessageBoxWindowOpen() override { return windowOpen; }
  void FlashMessageBoxWindow() override { ++flashes; }
  void HideMessageBoxTip() override { ++tipsHidden; }
  void FlashTray() override { ++trayFlashes; }
  void OpenFriendVerifyList() override { ++friendListsOpened; }

  PendingNotices pending;
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> read;
  std::vector<RecentItem> recent;
  int repaints = 0;
  std::function<void()> onChanged;  // at each change the store tells of
  bool windowOpen = false;
  int flashes = 0;
  int tipsHidden = 0;
  int trayFlashes = 0;  // the times the tray-flashing flag was set
  int friendListsOpened = 0;
};
