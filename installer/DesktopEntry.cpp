/*
 * Builds desktop entries as text and edits the per-type lines of mimeapps.list. CreateShortcut
 * writes what Text returns; Text puts the program through QuoteExec and the other paths through
 * StringValue, since Exec needs one more layer of escaping. SetMimeDefaults works apart from
 * these: it reads the whole list, changes lines in memory and writes everything back. Both writers
 * use QSaveFile, so a failure before the commit leaves an earlier file as it was.
 */
#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>
#include <vector>

namespace DesktopEntry {

// Two layers of escaping, in this order: first a backslash before each character that is special
// inside quotes, then the doubling of every backslash for the string value, those just added
// included. So a$b becomes "a\$b" and then "a\\$b", and one backslash in a path ends up as four.
QString QuoteExec(const QString& program) {
  QString quoted;
  for (QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    quoted += c;
  }
  quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
  return quoted;
}

namespace {

QString StringValue(const QString& text) {
  QString value = text;
  value.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  return value;
}

}  // namespace

QString Text(const Entry& entry) {
  QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.4\n");
  text += QStringLiteral("Name=") + StringValue(entry.name) + QLatin1Char('\n');
  QString exec = QuoteExec(entry.target);
  // Added after the quoting, so a field code such as %u keeps its single percent sign and stays
  // outside the quotes.
  if (!entry.argument.isEmpty()) {
    exec += QLatin1Char(' ') + entry.argument;
  }
  text += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
  const QFileInfo target(entry.target);
  if (target.isFile()) {
    text += QStringLiteral("Path=") + StringValue(target.absolutePath()) + QLatin1Char('\n');
  }
  if (QFileInfo(entry.target + QStringLiteral(".png")).isFile()) {
    text += QStringLiteral("Icon=") + StringValue(entry.target + QStringLiteral(".png")) +
            QLatin1Char('\n');
  }
  text += QStringLiteral("Terminal=false\n");
  if (!entry.categories.isEmpty()) {
    text += QStringLiteral("Categories=") + entry.categories + QLatin1Char('\n');
  }
  if (!entry.mimeTypes.isEmpty()) {
    text += QStringLiteral("MimeType=") + entry.mimeTypes.join(QLatin1Char(';')) +
            QStringLiteral(";\n");
  }
  return text;
}

bool CreateShortcut(const Entry& entry, const QString& linkPath) {
  if (!QDir().mkpath(QFileInfo(linkPath).absolutePath())) {
    return false;
  }
  QSaveFile file(linkPath);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  file.write(Text(entry).toUtf8());
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOther);
  // The commit also fails when an earlier write failed, so the write above needs no check of its
  // own.
  return file.commit();
}

bool SetMimeDefaults(const QString& mimeappsPath, const QString& desktopId,
                     const QStringList& mimeTypes, bool remove) {
  // The file as sections of lines, kept in their order; only the two sections' keys change.
  struct Section {
    QString name;
    QStringList lines;
  };
  // The unnamed first section takes the lines before the first header, so back() below has a
  // section to add to.
  std::vector<Section> sections{{QString(), {}}};
  QFile in(mimeappsPath);
  if (in.open(QIODevice::ReadOnly)) {
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        sections.push_back({line.mid(1, line.size() - 2), {}});
      } else if (!line.isEmpty()) {
        sections.back().lines.append(line);
      }
    }
    in.close();
  }
  // Finds the section or appends an empty one. The reference holds only until the next push_back,
  // so the loop below uses one section at a time.
  auto sectionNamed = [&](const QString& name) -> Section& {
    for (Section& section : sections) {
      if (section.name == name) {
        return section;
      }
    }
    sections.push_back({name, {}});
    return sections.back();
  };
  for (const QString& sectionName :
       {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}) {
    Section& section = sectionNamed(sectionName);
    for (const QString& type : mimeTypes) {
      const QString key = type + QLatin1Char('=');
      qsizetype at = -1;
      for (qsizetype i = 0; i < section.lines.size(); ++i) {
        if (section.lines.at(i).startsWith(key)) {
          at = i;
        }
      }
      QStringList ids =
          at >= 0 ? section.lines.at(at).mid(key.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts)
                  : QStringList();
      // Taking the id out first keeps it from standing twice: adding b to "a;b;" gives "b;a;",
      // with the new default in front.
      ids.removeAll(desktopId);
      if (!remove) {
        ids.prepend(desktopId);
      }
      const QString line =
          key + ids.join(QLatin1Char(';')) + (ids.isEmpty() ? QString() : QStringLiteral(";"));
      // When a removal empties the list the whole line goes; a type that had no line gets none.
      if (at >= 0 && ids.isEmpty()) {
        section.lines.removeAt(at);
      } else if (at >= 0) {
        section.lines[at] = line;
      } else if (!ids.isEmpty()) {
        section.lines.append(line);
      }
    }
  }
  if (!QDir().mkpath(QFileInfo(mimeappsPath).absolutePath())) {
    return false;
  }
  QSaveFile out(mimeappsPath);
  if (!out.open(QIODevice::WriteOnly)) {
    return false;
  }
  QString text;
  for (const Section& section : sections) {
    if (section.name.isEmpty() && section.lines.isEmpty()) {
      continue;
    }
    if (!section.name.isEmpty()) {
      text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    }
    text += section.lines.join(QLatin1Char('\n')) +
            (section.lines.isEmpty() ? QString() : QStringLiteral("\n"));
  }
  out.write(text.toUtf8());
  return out.commit();
}

}  // namespace DesktopEntry
