#include "contactviews/panes/PanePictures.h"

#include "AppGlobals.h"
#include "BuiltInAvatars.h"
#include "PictureHelpers.h"
#include "SkinFiles.h"

namespace {

// The number of built-in avatars the list draws (the chooser's and the visitors').
constexpr int kBuiltInAvatars = 71;
constexpr int kTreeImageSize = 16;

QImage SkinPicture(const QString& name) {
  return LoadImageFromPack(name, g_strSkinIndexPath, g_strSkinDataPath);
}

QImage PackIcon(const QString& name, const QString& indexPath, const QString& packPath) {
  return ExtractIconImageFromPack(name, indexPath, packPath, kTreeImageSize);
}

}  // namespace

void LoadPaneSkinPictures(ContactListPictures& pictures) {
  pictures.ringSmall = SkinPicture(QStringLiteral("list_circle.png"));
  pictures.ringLarge = SkinPicture(QStringLiteral("list_circle_big.png"));
  pictures.memberIconsSmall = SkinPicture(QStringLiteral("userlistico_18.png"));
  pictures.memberIconsLarge = SkinPicture(QStringLiteral("userlistico_22.png"));
  pictures.treeImages.resize(6);
  pictures.treeImages[0] =
      PackIcon(QStringLiteral("expanded2.ico"), g_strSkinIndexPath, g_strSkinDataPath);
  pictures.treeImages[1] =
      PackIcon(QStringLiteral("unexpanded2.ico"), g_strSkinIndexPath, g_strSkinDataPath);
}

void LoadPanePictures(ContactListPictures& pictures, bool recentRows) {
  pictures.colourAvatars.clear();
  pictures.greyAvatars.clear();
  // The grey forms are made once per process rather than at every paint of an offline
  // person's row, and every list shares them.
  for (int index = 0; index < kBuiltInAvatars; ++index) {
    pictures.colourAvatars.push_back(BuiltInAvatarPicture(index, AvatarTone::kColour));
    pictures.greyAvatars.push_back(BuiltInAvatarPicture(index, AvatarTone::kGrey));
  }
  LoadPaneSkinPictures(pictures);
  pictures.treeImages[2] =
      PackIcon(QStringLiteral("status_leave.ico"), g_strIconIndexPath, g_strIconDataPath);
  if (recentRows) LoadRecentRowPictures(pictures);
}
