#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "PictureDecode.h"

namespace {

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A picture with a pixel of each corner's own colour and a transparent one.
QImage Sample() {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(qRgba(10, 200, 30, 255));
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(4, 2, qRgba(0, 0, 255, 255));
  image.setPixel(2, 1, qRgba(0, 0, 0, 0));
  return image;
}

// A 1 x 1 GIF of a white pixel marked transparent (with the graphic control extension).
QByteArray Gif89() {
  static const unsigned char bytes[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
      0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// The same pixel, opaque, in the older form without extensions.
QByteArray Gif87() {
  QByteArray bytes = Gif89();
  bytes.replace(3, 3, "87a");
  bytes.remove(19, 8);
  return bytes;
}

bool Mapped(const char* library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Runs first in its own process (one per suite): nothing has loaded an image plugin yet.
TEST(PictureDecodePlugins, APngLoadsNoImagePluginAndAGifOnlyItsOwn) {
  if (Mapped("/libqico.so") || Mapped("/libqjpeg.so") || Mapped("/libqgif.so"))
    GTEST_SKIP() << "an earlier test of this process loaded the image plugins";
  // A 1 x 1 PNG written out here: Qt's writer would load the plugins itself.
  const QByteArray png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5Er"
      "kJggg==");
  ASSERT_FALSE(DecodePicture(png).isNull());
  for (const char* plugin : {"/libqico.so", "/libqjpeg.so", "/libqgif.so"})
    EXPECT_FALSE(Mapped(plugin)) << plugin << " loaded for a PNG";
  ASSERT_FALSE(DecodePicture(Gif89()).isNull());
  EXPECT_TRUE(Mapped("/libqgif.so"));
  for (const char* plugin : {"/libqico.so", "/libqjpeg.so"})
    EXPECT_FALSE(Mapped(plugin)) << plugin << " loaded for a GIF";
}

// Every kind of bytes gives the picture Qt's own probe gives: the formats read from their first
// bytes, the others, bytes that start as one format and hold another or nothing, and none.
TEST(PictureDecode, GivesThePictureQtsProbeGives) {
  const QByteArray png = Encode(Sample(), "PNG");
  const QByteArray bmp = Encode(Sample(), "BMP");
  const QByteArray jpeg = Encode(Sample(), "JPEG");
  const struct {
    const char* name;
    QByteArray bytes;
    bool picture;
  } cases[] = {
      {"PNG", png, true},
      {"BMP", bmp, true},
      {"JPEG", jpeg, true},
      {"GIF89a", Gif89(), true},
      {"GIF87a", Gif87(), true},
      {"ICO", Encode(Sample(), "ICO"), true},
      {"PPM", Encode(Sample(), "PPM"), true},
      {"XPM", Encode(Sample(), "XPM"), true},
      {"a PNG cut short", png.left(png.size() / 2), false},
      {"a PNG's first bytes before a JPEG", png.left(8) + jpeg, false},
      {"BM before a PNG", "BM" + png, false},
      {"text starting BM", QByteArray("BMW was here"), false},
      {"a JPEG's first bytes alone", jpeg.left(3), false},
      {"nothing", QByteArray(), false},
  };
  for (const auto& kind : cases) {
    SCOPED_TRACE(kind.name);
    const QImage expected = QImage::fromData(kind.bytes);
    const QImage decoded = DecodePicture(kind.bytes);
    EXPECT_EQ(decoded.isNull(), !kind.picture);
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded.format(), expected.format());
  }
}

}  // namespace
