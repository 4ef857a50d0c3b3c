/*
 * Lets the user type or browse for the install folder and shows the space on the file system that
 * would hold it. A change of the path box's text, typed or set by OnBrowse, runs OnPathChanged and
 * then ShowSpace, which queries FreeSpaceOf, stores the result in m_nFreeSpace and rewrites two
 * captions. BuildPage must run before SetPathText, OnFocusPath or drawing, because it creates the
 * box they use.
 */
#include "PathDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QStorageInfo>

#include "Edition.h"
#include "FolderRules.h"
#include "InstallSkin.h"
#include "LanguageStrings.h"
#include "VantorixInstallDlg.h"

using LanguageStrings::GetLanguageString;

CPathDlg::CPathDlg(CVantorixInstallDlg* wizard, QString defaultFolder)
    : CInstallPage(wizard), m_strDefault(std::move(defaultFolder)) {
  m_chooseFolder = [this] {
    return QFileDialog::getExistingDirectory(this, GetLanguageString(28), PathText());
  };
}

std::optional<std::uint64_t> CPathDlg::FreeSpaceOf(const QString& path, QString* mountPoint) {
  if (!path.startsWith(QLatin1Char('/'))) {
    return std::nullopt;
  }
  QString existing = QDir::cleanPath(path);
  // The install folder usually does not exist yet, so the walk climbs to the nearest existing one:
  // "/opt/a/b" becomes "/opt" when only that exists. It stops at "/".
  while (!QFileInfo(existing).isDir() && existing != QLatin1String("/")) {
    existing = QFileInfo(existing).absolutePath();
  }
  const QStorageInfo storage(existing);
  if (!storage.isValid() || !storage.isReady()) {
    return std::nullopt;
  }
  *mountPoint = storage.rootPath();
  return static_cast<std::uint64_t>(storage.bytesFree());
}

void CPathDlg::BuildPage() {
  AddTitle(1, GetLanguageString(20));
  AddText(2, 20, 43, 330, GetLanguageString(21));
  const QStringList two = FolderRules::SplitLines(GetLanguageString(22), 2);
  AddText(3, 20, 67, 340, two.at(0));
  AddText(8, 20, 89, 330, two.at(1));
  AddText(4, 20, 122, 330, GetLanguageString(23));
  const QStringList grey = FolderRules::SplitLines(GetLanguageString(24), 2);
  AddText(5, 20, 178, 330, grey.at(0), true);
  AddText(9, 20, 200, 330, grey.at(1), true);
  AddText(6, 20, 239, 330, GetLanguageString(25));
  AddText(7, 20, 261, 330, GetLanguageString(26));
  CExControl& browse = AddText(10, 290, 144, 69, GetLanguageString(7));
  browse.m_nKind = CExControl::kPushButton;
  browse.SetImage(InstallSkin::Image(InstallSkin::Picture::Button), 4);
  browse.MoveTo(QRect(290, 144, 69, 25));
  browse.m_clrText = browse.m_clrHover = RGB(0x1C, 0x3D, 0x4E);
  browse.m_nFocusStyle = 2;
  // The map keeps the control's address, so the control must stay where it is in memory while the
  // page lives.
  m_mapAccel[Qt::Key_R] = &browse;

  m_pEdit = new QLineEdit(this);
  m_pEdit->setMaxLength(180);
  m_pEdit->setFrame(false);
  m_pEdit->setGeometry(22, 149, 259, 19);
  AddTabStopWindow(m_pEdit);
  AddTabStopControl(&browse);
  // Connected before the first setText, so the default path already passes through OnPathChanged.
  connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnPathChanged(); });
  m_pEdit->setText(m_strDefault);
  // Still needed after setText: an empty default changes nothing in the box and sends no signal,
  // and this call replaces the 10-space gap with 15.
  ShowSpace(m_strDefault, 15);
}

QString CPathDlg::PathText() const {
  return m_pEdit != nullptr ? m_pEdit->text() : QString();
}

void CPathDlg::SetPathText(const QString& path) {
  m_pEdit->setText(path);
}

void CPathDlg::ShowSpace(const QString& path, int spaces) {
  QString mount;
  const auto free = FreeSpaceOf(path, &mount);
  // A failed query counts as 0 bytes free, while the caption shows no size at all rather than a
  // zero.
  m_nFreeSpace = free.value_or(0);
  const QString size = free ? FolderRules::FormatSizeText(*free) : QString();
  if (!free) {
    mount.clear();
  }
  const QString gap(spaces, QLatin1Char(' '));
  Element(6).SetText(QStringLiteral("所需空间 ") + mount + gap + GetLanguageString(27));
  Element(7).SetText(QStringLiteral("可用空间 ") + mount + gap + size);
  update();
}

void CPathDlg::OnPathChanged() {
  ShowSpace(PathText(), 10);
}

void CPathDlg::OnBrowse() {
  // The test for an empty function matters because calling an empty std::function throws.
  QString chosen = m_chooseFolder ? m_chooseFolder() : QString();
  if (!chosen.isEmpty()) {
    // "/opt/" becomes "/opt", but a lone "/" is kept, since chopping it would leave no path.
    if (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/'))) {
      chosen.chop(1);
    }
    SetPathText(FolderRules::ApplyProductFolderRule(chosen, Edition().productFolder));
  }
}

void CPathDlg::OnFocusPath(int wparam) {
  if (wparam == 1) {
    m_pEdit->setFocus();
  }
}

bool CPathDlg::OnControlClick(int id) {
  if (id == 10) {
    OnBrowse();
  }
  return true;
}

bool CPathDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) {
    return true;
  }
  if (msg.message != WM_KEYDOWN) {
    return CExDialog::PreTranslateMessage(msg);
  }
  const bool browseFocused = Element(10).m_bFocusMark;
  const bool enter = msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter;
  // Enter on the browse button is consumed here, so the same key press does not reach the wizard
  // below.
  if (browseFocused && enter) {
    OnBrowse();
    return true;
  }
  if ((browseFocused || enter || msg.key == Qt::Key_Escape) && m_pWizard->HandleKey(msg.key)) {
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CPathDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  const QRect edit = m_pEdit->geometry();
  dc->setPen(QColor(0x77, 0x77, 0x77));
  // Shares its rows with the browse button: the box at y 149, 19 high, gives a frame from 144 to
  // 168, as the button at 144 is 25 high.
  dc->drawRect(edit.adjusted(-1, -5, 0, 0));
  DrawControls(dc);
}
