#include "BuiltInAvatars.h"

#include "AppPaths.h"

QString BuiltInAvatarPath(int index) {
  return AppPaths::ProgramPath(
      QStringLiteral("skin/header/%1.jpg").arg(index + 1, 3, 10, QLatin1Char('0')));
}
