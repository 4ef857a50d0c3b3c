/*
 * Offers repair or removal as two radio buttons, built by BuildPage and kept exclusive by
 * OnControlClick.
 */
#include "RepairDlg.h"

#include "FolderRules.h"
#include "LanguageStrings.h"

using LanguageStrings::GetLanguageString;

void CRepairDlg::BuildPage() {
  AddTitle(1, GetLanguageString(53));
  AddText(2, 20, 43, 330, GetLanguageString(54), true);
  const QStringList lines = FolderRules::SplitLines(GetLanguageString(55), 2);
  AddText(3, 20, 65, 340, lines.at(0));
  AddText(10, 20, 87, 330, lines.at(1));
  AddChoice(6, CExControl::kRadioButton, 20, 136, 60, GetLanguageString(58), true);
  AddText(4, 77, 154, 330, GetLanguageString(56));
  AddChoice(7, CExControl::kRadioButton, 20, 216, 60, GetLanguageString(59), false);
  AddText(5, 77, 234, 330, GetLanguageString(57));
}

bool CRepairDlg::OnControlClick(int id) {
  if (id == 6 || id == 7) {
    // Both buttons are set from the clicked id, so one is always on, even after a click on the
    // selected one. The check state and m_bSelected must change together.
    Element(6).SetCheckState(id == 6 ? 1 : 0);
    Element(7).SetCheckState(id == 7 ? 1 : 0);
    Element(6).m_bSelected = id == 6;
    Element(7).m_bSelected = id == 7;
    update();
  }
  return true;
}
