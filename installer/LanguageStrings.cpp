/*
 * Loads the installer's texts and serves them by index from one table shared by the whole process.
 * LoadLanguage derives the folders from the program path, stores them and passes the table's path
 * to LoadLanguageStrings, which replaces the table; GetLanguageString and GetFolders then read
 * that state. Until a load or a setter has run, both give empty texts. The shared state has no
 * lock.
 */
#include "LanguageStrings.h"

#include <QBuffer>
#include <QFile>
#include <QMessageBox>
#include <QSettings>

#include "InstallLog.h"
#include "SystemFunctions.h"

namespace {

QStringList& Table() {
  static QStringList table;
  return table;
}

LanguageStrings::Folders& FolderValues() {
  static LanguageStrings::Folders folders;
  return folders;
}

QString Unescape(const QString& line) {
  QString text = line;
  text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  return text;
}

QStringList ReadEntries(QIODevice& device) {
  // peek leaves the position alone, so a file without a byte-order mark still gives its first
  // character to the first entry.
  const QByteArray head = device.peek(2);
  if (head == QByteArray("\xFF\xFE", 2) || head == QByteArray("\xFE\xFF", 2)) {
    device.read(2);
  }
  QStringList entries;
  QString line;
  while (ReadUtf16Line(device, line) >= 0) {
    entries.append(Unescape(line));
  }
  return entries;
}

}  // namespace

namespace LanguageStrings {

QStringList ParseTable(const QByteArray& bytes) {
  // QBuffer wants a non-const array and only points to it, so the copy must outlive the buffer.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return ReadEntries(buffer);
}

bool LoadLanguageStrings(const QString& tablePath) {
  QFile file(tablePath);
  if (!file.open(QIODevice::ReadOnly)) {
    PQ_INSTALL_LOG(
        QStringLiteral("file open %1: %2\r\n").arg(tablePath, InstallLog::FormatLastError()));
    return false;
  }
  Table() = ReadEntries(file);
  return true;
}

bool LoadLanguage(const QString& programPath, bool quiet) {
  const qsizetype slash = programPath.lastIndexOf(QLatin1Char('/'));
  // -1 means no slash at all and 0 a program directly in "/"; "/opt/app/setup" has its last slash
  // at 8 and gives "/opt/app".
  if (slash <= 0) {
    if (!quiet) {
      QMessageBox::critical(nullptr, QString(), QStringLiteral("获取程序目录失败！"));
    }
    return false;
  }
  Folders folders;
  folders.installer = programPath.left(slash);
  // The log opens before the table is loaded, because a failed load writes a line to it.
  InstallLog::Open(folders.installer);
  const QSettings ini(folders.installer + QStringLiteral("/language/language.ini"),
                      QSettings::IniFormat);
  const QString language =
      ini.value(QStringLiteral("LANGUAGESET/language"), QStringLiteral("cn")).toString().left(1019);
  folders.language = folders.installer + QStringLiteral("/language/") + language;
  folders.skin = folders.installer + QStringLiteral("/skin");
  SetFolders(folders);
  if (!LoadLanguageStrings(folders.language + QStringLiteral("/install"))) {
    if (!quiet) {
      QMessageBox::critical(nullptr, QString(), QStringLiteral("加载语言资源文件失败！"));
    }
    return false;
  }
  return true;
}

QString GetLanguageString(int index) {
  const QStringList& table = Table();
  return index >= 0 && index < table.size() ? table.at(index) : QString();
}

void SetTable(const QStringList& entries) {
  Table() = entries;
}

const Folders& GetFolders() {
  return FolderValues();
}

void SetFolders(const Folders& folders) {
  FolderValues() = folders;
}

QString FillText(const QString& text, const QString& argument) {
  const qsizetype at = text.indexOf(QStringLiteral("%s"));
  if (at < 0) {
    return text;
  }
  // The argument is not searched again, so a "%s" inside it stays: "Copy %s now" with "a%s" gives
  // "Copy a%s now".
  return text.left(at) + argument + text.mid(at + 2);
}

}  // namespace LanguageStrings
