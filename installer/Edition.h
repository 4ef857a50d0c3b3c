#pragma once
// The four editions of the product one installer can serve, and the edition this installer
// serves. Every part of the installer picks names, entries and files by the edition.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct EditionInfo {
  int number = 3;
  QString productFolder;  // names the install record, the install folder and the menu entries
  QString wizardTitle;
  // The programs that must not run while installing, each with its message string.
  std::vector<std::pair<QString, int>> blockers;
  double spaceNeededMb = 20.0;
  // The menu entries: the link's file stem (the vendor prefix is added) and the target's file
  // name in the install folder.
  std::vector<std::pair<QString, QString>> menuLinks;
  // Menu entries of an older release that the install worker deletes before making its own.
  QStringList staleMenuStems;
  // The desktop entries the options page can make: option element id, stem and target.
  struct DesktopLink {
    int option;
    QString stem;
    QString target;
  };
  std::vector<DesktopLink> desktopLinks;
  // The desktop entries a removal deletes.
  QStringList removedDesktopStems;
  // The mail associations of the finish step (editions 0 and 1).
  bool mailAssociation = false;
  QString mainProgram;  // run by the finish page's run box that the edition shows
};

// The edition of this installer (3), fixed at start-up.
constexpr int kInstallerEdition = 3;
// The vendor prefix of every entry the installer writes.
inline constexpr char kVendorPrefix[] = "tewuk-";

const EditionInfo& Edition(int number = kInstallerEdition);
