/*
 * Serves an icon from a single stored image, scaling it anew for each request of another size and
 * keeping no scaled result.
 */
#include "PictureIconEngine.h"

#include <QPainter>
#include <QPixmap>

QIcon PictureIconEngine::Make(const QImage& picture) {
  if (picture.isNull()) return QIcon();
  // The QIcon takes ownership of the engine and deletes it.
  return QIcon(new PictureIconEngine(picture));
}

void PictureIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
  painter->drawImage(rect, m_picture);
}

QPixmap PictureIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
  if (size == m_picture.size()) return QPixmap::fromImage(m_picture);
  // The result may be smaller than asked: 100 x 50 into 32 x 32 gives 32 x 16, the size actualSize
  // reports.
  return QPixmap::fromImage(m_picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QSize PictureIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
  return m_picture.size().scaled(size, Qt::KeepAspectRatio);
}

QList<QSize> PictureIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  return {m_picture.size()};
}

QIconEngine* PictureIconEngine::clone() const {
  return new PictureIconEngine(m_picture);
}

QString PictureIconEngine::key() const {
  return QStringLiteral("PictureIconEngine");
}

bool PictureIconEngine::isNull() {
  return m_picture.isNull();
}
