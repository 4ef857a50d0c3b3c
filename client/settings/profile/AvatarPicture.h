#pragma once
// A custom own picture as the avatar chooser takes it: a file is accepted only when it is not
// empty, not above kMaxSourceBytes and decodes as a picture; the accepted picture is kept
// scaled to the sizes the program shows and uploads, and written as PNG files of 60 x 60 and
// 100 x 100 pixels.

#include <QImage>
#include <QString>

#include <optional>

class AvatarPicture {
 public:
  static constexpr qint64 kMaxSourceBytes = 8 << 20;
  static constexpr int kSmall = 60;
  static constexpr int kBig = 100;
  static constexpr int kShown = 207;

  // The picture of the file, or nothing with the message that tells the user why.
  static std::optional<AvatarPicture> FromFile(const QString& path, QString* refusal);
  explicit AvatarPicture(const QImage& picture);

  QImage Scaled(int side) const;
  // Writes the small and the big PNG file; false when either cannot be written.
  bool Save(const QString& smallPath, const QString& bigPath) const;

 private:
  QImage m_picture;
};
