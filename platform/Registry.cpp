/*
 * Keeps registry values as quoted entries of one ini file per hive, except under the current
 * user's Run key, where each value is a desktop entry file. GetValue, SetValue and DeleteValue
 * first ask IsRunKey, then go to the autostart helpers or to ProfileIni. On the autostart path a
 * Windows command line is split into arguments and joined again as an Exec value, and reading can
 * reverse this. Values are not cached, so each call works on the files.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include "ProfileIni.h"

namespace {

QString HiveName(RegistryHive hive) {
  switch (hive) {
    case RegistryHive::LocalMachine:
      return QStringLiteral("HKLM");
    case RegistryHive::ClassesRoot:
      return QStringLiteral("HKCR");
    case RegistryHive::CurrentUser:
      break;
  }
  return QStringLiteral("HKCU");
}

QString HiveFile(RegistryHive hive) {
  return Registry::ConfigFolder() + QStringLiteral("/Pelquardo/registry-") + HiveName(hive) +
         QStringLiteral(".ini");
}

// Key paths use '\'; '/' is accepted, outer separators are dropped.
QString NormalizedKey(const QString& keyPath) {
  // For example, /Software/Demo/ becomes Software\Demo, so both spellings reach the same ini
  // section.
  QString key = keyPath;
  key.replace(u'/', u'\\');
  while (key.startsWith(u'\\'))
    key.remove(0, 1);
  while (key.endsWith(u'\\'))
    key.chop(1);
  return key;
}

// The path is normalized and compared without regard to case, so slashes or a lower-case "run"
// match too. The same path in another hive is an ordinary key.
bool IsRunKey(RegistryHive hive, const QString& keyPath) {
  return hive == RegistryHive::CurrentUser &&
         NormalizedKey(keyPath).compare(
             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
             Qt::CaseInsensitive) == 0;
}

// ---- Desktop entry text ----------------------------------------------------------------

// The escapes of a desktop entry string value.
QString EscapeString(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == u'\\') {
      out += QStringLiteral("\\\\");
    } else if (ch == u'\n') {
      out += QStringLiteral("\\n");
    } else if (ch == u'\t') {
      out += QStringLiteral("\\t");
    } else if (ch == u'\r') {
      out += QStringLiteral("\\r");
    } else if (ch == u' ' && i == 0) {
      // A leading blank would be lost otherwise, because ReadAutostart trims the value before it
      // unescapes it.
      out += QStringLiteral("\\s");
    } else {
      out += ch;
    }
  }
  return out;
}

QString UnescapeString(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const QChar next = text[++i];
    if (next == u's') {
      out += u' ';
    } else if (next == u'n') {
      out += u'\n';
    } else if (next == u't') {
      out += u'\t';
    } else if (next == u'r') {
      out += u'\r';
    } else if (next == u'\\') {
      out += u'\\';
    } else {
      // An unknown escape keeps its backslash, so no character is dropped.
      out += u'\\';
      out += next;
    }
  }
  return out;
}

// The arguments of a Windows command line: blanks separate them outside double quotes;
// 2n backslashes before a quote are n backslashes, 2n+1 are n backslashes and a literal quote.
QStringList SplitWindowsCommand(const QString& command) {
  QStringList args;
  QString current;
  // Tracked apart from the text in current, so that a bare "" yields an empty argument instead of
  // none.
  bool inArgument = false;
  bool quoted = false;
  for (qsizetype i = 0; i < command.size(); ++i) {
    const QChar ch = command[i];
    if (!quoted && (ch == u' ' || ch == u'\t')) {
      if (inArgument) args << current;
      current.clear();
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (ch == u'\\') {
      qsizetype count = 0;
      while (i + count < command.size() && command[i + count] == u'\\')
        ++count;
      const bool beforeQuote = i + count < command.size() && command[i + count] == u'"';
      // Three backslashes before a quote add one backslash and make the quote literal; two also
      // add one but leave the quote to toggle quoted. With no quote after them all are kept, so
      // C:\Demo stays unchanged.
      current += QString(beforeQuote ? count / 2 : count, u'\\');
      // Leaves i on the last backslash of the run, as the loop's own ++i then steps past it.
      i += count - 1;
      if (beforeQuote && count % 2 == 1) {
        current += u'"';
        ++i;
      }
    } else if (ch == u'"') {
      quoted = !quoted;
    } else {
      current += ch;
    }
  }
  if (inArgument) args << current;
  return args;
}

// A Windows command line of these arguments; the program is quoted as Windows writes it.
QString JoinWindowsCommand(const QStringList& args) {
  QStringList parts;
  for (const QString& arg : args) {
    // parts is empty only for the first argument, so app and -x become "app" -x.
    const bool quote = parts.isEmpty() || arg.isEmpty() || arg.contains(u' ') ||
                       arg.contains(u'\t') || arg.contains(u'"');
    QString escaped = arg;
    escaped.replace(u'"', QStringLiteral("\\\""));
    parts << (quote ? u'"' + escaped + u'"' : escaped);
  }
  return parts.join(u' ');
}

// The Exec value (before string escaping) for these arguments: an argument with a reserved
// character is quoted, and inside quotes ", `, $ and \ take a backslash; % is doubled.
QString ExecLine(const QStringList& args) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QStringList parts;
  for (const QString& arg : args) {
    bool quote = arg.isEmpty();
    QString escaped;
    for (const QChar ch : arg) {
      if (reserved.contains(ch)) quote = true;
      // These four characters are in reserved as well, so an argument that gets a backslash is
      // also quoted. For example, C:\My App becomes "C:\\My App", while 50% becomes 50%% without
      // quotes.
      if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\') escaped += u'\\';
      escaped += ch;
      if (ch == u'%') escaped += u'%';
    }
    parts << (quote ? u'"' + escaped + u'"' : escaped);
  }
  return parts.join(u' ');
}

// Reverses ExecLine. A backslash is resolved only inside quotes and before one of the four
// characters that ExecLine escapes; %% becomes one %, and a single % stays. A closing quote ends
// the argument even when no blank follows.
QStringList SplitExecLine(const QString& exec) {
  QStringList args;
  qsizetype i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && exec[i] == u' ')
      ++i;
    if (i == exec.size()) break;
    QString arg;
    const bool quoted = exec[i] == u'"';
    if (quoted) ++i;
    for (; i < exec.size(); ++i) {
      const QChar ch = exec[i];
      if (quoted && ch == u'"') {
        ++i;
        break;
      }
      if (!quoted && ch == u' ') break;
      if (quoted && ch == u'\\' && i + 1 < exec.size() &&
          QStringLiteral("\"`$\\").contains(exec[i + 1])) {
        arg += exec[++i];
      } else if (ch == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') {
        arg += exec[++i];
      } else {
        arg += ch;
      }
    }
    args << arg;
  }
  return args;
}

// ---- The Run key as autostart entries ------------------------------------------------------

// The value name becomes a file name: it must stay a plain name inside the folder.
bool IsConfinedName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
         !name.contains(QChar(0));
}

QString AutostartFile(const QString& name) {
  return Registry::ConfigFolder() + QStringLiteral("/autostart/") + name +
         QStringLiteral(".desktop");
}

// The original command is kept next to Exec, so that reading back gives it unchanged while
// Exec was not edited by someone else.
const QString kCommandKey = QStringLiteral("X-Pelquardo-Command");

bool WriteAutostart(const QString& name, const QString& command) {
  const QString path = AutostartFile(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Two escapings are nested in Exec: ExecLine turns a backslash of an argument into two, and
  // EscapeString makes four of them in the file. ReadAutostart undoes them in the opposite order.
  const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                       EscapeString(name) + QStringLiteral("\nExec=") +
                       EscapeString(ExecLine(SplitWindowsCommand(command))) + u'\n' + kCommandKey +
                       u'=' + EscapeString(command) +
                       QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
  // QSaveFile replaces the target only in commit, so a failed write leaves an earlier entry as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    qWarning("Registry: cannot write %s: %s", qUtf8Printable(path),
             qUtf8Printable(file.errorString()));
    return false;
  }
  return true;
}

std::optional<QString> ReadAutostart(const QString& name) {
  QFile file(AutostartFile(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  std::optional<QString> exec;
  std::optional<QString> command;
  bool inEntry = false;
  for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      // Another group header ends the entry, so an Exec line of a desktop action further down is
      // not taken for the program's own.
      inEntry = line == u"[Desktop Entry]";
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inEntry || equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = UnescapeString(line.mid(equals + 1).trimmed());
    // The first occurrence of a key wins; later ones are ignored.
    if (key == u"Exec" && !exec) exec = value;
    if (key == kCommandKey && !command) command = value;
  }
  // An entry without Exec counts as missing, even if it holds a stored command.
  if (!exec) return std::nullopt;
  // Deriving Exec again from the stored command shows whether the two still belong together. If
  // Exec was edited from "/opt/a b" to /opt/c, they differ, and the result is "/opt/c", rebuilt
  // from Exec with the program in quotes.
  if (command && ExecLine(SplitWindowsCommand(*command)) == *exec) return command;
  return JoinWindowsCommand(SplitExecLine(*exec));
}

bool RemoveAutostart(const QString& name) {
  const QString path = AutostartFile(name);
  // exists follows links and is false for a dangling one, so isSymLink is asked too; without it
  // such a link would be reported as gone but stay in the folder.
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
  if (!QFile::remove(path)) {
    qWarning("Registry: cannot remove %s", qUtf8Printable(path));
    return false;
  }
  return true;
}

bool RefuseName(const QString& name) {
  qWarning("Registry: refusing the autostart name \"%s\"", qUtf8Printable(name));
  return false;
}

}  // namespace

QString Registry::ConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset variable is not an absolute path either, so it also leads to the default below.
  if (QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::homePath() + QStringLiteral("/.config");
}

std::optional<QString> Registry::GetValue(RegistryHive hive, const QString& keyPath,
                                          const QString& name) {
  if (IsRunKey(hive, keyPath)) {
    // A name that cannot be a file name reads as a missing value, without the warning that
    // SetValue and DeleteValue log.
    if (!IsConfinedName(name)) return std::nullopt;
    return ReadAutostart(name);
  }
  // Values are stored quoted (see SetValue); the first match wins as for every profile key.
  for (const auto& [key, value] :
       ProfileIni::SectionEntries(HiveFile(hive), NormalizedKey(keyPath))) {
    if (key.compare(name.trimmed(), Qt::CaseInsensitive) != 0) continue;
    // Only the outer pair goes, so a stored ""a"" gives back "a" with its own quotes. The size
    // check keeps a single quote character, which is both start and end, from counting as a pair.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
      return value.mid(1, value.size() - 2);
    }
    return value;
  }
  // Reached only when no key matches; a value stored as empty returns an empty string above, so
  // callers can tell the two apart.
  return std::nullopt;
}

bool Registry::SetValue(RegistryHive hive, const QString& keyPath, const QString& name,
                        const QString& value) {
  if (IsRunKey(hive, keyPath)) {
    if (!IsConfinedName(name)) return RefuseName(name);
    return WriteAutostart(name, value);
  }
  const QString file = HiveFile(hive);
  const QString folder = QFileInfo(file).absolutePath();
  // WriteString never creates the folder, so it has to exist before the write.
  if (!QDir().mkpath(folder)) {
    qWarning("Registry: cannot create %s", qUtf8Printable(folder));
    return false;
  }
  // Asked for on every ordinary write, so a folder that already existed with wider access is
  // narrowed to its owner too.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Quoted, so that blanks and quotes at either end survive the reading.
  return ProfileIni::WriteString(file, NormalizedKey(keyPath), name, u'"' + value + u'"');
}

bool Registry::DeleteValue(RegistryHive hive, const QString& keyPath, const QString& name) {
  if (IsRunKey(hive, keyPath)) {
    // Checked before the name becomes part of a path; a name with a slash could otherwise remove a
    // .desktop file in another folder.
    if (!IsConfinedName(name)) return RefuseName(name);
    return RemoveAutostart(name);
  }
  return ProfileIni::DeleteKey(HiveFile(hive), NormalizedKey(keyPath), name);
}
