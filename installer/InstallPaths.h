#pragma once
// Where an installation leaves its traces outside the install folder: the install record, the
// menu entries, the desktop entries and the file-type defaults. Per user unless the installer
// runs as root, which installs for the whole system.

#include <QString>

struct InstallPaths {
  QString recordFolder;   // the install records, one "<product>.ini" per product
  QString applications;   // menu entries
  QString desktop;        // desktop entries
  QString mimeapps;       // file-type and link-handler defaults
  QString defaultParent;  // the folder the default install folder lies in

  // From the environment (XDG folders, the desktop folder); system-wide folders when asked.
  static InstallPaths FromEnvironment(bool systemWide);
  // All of them below one folder (tests, and a home of its own).
  static InstallPaths Below(const QString& root);

  QString RecordPath(const QString& productFolder) const;
  // The file name of an entry: the vendor prefix, the product and, when it differs from the
  // product, the link's stem, in lower case: "tewuk-pelquardo-uninstall.desktop".
  static QString EntryFileName(const QString& productFolder, const QString& stem);
};
