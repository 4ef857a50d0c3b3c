/*
 * Turns picture files and memory blocks into QImages, and QImages into files or icons. Content
 * decides the type: SniffFile reads the leading bytes for GetImageFileType and
 * CompressPictureFile, and LoadImageFile has Qt look at the content itself. CompressPictureFile
 * joins the pieces: it filters by extension, size and type, loads the picture, writes a copy and
 * keeps it only if it is smaller.
 */
#include "PictureHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include <cstring>

#include "AppPaths.h"
#include "BitmapHeaders.h"
#include "FileCook.h"
#include "Log.h"
#include "PictureDecode.h"

namespace {

enum class PictureType { Unknown, Gif, Jpeg, Png };

// Both limits are inclusive: exactly 200 KB (204800 bytes) and exactly 5 MB (5242880) fall
// outside.
constexpr std::int64_t kCompressMinimum = 204801;   // more than 200 KB
constexpr std::int64_t kCompressMaximum = 5242879;  // less than 5 MB
constexpr std::size_t kSignatureBytes = 8;          // the longest signature (PNG)

PictureType SignatureType(const unsigned char* head, std::size_t count) {
  static const unsigned char gif[] = {'G', 'I', 'F', '8'};
  static const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF};
  static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto starts = [&](const unsigned char* signature, std::size_t size) {
    // The count test comes first, so a file shorter than a signature cannot match it or be
    // compared past its bytes.
    return count >= size && std::memcmp(head, signature, size) == 0;
  };
  if (starts(gif, sizeof gif)) return PictureType::Gif;
  if (starts(jpeg, sizeof jpeg)) return PictureType::Jpeg;
  if (starts(png, sizeof png)) return PictureType::Png;
  return PictureType::Unknown;
}

// The type from the file's first bytes; Unknown (logged) when the file cannot be opened.
PictureType SniffFile(const QString& path) {
  CFileCook file{QString()};
  if (!file.Open(path, CFileCook::modeRead | CFileCook::shareDenyNone | CFileCook::typeBinary)) {
    LogError(__FILE__, __LINE__, u"compress file open: %s %s\r\n", path, GetLastErrorText());
    return PictureType::Unknown;
  }
  unsigned char head[kSignatureBytes] = {};
  const UINT count = file.Read(head, sizeof head);
  return SignatureType(head, count);
}

}  // namespace

QImage LoadImageFile(const QString& path) {
  QImageReader reader(path);
  // Makes the reader go by the bytes alone, so a JPEG named .png still loads.
  reader.setDecideFormatFromContent(true);
  return reader.read();
}

QImage LoadImageFileA(const char* path) {
  return path ? LoadImageFile(QString::fromUtf8(path)) : QImage();
}

bool SaveBitmapAsPng(const QImage& bitmap, const QString& path) {
  return !bitmap.isNull() && bitmap.save(path, "PNG");
}

QImage MakeBitmapGray(const QImage& bitmap) {
  if (bitmap.isNull()) return QImage();
  // ARGB32 gives one QRgb per pixel with colours not premultiplied by alpha, which the pointer
  // cast and the formula rely on.
  QImage grey = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const QRgb pixel = line[x];
      // The weights add up to 10, so the value stays within 0 to 255: white gives 2550 / 10 = 255,
      // pure red 765 / 10 = 76.
      const int value = (3 * qRed(pixel) + 6 * qGreen(pixel) + qBlue(pixel)) / 10;
      line[x] = qRgba(value, value, value, qAlpha(pixel));
    }
  }
  return grey;
}

