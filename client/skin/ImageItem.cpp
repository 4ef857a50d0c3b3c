#include "ImageItem.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

#include "SharedAnimation.h"

namespace {

// Small pictures (emoticons, placeholders) are decoded at once and shared by every item that
// shows them while the file stays the same. Larger ones are only checked here; each item
// decodes its own when it is first drawn, so items never drawn cost no pixels.
LoadedPicture LoadItemPicture(const QString& path, const PictureLimits& limits) {
  struct Entry {
    qint64 size = 0;
    QDateTime modified;
    LoadedPicture picture;
  };
  static QHash<QString, Entry> cache;
  constexpr qint64 kMaxSharedBytes = 32 * 1024;
  constexpr qsizetype kMaxEntries = 512;
  const QFileInfo info(path);
  if (const auto found = cache.constFind(path); found != cache.constEnd() &&
                                                found->size == info.size() &&
                                                found->modified == info.lastModified())
    return found->picture;
  LoadedPicture picture = ProbeBoundedPicture(path, limits);
  if (!picture.error.isEmpty() ||
      qint64(picture.size.width()) * picture.size.height() * 4 > kMaxSharedBytes)
    return picture;
  picture = LoadBoundedPicture(path, limits);
  if (picture.ok()) {
    if (cache.size() >= kMaxEntries) cache.clear();
    cache.insert(path, Entry{info.size(), info.lastModified(), picture});
  }
  return picture;
}

// The threads that decode and drop large pictures. They are not Qt's global pool: the raster
// paint engine splits large fills over that pool and the window thread waits for the pieces,
// so a picture decoding there for a tenth of a second would hold every paint of the window.
QThreadPool& PictureWorkers() {
  static QThreadPool workers;
  return workers;
}

// A picture of many megabytes goes back to the system page by page when it is dropped; that
// happens on a worker, not on the thread the user waits for.
void DropPicture(QImage picture) {
  constexpr qsizetype kLargePictureBytes = 8 * 1024 * 1024;
  if (picture.sizeInBytes() < kLargePictureBytes) return;
  auto held = std::make_shared<QImage>(std::move(picture));
  PictureWorkers().start([held] { *held = QImage(); });
}

}  // namespace

CImageItem::CImageItem() = default;

CImageItem::~CImageItem() {
  ReleaseAnimation();
  DropPicture(std::move(m_still));
}

PictureLimits& CImageItem::Limits() {
  static PictureLimits limits;
  return limits;
}

void CImageItem::ReleaseAnimation() {
  if (!m_animation) return;
  if (m_animationOn) m_animation->RemoveRunner();
  m_animation->Unsubscribe(m_listenToken);
  m_animation.reset();
}

bool CImageItem::Load(const QString& path, Kind kind, int widthLimit) {
  LoadedPicture picture = LoadItemPicture(path, Limits());
  if (!picture.error.isEmpty()) return false;
  const bool wasOn = m_animationOn;
  ReleaseAnimation();
  m_animationOn = false;
  m_kind = kind;
  m_path = path;
  m_text.clear();
  m_widthLimit = widthLimit;
  m_natural = picture.ok() ? picture.firstFrame.size() : picture.size;
  m_decodePending = !picture.ok() && !picture.animated;
  m_decodedFor = QSize();
  m_decoding.reset();
  if (picture.animated) {
    DropPicture(std::exchange(m_still, QImage()));
    m_animation = SharedAnimation::ForFile(path);
    m_listenToken = m_animation->Subscribe([this] {
      if (onChanged) onChanged();
    });
    EnableAnimation(wasOn);
  } else {
    DropPicture(std::exchange(m_still, std::move(picture.firstFrame)));
  }
  UpdateShownSize();
  return true;
}

bool CImageItem::LoadFile(const QString& path) {
  return Load(path, Kind::Picture, 0);
}

bool CImageItem::LoadFileWithInfo(const QString& path, PictureInfo& info) {
  if (!Load(path, Kind::Picture, 0)) return false;
  info = GetPictureInfo();
  return true;
}

bool CImageItem::LoadLinkPicture(const QString& path, int limit) {
  return Load(path, Kind::HistoryLink, limit);
}

bool CImageItem::LoadHeaderPicture(const QString& path, int limit) {
  return Load(path, Kind::HistoryHeader, limit);
}

void CImageItem::ResetTo(Kind kind, QSize size) {
  ReleaseAnimation();
  m_animationOn = false;
  m_kind = kind;
  m_path.clear();
  DropPicture(std::exchange(m_still, QImage()));
  m_overlay = QImage();
  m_decodePending = false;
  m_decodedFor = QSize();
  m_decoding.reset();
  m_text.clear();
  m_progress = 0;
  m_playing = false;
  m_natural = m_shown = size.expandedTo(QSize(0, 0));
}

