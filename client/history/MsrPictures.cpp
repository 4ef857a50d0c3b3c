/*
 * Finds the picture references in message texts, turns their old paths into paths in the user's
 * folder and recognises picture data. RewriteRefs drives the rest: CollectPaths lists the paths,
 * and ImportedPath cuts out the file name, checks it and picks the folder.
 */
#include "MsrPictures.h"

#include "StatementSupport.h"

namespace {

const QString kPicStart = QStringLiteral("[PIC]");
const QString kPicEnd = QStringLiteral("[\\PIC]");

qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

QStringList MsrPictures::CollectPaths(const QString& content) {
  QStringList paths;
  qsizetype from = 0;
  while (true) {
    const qsizetype start = content.indexOf(kPicStart, from);
    if (start < 0) break;
    const qsizetype end = content.indexOf(kPicEnd, start + kPicStart.size());
    if (end < 0) break;
    // In "x[PIC]a[\\PIC]" start is 1 and end is 7, so one character is taken from position 6, and
    // the search goes on at 13.
    paths << content.mid(start + kPicStart.size(), end - start - kPicStart.size());
    from = end + kPicEnd.size();
  }
  return paths;
}

QString MsrPictures::FileName(const QString& path) {
  return path.mid(LastSeparator(path) + 1);
}

bool MsrPictures::IsSafeFileName(const QString& name) {
  // The limit counts UTF-8 bytes: 85 Chinese characters of 3 bytes each just fit.
  if (name.isEmpty() || name == u"." || name == u".." || name.toUtf8().size() > 255) return false;
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c.unicode() == 0x7F) return false;
  }
  return true;
}

QString MsrPictures::ImportedPath(const QString& oldPath) {
  const QString name = FileName(oldPath);
  if (!IsSafeFileName(name)) return {};
  const bool sent = oldPath.endsWith(QStringLiteral("\\sendpic\\") + name) ||
                    oldPath.endsWith(QStringLiteral("/sendpic/") + name);
  return UserFolderPath() + (sent ? QStringLiteral("/sendpic/") : QStringLiteral("/recvpic/")) +
         name;
}

void MsrPictures::RewriteRefs(QString& content) {
  for (const QString& path : CollectPaths(content)) {
    if (LastSeparator(path) < 0) continue;
    const QString target = ImportedPath(path);
    if (target.isEmpty() || target == path) continue;
    // This replaces every equal reference at once; a repeated path then finds nothing left to
    // change. A path already in its imported place was skipped above.
    content.replace(kPicStart + path + kPicEnd, kPicStart + target + kPicEnd);
  }
}

bool MsrPictures::IsPictureData(const QByteArray& bytes) {
  // "BM" alone could begin ordinary text, so more than the 14 bytes of a BMP file header are asked
  // for too.
  return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff") ||
         bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") ||
         (bytes.size() > 14 && bytes.startsWith("BM"));
}
