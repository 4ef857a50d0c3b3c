/*
 * Makes the names for picture copies, copies the files and checks the free space; the caller
 * builds a name first and hands it to CopyIntoFolder.
 */
#include "CustomEmoticonCopies.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "Log.h"
#include "UniqueNames.h"

QString PictureExtension(const QString& path) {
  // Cut down to the file name first, so a dot in a folder name is not taken for the extension.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString AddedCopyName(const QDateTime& now, int number, const QString& source) {
  const QTime time = now.time();
  // Row 3 at 09:05:07.042 with a .png source gives "0905070423.png".
  return QStringLiteral("%1%2%3%4%5")
             .arg(time.hour(), 2, 10, QLatin1Char('0'))
             .arg(time.minute(), 2, 10, QLatin1Char('0'))
             .arg(time.second(), 2, 10, QLatin1Char('0'))
             .arg(time.msec(), 3, 10, QLatin1Char('0'))
             .arg(number) +
         PictureExtension(source);
}

QString TimedCopyName(const QDateTime& now, const QString& source) {
  return QString::number(now.toSecsSinceEpoch()) + PictureExtension(source);
}

QString CopyIntoFolder(const QString& source, const QString& folder, const QString& name) {
  QString chosen;
  const QString target = MakeUniqueFileName(name, folder, chosen);
  if (!QFile::copy(source, target)) {
    LogInfo(u"emoticon picture %s not copied to %s\r\n", source, target);
    return {};
  }
  // QFile::copy carries the source's permissions over, so a copy of a read-only picture could not
  // be written later.
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return target;
}

bool IsLowOnDisk(const QString& path, qint64 bytes) {
  const QStorageInfo storage(path);
  // A drive that cannot be queried counts as low, and so does one with exactly the given bytes
  // left.
  return !storage.isValid() || storage.bytesAvailable() <= bytes;
}
