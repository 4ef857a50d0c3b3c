/*
 * Runs a combo box made of a line edit, a drop button drawn as a skin control and a separate list
 * window. Input arrives through PreTranslateMessage and through eventFilter, and both can end in
 * ToggleDropList, StepEntry or HideDropList. The entries live in m_strings and are mirrored into
 * the list, which exists only from OnInitDialog on. The holder learns of changes by posted
 * messages, and m_strLastText keeps a chosen entry from being reported as typed text. While the
 * list is open, a timer looks for reasons to close it.
 */
#include "ComboxDlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "ChildBoxDraw.h"
#include "ComboxList.h"
#include "ComboxListRules.h"
#include "SharedFonts.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"

namespace {

constexpr UINT_PTR kComboTimer = 1;  // while the list is open
constexpr UINT kComboPeriodMs = 100;
constexpr int kDropButtonId = 1;
const QString kDropButtonPicture = QStringLiteral("V4_4_Arror_1.png");

}  // namespace

BEGIN_MESSAGE_MAP(CComboxDlg, CExDialog)
ON_MESSAGE(WM_CLOSE_POPUPS, OnEditClick)
END_MESSAGE_MAP()

CComboxDlg::CComboxDlg(QWidget* parent, bool deleteButtons, int itemHeight)
    : CExDialog(parent), m_bDeleteButtons(deleteButtons), m_nItemHeight(itemHeight) {
  // Qt::Widget makes the combo a child inside its parent instead of a window of its own.
  setWindowFlags(Qt::Widget);
  m_pEdit = new CEditEn(this);
  m_pEdit->m_bReportClicks = true;
  m_pEdit->setFrame(false);
  m_pEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
  m_pEdit->setMouseTracking(true);
  m_pEdit->installEventFilter(this);
  installEventFilter(this);
  // textChanged fires for setText as well as for typing; OnEditChange tells the two apart by
  // m_strLastText.
  QObject::connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnEditChange(); });
}

// The edit is a Qt child and outlives this body. Without the removal, events raised while m_pList
// and the other members are destroyed could still run eventFilter, which uses them.
CComboxDlg::~CComboxDlg() {
  m_pEdit->removeEventFilter(this);
  removeEventFilter(this);
}

bool CComboxDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;

  m_btnDrop.m_nKind = CExControl::kMenuButton;
  m_btnDrop.m_nID = kDropButtonId;
  AddControl(kDropButtonId, &m_btnDrop);

  // Height 18 gives 16-pixel Arial, 20 and more 16-pixel 宋体, and the rest, 19 included, 12-pixel
  // 宋体.
  if (m_nEditHeight == 18) {
    m_font = MakeSkinFont(16, 400, false, QStringLiteral("Arial"));
  } else {
    m_font = MakeSkinFont(m_nEditHeight > 19 ? 16 : 12, 400, false, QStringLiteral("宋体"));
  }
  m_pEdit->setFont(m_font);

  m_pList = std::make_unique<CComboxList>(this, m_bDeleteButtons, m_nItemHeight);
  m_pList->CreateHidden();
  // Entries added before the list existed were kept in m_strings only; they are handed over here
  // in the same order, so that row n stays entry n.
  for (const QString& text : m_strings)
    m_pList->AddItem(text);

  LoadSkin();
  // LayoutChildren does nothing until this is set, so the call made by LoadSkin through
  // ApplyButtonImage has no effect and the one below does the first layout.
  m_bInit = true;
  if (m_bPlaceholder && m_pEdit->text().isEmpty()) SetHasText(false);
  LayoutChildren();
  return true;
}

std::vector<QString> CComboxDlg::PackPictures(bool deleteButtons) {
  std::vector<QString> pictures = CComboxList::PackPictures(deleteButtons);
  pictures.push_back(kDropButtonPicture);
  return pictures;
}

// Leaves a picture given through SetDropButtonImage in place; only the default picture is
// reloaded.
void CComboxDlg::LoadSkin() {
  if (!m_bButtonImageGiven) ApplyButtonImage(LoadSkinImage(kDropButtonPicture));
  ApplyEditColors();
}

