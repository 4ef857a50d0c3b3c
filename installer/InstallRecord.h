#pragma once
// The install record of a product: the six values of an installation's uninstall entry and the
// manifest of every folder and file the installer put into the install folder (relative
// paths, folders ending with "/"). A removal deletes what the manifest lists and nothing else.

#include <QString>
#include <QStringList>

#include <optional>

struct InstallRecord {
  QString displayIcon;
  QString displayName;
  QString displayVersion;
  QString publisher;
  QString uninstallString;
  QString urlInfoAbout;
  QStringList manifest;

  // Writes the record whole (a new file replaces the old one at once); false on failure.
  bool Write(const QString& path) const;
  // The record of the file; nothing when it cannot be read or has no uninstall string.
  static std::optional<InstallRecord> Read(const QString& path);
  // The install folder an uninstall string names: one leading double quote dropped, the text
  // up to its last "/" when that lies at index 1 or later, else the whole text; a trailing
  // double quote of the program path goes with the program name.
  static QString InstallFolderOf(const QString& uninstallString);
};
