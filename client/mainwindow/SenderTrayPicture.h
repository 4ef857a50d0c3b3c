#pragma once
// The picture the tray flashes for the newest pending conversation: a phone for a sender who is
// online on a mobile device only, else the sender's own picture (avatar 10000) or built-in
// avatar, as a 16 x 16 icon. UI thread.

#include <QIcon>

#include <cstdint>

struct ContactInfo;

// sender is the looked-up record of the notice's sender (m_nId -1 when nobody was found);
// avatarIndex the notice's picture index. A null icon when no picture is found.
QIcon SenderTrayPicture(const ContactInfo& sender, std::int32_t senderId, std::int32_t avatarIndex);
