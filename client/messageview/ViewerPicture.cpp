#include "ViewerPicture.h"

#include "GifFirstFrame.h"

namespace {

// The logical screen a GIF's header declares, read here: the reader would scan every frame
// of the file for it. Nothing for other pictures.
std::optional<QSize> GifScreen(QIODevice& source) {
  const QByteArray head = source.peek(10);
  if (!head.startsWith("GIF8") || head.size() < 10) return std::nullopt;
  const auto byte = [&head](int i) { return int(static_cast<unsigned char>(head[i])); };
  return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
}

}  // namespace

ViewerPicture::ViewerPicture() = default;

ViewerPicture::~ViewerPicture() = default;

void ViewerPicture::Clear() {
  m_reader.reset();
  m_source.reset();
  m_image = QImage();
  m_size = QSize();
  m_frameCount = 0;
  m_frame = 0;
  m_delay = 0;
  m_animated = false;
}

void ViewerPicture::RestartReader() {
  m_reader.reset();
  m_source->seek(0);
  m_reader = std::make_unique<QImageReader>(m_source.get());
  m_reader->setAllocationLimit(m_allocationLimitMb);
}

bool ViewerPicture::ReadFrame() {
  if (!m_reader) {
    // The first frame was read by the quick reader: the reader starts past it.
    RestartReader();
    QImage first;
    if (!m_reader->read(&first)) return false;
  }
  QImage frame;
  if (!m_reader->read(&frame) || frame.isNull()) return false;
  TakeFrame(std::move(frame), m_reader->nextImageDelay());
  return true;
}

void ViewerPicture::TakeFrame(QImage frame, int delayMs) {
  const QImage::Format format = frame.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
    frame.convertTo(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
  m_image = std::move(frame);
  // The reader gives milliseconds; the viewer counts in hundredths as the file does.
  m_delay = std::max(0, delayMs) / 10;
}

bool ViewerPicture::Load(std::unique_ptr<QIODevice> source, const ViewerPictureLimits& limits,
                         QString& error) {
  Clear();
  if (!source || !source->isReadable() || source->isSequential()) {
    error = QStringLiteral("not readable");
    return false;
  }
  if (source->size() > limits.maxFileBytes) {
    error = QStringLiteral("file of %1 bytes").arg(source->size());
    return false;
  }
  m_source = std::move(source);
  m_allocationLimitMb = limits.allocationLimitMb;
  m_maxFrames = limits.maxFrames;
  // The header's size; the frames are not counted ahead (that would read the whole file):
  // an animation wraps after its last frame, or after the limit's count.
  const std::optional<QSize> screen = GifScreen(*m_source);
  if (!screen) RestartReader();
  const QSize declared = screen ? *screen : m_reader->size();
  const std::int64_t pixels = std::int64_t(declared.width()) * declared.height();
  // A side of 0 is no size: the GIF reader then takes the first frame's, which nothing checks.
  if (declared.isEmpty() || declared.width() > limits.maxSide ||
      declared.height() > limits.maxSide || pixels > limits.maxPixels) {
    error = declared.isValid()
                ? QStringLiteral("picture of %1 x %2").arg(declared.width()).arg(declared.height())
                : QStringLiteral("no picture: %1").arg(m_reader->errorString());
    Clear();
    return false;
  }
  // A plain GIF's first frame is read at once, the same as the reader gives it; the reader
  // comes at the first step.
  std::optional<GifFirstFrame> first;
  if (screen) first = ReadGifFirstFrame(*m_source, m_allocationLimitMb);
  if (first) {
    TakeFrame(std::move(first->image), first->delayMs);
  } else {
    if (!m_reader) RestartReader();
    if (!ReadFrame()) {
      error = QStringLiteral("not read: %1").arg(m_reader->errorString());
      Clear();
      return false;
    }
  }
  m_size = m_image.size();
  m_frameCount = 1;
  // Whether a second frame follows shows at the first step (asking the reader now would
  // make it scan the whole file).
  m_animated = first || m_reader->supportsAnimation();
  return true;
}

bool ViewerPicture::NextFrame() {
  if (!m_animated) return false;
  if (m_frame + 1 < m_maxFrames && ReadFrame()) {
    ++m_frame;
    m_frameCount = std::max(m_frameCount, m_frame + 1);
    return true;
  }
  if (m_frameCount == 1) {
    // A single frame after all: nothing to step through.
    m_animated = false;
    return false;
  }
  RestartReader();
  if (!ReadFrame()) return false;
  m_frame = 0;
  return true;
}
