#include "SystemFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

int ReadUtf16Line(QIODevice& file, QString& line) {
  constexpr int kMaxLine = 32767;
  line.clear();
  bool readAny = false;
  while (line.size() < kMaxLine) {
    char pair[2];
    if (file.read(pair, 2) < 2) {
      return readAny ? static_cast<int>(line.size()) : -1;
    }
    readAny = true;
    const QChar c(static_cast<char16_t>(static_cast<unsigned char>(pair[0]) |
                                        (static_cast<unsigned char>(pair[1]) << 8)));
    if (c == QLatin1Char('\n')) {
      if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
      }
      return static_cast<int>(line.size());
    }
    line.append(c);
  }
  return static_cast<int>(line.size());
}

void SplitToVector(const QString& text, QChar separator, QStringList& parts) {
  qsizetype start = 0;
  do {
    const qsizetype at = text.indexOf(separator, start);
    if (at < 0) {
      parts.append(text.mid(start));
      return;
    }
    parts.append(text.mid(start, at - start));
    start = at + 1;
  } while (start < text.size());
}

pid_t FindProcessByName(const QString& name, const QString& procRoot) {
  if (name.isEmpty()) {
    return 0;
  }
  const QDir root(procRoot);
  const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const int pid = entry.toInt(&numeric);
    if (!numeric || pid <= 0) {
      continue;
    }
    const QString dir = root.filePath(entry);
    QString program = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
    if (!program.isEmpty()) {
      program = QFileInfo(program).fileName();
      program.remove(QStringLiteral(" (deleted)"));
      if (program == name) {
        return pid;
      }
      continue;
    }
    QFile comm(dir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
      const QString shortName = QString::fromLocal8Bit(comm.readAll()).trimmed();
      if (!shortName.isEmpty() &&
          shortName == QString::fromLocal8Bit(name.toLocal8Bit().left(15))) {
        return pid;
      }
    }
  }
  return 0;
}

bool DeletePath(const QString& path) {
  std::error_code error;
  const std::filesystem::path target(QFile::encodeName(path).toStdString());
  if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
    return false;
  }
  // remove_all removes a link itself and never descends through one.
  std::filesystem::remove_all(target, error);
  return !error;
}

bool IsConfinedPath(const QString& root, const QString& path) {
  const QString cleanRoot = QDir::cleanPath(root);
  const QString cleanPath = QDir::cleanPath(path);
  if (QFileInfo(cleanRoot).isSymLink() || !cleanPath.startsWith(cleanRoot + QLatin1Char('/'))) {
    return false;
  }
  const QStringList parts = cleanPath.mid(cleanRoot.size() + 1).split(QLatin1Char('/'));
  if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
    return false;
  }
  QString walk = cleanRoot;
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    walk += QLatin1Char('/') + parts.at(i);
    const QFileInfo info(walk);
    if (info.isSymLink() || !info.isDir()) {
      return false;
    }
  }
  return true;
}

void NotifyShellChanged(const QString& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (tool.isEmpty()) {
    return;
  }
  const QFileInfo info(path);
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QProcess::execute(tool, {QStringLiteral("-q"), folder});
}
