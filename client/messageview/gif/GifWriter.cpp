/*
 * Streams an animation to a device frame by frame and, through SaveGifAnimation, to a file.
 * AddFrame quantises, codes into memory and writes; Finish closes the stream with the trailer, and
 * both stop at once when an error is stored. That stored error ties the calls together:
 * SaveGifAnimation need not ask why AddFrame ended its loop, as Finish fails after a failed frame.
 */
#include "GifWriter.h"

#include <QIODevice>
#include <QSaveFile>

#include "GifBlockWriter.h"
#include "GifQuantize.h"
#include "Log.h"
#include "Percentage.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

CGifWriter::CGifWriter(QIODevice& device) : m_device(device) {}

bool CGifWriter::Fail(const QString& error) {
  // The first error is kept, as it names the cause.
  if (m_error.isEmpty()) m_error = error;
  return false;
}

bool CGifWriter::Write(const QByteArray& bytes) {
  if (m_device.write(bytes) == bytes.size()) return true;
  return Fail(QStringLiteral("GIF write failed: %1").arg(m_device.errorString()));
}

bool CGifWriter::AddFrame(const QImage& image, int delay) {
  if (!m_error.isEmpty()) return false;
  // Fail stores this error too, so a later Finish returns false even though the trailer was
  // written.
  if (m_finished) return Fail(QStringLiteral("GIF frame added after the trailer"));
  if (m_frames > 0 && image.size() != QSize(m_width, m_height))
    return Fail(QStringLiteral("GIF frame %1 is %2 x %3, the first was %4 x %5")
                    .arg(m_frames)
                    .arg(image.width())
                    .arg(image.height())
                    .arg(m_width)
                    .arg(m_height));

  const auto quantizeStart = Clock::now();
  QuantizedGifFrame frame;
  if (!QuantizeGifFrame(image, frame))
    return Fail(QStringLiteral("GIF frame %1 cannot be reduced to 256 colours (%2 x %3)")
                    .arg(m_frames)
                    .arg(image.width())
                    .arg(image.height()));
  const auto lzwStart = Clock::now();
  m_timings.quantize += lzwStart - quantizeStart;

  QByteArray bytes;
  if (m_frames == 0) {
    m_width = frame.width;
    m_height = frame.height;
    WriteGifHeader(bytes, frame.width, frame.height, frame.depth);
  }
  WriteGifFrame(bytes, frame, delay);
  // Stops before the write, so device time is in neither total.
  m_timings.lzw += Clock::now() - lzwStart;
  if (!Write(bytes)) return false;
  ++m_frames;
  return true;
}

bool CGifWriter::Finish() {
  if (!m_error.isEmpty()) return false;
  if (m_frames == 0) return Fail(QStringLiteral("GIF without frames"));
  // A repeated call succeeds without a second trailer.
  if (m_finished) return true;
  QByteArray trailer;
  WriteGifTrailer(trailer);
  if (!Write(trailer)) return false;
  m_finished = true;
  return true;
}

GifSaveResult SaveGifAnimation(const QString& path, const std::vector<GifAnimationFrame>& frames,
                               const std::function<void(int percent)>& progress,
                               const std::atomic<bool>* cancel) {
  GifSaveResult result;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    result.error = QStringLiteral("GIF file not created: %1").arg(file.errorString());
  } else {
    CGifWriter writer(file);
    const int count = static_cast<int>(frames.size());
    bool cancelled = false;
    for (int i = 0; i < count; ++i) {
      // The flag is not read after the last frame, so setting it then no longer stops the save.
      cancelled = cancel && cancel->load();
      if (cancelled || !writer.AddFrame(frames[i].image, frames[i].delay)) break;
      // Four frames report 0, 25, 50 and 75 here; 100 waits for the commit.
      if (progress) progress(PercentOf(i, count));
    }
    if (cancelled) {
      result.error = QStringLiteral("GIF writing cancelled");
    } else if (writer.Finish() && file.commit()) {
      result.saved = true;
      if (progress) progress(100);
    } else {
      result.error = writer.errorString().isEmpty()
                         ? QStringLiteral("GIF file not written: %1").arg(file.errorString())
                         : writer.errorString();
    }
    result.timings = writer.timings();
  }
  if (!result.saved) LogError(__FILE__, __LINE__, u"%s %s\r\n", result.error, path);
  return result;
}