void CImageItem::ShowText(const QString& text, int width, int height, int style) {
  ResetTo(Kind::TextLabel, QSize(width, height));
  m_text = text;
  m_textStyle = style;
}

bool CImageItem::SetVoice(const QString& label, const QString& iconPath, int width, int height) {
  return SetClip(Kind::Voice, label, iconPath, QSize(width, height));
}

bool CImageItem::SetVideo(const QString& label, const QString& iconPath, int width, int height) {
  return SetClip(Kind::Video, label, iconPath, QSize(width, height));
}

bool CImageItem::SetClip(Kind kind, const QString& label, const QString& iconPath, QSize size) {
  LoadedPicture icon = LoadItemPicture(iconPath, Limits());
  if (!icon.ok()) return false;
  ResetTo(kind, size);
  m_path = iconPath;
  m_text = label;
  DropPicture(std::exchange(m_still, std::move(icon.firstFrame)));
  if (onChanged) onChanged();
  return true;
}

bool CImageItem::LoadFileItem(const QString& cardPath, const QString& overlayPath, int width,
                              int height) {
  LoadedPicture card = LoadBoundedPicture(cardPath, Limits());
  if (!card.ok()) return false;
  ResetTo(Kind::FileCard, QSize(width, height));
  m_path = cardPath;
  DropPicture(std::exchange(m_still, std::move(card.firstFrame)));
  SetOverlay(overlayPath);
  return true;
}

void CImageItem::SetOverlay(const QString& overlayPath) {
  LoadedPicture overlay = LoadItemPicture(overlayPath, Limits());
  m_overlay = overlay.ok() ? std::move(overlay.firstFrame) : QImage();
}

void CImageItem::StartPlaying() {
  m_playing = true;
  if (onChanged) onChanged();
}

void CImageItem::StopPlaying() {
  m_playing = false;
  m_progress = m_kind == Kind::Voice ? 0 : m_progress;
  if (onChanged) onChanged();
}

PictureInfo CImageItem::GetPictureInfo() const {
  return {m_shown.width(), m_shown.height(), m_animation != nullptr};
}

void CImageItem::EnableAnimation(bool on) {
  if (on == m_animationOn) return;
  m_animationOn = on;
  if (!m_animation) return;
  if (on)
    m_animation->AddRunner();
  else
    m_animation->RemoveRunner();
}

void CImageItem::UpdateShownSize() {
  QSize size = m_natural;
  for (const int limit : {m_widthLimit, m_maxWidth}) {
    if (limit > 0 && size.width() > limit)
      size = size.scaled(limit, size.height(), Qt::KeepAspectRatio);
  }
  m_shown = size.expandedTo(QSize(size.isEmpty() ? 0 : 1, size.isEmpty() ? 0 : 1));
}

QSize CImageItem::FitToWidth(int maxWidth) {
  if (m_kind != Kind::Picture && m_kind != Kind::HistoryLink && m_kind != Kind::HistoryHeader)
    return m_shown;
  m_maxWidth = std::max(maxWidth, 1);
  UpdateShownSize();
  return m_shown;
}

void CImageItem::SetProgress(int value) {
  if (value == m_progress) return;
  m_progress = value;
  if (m_kind == Kind::Voice || m_kind == Kind::FileCard) Refresh();
}

void CImageItem::Refresh() {
  if (onChanged) onChanged();
}

void CImageItem::DecodeInBackground(QSize drawn) {
  auto promise = std::make_shared<QPromise<QImage>>();
  m_decoding = std::make_unique<QFutureWatcher<QImage>>();
  QFutureWatcher<QImage>* watcher = m_decoding.get();
  QObject::connect(watcher, &QFutureWatcher<QImage>::finished, watcher, [this, watcher] {
    QImage decoded = watcher->future().resultCount() > 0 ? watcher->result() : QImage();
    DropPicture(std::exchange(m_still, std::move(decoded)));
    // The watcher goes once its signal has been delivered.
    m_decoding.release()->deleteLater();
    if (onChanged) onChanged();
  });
  watcher->setFuture(promise->future());
  // The worker has copies of everything it reads; an item that goes first only stops
  // listening.
  PictureWorkers().start([promise, path = m_path, limits = Limits(), drawn] {
    promise->start();
    promise->addResult(LoadBoundedPicture(path, limits, drawn).firstFrame);
    promise->finish();
  });
}

