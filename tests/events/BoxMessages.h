#pragma once
// Received messages for filling a message box store in tests: kind 1 one-to-one, 2 group or
// multi-person (receivers "creator,chat,members" or a public group's server id), 3 broadcast.

#include <QString>

#include <cstdint>

#include "ReceivedMessage.h"

inline ReceivedMessage BoxMessage(int kind, std::int32_t sender, const QString& receivers,
                                  const QString& content, std::uint32_t time, int contentType = 1) {
  ReceivedMessage message;
  message.kind = kind;
  message.sender = QString::number(sender);
  message.receivers = receivers;
  message.content = content;
  message.time = time;
  message.contentType = contentType;
  return message;
}
