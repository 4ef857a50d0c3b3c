/*
 * Draws the progress page, whose bar is painted from m_nPosition over the page's ordinary text
 * elements.
 */
#include "InstallProgressDlg.h"

#include <QPainter>

#include "LanguageStrings.h"

using LanguageStrings::GetLanguageString;

namespace {
const QRect kBar(20, 101, 338, 14);
}

void CInstallProgressDlg::BuildPage() {
  // Without control routing, key presses go straight to the wizard's HandleKey.
  m_bRouteInput = false;
  AddTitle(1, GetLanguageString(30));
  AddText(2, 20, 43, 330, GetLanguageString(31), true);
  AddText(3, 20, 83, 330, QString());
}

bool CInstallProgressDlg::SetPosition(int percent) {
  if (percent < 0 || percent == m_nPosition) {
    return false;
  }
  m_nPosition = std::min(percent, 100);
  update(kBar);
  return true;
}

void CInstallProgressDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  DrawControls(dc);
  dc->setRenderHint(QPainter::Antialiasing);
  dc->setPen(QColor(0xC8, 0xC8, 0xC8));
  dc->setBrush(QColor(0xF2, 0xF2, 0xF2));
  dc->drawRoundedRect(QRectF(kBar).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  if (m_nPosition > 0) {
    // The fill is at least as wide as the bar is high, so its round ends keep their shape: 1
    // percent gives 3 and is raised to 14, 50 percent gives 169.
    const int filled = std::max(14, kBar.width() * m_nPosition / 100);
    dc->setPen(Qt::NoPen);
    dc->setBrush(QColor(0x2C, 0x7B, 0xD6));
    dc->drawRoundedRect(QRectF(kBar.x(), kBar.y(), filled, kBar.height()).adjusted(1, 1, -1, -1), 6,
                        6);
  }
}
