/*
 * Turns a wished name into a free one by probing the disk. Both public functions reduce the name
 * with LastComponent and let FirstFree count up until Exists finds nothing. Nothing is created or
 * reserved here; that is left to the caller.
 */
#include "UniqueNames.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qsizetype kMaxPathLength = 252;

QString LastComponent(const QString& name) {
  const qsizetype separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  QString last = name.mid(separator + 1);
  if (last.isEmpty() || last == u"." || last == u"..") last = QStringLiteral("_");
  return last;
}

bool Exists(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links, so a link whose target is gone needs the second test to count as
  // taken.
  return info.exists() || info.isSymLink();
}

// The first of stem, stem(1), stem(2), ... (each followed by extension) that is free.
QString FirstFree(const QString& folder, const QString& stem, const QString& extension,
                  QString& chosen) {
  QString suffix;
  for (int number = 1; Exists(folder + stem + suffix + extension); ++number)
    suffix = u'(' + QString::number(number) + u')';
  chosen = stem + suffix + extension;
  return folder + chosen;
}

}  // namespace

QString MakeUniqueFileName(const QString& name, const QString& folder, QString& chosen) {
  const QString file = LastComponent(name);
  // The last dot splits the name: "a.tar.gz" becomes "a.tar" and ".gz", so its second copy is
  // "a.tar(1).gz".
  const qsizetype dot = file.lastIndexOf(u'.');
  QString base = dot < 0 ? file : file.left(dot);
  const QString extension = dot < 0 ? QString() : file.mid(dot);
  if (folder.size() + file.size() > kMaxPathLength)
    base.truncate(std::max<qsizetype>(0, kMaxPathLength - folder.size()));
  return FirstFree(folder, base, extension, chosen);
}

QString MakeUniqueFolderName(const QString& name, const QString& parent, QString& chosen) {
  return FirstFree(parent, LastComponent(name), QString(), chosen);
}
