#include "ContactDragCursor.h"

#include <QPixmap>

#include "AppPaths.h"
#include "Log.h"

QCursor ContactDragCursor(bool overChatWindow) {
  const QString path =
      AppPaths::ProgramPath(overChatWindow ? QStringLiteral("skin/cursor/cursor_136.png")
                                           : QStringLiteral("skin/cursor/cursor_137.png"));
  const QPixmap picture(path);
  if (picture.isNull()) {
    LogError(__FILE__, __LINE__, u"drag cursor missing: %s\r\n", path);
    return QCursor(overChatWindow ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
  }
  return QCursor(picture, 0, 0);
}
