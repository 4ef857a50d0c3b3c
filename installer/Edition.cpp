/*
 * Holds a fixed table of the editions, built once and looked up by number. MakeEditions sets only
 * what an edition needs, so a field it leaves out keeps the default from EditionInfo. Callers read
 * the table through Edition, whose reference stays valid until the program ends.
 */
#include "Edition.h"

#include <array>

namespace {

// An entry's index must equal its number, because Edition uses the number as the index.
std::array<EditionInfo, 4> MakeEditions() {
  std::array<EditionInfo, 4> e;
  e[0].number = 0;
  e[0].productFolder = QStringLiteral("Vantorix");
  e[0].wizardTitle = QStringLiteral("Vantorix安装向导");
  e[0].blockers = {{QStringLiteral("VantorixM"), 9},
                   {QStringLiteral("VantorixQ"), 10},
                   {QStringLiteral("TN"), 10}};
  e[0].spaceNeededMb = 28.0;
  // The Uninstall entry has an empty target, so code that reads this list must expect a link
  // without a target file name.
  e[0].menuLinks = {{QStringLiteral("VantorixM"), QStringLiteral("VantorixM")},
                    {QStringLiteral("VantorixQ"), QStringLiteral("VantorixQ")},
                    {QStringLiteral("Uninstall"), QString()}};
  // The first value is the id of a check box in CFeatureDlg, which shows box 3 for editions 0 and
  // 1 and box 4 for all but edition 1; the two must stay in step.
  e[0].desktopLinks = {{3, QStringLiteral("VantorixM"), QStringLiteral("VantorixM")},
                       {4, QStringLiteral("TN"), QStringLiteral("TN")}};
  e[0].removedDesktopStems = {QStringLiteral("VantorixM"), QStringLiteral("VantorixQ"),
                              QStringLiteral("TN")};
  e[0].mailAssociation = true;
  e[0].mainProgram = QStringLiteral("TN");

  // No space figure is set from here on, so editions 1 to 3 keep the default of 20.0.
  e[1].number = 1;
  e[1].productFolder = QStringLiteral("VantorixM");
  e[1].wizardTitle = QStringLiteral("VantorixM安装向导");
  e[1].blockers = {{QStringLiteral("VantorixM"), 9}};
  e[1].menuLinks = {{QStringLiteral("VantorixM"), QStringLiteral("VantorixM")},
                    {QStringLiteral("Uninstall"), QString()}};
  e[1].desktopLinks = {{3, QStringLiteral("VantorixM"), QStringLiteral("VantorixM")}};
  e[1].removedDesktopStems = {QStringLiteral("VantorixM")};
  e[1].mailAssociation = true;
  e[1].mainProgram = QStringLiteral("VantorixM");

  e[2].number = 2;
  e[2].productFolder = QStringLiteral("VantorixQ");
  e[2].wizardTitle = QStringLiteral("TN安装向导");
  e[2].blockers = {{QStringLiteral("VantorixQ"), 10}, {QStringLiteral("TN"), 10}};
  e[2].menuLinks = {{QStringLiteral("TN"), QStringLiteral("TN")},
                    {QStringLiteral("Uninstall"), QString()}};
  e[2].staleMenuStems = {QStringLiteral("VantorixQ")};
  e[2].desktopLinks = {{4, QStringLiteral("TN"), QStringLiteral("TN")}};
  e[2].removedDesktopStems = {QStringLiteral("TN"), QStringLiteral("VantorixQ")};
  e[2].mainProgram = QStringLiteral("TN");

  e[3].number = 3;
  e[3].productFolder = QStringLiteral("Pelquardo");
  e[3].wizardTitle = QStringLiteral("Pelquardo安装向导");
  e[3].blockers = {{QStringLiteral("Pelquardo"), 10}};
  e[3].menuLinks = {{QStringLiteral("Pelquardo"), QStringLiteral("Pelquardo")},
                    {QStringLiteral("Uninstall"), QString()}};
  e[3].desktopLinks = {{4, QStringLiteral("Pelquardo"), QStringLiteral("Pelquardo")}};
  e[3].removedDesktopStems = {QStringLiteral("Pelquardo")};
  e[3].mainProgram = QStringLiteral("Pelquardo");
  // Every edition refuses to go on while the updater runs.
  for (EditionInfo& edition : e) {
    edition.blockers.emplace_back(QStringLiteral("Update"), 11);
  }
  return e;
}

}  // namespace

// A number outside 0 to 3 falls back to kInstallerEdition, so Edition(7) gives entry 3 and the
// index stays inside the array.
const EditionInfo& Edition(int number) {
  static const std::array<EditionInfo, 4> editions = MakeEditions();
  return editions[static_cast<std::size_t>(number >= 0 && number <= 3 ? number
                                                                      : kInstallerEdition)];
}
