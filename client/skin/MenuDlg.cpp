/*
 * Runs a popup of 30-pixel rows. AddItem collects command ids and texts, OnInitDialog sizes the
 * window from them and lays a control over each shown row, and DrawDialog paints the rows from the
 * same vectors, taking only hover and press from the controls. A click comes back as a control id,
 * one more than the row's index. Items and position must be set before OnInitDialog, which alone
 * measures and places the window.
 */
#include "MenuDlg.h"

#include <QApplication>
#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "Wnd.h"

QPointer<CMenuDlg> g_pMenuDlg;

namespace {

constexpr UINT_PTR kCloseCheckTimer = 1;

const QImage& Sprite() {
  static const QImage sprite(AppPaths::ProgramPath(QStringLiteral("skin/kiv_menu.png")));
  return sprite;
}

QFont RowFont() {
  const QFont& shared = SharedFont(2);
  return shared.pixelSize() == 12 ? shared : MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

QColor SkinColor(int index) {
  return ColorFromRef(g_skinColors.qcolor[index]);
}

}  // namespace

CMenuDlg::CMenuDlg() : CExDialog(nullptr) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

CMenuDlg::~CMenuDlg() = default;

// The two vectors grow together, so one index names a row in both. Rows past kMaxItems are stored
// but get no control and are not painted.
bool CMenuDlg::AddItem(UINT id, const QString& text) {
  m_ids.push_back(id);
  m_texts.push_back(text);
  return true;
}

bool CMenuDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  g_pMenuDlg = this;
  const QFontMetrics metrics(RowFont());
  int widest = 0;
  for (const QString& text : m_texts)
    widest = std::max(widest, metrics.horizontalAdvance(text));
  const int count = std::min<int>(int(m_texts.size()), kMaxItems);
  // With a widest text of 100 pixels the window is 166 wide and the text rectangle in DrawDialog
  // runs from 39 to 155, 117 pixels, so the text fits without being elided.
  m_nWidth = widest + 66;
  m_nHeight = count * 30;
  setGeometry(m_nX, m_nY, m_nWidth, m_nHeight);
  for (int n = 1; n <= kMaxItems; ++n) {
    CExControl& row = m_rows[size_t(n - 1)];
    row.m_nKind = CExControl::kPushButton;
    row.m_nID = n;
    row.m_bVisible = n <= count;
    if (n <= count) {
      row.m_strText = m_texts[size_t(n - 1)];
      row.m_nX = 1;
      row.m_nY = 30 * (n - 1);
      row.m_nWidth = m_nWidth - 2;
      row.m_nHeight = 30;
    }
    AddControl(n, &row);
  }
  SetTimer(kCloseCheckTimer, 20);
  m_nTicks = 0;
  return true;
}

void CMenuDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  const int h = height();
  dc->fillRect(rect(), SkinColor(15));
  dc->fillRect(QRect(QPoint(1, 1), QPoint(30, h - 2)), SkinColor(16));
  dc->fillRect(QRect(QPoint(31, 1), QPoint(w - 2, h - 2)), SkinColor(3));
  dc->setFont(RowFont());
  dc->setPen(QColor(46, 42, 41));
  const QImage& sprite = Sprite();
  for (size_t i = 0; i < m_texts.size() && i < size_t(kMaxItems); ++i) {
    const int y = 30 * int(i);
    const CExControl& row = m_rows[i];
    if (row.m_bHover || row.m_bPressed) {
      const int top = i == 0 ? 1 : y;
      // The first and last rows give up a pixel so the highlight leaves the border visible: with
      // three rows h is 90 and the last fill ends at y 88.
      const int bottom = y + 30 >= h ? h - 1 : y + 30;
      dc->fillRect(QRect(QPoint(31, top), QPoint(w - 2, bottom - 1)), SkinColor(14));
    }
    const QRect textRect(QPoint(39, y), QPoint(w - 11, y + 29));
    dc->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 dc->fontMetrics().elidedText(m_texts[i], Qt::ElideRight, textRect.width()));
    const UINT id = m_ids[i];
    int cell = -1;
    // An icon takes precedence over the check mark. Cell 23 is read from x 90, y 60 of the sprite;
    // a negative cell draws nothing.
    if (const auto icon = m_icons.find(id); icon != m_icons.end()) {
      cell = icon->second;
    } else if (m_checked.count(id)) {
      cell = 0;
    }
    if (cell >= 0 && !sprite.isNull()) {
      dc->drawImage(QRect(1, y, 30, 30), sprite, QRect((cell % 10) * 30, (cell / 10) * 30, 30, 30));
    }
  }
}

bool CMenuDlg::OnControlClick(int id) {
  if (id >= 1 && id <= int(m_ids.size())) {
    if (auto* owner = dynamic_cast<CWnd*>(m_pOwner.data())) {
      owner->PostMessage(WM_COMMAND, m_ids[size_t(id - 1)], 0);
    }
  }
  Close();
  return true;
}

bool CMenuDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    Close();
    return true;
  }
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    Close();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CMenuDlg::OnTimer(UINT_PTR id) {
  if (id != kCloseCheckTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  if (++m_nTicks <= 25) return;  // half a second of grace
  if (QApplication::activeWindow() != this || !m_pOwner) Close();
}

// The timer stops first so a later tick cannot close the popup again. deleteLater keeps the object
// alive for now, because OnControlClick, PreTranslateMessage and OnTimer are still running when
// they call this.
void CMenuDlg::Close() {
  KillTimer(kCloseCheckTimer);
  EndDialogEx(IDCANCEL);
  deleteLater();
}
