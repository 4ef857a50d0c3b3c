#include "PayloadManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <map>

namespace PayloadManifest {

QString FileDigest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QString();
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) {
    return QString();
  }
  return QString::fromLatin1(hash.result().toHex());
}

bool Write(const QString& payloadFolder) {
  const QDir root(payloadFolder);
  QStringList files;
  QDirIterator it(payloadFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = root.relativeFilePath(it.next());
    if (relative != QLatin1String(kFileName)) {
      files.append(relative);
    }
  }
  files.sort();
  QString text;
  for (const QString& relative : files) {
    const QString digest = FileDigest(root.filePath(relative));
    if (digest.isEmpty()) {
      return false;
    }
    text += digest + QStringLiteral("  ") + relative + QLatin1Char('\n');
  }
  QSaveFile out(root.filePath(QLatin1String(kFileName)));
  if (!out.open(QIODevice::WriteOnly)) {
    return false;
  }
  out.write(text.toUtf8());
  return out.commit();
}

bool Verify(const QString& payloadFolder, const QStringList& files, QString* failed) {
  const QDir root(payloadFolder);
  QFile in(root.filePath(QLatin1String(kFileName)));
  if (!in.open(QIODevice::ReadOnly)) {
    *failed = QLatin1String(kFileName);
    return false;
  }
  std::map<QString, QString> listed;
  for (const QString& line :
       QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.size() > 66 && line.at(64) == QLatin1Char(' ') && line.at(65) == QLatin1Char(' ')) {
      listed[line.mid(66)] = line.left(64);
    }
  }
  for (const QString& relative : files) {
    const auto found = listed.find(relative);
    if (found == listed.end() || FileDigest(root.filePath(relative)) != found->second) {
      *failed = relative;
      return false;
    }
    listed.erase(found);
  }
  if (!listed.empty()) {
    *failed = listed.begin()->first;
    return false;
  }
  return true;
}

}  // namespace PayloadManifest
