#pragma once
// One unread notice that the tray flashes for and the hot key and the tray's double click
// open, kept by value in the process-wide list of pending notices, newest first.

#include <QString>

#include <cstdint>

struct PendingNotice {
  QString title;  // display title
  // What identifies the notice: the session key of a conversation (compared with the open
  // chat windows and the tray's key), or one of the fixed keys "离线消息管理器", "好友验证消息",
  // "群验证消息", "绑定提醒".
  QString key;
  QString text1;
  QString text2;
  QString text3;
  // Sender picture: a standard avatar index, 10000 the sender's own picture, -1 and -2
  // special tray pictures.
  std::int32_t avatarIndex = -1;
  std::int32_t senderId = -1;
  std::int32_t count = 0;      // unread items (1 when created)
  std::int64_t time = 0;       // the message time given by the creator
  std::int32_t creatorId = 0;  // kind 2: the creator of the group or conversation
  std::int32_t chatId = 0;     // kind 2: the conversation's chat id
  // 1 one-to-one, 2 group or multi-person, 3 broadcast, 4 system, 11 to 14 friend and group
  // verification notices.
  std::int32_t kind = 0;
  bool operator==(const PendingNotice&) const = default;
};
