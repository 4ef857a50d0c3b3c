#pragma once
// The rows the message box window lists: the waiting entries newest first with the name each
// row shows, and the verification requests newest first as entry records. Pure functions over
// the store's lists and the names the window knows.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "MsgBoxListModel.h"

struct MsgBoxNaming {
  std::int32_t ownId = 0;
  // A contact's display text (empty for nobody) and avatar index (-1 for nobody).
  std::function<QString(std::int32_t)> displayName;
  std::function<std::int32_t(std::int32_t)> avatarIndex;
  // A public group's name by its server id (empty when unknown).
  std::function<QString(std::int32_t)> groupName;
  // A multi-person conversation's title by its creator and chat id, as the recent list names
  // it (empty when unknown).
  std::function<QString(std::int32_t, std::int32_t)> conversationTitle;
};

// The texts of a system notice about the user's own broadcast: with a body the broadcast
// failed, without one sending was refused.
inline constexpr char16_t kOwnBroadcastFailed[] = u"系统提示：广播消息发送失败！";
inline constexpr char16_t kOwnSendingRefused[] = u"系统提示：禁止发送消息！";

// The entries sorted by last time, newest first (equal times keep the store's order), each with
// its shown name and, when it has none, the contact's avatar index. A person's entry is named
// by the sender, a public group's by the group ("群号：n" while its name is unknown), a
// multi-person conversation's by its title (the sender's name while it has none).
std::vector<MsgBoxListRow> RecentRows(const std::vector<MsgBoxEntry>& entries,
                                      const MsgBoxNaming& naming);
// The requests sorted by time, newest first (equal times keep their order), as entry records:
// id the index in that order, the peer, its name and avatar, count 1, the request's type, its
// group as creator, its time and its remark as subject.
std::vector<MsgBoxListRow> RequestRows(const std::vector<VerifyMessage>& records,
                                       const MsgBoxNaming& naming);
// The requests in the order RequestRows lists them.
std::vector<VerifyMessage> SortedRequests(const std::vector<VerifyMessage>& records);
