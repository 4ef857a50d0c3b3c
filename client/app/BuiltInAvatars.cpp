#include "BuiltInAvatars.h"

#include <QHash>

#include <mutex>

#include "AppPaths.h"

QString BuiltInAvatarPath(int index) {
  return AppPaths::ProgramPath(
      QStringLiteral("skin/header/%1.jpg").arg(index + 1, 3, 10, QLatin1Char('0')));
}

QImage BuiltInAvatarPicture(int index) {
  // Keyed by the path, so that a program folder set anew reads its own pictures.
  static std::mutex mutex;
  static QHash<QString, QImage> pictures;
  const QString path = BuiltInAvatarPath(index);
  const std::lock_guard lock(mutex);
  const auto found = pictures.constFind(path);
  if (found != pictures.constEnd()) return *found;
  const QImage picture(path);
  pictures.insert(path, picture);
  return picture;
}