void CComboxDlg::SetDropButtonImage(const QImage* image) {
  if (!image) return;
  m_bButtonImageGiven = true;
  ApplyButtonImage(image);
}

void CComboxDlg::ApplyButtonImage(const QImage* image) {
  if (!image) return;
  // The picture holds four button states side by side: 120 pixels wide gives frames of 30.
  const int frameWidth = image->width() / 4;
  const int frameHeight = image->height();
  m_btnDrop.SetImage(image, 4);
  m_btnDrop.m_nFrameWidth = m_btnDrop.m_nWidth = frameWidth;
  m_btnDrop.m_nFrameHeight = m_btnDrop.m_nHeight = frameHeight;
  m_btnDrop.m_nSrcX = 0;
  m_nButtonWidth = frameWidth;
  m_nButtonHeight = frameHeight;
  LayoutChildren();
}

void CComboxDlg::LayoutChildren() {
  if (!m_bInit) return;
  const int w = width();
  const int h = height();
  const bool large = IsLargeLayout();
  if (large) {
    m_btnDrop.m_nX = w - m_nButtonWidth;
  } else if (m_nButtonWidth == 30 && m_nButtonHeight == 30) {
    m_btnDrop.m_nX = w - 30;
  } else {
    m_btnDrop.m_nX = w - m_nButtonWidth - 1;
  }
  m_btnDrop.m_nY = 0;
  // With a width of 200, a height of 30, a 30-pixel button and an edit height of 18, the small
  // layout puts the edit at x 3, y 8, 166 wide, ending one pixel before the button at 170. The
  // large layout starts it at 6 and makes it 161 wide.
  m_pEdit->setGeometry(large ? 6 : 3, (h - m_nEditHeight) / 2 + 2,
                       w - m_nButtonWidth - 4 - (large ? 5 : 0), m_nEditHeight);
  if (large) SetRoundRegion(4, this, true);
  update();
}

void CComboxDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  LayoutChildren();
}

// The list is placed in screen coordinates and would stay behind. This event covers a move within
// the parent; when the whole window moves, OnTimer notices it.
void CComboxDlg::moveEvent(QMoveEvent* event) {
  CExDialog::moveEvent(event);
  HideDropList();
}

void CComboxDlg::ApplyEditColors() {
  SetChildBoxEditColors(m_pEdit, m_clrText);
}

// Does nothing when the parent is missing or is not a CWnd.
void CComboxDlg::PostToHolder(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (const auto* holder = dynamic_cast<const CWnd*>(parentWidget())) {
    ::PostMessage(holder->GetSafeHwnd(), message, wParam, lParam);
  }
}

// Codes: 0 the text changed, 1 an entry was set, 2 Tab, 3 Shift+Tab. The cast to QWidget fixes
// which base address travels in lParam, so a receiver must cast it back to QWidget* and not
// straight to the combo type.
void CComboxDlg::NotifyHolder(WPARAM code) const {
  PostToHolder(WM_CHILD_NOTIFY, code, reinterpret_cast<LPARAM>(static_cast<const QWidget*>(this)));
}

void CComboxDlg::AddString(const QString& text) {
  m_strings.push_back(text);
  if (m_pList) m_pList->AddItem(text);
}

void CComboxDlg::DeleteString(int n) {
  if (m_pList) m_pList->DeleteItem(n);
  if (n >= 0 && n < GetCount()) m_strings.erase(m_strings.begin() + n);
}

void CComboxDlg::ResetContent() {
  SetWindowText(QString());
  m_nCurSel = -1;
  m_strings.clear();
  if (m_pList) m_pList->ResetContent();
}

int CComboxDlg::SetCurSel(int n) {
  if (n >= 0 && n < GetCount()) {
    // Set before setText, so that OnEditChange finds the text already known and the holder gets
    // code 1 without a code 0 before it. An index out of range skips this block: it is stored, but
    // the text stays and nothing is posted.
    m_strLastText = m_strings[static_cast<std::size_t>(n)];
    m_pEdit->setText(m_strLastText);
    m_pEdit->selectAll();
    if (m_bPlaceholder && !m_strLastText.isEmpty()) SetHasText(true);
    NotifyHolder(1);
  }
  m_nCurSel = n;
  return -1;
}

