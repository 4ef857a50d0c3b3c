/*
 * Runs each dropped URL through cheap text checks before looking at the disk, and skips a failing
 * one without giving up the rest.
 */
#include "contactviews/trees/DroppedNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qsizetype kMaxName = 2048;

}  // namespace

DroppedFiles SplitDroppedNames(const QList<QUrl>& urls) {
  DroppedFiles out;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString local = url.toLocalFile();
    // A null character inside the name could cut the path short in system calls.
    if (local.isEmpty() || local.size() > kMaxName || local.contains(QChar(0))) continue;
    const QFileInfo info(local);
    if (!info.isAbsolute() || !info.exists()) continue;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (info.isDir()) {
      out.folders.push_back(path);
    } else {
      out.files.push_back(path);
    }
  }
  return out;
}