void CImageItem::Draw(QPainter& painter, const QRectF& rect) {
  m_lastRect = rect;
  if (m_kind == Kind::TextLabel) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath box;
    box.addRoundedRect(rect.adjusted(0.5, 1.5, -0.5, -0.5), 3, 3);
    painter.fillPath(box, m_textStyle == 2 ? QColor(222, 236, 252) : QColor(240, 240, 240));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(rect, Qt::AlignCenter, m_text);
    painter.restore();
    return;
  }
  if (m_kind == Kind::Voice) return DrawVoice(painter, rect);
  if (m_kind == Kind::Video) return DrawVideo(painter, rect);
  if (m_kind == Kind::FileCard) return DrawFileCard(painter, rect);
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize drawn = (rect.size() * ratio).toSize();
  // A large still picture is decoded when first drawn, at the size it is drawn (a picture of
  // millions of pixels shown a few hundred wide costs a few hundred wide), and again when it is
  // drawn larger later; a file that fails draws nothing.
  if (m_decodePending || (m_decodedFor.isValid() && drawn.width() > m_decodedFor.width() &&
                          m_natural.width() > m_decodedFor.width())) {
    m_decodePending = false;
    m_decodedFor = drawn;
    if (std::int64_t{m_natural.width()} * m_natural.height() > kBackgroundDecodePixels) {
      DecodeInBackground(drawn);
    } else {
      QImage decoded = LoadBoundedPicture(m_path, Limits(), drawn).firstFrame;
      DropPicture(std::exchange(m_still, std::move(decoded)));
    }
  }
  if (m_decoding) {
    // Its place waits in a light grey until the picture is ready.
    painter.fillRect(rect, QColor(238, 238, 238));
    return;
  }
  const QImage frame = m_animation ? m_animation->CurrentFrame() : m_still;
  if (frame.isNull()) return;
  painter.save();
  if (frame.size() != rect.size().toSize())
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(rect, frame);
  if (m_kind == Kind::HistoryLink && m_progress == 1)
    painter.fillRect(rect, QColor(30, 112, 196, 40));
  painter.restore();
}

void CImageItem::DrawVoice(QPainter& painter, const QRectF& item) const {
  // The box stands 4 pixels after the text before it and 2 pixels from the lines above and
  // below, so that neither a label nor the next clip touches it.
  const QRectF rect = item.adjusted(4, 2, 0, -2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath box;
  box.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.fillPath(box, QColor(222, 236, 252));
  if (m_playing && m_progress > 0) {
    // The part played so far.
    QRectF played = rect;
    played.setWidth(rect.width() * std::min(m_progress, 100) / 100.0);
    painter.save();
    painter.setClipPath(box);
    painter.fillRect(played, QColor(170, 204, 240));
    painter.restore();
  }
  painter.setPen(QColor(120, 160, 210));
  painter.drawPath(box);
  painter.setPen(QColor(40, 40, 40));
  painter.drawText(rect.adjusted(6, 0, -23, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
  const QRectF zone(rect.right() - 23, rect.top(), 23, rect.height());
  QRectF icon(QPointF(0, 0), QSizeF(m_still.size()).boundedTo(zone.size() - QSizeF(4, 2)));
  icon.moveCenter(zone.center());
  if (m_playing) {
    // Stop: a square in the icon's place.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 112, 196));
    painter.drawEllipse(icon);
    painter.fillRect(icon.adjusted(icon.width() * 0.33, icon.height() * 0.33, -icon.width() * 0.33,
                                   -icon.height() * 0.33),
                     Qt::white);
  } else {
    painter.drawImage(icon, m_still);
  }
  painter.restore();
}

void CImageItem::DrawVideo(QPainter& painter, const QRectF& item) const {
  // The frame stands 2 pixels from the lines above and below and 4 after the text before it.
  const QRectF rect = item.adjusted(4, 2, 0, -2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath frame;
  frame.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.fillPath(frame, QColor(46, 52, 60));
  // The play icon, twice its size, in the middle of the picture above the band.
  const QRectF band(rect.left(), rect.bottom() - 18, rect.width(), 18);
  QRectF icon(QPointF(0, 0), QSizeF(m_still.size()) * 2);
  icon.moveCenter(QPointF(rect.center().x(), (rect.top() + band.top()) / 2));
  painter.drawImage(icon, m_still);
  // The length on a darker band along the foot, in white.
  if (!m_text.isEmpty()) {
    painter.save();
    painter.setClipPath(frame);
    painter.fillRect(band, QColor(24, 28, 34));
    painter.restore();
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, m_text);
  }
  painter.restore();
}

void CImageItem::DrawFileCard(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.drawImage(rect, m_still);
  if (m_progress < 100) {
    if (m_playing || m_progress > 0) {
      const QRectF track(rect.left() + 52, rect.bottom() - 5, rect.width() - 62, 3);
      painter.fillRect(track, QColor(225, 225, 225));
      painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * m_progress / 100.0, 3)),
                       QColor(30, 112, 196));
    }
    // The start/stop button: 17 x 17 at 28 pixels from the right, 39 from the top.
    const int cell = m_overlay.height();
    if (cell > 0 && m_overlay.width() >= 2 * cell) {
      const QRectF button(rect.right() - 28, rect.top() + 39, 17, 17);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(button, m_overlay, QRectF(m_playing ? cell : 0, 0, cell, cell));
    }
  }
  painter.restore();
}
