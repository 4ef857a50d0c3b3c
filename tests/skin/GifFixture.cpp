/*
 * Builds GIF files byte by byte and lets Qt write the PNG ones. MakeGif appends header, colour
 * table, optional loop extension and frames in file order, and takes each recorded offset from the
 * current length, so an offset must be noted before its block is written. EncodePixels supplies
 * the image data of each frame.
 */
#include "GifFixture.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace {

void PutU16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

// LZW data of a rectangle of one colour, without compression: a clear code before every two
// pixels keeps the code width fixed.
QByteArray EncodePixels(int colour, int pixels, int minCodeSize) {
  // With minCodeSize 2 the clear code is 4, the end code 5, and codes are 3 bits wide. Two pixels
  // after a clear add a single table entry, too few to widen the codes.
  const int clear = 1 << minCodeSize;
  const int width = minCodeSize + 1;
  QByteArray packed;
  quint32 bits = 0;
  int count = 0;
  auto put = [&](int code) {
    bits |= static_cast<quint32>(code) << count;
    count += width;
    while (count >= 8) {
      packed.append(char(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (int i = 0; i < pixels; ++i) {
    if (i % 2 == 0) put(clear);
    put(colour);
  }
  put(clear + 1);
  // Flushes the last partial byte: 12 pixels take 6 clears, 12 colours and the end code, 19 codes
  // or 57 bits, so 7 full bytes and one bit.
  if (count > 0) packed.append(char(bits & 0xFF));
  QByteArray out;
  out.append(char(minCodeSize));
  // A sub-block stores its length in one byte, hence at most 255 bytes each; the zero length below
  // ends the chain.
  for (qsizetype at = 0; at < packed.size(); at += 255) {
    const QByteArray chunk = packed.mid(at, 255);
    out.append(char(chunk.size()));
    out.append(chunk);
  }
  out.append(char(0));
  return out;
}

}  // namespace

GifFixture MakeGif(QSize screen, const std::vector<QColor>& colours,
                   const std::vector<GifFixtureFrame>& frames, bool loop) {
  // Four colours give 2 bits; a table that is not full is padded with black.
  int tableBits = 1;
  while ((1 << tableBits) < static_cast<int>(colours.size()))
    ++tableBits;
  GifFixture gif;
  QByteArray& out = gif.bytes;
  out.append("GIF89a");
  PutU16(out, screen.width());
  PutU16(out, screen.height());
  out.append(char(0x80 | (tableBits - 1)));
  out.append(char(0));  // background colour index
  out.append(char(0));  // aspect ratio
  for (int i = 0; i < (1 << tableBits); ++i) {
    const QColor c = i < static_cast<int>(colours.size()) ? colours[i] : QColor(Qt::black);
    out.append(char(c.red()));
    out.append(char(c.green()));
    out.append(char(c.blue()));
  }
  if (loop) {
    out.append("\x21\xFF\x0BNETSCAPE2.0", 14);
    out.append("\x03\x01\x00\x00\x00", 5);
  }
  for (const GifFixtureFrame& frame : frames) {
    gif.frameStarts.push_back(static_cast<int>(out.size()));
    if (frame.delay >= 0) {
      out.append("\x21\xF9\x04", 3);
      out.append(char((frame.disposal & 7) << 2));
      PutU16(out, frame.delay);
      out.append(char(0));  // transparent colour index (unused)
      out.append(char(0));
    }
    if (frame.comment) out.append("\x21\xFE\x02hi\x00", 6);
    gif.images.push_back(static_cast<int>(out.size()));
    out.append(char(0x2C));
    PutU16(out, frame.rect.left());
    PutU16(out, frame.rect.top());
    PutU16(out, frame.rect.width());
    PutU16(out, frame.rect.height());
    out.append(char(0));  // no local colour table, not interlaced
    // GIF demands a minimum code size of 2 even for a two-colour table.
    out.append(EncodePixels(frame.colour, frame.rect.width() * frame.rect.height(),
                            std::max(2, tableBits)));
  }
  out.append(char(0x3B));
  return gif;
}

QByteArray MakePng(QSize size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}
