/*
 * Decodes a picture into parallel lists of images and delays, and decides on which timer tick a
 * frame gives way.
 */
#include "PictureFrames.h"

#include <QBuffer>
#include <QImageReader>

PictureFrames DecodePictureFrames(const QByteArray& bytes) {
  PictureFrames frames;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  for (;;) {
    QImage image = reader.read();
    if (image.isNull()) break;
    frames.images.push_back(std::move(image));
    // The delay read after a frame is that frame's own.
    frames.delaysMs.push_back(std::max(reader.nextImageDelay(), 0));
    // Without animation support one image is enough; reading on is only for animated formats.
    if (!reader.supportsAnimation() || !reader.canRead()) break;
  }
  return frames;
}

bool AdvanceFrameTick(int delayMs, int& ticks) {
  if (delayMs > 98) {
    ++ticks;
    // 350 ms waits for the third tick; 99 to 199 ms change on every tick.
    if (ticks < delayMs / 100) return false;
  }
  ticks = 0;
  return true;
}
