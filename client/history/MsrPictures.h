#pragma once
// Pictures inside history export files: the "[PIC]path[\PIC]" references of message texts, the
// user's folder a reference points to after an import, and the checks a picture carried in a
// file passes before it is written. Paths of files made here hold "/", files made on Windows
// "\"; both are understood.

#include <QByteArray>
#include <QString>
#include <QStringList>

class MsrPictures {
 public:
  // The path of every "[PIC]" that has a following "[\PIC]", in order (twice when twice).
  static QStringList CollectPaths(const QString& content);
  // The part after the last "/" or "\".
  static QString FileName(const QString& path);
  // One plain file name: not empty, not "." or "..", no separator or control character, at
  // most 255 bytes.
  static bool IsSafeFileName(const QString& name);
  // Where an imported picture of that old path lives: <user folder>/sendpic/<name> when the old
  // path has the name right after a sendpic folder, else <user folder>/recvpic/<name>. Empty
  // when the name is not a safe file name.
  static QString ImportedPath(const QString& oldPath);
  // Points every reference whose path holds a separator at ImportedPath (references with an
  // unsafe name stay as they are).
  static void RewriteRefs(QString& content);
  // PNG, JPEG, GIF or BMP by their first bytes.
  static bool IsPictureData(const QByteArray& bytes);
};
