#pragma once
// One waiting conversation or broadcast of the message box, kept in the process-wide list of
// entries (and as a row of msgboxmain for the conversations and broadcasts that are stored).
// The in-memory id and the stored row id are separate numbers: a stored row is found by the
// entry's key (partner; creator and chat id) or, for a broadcast, by its own row.

#include <QString>

#include <cstdint>

struct MsgBoxEntry {
  std::int32_t id = -1;
  // The partner (1), the first sender (2) or the broadcaster (3).
  std::int32_t peerId = 0;
  std::int32_t avatarIndex = -1;  // the sender's avatar index for notice entries
  std::int32_t count = 0;         // waiting items as shown to the user
  // 1 one-to-one, 2 group or multi-person, 3 broadcast or system notice.
  std::int32_t type = -1;
  std::int32_t contentType = 1;  // 1 message body, 3 notice line
  std::int32_t creatorId = -1;   // 0 for a public group
  std::int32_t chatId = -1;      // the chat id, or a public group's server id
  std::int64_t lastTime = 0;
  QString name;
  QString subject;
  QString members;
  QString body;
  std::int64_t serverId = 0;
};
