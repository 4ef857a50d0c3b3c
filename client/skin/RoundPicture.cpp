#include "RoundPicture.h"

#include <QPainterPath>

void DrawRoundPicture(QPainter* dc, const QRect& dest, const QImage& picture) {
  if (!dc || picture.isNull() || dest.isEmpty()) return;
  QPainterPath round;
  round.addEllipse(QRectF(dest));
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing);
  dc->setRenderHint(QPainter::SmoothPixmapTransform);
  dc->setClipPath(round, Qt::IntersectClip);
  dc->drawImage(dest, picture);
  dc->restore();
}
