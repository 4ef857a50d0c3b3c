/*
 * Fills the welcome page with its title and greeting at fixed positions.
 */
#include "WelcomeDlg.h"

#include "FolderRules.h"
#include "LanguageStrings.h"

using LanguageStrings::GetLanguageString;

void CWelcomeDlg::BuildPage() {
  m_bRouteInput = false;
  AddTitle(1, GetLanguageString(14));
  // Four entries are needed below, because at() must not be given an index past the end.
  const QStringList lines = FolderRules::SplitLines(GetLanguageString(15), 4);
  AddText(2, 20, 43, 330, lines.at(0), true);
  AddText(3, 20, 87, 330, lines.at(1));
  AddText(4, 20, 109, 330, lines.at(2));
  AddText(5, 20, 153, 330, lines.at(3));
}
