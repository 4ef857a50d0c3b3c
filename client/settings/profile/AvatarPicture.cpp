/*
 * Turns an image file into an in-memory ARGB32 picture, or into a message saying why not, and
 * writes it back as two square PNG files. The full-size picture is kept, so each scaled copy is
 * made from it and not from an earlier reduction.
 */
#include "AvatarPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "Log.h"

std::optional<AvatarPicture> AvatarPicture::FromFile(const QString& path, QString* refusal) {
  const QFileInfo file(path);
  QString why;
  if (!file.exists()) {
    why = QStringLiteral("图片已不存在！");
  } else if (file.size() == 0) {
    why = QStringLiteral("不能为空图片！");
  } else if (file.size() > kMaxSourceBytes) {
    // The limit is 8 << 20 = 8388608 bytes; a file of exactly that size still passes.
    why = QStringLiteral("图片太大，请选择小于8M的图片！");
  } else {
    QImageReader reader(path);
    // The format is read from the content because a name may have a wrong extension or, like the
    // files the avatar chooser saves, none.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (!picture.isNull()) return AvatarPicture(picture);
    LogError(__FILE__, __LINE__, u"avatar: %s does not decode: %s\r\n", path, reader.errorString());
    why = QStringLiteral("不是有效的图片文件，请重新选择！");
  }
  if (refusal) *refusal = why;
  return std::nullopt;
}

AvatarPicture::AvatarPicture(const QImage& picture)
    : m_picture(picture.convertToFormat(QImage::Format_ARGB32)) {}

QImage AvatarPicture::Scaled(int side) const {
  // Ignoring the aspect ratio makes the result exactly side by side; a picture that is not square
  // is stretched.
  return m_picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool AvatarPicture::Save(const QString& smallPath, const QString& bigPath) const {
  for (const auto& [path, side] : {std::pair{smallPath, kSmall}, std::pair{bigPath, kBig}}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format is named because the path may have no extension to derive it from. If the big
    // file fails, the small one is already written and stays.
    if (!Scaled(side).save(path, "PNG")) {
      LogError(__FILE__, __LINE__, u"avatar: %s cannot be written\r\n", path);
      return false;
    }
  }
  return true;
}
