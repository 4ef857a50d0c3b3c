#pragma once
// The icons of the rows that stand for a waiting conversation or notice in the message box's
// lists (the window's and the tray pop-up's): the multi-person, public group, broadcast and
// verification pictures of the program's skin folder (each may be missing), and the sender's
// avatar for everything else. UI thread.

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

struct MsgBoxRowIcons {
  enum Icon { kMultiIcon, kGroupIcon, kBroadcastIcon, kVerifyIcon, kIconCount };
  std::array<QImage, kIconCount> images;

  // The four pictures from the program's skin folder.
  static MsgBoxRowIcons Load();
  // The icon of a row of the type (1 one-to-one, 2 group or multi-person with its creator,
  // 3 broadcast, 11 to 14 group verification): the group pictures, the broadcast picture, the
  // check picture or the sender's avatar (none for sender -1), grey when senderOffline says
  // the sender is offline. Null when missing.
  QImage For(std::int32_t type, std::int32_t creatorId, std::int32_t senderId,
             std::int32_t avatarIndex,
             const std::function<bool(std::int32_t)>& senderOffline = {}) const;
};
