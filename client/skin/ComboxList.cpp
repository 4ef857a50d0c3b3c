/*
 * Shows a frameless list of text rows and passes the picked one to the combo, or writes it after
 * an "@" in a rich edit. DropDown places the window, starts a timer and preselects a row; a click
 * or Enter then runs ChooseSelectedRow, which ends in Hide. The tree holds the rows, m_index their
 * order and m_itemData their records, so rows must be added and deleted through this class to keep
 * the three in step. CreateHidden has to come before the first drop, as it sets the font, row
 * height and skin.
 */
#include "ComboxList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextCursor>

#include "ComboxDlg.h"
#include "ComboxListRules.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"

namespace {

constexpr UINT_PTR kListTimer = 1;
constexpr COLORREF kMentionColor = RGB(60, 121, 242);
const QString kScrollBarPicture = QStringLiteral("kiv_scrollbar.gif");
const QString kDeleteGlyphPicture = QStringLiteral("kiv_cobdel.png");

}  // namespace

CComboxList::CComboxList(CComboxDlg* owner, bool deleteButtons, int itemHeight)
    : CExDialog(nullptr),
      m_nItemHeight(itemHeight),
      m_bDeleteButtons(deleteButtons),
      m_pCombo(owner) {
  // The edit must keep receiving keys while the list is open, so the window is shown without
  // activation or focus.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_bCaptionDrag = false;
  // The tree is both a member and a Qt child. Members are destroyed before the QWidget base
  // deletes its children, and the tree then leaves the child list, so it is not deleted twice.
  m_tree.setParent(this);
  m_tree.m_onClick = [this] { ChooseSelectedRow(true); };
}

CComboxList::~CComboxList() {
  if (m_pRichEdit) m_pRichEdit->removeEventFilter(this);
}

void CComboxList::CreateHidden() {
  OnInitDialog();
}

void CComboxList::SetChooserOwner(QTextEdit* edit) {
  // Without this the former edit would go on sending its events through this object.
  if (m_pRichEdit) m_pRichEdit->removeEventFilter(this);
  m_pRichEdit = edit;
  m_nMode = 2;
  if (edit) edit->installEventFilter(this);
}

bool CComboxList::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_clrBackground = RGB(255, 255, 255);
  m_tree.setFont(m_nItemHeight == 30 ? MakeSkinFont(15, 400, false, QStringLiteral("Arial"))
                                     : MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  m_tree.SetItemHeight(m_nItemHeight);
  m_tree.SetBkColor(RGB(255, 255, 255));
  if (m_bDeleteButtons) m_tree.m_nMode = 1;
  m_tree.m_bTextMap = true;
  LoadSkin();
  m_bInit = true;
  return true;
}

std::vector<QString> CComboxList::PackPictures(bool deleteButtons) {
  std::vector<QString> pictures{kScrollBarPicture};
  if (deleteButtons) pictures.push_back(kDeleteGlyphPicture);
  return pictures;
}

void CComboxList::LoadSkin() {
  const QImage* bar = LoadSkinImage(kScrollBarPicture);
  // Runs again when the skin changes: the scroll frame is made once, later calls swap its picture.
  if (!m_pScroll) {
    m_pScroll = CSkinScrollWnd::CreateSkinScrollFrame(&m_tree, bar, false);
  } else {
    m_pScroll->SetBarBitmap(bar);
  }
  if (m_bDeleteButtons) m_tree.m_pGlyphImage = LoadSkinImage(kDeleteGlyphPicture);
  m_tree.m_clrHighlight = g_skinColors.qcolor[2];
  m_clrRemembered = g_skinColors.qcolor[2];
  m_tree.viewport()->update();
}

// A changed highlight colour is taken as the sign of a new skin. LoadSkin remembers the colour it
// used, so the next paint does not reload again.
void CComboxList::DrawDialog(QPainter* dc) {
  if (g_skinColors.qcolor[2] != m_clrRemembered) LoadSkin();
  dc->fillRect(rect(), ColorFromRef(g_skinColors.qcolor[8]));
  dc->fillRect(rect().adjusted(1, 1, -1, -1), Qt::white);
}

void CComboxList::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  m_tree.setGeometry(2, 2, width() - 4, height() - 4);
}

void CComboxList::changeEvent(QEvent* event) {
  CExDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  QWidget* owner = m_pCombo ? m_pCombo->window() : m_pRichEdit ? m_pRichEdit->window() : nullptr;
  if (owner && owner->isVisible()) owner->activateWindow();
}

int CComboxList::DropDown(int x, int y, int width, const QString& text, int curSel,
                          int flipHeight) {
  const int height = DropListHeight(m_tree.GetCount(), m_nItemHeight);
  const QScreen* shown = m_pCombo      ? m_pCombo->screen()
                         : m_pRichEdit ? m_pRichEdit->screen()
                                       : screen();
  const QRect area = shown->geometry();
  setGeometry(x, DropListTop(y, height, flipHeight, area.y() + area.height()), width, height);
  show();
  m_bHidden = false;
  SetTimer(kListTimer, 100);

  std::vector<HTREEITEM> items;
  CTreeCtrlSp::CollectAllItems(m_tree, items);
  QStringList texts;
  for (HTREEITEM item : items)
    texts << m_tree.GetItemTextEx(item);
  const int row = DropSelection(texts, text, curSel);
  if (row < 0) return -1;
  const HTREEITEM chosen = items[static_cast<std::size_t>(row)];
  m_tree.InvalidateItem(m_tree.m_hHotItem);
  m_tree.m_hHotItem = chosen;
  m_tree.SelectItem(chosen);
  m_tree.InvalidateItem(chosen);
  return m_index.IndexOf(chosen);
}