QImage StretchBitmap(const QImage& bitmap, int width, int height) {
  if (bitmap.isNull() || width <= 0 || height <= 0) return QImage();
  return bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon BitmapToIcon(const QImage& bitmap, int width, int height, int flag) {
  const QImage stretched = StretchBitmap(bitmap, width, height);
  if (stretched.isNull()) return QIcon();
  const QImage colours =
      stretched.convertToFormat(flag == 1 ? QImage::Format_ARGB32 : QImage::Format_RGB888);
  return QIcon(QPixmap::fromImage(colours));
}

bool SaveBitmapToFile(const QImage& bitmap, const QString& path) {
  if (bitmap.isNull()) return false;
  const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
  const auto width = static_cast<std::uint32_t>(rgb.width());
  const auto height = static_cast<std::uint32_t>(rgb.height());
  // Rounds the row up to whole 32-bit words: 3 pixels are 72 bits, (72 + 31) / 32 * 4 = 12 bytes,
  // 3 of them padding.
  const std::uint32_t rowBytes = (24 * width + 31) / 32 * 4;
  const std::uint32_t pixelBytes = height * rowBytes;
  const auto headers = MakeBitmapHeaders(rgb.width(), rgb.height(), pixelBytes);

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool ok = file.write(reinterpret_cast<const char*>(headers.data()), headers.size()) ==
            static_cast<qint64>(headers.size());
  // The padding bytes stay zero, as the loop below writes just the first 3 * width bytes.
  QByteArray row(static_cast<qsizetype>(rowBytes), '\0');
  for (int y = rgb.height() - 1; ok && y >= 0; --y) {
    const uchar* source = rgb.constScanLine(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      // RGB888 holds red first, BMP blue first, so the outer bytes change places.
      row[3 * x] = static_cast<char>(source[3 * x + 2]);
      row[3 * x + 1] = static_cast<char>(source[3 * x + 1]);
      row[3 * x + 2] = static_cast<char>(source[3 * x]);
    }
    ok = file.write(row) == row.size();
  }
  file.close();
  // A file cut short by a failed write is not left behind.
  if (!ok) file.remove();
  return ok;
}

QImage ImageFromMemory(std::uint32_t count, const void* bytes) {
  if (!bytes || count == 0) return QImage();
  // fromRawData copies nothing, so the caller's bytes must stay valid until the decoding returns.
  return DecodePicture(
      QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(count)));
}

QString GetImageFileType(const QString& path) {
  switch (SniffFile(path)) {
    case PictureType::Gif:
      return QStringLiteral("gif");
    case PictureType::Jpeg:
      return QStringLiteral("jpg");
    case PictureType::Png:
    case PictureType::Unknown:
      break;
  }
  return QStringLiteral("png");
}

void CompressPictureFile(QString& path) {
  const QFileInfo source(path);
  const QString extension = source.suffix().toLower();
  if (extension == u"ico") return;
  // A missing file has size 0 and is turned away here, before it is opened.
  const std::int64_t size = source.size();
  if (size < kCompressMinimum || size > kCompressMaximum) return;
  const PictureType type = SniffFile(path);
  if (type == PictureType::Gif || type == PictureType::Png) return;
  const bool jpeg = type == PictureType::Jpeg;

  // The copy's extension names the format written: the source's own when it already does.
  const QString fileName = source.fileName();
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString base = dot < 0 ? fileName : fileName.left(dot);
  QString targetExtension = dot < 0 ? QString() : fileName.mid(dot);
  // A BMP named photo.bmp is not JPEG and its extension is not png, so the copy becomes photo.png;
  // a JPEG named photo.JPG keeps .JPG, since the comparison uses the lower-cased suffix.
  const bool extensionFits =
      jpeg ? (extension == u"jpg" || extension == u"jpeg") : extension == u"png";
  if (!extensionFits) targetExtension = jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");

  const QString folder = AppPaths::DataPath(QStringLiteral("screenpicture"));
  QDir().mkpath(folder);
  QString target = folder + u'/' + base + targetExtension;
  // Picks the first free name: photo.jpg, then photo_1.jpg, then photo_2.jpg.
  for (int number = 1; QFileInfo::exists(target); ++number)
    target = folder + u'/' + base + u'_' + QString::number(number) + targetExtension;

  const QImage picture = LoadImageFile(path);
  if (picture.isNull()) return;
  if (!picture.save(target, jpeg ? "JPEG" : "PNG")) {
    QFile::remove(target);
    return;
  }
  // A copy of equal size is dropped as well, and path is changed at no other place.
  if (QFileInfo(target).size() < size) {
    path = target;
  } else {
    QFile::remove(target);
  }
}
