/*
 * Shows the licence in a read-only box on a wizard page. BuildPage lays out the captions, reads
 * license.txt from the installer folder and passes its bytes through LicenseText into the box;
 * DrawDialog paints the background and the box's frame. The language table and the folders must be
 * loaded before the page is built.
 */
#include "LicenseDlg.h"

#include <QFile>
#include <QPainter>
#include <QTextEdit>

#include "FolderRules.h"
#include "InstallLog.h"
#include "LanguageStrings.h"

using LanguageStrings::GetLanguageString;

QString CLicenseDlg::LicenseText(const QByteArray& bytes) {
  QByteArray body = bytes;
  if (body.startsWith(QByteArray("\xFF\xFE", 2)) || body.startsWith(QByteArray("\xFE\xFF", 2))) {
    body.remove(0, 2);
  }
  QString text;
  // Pairs of bytes make one character, low byte first: 0x87 0x65 gives U+6587. Five bytes give two
  // characters and the fifth is dropped.
  for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
    text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(body[i]) |
                                            (static_cast<unsigned char>(body[i + 1]) << 8))));
  }
  return text;
}

void CLicenseDlg::BuildPage() {
  m_bRouteInput = false;
  AddTitle(1, GetLanguageString(16));
  AddText(2, 20, 43, 330, GetLanguageString(17), true);
  const QStringList lines = FolderRules::SplitLines(GetLanguageString(19), 3);
  AddText(3, 20, 283, 330, lines.at(0));
  AddText(4, 20, 305, 330, lines.at(1));
  AddText(5, 20, 327, 330, lines.at(2));

  m_pText = new QTextEdit(this);
  m_pText->setReadOnly(true);
  m_pText->setFrameShape(QFrame::NoFrame);
  m_pText->setGeometry(25, 64, 332, 208);
  m_pText->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: #333333; }"));
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  m_pText->setFont(font);
  const QString path = LanguageStrings::GetFolders().installer + QStringLiteral("/license.txt");
  QFile file(path);
  // A missing licence file is only logged; the page stays usable with an empty box.
  if (!file.open(QIODevice::ReadOnly)) {
    PQ_INSTALL_LOG(QStringLiteral("file open %1: %2\r\n").arg(path, InstallLog::FormatLastError()));
    return;
  }
  m_pText->setPlainText(LicenseText(file.readAll()));
}

void CLicenseDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  dc->setPen(QColor(0x77, 0x77, 0x77));
  // The numbers repeat the box geometry set in BuildPage (25, 64, 332 by 208), so both must change
  // together.
  dc->drawRect(QRect(25 - 5, 64 - 2, 332 + 5 + 2 - 1, 208 + 4 - 1));
  DrawControls(dc);
}