// Does not touch m_strLastText, so a text that differs from it is reported to the holder with code
// 0. An empty text brings the placeholder back only while the edit lacks the focus, because hiding
// the edit would stop the user's typing.
void CComboxDlg::SetWindowText(const QString& text) {
  m_pEdit->setText(text);
  if (m_bPlaceholder) {
    if (!text.isEmpty()) {
      SetHasText(true);
    } else if (!m_pEdit->hasFocus()) {
      SetHasText(false);
    }
  }
  update();
  // Needed besides the call in OnEditChange, since setting the same text again emits no
  // textChanged.
  HideDropList();
}

QString CComboxDlg::GetWindowText() const {
  return m_pEdit->text();
}

void CComboxDlg::SetEditSel(int start, int end) {
  // setSelection takes a length: 2 to 5 becomes 3 characters from position 2.
  m_pEdit->setSelection(start, end - start);
}

void CComboxDlg::EnableEdit(bool enable) {
  m_pEdit->setEnabled(enable);
  m_btnDrop.m_bEnabled = enable;
  m_bEnabled = enable;
  ApplyEditColors();
  update();
}

// May be called with the list closed or not yet created. The timer is left running; its next tick
// finds the list closed and stops it.
void CComboxDlg::HideDropList() {
  if (m_pList && m_pList->IsShown()) m_pList->Hide();
  if (m_btnDrop.m_bTwinHover) {
    m_btnDrop.m_bTwinHover = false;
    update();
  }
}

void CComboxDlg::ToggleDropList() {
  if (!m_pList) return;
  if (m_pList->IsShown()) {
    HideDropList();
    return;
  }
  const QRect request = DropRequestRect(QRect(mapToGlobal(QPoint(0, 0)), size()), IsLargeLayout());
  m_nCurSel = m_pList->DropDown(request.x(), request.y(), request.width(), m_pEdit->text(),
                                m_nCurSel, m_nButtonHeight);
  // A click recorded before the list opened would otherwise close it on the first tick.
  ClickElsewhereFlag = false;
  m_btnDrop.m_bTwinHover = true;
  // The timer follows the open list: the combo moved, the focus gone or a click elsewhere
  // closes it.
  SetTimer(kComboTimer, kComboPeriodMs);
  FocusEditSelectAll();
  update();
}

void CComboxDlg::leaveEvent(QEvent* event) {
  CExDialog::leaveEvent(event);
  // The pointer left the combo and its edit; with the list open, the list's timer decides.
  if (m_bHover && !(m_pList && m_pList->IsShown())) {
    m_bHover = false;
    update();
  }
}

void CComboxDlg::FocusEditSelectAll() {
  // A hidden widget cannot take the focus, and the edit is hidden while the placeholder shows.
  if (!m_pEdit->isVisible()) m_pEdit->show();
  m_pEdit->setFocus(Qt::OtherFocusReason);
  m_pEdit->selectAll();
}

void CComboxDlg::focusInEvent(QFocusEvent* event) {
  CExDialog::focusInEvent(event);
  FocusEditSelectAll();
}

// The placeholder is painted by DrawDialog on the box itself, so the edit has to be hidden for it
// to be seen.
void CComboxDlg::SetHasText(bool hasText) {
  m_bHasText = hasText;
  m_pEdit->setVisible(hasText);
  update();
}

void CComboxDlg::SetHover() {
  if (m_bHover) return;
  m_bHover = true;
  update();
}

bool CComboxDlg::OnControlClick(int id) {
  if (id == kDropButtonId && m_bEnabled) ToggleDropList();
  return true;
}

