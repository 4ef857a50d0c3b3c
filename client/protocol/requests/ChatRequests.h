#pragma once
// The picture entries of a chat message sent with CCommunicate::SendChatMessage.
//
// Chat body (big-endian numbers, n receivers, L text bytes): kind, sender, n, receivers,
// reserved 0, font length 80, the 80-byte font record as it lies in memory, L, the text, the
// number of picture entries, then per picture whose file could be opened {type, id (the
// public id for type 4), file size (low 32 bits), name length N, N bytes of name}. The name
// of a public picture (type 4) is its own name, of any other "<sender>_<picture id>".

#include <QString>

#include <cstdint>

struct ChatPicture {
  std::uint32_t id = 0;    // the chat window's number; its copy lies in sendpic/<id>
  std::uint32_t type = 1;  // 1 a local picture, 4 a public picture kept by the server
  std::uint32_t publicId = 0;
  QString localPath;
  QString name;  // of a public picture
};
