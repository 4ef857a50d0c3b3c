/*
 * Paints one cell of a picture loaded on the first call and reused by later ones.
 */
#include "NoticeIcon.h"

#include <QImage>
#include <QPainter>

#include "AppPaths.h"

void DrawNoticeIcon(QPainter* dc) {
  static const QImage icon(AppPaths::ProgramPath(QStringLiteral("skin/kiv_msgbox.png")));
  if (!icon.isNull()) dc->drawImage(QRect(30, 58, 44, 44), icon, QRect(0, 0, 44, 44));
}