// Only the sign of delta counts, and the ends do not wrap: with three entries, a step forward from
// 2 stays at 2 and still posts code 1. From -1 both directions give entry 0. In an empty combo the
// index becomes 0 and the check against count returns before m_strings is read.
void CComboxDlg::StepEntry(int delta) {
  const int count = GetCount();
  m_nCurSel =
      delta < 0 ? std::max(m_nCurSel - 1, 0) : std::max(std::min(m_nCurSel + 1, count - 1), 0);
  if (m_nCurSel >= count) return;
  m_strLastText = m_strings[static_cast<std::size_t>(m_nCurSel)];
  m_pEdit->setText(m_strLastText);
  m_pEdit->selectAll();
  NotifyHolder(1);
}

bool CComboxDlg::HandleKey(const InputMessage& msg) {
  m_bDeleteKey = msg.key == Qt::Key_Delete || msg.key == Qt::Key_Backspace;
  // Read once before the switch, so that Escape, which closes the list, still knows that it was
  // open. It then reaches the holder only if m_bEscCloseOwner is set.
  const bool shown = m_pList && m_pList->IsShown();
  const bool stepClosed = !shown && m_bDropList && m_bEnabled;
  switch (msg.key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      NotifyHolder(msg.key == Qt::Key_Backtab || msg.modifiers.testFlag(Qt::ShiftModifier) ? 3 : 2);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (shown) {
        m_pList->ChooseSelectedRow(false);
      } else {
        PostToHolder(WM_CHILD_ACTIVATE, 0, 0);
      }
      return true;
    case Qt::Key_Escape:
      if (shown) HideDropList();
      if (!shown || m_bEscCloseOwner) PostToHolder(WM_CHILD_ACTIVATE, 1, 0);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
      const bool forward = msg.key == Qt::Key_Right || msg.key == Qt::Key_Down;
      if (shown) {
        m_pList->MoveSelection(forward);
        return true;
      }
      if (stepClosed) {
        StepEntry(forward ? 1 : -1);
        return true;
      }
      // Lets the arrow key go on to the edit, where it moves the caret.
      return false;
    }
    default:
      return false;
  }
}

bool CComboxDlg::PreTranslateMessage(const InputMessage& msg) {
  const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
  // Posted before the controls see the press, because RouteInputToControls may consume it and
  // return.
  if (press) PostToHolder(WM_CLOSE_POPUPS, 0, 0);
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_MOUSEMOVE) SetHover();
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && HandleKey(msg)) return true;
  if (press && msg.window == this) {
    FocusEditSelectAll();
    // A press on the drop button is left to OnControlClick; toggling here as well would open the
    // list and close it again.
    if (HitTestControl(mapToGlobal(QPoint(0, 0)), msg.pt)) return true;
    if (m_bDropList && m_bEnabled) {
      ToggleDropList();
    } else {
      HideDropList();
    }
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

// True keeps the event from the edit. A left press on an enabled drop-list combo is therefore a
// toggle, while in an editable one it closes the list and goes on to place the caret.
bool CComboxDlg::HandleEditMouse(QEvent* event) {
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const bool dropList = m_bDropList && m_bEnabled;
  if (event->type() == QEvent::MouseButtonPress) {
    PostToHolder(WM_CLOSE_POPUPS, 0, 0);
    if (mouse->button() == Qt::RightButton) return m_bDropList;
    if (mouse->button() != Qt::LeftButton) return false;
    if (dropList) {
      FocusEditSelectAll();
      ToggleDropList();
      return true;
    }
    HideDropList();
    return false;
  }
  // A double click on a drop-list combo's edit selects nothing.
  return event->type() == QEvent::MouseButtonDblClick && dropList;
}

bool CComboxDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool own = watched == this || watched == m_pEdit;
  if (!own) return CExDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (watched == this && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        PostToHolder(WM_CLOSE_POPUPS, 0, 0);
        return false;
      }
      return watched == m_pEdit && HandleEditMouse(event);
    case QEvent::MouseButtonDblClick:
      return watched == m_pEdit && HandleEditMouse(event);
    case QEvent::MouseMove:
      if (watched == m_pEdit) SetHover();
      return false;
    case QEvent::Wheel:
      // A positive delta, the wheel turned away from the user, steps to the previous entry. The
      // event is consumed even at the first or last entry, so it does not scroll the parent.
      if (isVisible()) StepEntry(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1);
      return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      if (watched == m_pEdit) OnEditFocus(event->type() == QEvent::FocusIn);
      return false;
    case QEvent::ReadOnlyChange:
    case QEvent::EnabledChange:
      // The text colour depends on both states, so it is set anew whenever one changes.
      if (watched == m_pEdit) ApplyEditColors();
      return false;
    default:
      return false;
  }
}

