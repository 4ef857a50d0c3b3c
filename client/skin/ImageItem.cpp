#include "ImageItem.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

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
  if (const auto found = cache.constFind(path);
      found != cache.constEnd() && found->size == info.size() &&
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

}  // namespace

CImageItem::~CImageItem() {
  ReleaseAnimation();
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
  if (picture.animated) {
    m_still = QImage();
    m_animation = SharedAnimation::ForFile(path);
    m_listenToken = m_animation->Subscribe([this] {
      if (onChanged) onChanged();
    });
    EnableAnimation(wasOn);
  } else {
    m_still = std::move(picture.firstFrame);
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

void CImageItem::ShowText(const QString& text, int width, int height, int style) {
  ReleaseAnimation();
  m_animationOn = false;
  m_kind = Kind::TextLabel;
  m_path.clear();
  m_still = QImage();
  m_decodePending = false;
  m_text = text;
  m_textStyle = style;
  m_natural = m_shown = QSize(std::max(width, 0), std::max(height, 0));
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
  if (m_kind == Kind::TextLabel || m_kind == Kind::Empty) return m_shown;
  m_maxWidth = std::max(maxWidth, 1);
  UpdateShownSize();
  return m_shown;
}

void CImageItem::SetProgress(int value) {
  m_progress = value;
}

void CImageItem::Refresh() {
  if (onChanged) onChanged();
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
  if (m_decodePending) {
    // Decoded once, when first drawn; a file that fails now draws nothing.
    m_decodePending = false;
    m_still = LoadBoundedPicture(m_path, Limits()).firstFrame;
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
