#pragma once
// A friend-group operation that waits for the server's answer, kept under the request's
// sequence number by the pane that sent it.

#include <QString>

#include <cstdint>

struct FriendGroupInfo {
  std::int64_t pcId = 0;
  std::int32_t localId = 0;
  std::int32_t serverId = 0;
  std::int32_t orderId = 0;
  std::int32_t spare1 = 0;
  std::int32_t spare2 = 0;
  QString name{};
};
