/*
 * Finds avatar files by index and keeps each picture once asked for in one of two process-wide
 * tables, one per tone.
 */
#include "BuiltInAvatars.h"

#include <QHash>

#include <mutex>

#include "AppPaths.h"
#include "PictureHelpers.h"

QString BuiltInAvatarPath(int index) {
  // Padded with zeros to three digits: index 0 gives 001.jpg and index 11 gives 012.jpg.
  return AppPaths::ProgramPath(
      QStringLiteral("skin/header/%1.jpg").arg(index + 1, 3, 10, QLatin1Char('0')));
}

QImage BuiltInAvatarPicture(int index, AvatarTone tone) {
  return AvatarPictureFile(BuiltInAvatarPath(index), tone);
}

QImage AvatarPictureFile(const QString& path, AvatarTone tone) {
  // Keyed by the path, so that a program folder set anew reads its own pictures.
  static std::mutex mutex;
  static QHash<QString, QImage> colour;
  static QHash<QString, QImage> grey;
  // Held through the decoding too, so that two threads asking for one path do not both read it.
  const std::lock_guard lock(mutex);
  QHash<QString, QImage>& pictures = tone == AvatarTone::kGrey ? grey : colour;
  const auto found = pictures.constFind(path);
  if (found != pictures.constEnd()) return *found;
  QImage picture;
  if (tone == AvatarTone::kColour) {
    picture = LoadImageFile(path);
  } else {
    const auto known = colour.constFind(path);
    const QImage source = known != colour.constEnd() ? *known : LoadImageFile(path);
    if (!source.isNull()) picture = MakeBitmapGray(source);
  }
  // A null picture is kept as well, so a missing file is not tried again.
  pictures.insert(path, picture);
  return picture;
}
