/*
 * Chooses the tray icon by trying sources in turn: the phone icon from the icon pack, the sender's
 * picture file in the user folder, then the built-in avatars. The phone test and the built-in
 * avatars read g_sharedPictures, so LoadSharedPictures must have filled it before.
 */
#include "SenderTrayPicture.h"

#include <QPixmap>

#include "AppGlobals.h"
#include "ContactInfo.h"
#include "PictureHelpers.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "SkinFiles.h"

namespace {

constexpr std::int32_t kOwnPicture = 10000;
constexpr int kTraySize = 16;

QIcon TrayIconOf(const QImage& picture) {
  if (picture.isNull()) return {};
  return QIcon(QPixmap::fromImage(
      picture.scaled(kTraySize, kTraySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

QImage BuiltIn(std::size_t index) {
  const std::vector<QImage>& avatars = g_sharedPictures.avatars;
  return index < avatars.size() ? avatars[index] : QImage();
}

}  // namespace

QIcon SenderTrayPicture(const ContactInfo& sender, std::int32_t senderId,
                        std::int32_t avatarIndex) {
  // The small terminal icons only act as a condition here; the icon itself comes from the pack,
  // and if it cannot be extracted the avatar is used.
  if (sender.m_nId != -1 && sender.m_nState == 0 && sender.m_nPhoneState == 2 &&
      !g_sharedPictures.smallTerminalIcons.empty()) {
    const QIcon phone = ExtractIconFromPack(QStringLiteral("tray_phone.ico"), g_strIconIndexPath,
                                            g_strIconDataPath);
    if (!phone.isNull()) return phone;
  }
  if (avatarIndex == kOwnPicture) {
    const QImage own = LoadImageFile(SessionPaths::UserFolder() +
                                     QStringLiteral("/avatar/avatar_%1").arg(senderId));
    // Without a readable own picture the first built-in avatar stands in.
    return TrayIconOf(own.isNull() ? BuiltIn(0) : own);
  }
  // Negative indexes end here, before the cast to an unsigned type; one past the end gives a null
  // image in BuiltIn and so a null icon.
  if (avatarIndex < 0) return {};
  return TrayIconOf(BuiltIn(static_cast<std::size_t>(avatarIndex)));
}
