/*
 * Computes the folders and file names an installation uses outside its install folder. The folders
 * come from fixed system paths, from the user's XDG locations or from one common root. RecordPath
 * and EntryFileName then derive file names from the product folder alone or with a stem, so a
 * later run for the same product arrives at the same files.
 */
#include "InstallPaths.h"

#include <QDir>
#include <QStandardPaths>

#include "Edition.h"

InstallPaths InstallPaths::FromEnvironment(bool systemWide) {
  InstallPaths paths;
  if (systemWide) {
    paths.recordFolder = QStringLiteral("/var/lib/tewuk/uninstall");
    paths.applications = QStringLiteral("/usr/share/applications");
    paths.mimeapps = QStringLiteral("/etc/xdg/mimeapps.list");
    paths.defaultParent = QStringLiteral("/opt/tewuk");
  } else {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    paths.recordFolder = data + QStringLiteral("/tewuk/uninstall");
    paths.applications = data + QStringLiteral("/applications");
    paths.mimeapps = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/mimeapps.list");
    paths.defaultParent = QDir::homePath() + QStringLiteral("/.local/opt/tewuk");
  }
  // The desktop folder is looked up for the running user in both modes.
  paths.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return paths;
}

InstallPaths InstallPaths::Below(const QString& root) {
  InstallPaths paths;
  paths.recordFolder = root + QStringLiteral("/share/tewuk/uninstall");
  paths.applications = root + QStringLiteral("/share/applications");
  paths.desktop = root + QStringLiteral("/Desktop");
  paths.mimeapps = root + QStringLiteral("/config/mimeapps.list");
  paths.defaultParent = root + QStringLiteral("/opt/tewuk");
  return paths;
}

QString InstallPaths::RecordPath(const QString& productFolder) const {
  return recordFolder + QLatin1Char('/') + productFolder + QStringLiteral(".ini");
}

QString InstallPaths::EntryFileName(const QString& productFolder, const QString& stem) {
  QString name = QString::fromLatin1(kVendorPrefix) + productFolder.toLower();
  // A stem that equals the product apart from case adds nothing: for product "Abc", stem "ABC"
  // gives a name ending in "abc.desktop" and stem "Remove" one ending in "abc-remove.desktop".
  if (stem.compare(productFolder, Qt::CaseInsensitive) != 0) {
    name += QLatin1Char('-') + stem.toLower();
  }
  return name + QStringLiteral(".desktop");
}
