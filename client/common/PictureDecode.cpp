/*
 * Picks a reader by comparing the first bytes with a short table, and leaves the choice to Qt when
 * no entry matches or the chosen reader gives a null picture.
 */
#include "PictureDecode.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The format named by the picture's first bytes, or nullptr for another kind.
const char* FormatOf(const QByteArray& bytes) {
  static const struct {
    QByteArrayView start;
    const char* format;
  } kinds[] = {{"\x89PNG\r\n\x1a\n", "png"},
               {"GIF87a", "gif"},
               {"GIF89a", "gif"},
               {"\xff\xd8\xff", "jpeg"},
               {"BM", "bmp"}};
  for (const auto& kind : kinds)
    if (bytes.startsWith(kind.start)) return kind.format;
  return nullptr;
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes) {
  if (const char* format = FormatOf(bytes)) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Keeps the reader to the named format; with detection on it could go on to other plugins.
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (!picture.isNull()) return picture;
  }
  return QImage::fromData(bytes);
}