void CComboxDlg::OnEditChange() {
  const QString text = m_pEdit->text();
  // Equal when SetCurSel or StepEntry wrote the text, which they report themselves with code 1.
  // The list closes in either case.
  if (text != m_strLastText) {
    NotifyHolder(0);
    m_strLastText = text;
  }
  HideDropList();
}

void CComboxDlg::OnEditFocus(bool in) {
  if (m_bPlaceholder) {
    if (in) {
      m_pEdit->selectAll();
      SetHasText(true);
    } else {
      SetHasText(!m_pEdit->text().isEmpty());
    }
  }
  // When the focus went to the list window itself, it stays open; otherwise a click on a row would
  // close it before the row is chosen.
  if (!in && m_pList && m_pList->IsShown() && !m_pList->isActiveWindow()) HideDropList();
}

// Only wParam 1 is acted on; the result 1 means the click toggled the list.
LRESULT CComboxDlg::OnEditClick(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 0;
  if (m_bDropList && m_bEnabled) {
    FocusEditSelectAll();
    ToggleDropList();
    return 1;
  }
  HideDropList();
  return 0;
}

void CComboxDlg::OnTimer(UINT_PTR id) {
  if (id != kComboTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  const bool listActive = m_pList && m_pList->isActiveWindow();
  const QWidget* under = QApplication::widgetAt(QCursor::pos());
  // Clears the hover that leaveEvent kept because the list was open.
  if (under != this && under != m_pEdit && !listActive && m_bHover) {
    m_bHover = false;
    update();
  }
  const bool shown = m_pList && m_pList->IsShown();
  if (shown) {
    const int left = mapToGlobal(QPoint(0, 0)).x();
    // In the large layout the list starts 48 pixels left of the combo: a combo at 300 expects its
    // list at 252. Any other distance means the combo has moved.
    const bool moved = left != m_pList->x() + (IsLargeLayout() ? 48 : 0);
    if (moved || (!listActive && !m_pEdit->hasFocus())) HideDropList();
  }
  if (m_pList && m_pList->IsShown() && ClickElsewhereFlag) {
    HideDropList();
    ClickElsewhereFlag = false;
  }
  // Covers a list that closed without HideDropList, which would leave the button looking pressed.
  if (!(m_pList && m_pList->IsShown()) && m_btnDrop.m_bTwinHover) {
    m_btnDrop.m_bTwinHover = false;
    update();
  }
  // With the list closed nothing is left to follow: the combo's hover ends with the pointer's
  // leaving.
  if (!(m_pList && m_pList->IsShown())) KillTimer(kComboTimer);
}

void CComboxDlg::DrawDialog(QPainter* dc) {
  const bool active = (m_bHover && m_bEnabled) || (m_pList && m_pList->IsShown());
  const int frame =
      DrawChildBoxFrame(dc, rect(), m_pFrameElement, active,
                        m_clrBorder == 0xFFFFFF ? g_skinColors.qcolor[8] : m_clrBorder);
  // With a frame element the frame width is 0 and the interior covers the whole box.
  const QRect interior = rect().adjusted(frame, frame, -frame, -frame);
  dc->fillRect(interior, m_bEnabled ? QColor(Qt::white) : ColorFromRef(g_skinColors.qcolor[19]));
  DrawControls(dc);
  // Drawn last, over the filled interior; the hidden edit keeps its geometry, which gives the text
  // line.
  if (!m_bHasText)
    DrawChildBoxPlaceholder(dc, m_font, m_strPlaceholder, size(), m_pEdit->geometry());
}