void CComboxList::Hide() {
  if (isVisible()) hide();
  m_bHidden = true;
  KillTimer(kListTimer);
}

void CComboxList::AddItem(const QString& text) {
  m_index.Add(m_tree.InsertTextItem(text));
}

// Records are keyed by tree handle, not by row number, so those of the later rows stay attached
// when their indexes drop by one.
void CComboxList::DeleteItem(int n) {
  const HTREEITEM item = m_index.Remove(n);
  if (item == HTREEITEM{}) return;
  m_itemData.erase(item);
  m_tree.DeleteItemData(item);
}

void CComboxList::ResetContent() {
  m_index.Clear();
  m_itemData.clear();
  m_tree.m_mapText.clear();
  m_tree.DeleteAllItems();
}

int CComboxList::FindItemIndex(const QString& text) const {
  for (int n = 0; n < m_index.Count(); ++n) {
    if (m_tree.GetItemTextEx(m_index.ItemOf(n)) == text) return n;
  }
  return -1;
}

CComboItemData* CComboxList::GetItemByKey(int n) const {
  const auto found = m_itemData.find(m_index.ItemOf(n));
  return found == m_itemData.end() ? nullptr : found->second.get();
}

void CComboxList::SetItemByKey(int n, std::unique_ptr<CComboItemData> data) {
  const HTREEITEM item = m_index.ItemOf(n);
  if (item == HTREEITEM{}) return;
  if (data) {
    m_itemData[item] = std::move(data);
  } else {
    m_itemData.erase(item);
  }
}

int CComboxList::GetSelectedIndex() const {
  return m_index.IndexOf(m_tree.GetSelectedItem());
}

// A click on a hot delete glyph just posts the row index to the holder; other choices in mode 1
// make the row the combo's entry. Enter passes byClick false, so a glyph under a resting pointer
// cannot turn it into a delete request. The list hides even when no row is selected.
void CComboxList::ChooseSelectedRow(bool byClick) {
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (item != HTREEITEM{}) {
    const int index = m_index.IndexOf(item);
    if (m_nMode == 2) {
      InsertAtMention(m_tree.GetItemTextEx(item), byClick);
    } else if (m_pCombo && byClick && m_bDeleteButtons && m_tree.m_bGlyphHot) {
      m_tree.m_bGlyphHot = false;
      m_pCombo->PostToHolder(WM_COMBO_DELETE_ROW, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(static_cast<QWidget*>(m_pCombo)));
    } else if (m_pCombo) {
      m_pCombo->SetCurSel(index);
      m_pCombo->FocusEditSelectAll();
    }
  }
  Hide();
}

// Replaces the text between the nearest "@" and the end of the selection. In "hi @bo" with the
// caret at 6 the "@" is at 3, positions 4 to 6 become "Bob", and after is 3 + 1 + 3 = 7. Without
// an "@" nothing changes.
void CComboxList::InsertAtMention(const QString& name, bool byClick) {
  QTextEdit* edit = m_pRichEdit;
  if (!edit) return;
  const QString text = edit->toPlainText();
  QTextCursor cursor = edit->textCursor();
  const int end = cursor.selectionEnd();
  // A start of -1 makes lastIndexOf search from the last character, so with the caret at 0 it
  // could find an "@" behind the caret; the test of end prevents that.
  const int at = end > 0 ? static_cast<int>(text.lastIndexOf(u'@', end - 1)) : -1;
  if (at < 0) return;
  cursor.setPosition(at + 1);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.insertText(name);
  // The mention, "@" and name, in the mention colour; what is typed after it is not.
  const int after = at + 1 + static_cast<int>(name.size());
  QTextCursor mention(edit->document());
  mention.setPosition(at);
  mention.setPosition(after, QTextCursor::KeepAnchor);
  QTextCharFormat colour;
  colour.setForeground(ColorFromRef(kMentionColor));
  mention.mergeCharFormat(colour);
  cursor.setPosition(after);
  // The format read here is that of the name just coloured. Dropping the foreground alone lets its
  // other attributes carry on into the text typed next.
  QTextCharFormat plain = cursor.charFormat();
  plain.clearForeground();
  cursor.setCharFormat(plain);
  edit->setTextCursor(cursor);
  if (byClick) edit->setFocus(Qt::MouseFocusReason);
}

void CComboxList::MoveSelection(bool forward) {
  if (forward) {
    m_tree.SelectNextItem();
  } else {
    m_tree.SelectPrevItem();
  }
}

bool CComboxList::HandleListKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ChooseSelectedRow(false);
      return true;
    case Qt::Key_Escape:
      Hide();
      if (m_bEscNotify && m_hEscNotify != HWND{})
        ::PostMessage(m_hEscNotify, WM_CHILD_ACTIVATE, 1, 0);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      MoveSelection(false);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      MoveSelection(true);
      return true;
    default:
      return false;
  }
}

bool CComboxList::eventFilter(QObject* watched, QEvent* event) {
  // A consumed key does not reach the edit; for other keys false is returned, so typing goes on
  // while the list is open.
  if (watched == m_pRichEdit && event->type() == QEvent::KeyPress && IsShown()) {
    return HandleListKey(static_cast<QKeyEvent*>(event)->key());
  }
  return CExDialog::eventFilter(watched, event);
}

void CComboxList::OnTimer(UINT_PTR id) {
  if (id != kListTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  if (m_nMode != 1) return;
  // Checked at each tick, about every 100 ms: the combo's list closes once neither its window is
  // active nor the combo's edit has the focus.
  const bool active = isActiveWindow();
  const bool editFocused = m_pCombo && m_pCombo->Edit() && m_pCombo->Edit()->hasFocus();
  if (!active && !editFocused) {
    KillTimer(kListTimer);
    Hide();
  }
}
