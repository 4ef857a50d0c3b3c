#pragma once
// The picture entries of a chat message sent with SendChatMessage.
//
// Chat body (big-endian numbers, n receivers, L text bytes): kind, sender, n, receivers,
// reserved 0, font length 80, the 80-byte font record as it lies in memory, L, the text, the
// number of picture entries, then per picture whose file could be opened {type, id (the
// public id for type 4), file size (low 32 bits), name length N, N bytes of name}. The name
// of a public picture (type 4) is its own name, of any other "<sender>_<picture id>".

#include <QString>

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

struct ChatPicture {
  std::uint32_t id = 0;    // the chat window's number; its copy lies in sendpic/<id>
  std::uint32_t type = 1;  // 1 a local picture, 4 a public picture kept by the server
  std::uint32_t publicId = 0;
  QString localPath;
  QString name;  // of a public picture
};

// Chat messages (74, or 270 in a visitor conversation): builds the body, queues the upload
// of every local picture and queues the parts. Kinds 1, 2, 7-9; see ChatRequests.h.
void SendChatMessage(std::uint32_t kind, std::uint32_t sender,
                     const std::vector<std::uint32_t>& receivers,
                     const std::map<std::uint32_t, ChatPicture>& pictures,
                     const QByteArray& textUtf8, const std::array<std::uint8_t, 80>& font,
                     std::uint16_t command);
// A broadcast (17, kind 3) with its pictures embedded (picture id -> file path). False, with
// a log line, when nothing was queued: a body too large to travel.
bool SendBroadcastMessage(std::uint32_t sender, const std::vector<std::uint32_t>& receivers,
                          const std::map<std::uint32_t, QString>& pictures,
                          const QByteArray& textUtf8, const std::array<std::uint8_t, 80>& font);
// Request 209: the messages after the newest received message id.
void RequestMessagesSince(std::int64_t newestId);
