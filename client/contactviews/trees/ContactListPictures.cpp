#include "contactviews/trees/ContactListPictures.h"

#include "AppPaths.h"

namespace {

struct RecentRowFiles {
  QString folder;  // the program folder they were read from
  std::array<QImage, 5> icons;
  QImage badge;
};

QImage Read(const char* name) {
  return QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/") + QLatin1String(name)));
}

// Read once per program folder (the pictures of another folder are read anew).
const RecentRowFiles& Files() {
  static RecentRowFiles files;
  if (files.folder != AppPaths::ProgramFolder() || files.folder.isEmpty()) {
    files = {AppPaths::ProgramFolder(),
             {Read("publicgroup.png"), Read("customgroup.png"), Read("broadcast.png"),
              Read("systemmsg.png"), Read("check.png")},
             Read("numback.png")};
  }
  return files;
}

}  // namespace

void LoadRecentRowPictures(ContactListPictures& pictures) {
  pictures.recentIcons = Files().icons;
  pictures.badgeBack = Files().badge;
}
