#pragma once
// The transfer tree's context menu as a pure function of what the clicked item is and what
// its file's state is; the window gathers the facts and shows the items. The commands reach
// the window's command handler.

#include <QString>

#include <cstdint>
#include <vector>

namespace TransferCommand {
inline constexpr int kCancelRoot = 40020;
inline constexpr int kCancelAndClose = 40021;
inline constexpr int kCancelGroup = 40022;
inline constexpr int kResendGroup = 40023;
inline constexpr int kCancelReceiver = 40024;
inline constexpr int kResendReceiver = 40025;
inline constexpr int kCloseRoot = 40026;
inline constexpr int kPauseUpload = 40027;
inline constexpr int kCancelOfflineReceiver = 40028;
inline constexpr int kResendOfflineReceiver = 40029;
inline constexpr int kOfflineGroup = 40050;
inline constexpr int kOfflineReceiver = 40051;
inline constexpr int kResumeUpload = 40052;
}  // namespace TransferCommand

struct TransferMenuFacts {
  std::int32_t kind = 0;  // 0 root, 1 group, 2 receiver
  int group = 0;          // the clicked group, or the group that holds the receiver
  bool folder = false;
  bool serverKnown = false;  // the offline-file server
  int receivers = 0;         // the clicked group's receivers
  // A root: the receivers still under way (groups 0 and 1, and group 5 while it reads
  // "发送离线文件" and its upload is not complete).
  int activeReceivers = 0;
  bool uploadUnfinished = false;  // IsUploadUnfinished of the item
  bool uploadPaused = false;
  bool left = false;             // the user left the session
  bool anyStillMember = false;   // a group: one of its receivers is still a member
  bool stillMember = false;      // a receiver: still a member
  bool contactKnown = false;
  bool contactOnline = false;
  bool inOfflineUpload = false;  // the receiver is among this window's offline receivers of the file
};

struct TransferMenuItem {
  QString text;
  int command = 0;
  bool withImage = false;  // menu image 13
  bool operator==(const TransferMenuItem&) const = default;
};

std::vector<TransferMenuItem> TransferTreeMenu(const TransferMenuFacts& facts);
