/*
 * Reads the pictures of the recent rows from the skin folder on first use and keeps them; later
 * calls hand out the same images, which QImage shares without copying the pixels.
 */
#include "ContactListPictures.h"

#include "AppPaths.h"

namespace {

struct RecentRowFiles {
  std::array<QImage, 5> icons;
  QImage badge;
};

QImage Read(const char* name) {
  return QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/") + QLatin1String(name)));
}

const RecentRowFiles& Files() {
  static const RecentRowFiles files{
      {Read("publicgroup.png"), Read("customgroup.png"), Read("broadcast.png"),
       Read("systemmsg.png"), Read("check.png")},
      Read("numback.png")};
  return files;
}

}  // namespace

void LoadRecentRowPictures(ContactListPictures& pictures) {
  pictures.recentIcons = Files().icons;
  pictures.badgeBack = Files().badge;
}
