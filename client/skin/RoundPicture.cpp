/*
 * Draws a picture as a disc, copying a ready-made form from the cache where possible and clipping
 * directly otherwise.
 */
#include "RoundPicture.h"

#include <QPainterPath>

#include "PictureHelpers.h"
#include "RoundPictureCache.h"

namespace {

// Scales the picture into dest under a clip to the inscribed circle.
void PaintClippedToCircle(QPainter& dc, const QRectF& dest, const QImage& picture) {
  QPainterPath round;
  round.addEllipse(dest);
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing);
  dc.setRenderHint(QPainter::SmoothPixmapTransform);
  // Intersecting keeps the caller's clip in force, so a partial repaint stays within its region.
  dc.setClipPath(round, Qt::IntersectClip);
  dc.drawImage(dest, picture);
  dc.restore();
}

}  // namespace

void DrawRoundPicture(QPainter* dc, const QRect& dest, const QImage& picture, PictureTone tone) {
  if (!dc || picture.isNull() || dest.isEmpty()) return;
  // A cached form is rendered for one exact pixel size, so it is copied only under a transform
  // that does not resample it.
  if (dc->combinedTransform().type() <= QTransform::TxTranslate) {
    const qreal ratio = dc->device() ? dc->device()->devicePixelRatio() : 1.0;
    const QImage round = RoundPictureCache::Instance().RoundForm(picture, dest.size(), ratio, tone);
    if (!round.isNull()) dc->drawImage(dest.topLeft(), round);
    return;
  }
  PaintClippedToCircle(*dc, QRectF(dest),
                       tone == PictureTone::kGrey ? MakeBitmapGray(picture) : picture);
}
