/*
 * Prepares the choices of a save dialog and then writes the picture under the chosen name.
 * OfferToSaveAs goes by the animated flag first and then by the name's extension or, without one,
 * the content type. SavePictureAs decodes the source before anything else, then encodes it,
 * flattens it into a GIF or copies the file, depending on the target's extension.
 */
#include "PictureSaveAs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "GifWriter.h"
#include "Log.h"

namespace {

// Any other kind, "all" among them, gets the filter for all files.
const char* FilterPiece(const QString& kind) {
  if (kind == u"jpg") return "jpg文件(*.jpg)";
  if (kind == u"png") return "png文件(*.png)";
  if (kind == u"gif") return "gif文件(*.gif)";
  if (kind == u"bmp") return "bmp文件(*.bmp)";
  return "所有文件(*.*)";
}

QString Filter(std::initializer_list<const char*> kinds) {
  QStringList pieces;
  for (const char* kind : kinds)
    pieces << QString::fromUtf8(FilterPiece(QLatin1String(kind)));
  return pieces.join(QStringLiteral(";;"));
}

// The picture as one opaque GIF frame: transparent parts show white.
bool SaveStillGif(const QImage& image, const QString& target) {
  // RGB32 has no alpha, so the white must be laid down before the picture is drawn over it.
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  // The temporary painter ends with this statement, so the painting is finished before the image
  // is handed on.
  QPainter(&opaque).drawImage(0, 0, image);
  return SaveGifAnimation(target, {{opaque, 0}}).saved;
}

bool CopyOver(const QString& from, const QString& to) {
  // Saving a picture onto itself counts as done; going on would remove the only copy before
  // copying it. The existence test is needed because canonicalFilePath is empty for a missing
  // file, and two missing files would compare equal.
  if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() &&
      QFileInfo::exists(to))
    return true;
  // QFile::copy does not overwrite, so an existing target has to go first.
  QFile::remove(to);
  return QFile::copy(from, to);
}

}  // namespace

SaveAsOffer OfferToSaveAs(const QString& picture, bool animated, const QString& contentType) {
  const QString name = QFileInfo(picture).fileName();
  // Only the last dot separates the extension: "a.b.png" gives the name "a.b" and the extension
  // "png".
  const qsizetype dot = name.lastIndexOf(u'.');
  SaveAsOffer offer;
  offer.defaultName = dot < 0 ? name : name.left(dot);
  QString extension = dot < 0 ? contentType.toLower() : name.mid(dot + 1).toLower();
  if (animated) {
    offer.defaultExtension = QStringLiteral("gif");
    offer.filter = Filter({"gif", "png", "jpg", "bmp", "all"});
  } else if (extension == u"jpg" || extension == u"jpeg") {
    offer.defaultExtension = QStringLiteral("jpg");
    offer.filter = Filter({"jpg", "png", "bmp", "all"});
  } else if (extension == u"png") {
    offer.defaultExtension = extension;
    offer.filter = Filter({"png", "jpg", "bmp", "all"});
  } else if (extension == u"bmp") {
    offer.defaultExtension = extension;
    offer.filter = Filter({"bmp", "png", "jpg", "all"});
  } else {
    // Still GIFs come here too, and so do unknown types and a name ending in a dot, whose
    // extension is empty.
    offer.defaultExtension = extension;
    offer.filter = Filter({"all", "jpg", "png", "gif", "bmp"});
  }
  return offer;
}

SaveAsResult SavePictureAs(const QString& picture, bool animated, const QString& target) {
  QImageReader reader(picture);
  // The format comes from the bytes, so a GIF under another extension is still recognised below.
  reader.setDecideFormatFromContent(true);
  const QByteArray sourceFormat = reader.format();
  const QImage image = reader.read();
  // Even a plain copy requires that the picture can be decoded.
  if (image.isNull()) return SaveAsResult::NotLoaded;
  const QString extension = QFileInfo(target).suffix().toLower();
  const char* format = extension == u"jpg" || extension == u"jpeg" ? "JPEG"
                       : extension == u"png"                       ? "PNG"
                       : extension == u"bmp"                       ? "BMP"
                                                                   : nullptr;
  if (format) {
    // Only one frame was read, so an animated picture is saved here as a still.
    if (image.save(target, format)) return SaveAsResult::Saved;
    LogInfo(u"picture not saved as %s\r\n", target);
    return SaveAsResult::NotWritten;
  }
  // An animated picture or an existing GIF falls through to the copy, which keeps its frames.
  if (extension == u"gif" && !animated && sourceFormat != "gif")
    return SaveStillGif(image, target) ? SaveAsResult::Saved : SaveAsResult::NotWritten;
  if (CopyOver(picture, target)) return SaveAsResult::Copied;
  LogInfo(u"picture not copied to %s\r\n", target);
  return SaveAsResult::NotWritten;
}
