#pragma once
// The record of every item of a conversation's transfer tree: one file or folder sent to the
// members (the root), its six state groups and one receiver item per member under the group
// that matches his progress. Every item of one file carries a copy of the root's record with
// its own kind (and the receiver's id). UI thread.

#include <QString>

#include <array>
#include <cstdint>

#include "TreeItemWalk.h"

namespace TransferGroup {
inline constexpr int kWaiting = 0;    // "等待接收"
inline constexpr int kSending = 1;    // "发送中"
inline constexpr int kReceived = 2;   // "接收成功"
inline constexpr int kFailed = 3;     // "传输失败"
inline constexpr int kCancelled = 4;  // "取消传输"
inline constexpr int kOffline = 5;    // "发送离线文件" or "未发送"
inline constexpr int kCount = 6;
}  // namespace TransferGroup

struct MultiFileNode {
  enum Kind : std::int32_t { kRoot = 0, kGroup = 1, kReceiver = 2 };
  std::int32_t kind = kRoot;
  std::uint32_t memberId = 0;
  std::uint32_t fileId = 0;
  std::int64_t size = 0;
  QString path;
  std::array<HTREEITEM, TransferGroup::kCount> groups{};
  std::uint8_t isFolder = 0;
  std::uint8_t offlinePaused = 0;
};
