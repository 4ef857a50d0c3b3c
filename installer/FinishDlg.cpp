/*
 * Lays out the finish page and paints it: title and text on top, check boxes by edition, then a
 * separator and three lines of text. HideChoices reduces it to the title and the first text.
 */
#include "FinishDlg.h"

#include <QPainter>

#include "Edition.h"
#include "FolderRules.h"
#include "LanguageStrings.h"

using LanguageStrings::GetLanguageString;

void CFinishDlg::BuildPage() {
  m_bRouteInput = true;
  const int edition = Edition().number;
  AddTitle(1, GetLanguageString(46));
  AddText(2, 20, 43, 330, GetLanguageString(47), true);
  AddChoice(3, CExControl::kCheckBox, 20, 91, 250, GetLanguageString(48), true);
  AddChoice(4, CExControl::kCheckBox, 20, 121, 250, GetLanguageString(49), true).m_bVisible =
      edition <= 1;
  // The positions close the gaps of hidden boxes: edition 0 has rows at 91, 121, 151 and 181,
  // edition 1 at 91, 121 and 155, and editions 2 and 3 at 91 and 125.
  AddChoice(5, CExControl::kCheckBox, 20, edition >= 2 ? 125 : 151, 250, GetLanguageString(50),
            true)
      .m_bVisible = edition != 1;
  AddChoice(6, CExControl::kCheckBox, 20, edition == 1 ? 155 : 181, 250, GetLanguageString(51),
            true)
      .m_bVisible = edition <= 1;
  // SplitLines returns exactly three parts here, so the at() calls below stay in range.
  const QStringList lines = FolderRules::SplitLines(GetLanguageString(52), 3);
  AddText(7, 20, 232, 340, lines.at(0));
  AddText(8, 20, 256, 340, lines.at(1));
  AddText(9, 20, 276, 340, lines.at(2));
}

void CFinishDlg::HideChoices() {
  for (int id = 3; id <= 9; ++id) {
    Element(id).m_bVisible = false;
  }
  m_bSeparator = false;
  update();
}

void CFinishDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_bSeparator) {
    dc->fillRect(QRect(20, 218, width() - 40, 1), QColor(0xE4, 0xE4, 0xE4));
  }
  DrawControls(dc);
}
