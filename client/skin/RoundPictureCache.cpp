/*
 * Keeps finished round pictures in a list ordered by last use, with a hash map of list iterators
 * for lookup. A miss renders the form, puts it at the front and trims from the back. The circle
 * masks live in a separate map that the capacity does not limit; Clear empties it too.
 */
#include "RoundPictureCache.h"

#include <QHashFunctions>
#include <QPainter>

#include "PictureHelpers.h"

RoundPictureCache& RoundPictureCache::Instance() {
  static RoundPictureCache cache;
  return cache;
}

RoundPictureCache::RoundPictureCache(std::size_t capacity) : m_capacity(capacity) {}

std::size_t RoundPictureCache::KeyHash::operator()(const Key& key) const {
  return qHashMulti(0, key.picture, key.width, key.height, key.ratio, static_cast<int>(key.tone));
}

QImage RoundPictureCache::RoundForm(const QImage& picture, const QSize& size, qreal ratio,
                                    PictureTone tone) {
  if (picture.isNull() || size.isEmpty() || ratio <= 0) return {};
  const Key key{picture.cacheKey(), size.width(), size.height(), ratio, tone};
  if (const auto found = m_index.find(key); found != m_index.end()) {
    // Splicing moves the node without copying it and leaves the iterator stored in m_index valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->second;
  }
  QImage round =
      MakeRoundForm(tone == PictureTone::kGrey ? MakeBitmapGray(picture) : picture, size, ratio);
  // With capacity 0 the form is still made and returned, just not kept.
  if (m_capacity == 0) return round;
  m_entries.emplace_front(key, round);
  m_index.emplace(key, m_entries.begin());
  Trim();
  return round;
}

QImage RoundPictureCache::MakeRoundForm(const QImage& picture, const QSize& size, qreal ratio) {
  QImage round((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  round.setDevicePixelRatio(ratio);
  round.fill(Qt::transparent);
  QPainter dc(&round);
  dc.setRenderHint(QPainter::SmoothPixmapTransform);
  dc.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
  // DestinationIn multiplies the picture already drawn by the mask's alpha: full inside, partial
  // along the edge, nothing outside.
  dc.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  dc.drawImage(QPointF(0, 0), CircleMask(size, ratio));
  return round;
}

const QImage& RoundPictureCache::CircleMask(const QSize& size, qreal ratio) {
  const Key key{0, size.width(), size.height(), ratio, PictureTone::kColour};
  QImage& mask = m_masks[key];
  if (mask.isNull()) {
    mask = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    QPainter dc(&mask);
    dc.setRenderHint(QPainter::Antialiasing);
    // A pen would add an outline beyond the ellipse's edge and widen the circle.
    dc.setPen(Qt::NoPen);
    dc.setBrush(Qt::black);
    dc.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return mask;
}

void RoundPictureCache::SetCapacity(std::size_t capacity) {
  m_capacity = capacity;
  Trim();
}

void RoundPictureCache::Clear() {
  m_entries.clear();
  m_index.clear();
  m_masks.clear();
}

void RoundPictureCache::Trim() {
  while (m_entries.size() > m_capacity) {
    // The key is read from the list entry, so the index must be erased before the entry is popped.
    m_index.erase(m_entries.back().first);
    m_entries.pop_back();
  }
}
