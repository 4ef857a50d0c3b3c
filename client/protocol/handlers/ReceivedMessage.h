#pragma once
// A received message on its way to the main window (posted with kMsgReceivedMessage, 3062, or
// handed back unsent with 3122). The handlers on the process thread fill it; the main window
// takes it into a std::unique_ptr, stores and shows it.

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

struct ReceivedMessage {
  // Kinds: 1 one-to-one, 2 several people (creator and conversation first), 3 broadcast,
  // 4 system, 5 conversation named by its first receiver, 6 OA notice, 7-9 data line.
  int kind = 0;
  // Chat type: 1 a member's chat (74), 12 a visitor conversation (270), 11 a visitor's own
  // message (272, 274, 276), 0 a broadcast.
  int chatType = 0;
  int subKind = 0;
  QString sender;     // the sender's id as decimal text
  QString receivers;  // receiver ids as decimal text joined with commas
  QString content;
  // The font record with one zero byte appended (81 bytes for the default record).
  std::vector<std::uint8_t> font;
  // Picture id → local path of a picture to download.
  std::map<std::uint32_t, QString> picturePaths;
  struct PictureKind {
    std::uint32_t type = 0;
    QString publicPath;  // the local path of a public picture
  };
  std::map<std::uint32_t, PictureKind> pictureKinds;
  std::uint32_t time = 0;   // seconds since 1970
  std::uint8_t notNew = 0;  // 1 for stored and missed messages
  std::array<std::uint8_t, 8> announcedId{};
  std::array<std::uint8_t, 8> messageId{};
  int ownMessage = 1;
  // Delivered by the catch-up request (the messages since the last one received): no
  // automatic reply. Already read: sent by the user himself, nothing to announce.
  bool isCatchUp = false;
  bool alreadyRead = false;
  int contentType = 0;
  std::uint32_t callerValues[3] = {0, 0, 0};
};
