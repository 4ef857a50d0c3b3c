/*
 * Lays out the options page, showing only the boxes whose ids the edition's desktopLinks list.
 */
#include "FeatureDlg.h"

#include "Edition.h"
#include "LanguageStrings.h"

using LanguageStrings::GetLanguageString;

void CFeatureDlg::BuildPage() {
  const int edition = Edition().number;
  AddTitle(1, GetLanguageString(42));
  AddText(2, 20, 43, 330, GetLanguageString(43));
  AddChoice(3, CExControl::kCheckBox, 20, 95, 250, GetLanguageString(44), true).m_bVisible =
      edition <= 1;
  // Editions 2 and 3 hide box 3, so this one moves up to its place.
  AddChoice(4, CExControl::kCheckBox, 20, edition >= 2 ? 95 : 125, 250, GetLanguageString(45), true)
      .m_bVisible = edition != 1;
}
