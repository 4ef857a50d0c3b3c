#pragma once
// Menu and desktop entries (".desktop" files) and the file-type and link-handler defaults of
// mimeapps.list.

#include <QString>
#include <QStringList>

namespace DesktopEntry {

struct Entry {
  QString name;
  QString target;    // the program the entry starts
  QString argument;  // a field code after the program ("%u", "%f") or empty
  QStringList mimeTypes;
  QString categories;  // "Network;InstantMessaging;"
};

// The program as one quoted argument of an Exec line, escaped for the quotes and for the
// desktop entry's string value ("%" doubled).
QString QuoteExec(const QString& program);
// The text of the entry; the working folder is the target's folder when the target exists,
// and an icon beside the target ("<target>.png") is named when it exists.
QString Text(const Entry& entry);
// Writes the entry (mode 0755, so that desktops start it); false on failure.
bool CreateShortcut(const Entry& entry, const QString& linkPath);

// Makes the desktop entry (its file name) the default of the types in mimeapps.list and adds it
// to their associations; with remove, takes it out of both again. False when the file cannot be
// written.
bool SetMimeDefaults(const QString& mimeappsPath, const QString& desktopId,
                     const QStringList& mimeTypes, bool remove);

}  // namespace DesktopEntry
