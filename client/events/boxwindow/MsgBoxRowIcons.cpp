/*
 * Loads the four fixed pictures into an array and picks a row's icon from them by type, falling
 * back to the sender's avatar.
 */
#include "MsgBoxRowIcons.h"

#include "AppPaths.h"
#include "AvatarCache.h"
#include "PictureHelpers.h"

MsgBoxRowIcons MsgBoxRowIcons::Load() {
  // The order must match the Icon enum, whose values index the loaded images. A file that cannot
  // be read leaves a null QImage in its place.
  static const char16_t* const kFiles[kIconCount] = {
      u"skin/other/customgroup.jpg", u"skin/other/publicgroup.jpg", u"skin/other/broadcast.jpg",
      u"skin/other/check.jpg"};
  MsgBoxRowIcons icons;
  for (int i = 0; i < kIconCount; ++i)
    icons.images[static_cast<std::size_t>(i)] =
        QImage(AppPaths::ProgramPath(QString::fromUtf16(kFiles[i])));
  return icons;
}

QImage MsgBoxRowIcons::For(std::int32_t type, std::int32_t creatorId, std::int32_t senderId,
                           std::int32_t avatarIndex,
                           const std::function<bool(std::int32_t)>& senderOffline) const {
  if (type == 2) return images[creatorId != 0 ? kMultiIcon : kGroupIcon];
  if (type == 3) return images[kBroadcastIcon];
  if (type >= 11 && type <= 14) return images[kVerifyIcon];
  // Reached only by types without a fixed picture, so a sender of -1 does not matter to groups or
  // broadcasts. Likewise only avatars turn grey.
  if (senderId == -1) return {};
  const QImage avatar = AvatarCache::Instance().PictureOrBuiltIn(senderId, avatarIndex);
  return senderOffline && senderOffline(senderId) ? MakeBitmapGray(avatar) : avatar;
}
