/*
 * Stores an install record as a text file with an [Uninstall] section of key=value lines and a
 * [Manifest] section with one path per line. Write and Read both walk kKeys and Field by the same
 * index, so the two lists must keep the same order.
 */
#include "InstallRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A new key needs its place here and in Field, and a higher bound in both loops that count to 6.
const char* const kKeys[] = {"DisplayIcon", "DisplayName",     "DisplayVersion",
                             "Publisher",   "UninstallString", "URLInfoAbout"};

QString* Field(InstallRecord& record, int i) {
  QString* fields[] = {&record.displayIcon, &record.displayName,     &record.displayVersion,
                       &record.publisher,   &record.uninstallString, &record.urlInfoAbout};
  return fields[i];
}

// A value stays on its line.
QString OneLine(const QString& value) {
  QString line = value;
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  return line;
}

}  // namespace

bool InstallRecord::Write(const QString& path) const {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  QString text = QStringLiteral("[Uninstall]\n");
  // Field needs a record it may change, and this method is const, hence the copy.
  InstallRecord copy = *this;
  for (int i = 0; i < 6; ++i) {
    text += QString::fromLatin1(kKeys[i]) + QLatin1Char('=') + OneLine(*Field(copy, i)) +
            QLatin1Char('\n');
  }
  text += QStringLiteral("[Manifest]\n");
  for (const QString& entry : manifest) {
    text += OneLine(entry) + QLatin1Char('\n');
  }
  file.write(text.toUtf8());
  // An earlier write error makes commit fail too, and the old file then stays as it was.
  return file.commit();
}

std::optional<InstallRecord> InstallRecord::Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  InstallRecord record;
  bool inManifest = false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1Char('['))) {
      inManifest = line == QStringLiteral("[Manifest]");
      continue;
    }
    if (line.isEmpty()) {
      continue;
    }
    if (inManifest) {
      record.manifest.append(line);
      continue;
    }
    // Only the first equals sign splits, so "URLInfoAbout=a?b=c" yields "a?b=c"; a line without a
    // key is skipped.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    for (int i = 0; i < 6 && equals > 0; ++i) {
      if (line.left(equals) == QLatin1String(kKeys[i])) {
        *Field(record, i) = line.mid(equals + 1);
      }
    }
  }
  if (record.uninstallString.isEmpty()) {
    return std::nullopt;
  }
  return record;
}

QString InstallRecord::InstallFolderOf(const QString& uninstallString) {
  QString text = uninstallString;
  if (text.startsWith(QLatin1Char('"'))) {
    text.remove(0, 1);
  }
  // For "/opt/a/rm" in quotes, the last slash is at index 6 once the leading quote is gone, which
  // leaves /opt/a.
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  return slash >= 1 ? text.left(slash) : text;
}
