#include "ViewerPicture.h"

ViewerPicture::ViewerPicture() = default;

ViewerPicture::~ViewerPicture() = default;

void ViewerPicture::Clear() {
  m_reader.reset();
  m_buffer.close();
  m_buffer.setData(QByteArray());
  m_bytes.clear();
  m_image = QImage();
  m_size = QSize();
  m_frameCount = 0;
  m_frame = 0;
  m_delay = 0;
}

void ViewerPicture::RestartReader() {
  m_reader.reset();
  m_buffer.close();
  m_buffer.setData(m_bytes);
  m_buffer.open(QIODevice::ReadOnly);
  m_reader = std::make_unique<QImageReader>(&m_buffer);
  m_reader->setAllocationLimit(m_allocationLimitMb);
}

bool ViewerPicture::ReadFrame() {
  QImage frame;
  if (!m_reader || !m_reader->read(&frame) || frame.isNull()) return false;
  const QImage::Format format = frame.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
    frame.convertTo(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
  m_image = std::move(frame);
  // The reader gives milliseconds; the viewer counts in hundredths as the file does.
  m_delay = std::max(0, m_reader->nextImageDelay()) / 10;
  return true;
}

bool ViewerPicture::Load(QByteArray bytes, const ViewerPictureLimits& limits, QString& error) {
  Clear();
  if (bytes.size() > limits.maxFileBytes) {
    error = QStringLiteral("file of %1 bytes").arg(bytes.size());
    return false;
  }
  m_bytes = std::move(bytes);
  m_allocationLimitMb = limits.allocationLimitMb;
  RestartReader();
  const QSize declared = m_reader->size();
  const int frames = m_reader->supportsAnimation() ? m_reader->imageCount() : 1;
  const std::int64_t pixels = std::int64_t(declared.width()) * declared.height();
  if (!declared.isValid() || declared.width() > limits.maxSide ||
      declared.height() > limits.maxSide || pixels > limits.maxPixels ||
      frames > limits.maxFrames) {
    error = declared.isValid() ? QStringLiteral("picture of %1 x %2 in %3 frames")
                                     .arg(declared.width())
                                     .arg(declared.height())
                                     .arg(frames)
                               : QStringLiteral("no picture: %1").arg(m_reader->errorString());
    Clear();
    return false;
  }
  if (!ReadFrame()) {
    error = QStringLiteral("not read: %1").arg(m_reader->errorString());
    Clear();
    return false;
  }
  m_size = m_image.size();
  m_frameCount = std::max(1, frames);
  return true;
}

bool ViewerPicture::NextFrame() {
  if (m_frameCount <= 1) return false;
  if (m_frame + 1 >= m_frameCount || !m_reader->canRead()) {
    RestartReader();
    if (!ReadFrame()) return false;
    m_frame = 0;
    return true;
  }
  if (!ReadFrame()) return false;
  ++m_frame;
  return true;
}
