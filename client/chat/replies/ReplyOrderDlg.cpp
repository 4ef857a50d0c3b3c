#include "ReplyOrderDlg.h"

#include <QPainter>
#include <QScrollBar>

#include "ChatPromptDialogs.h"
#include "Colorref.h"
#include "ContactModelCalls.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "QuickReplyMessages.h"
#include "ReplyRequests.h"
#include "ReplyStatements.h"
#include "SkinFiles.h"
#include "contactviews/dialogs/OrderMoves.h"
#include "contactviews/trees/ElementFaces.h"
#include "contactviews/trees/OrderDrop.h"

namespace {

constexpr int kListLeft = 22;
constexpr int kListTop = 52;

}  // namespace

CReplyOrderDlg::CReplyOrderDlg(HWND panel, std::vector<QuickReplyPhraseRecord> replies)
    : CExDialog(nullptr), m_panel(panel), m_replies(std::move(replies)), m_tree(this) {}

CReplyOrderDlg::~CReplyOrderDlg() {
  m_tree.DeleteAllItems();
}

void CReplyOrderDlg::Open() {
  Create();
}

bool CReplyOrderDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("我的回复排序"));
  setFixedSize(kWidth, kHeight);
  const int w = kWidth;
  const int h = kHeight;
  const ElementFace faces[] = {
      {kOk, CExControl::kPushButton, u"确定", QRect(w - 178, h - 42, 74, 27)},
      {kCancel, CExControl::kPushButton, u"取消", QRect(w - 94, h - 42, 74, 27)},
      {kClose, CExControl::kPushButton, u"", QRect(w - 40, 0, 40, 40)},
      {kMoveUp, CExControl::kPushButton, u"上移", QRect(w - 85, 50, 60, 26)},
      {kMoveDown, CExControl::kPushButton, u"下移", QRect(w - 85, 81, 60, 26)},
      {kTitle, CExControl::kLabel, u"我的回复排序", QRect(20, 15, w - 60, 15)},
  };
  AddElementFaces(*this, m_elements, faces);
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  AddTabStopWindow(&m_tree);
  for (Element id : {kMoveUp, kMoveDown, kOk, kCancel})
    AddTabStopControl(&m_elements[id]);
  BuildTabOrder();
  m_tree.m_bDragEnabled = true;
  m_tree.m_bHotTrack = false;
  m_tree.m_pDragTarget = this;
  m_tree.m_clrBk = RGB(255, 255, 255);
  m_tree.SetOwner(this);
  m_tree.m_onCaretChanged = [this] { UpdateMoveButtons(); };
  LoadSkin();
  m_tree.setGeometry(kListLeft, kListTop, kWidth - 116, kHeight - 120);
  m_elements[kMoveUp].m_bEnabled = m_elements[kMoveDown].m_bEnabled = false;
  FillList(-1);
  m_tree.show();
  m_tree.setFocus();
  m_bInited = true;
  return true;
}

void CReplyOrderDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  const QImage* moveButtons = LoadSkinImage(QStringLiteral("head_btn2.png"));
  for (Element id : {kMoveUp, kMoveDown}) {
    SetPushButtonImage(m_elements[id], moveButtons);
    m_elements[id].m_clrText = m_elements[id].m_clrHover = RGB(119, 119, 119);
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  m_tree.SetSkinScrollBar(LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  update();
}

void CReplyOrderDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pFormImage, true);
  DrawWindowBorder(&m_tree, dc, 1, 1, 1, 1, g_skinColors.qcolor[8], RGB(255, 255, 255));
  DrawControls(dc);
}

void CReplyOrderDlg::SetReplies(std::vector<QuickReplyPhraseRecord> replies) {
  m_replies = std::move(replies);
  if (!m_bInited) return;
  ClearDrop();
  FillList(-1);
}

void CReplyOrderDlg::FillList(int selected) {
  m_tree.DeleteAllItems();
  for (const QuickReplyPhraseRecord& reply : m_replies)
    m_tree.InsertPhrase(HTREEITEM{}, CTreeItems::kLast, reply, QuickReplyKind::kShared);
  if (selected >= 0)
    SelectIndex(selected);
  else
    UpdateMoveButtons();
  m_tree.viewport()->update();
}

HTREEITEM CReplyOrderDlg::ItemAt(int index) const {
  return m_tree.Items().ChildAt(HTREEITEM{}, index);
}

int CReplyOrderDlg::IndexOf(HTREEITEM item) const {
  return item == HTREEITEM{} ? -1 : m_tree.Items().SiblingIndex(item);
}

int CReplyOrderDlg::SelectedIndex() const {
  return IndexOf(m_tree.GetSelectedItem());
}

void CReplyOrderDlg::SelectIndex(int index) {
  const HTREEITEM item = ItemAt(index);
  if (item != HTREEITEM{}) m_tree.SelectItem(item);
  UpdateMoveButtons();
}

void CReplyOrderDlg::UpdateMoveButtons() {
  const int index = SelectedIndex();
  const int count = static_cast<int>(m_replies.size());
  const bool up = index > 0;
  const bool down = index >= 0 && index + 1 < count;
  for (auto [id, enabled] : {std::pair{kMoveUp, up}, std::pair{kMoveDown, down}}) {
    CExControl& button = m_elements[id];
    if (button.m_bEnabled == enabled) continue;
    button.m_bEnabled = enabled;
    button.Invalidate();
  }
}

void CReplyOrderDlg::MoveUp() {
  const int index = SelectedIndex();
  if (index <= 0) return;
  const int moved = MoveEntryBefore(m_replies, index, index - 1);
  FillList(moved);
  if (moved > 0) m_tree.EnsureVisible(ItemAt(moved - 1));
}

void CReplyOrderDlg::MoveDown() {
  const int index = SelectedIndex();
  if (index < 0 || index + 1 >= static_cast<int>(m_replies.size())) return;
  const int moved = MoveEntryAfter(m_replies, index, index + 1);
  FillList(moved);
  if (moved + 1 < static_cast<int>(m_replies.size()))
    m_tree.EnsureVisible(ItemAt(moved + 1));
  else
    m_tree.verticalScrollBar()->setValue(m_tree.verticalScrollBar()->maximum());
}

void CReplyOrderDlg::OnDragMove(const QPoint& screenPoint) {
  const HTREEITEM dragged = m_tree.GetSelectedItem();
  QRect draggedRow;
  m_tree.GetItemRect(dragged, &draggedRow, false);
  QPoint point = m_tree.viewport()->mapFromGlobal(screenPoint);
  point.ry() -= draggedRow.height() / 2;
  const OrderDrop drop = FindOrderDrop(m_tree, point, dragged, m_hDropTarget);
  if (drop.where == OrderDrop::Where::Outside) return;
  m_hDropTarget = drop.target;
  m_bDropAtTop = drop.where == OrderDrop::Where::AboveFirst;
  if (drop.where == OrderDrop::Where::OnDragged)
    m_tree.ClearInsertionLine();
  else if (drop.lineStart != drop.lineEnd)
    m_tree.SetInsertionLine(drop.lineStart, drop.lineEnd);
  if (drop.reveal != HTREEITEM{}) m_tree.EnsureVisible(drop.reveal);
}

void CReplyOrderDlg::OnDrop() {
  m_tree.EndDrag();
  const int selected = SelectedIndex();
  if (m_hDropTarget != HTREEITEM{} && m_hDropTarget != m_tree.GetSelectedItem()) {
    FillList(MoveEntryAfter(m_replies, selected, IndexOf(m_hDropTarget)));
  } else if (m_hDropTarget == HTREEITEM{} && m_bDropAtTop) {
    MoveEntryBefore(m_replies, selected, IndexOf(m_tree.GetFirstVisibleItem()));
    FillList(0);
  }
  releaseMouse();
  ClearDrop();
}

void CReplyOrderDlg::ClearDrop() {
  m_hDropTarget = HTREEITEM{};
  m_bDropAtTop = false;
  m_tree.ClearInsertionLine();
}

bool CReplyOrderDlg::SaveOrder() {
  if (ContactModelCalls::Current().OwnRecord().m_nState == 0) {
    ChatPromptDialogs(this).Tell(QStringLiteral("您还未登录！"), QStringLiteral("提示"));
    return false;
  }
  for (std::size_t i = 0; i < m_replies.size(); ++i) {
    m_replies[i].sort = static_cast<std::int32_t>(i + 1);
    UpdatePrivateReply(m_replies[i]);
  }
  ModifyMyReplies(m_replies);
  ::PostMessage(m_panel, kMsgQuickRepliesChanged, QuickReplyChange::kDeletedOrOrdered, 0);
  Close();
  return true;
}

void CReplyOrderDlg::Close() {
  hide();
  deleteLater();
}

bool CReplyOrderDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      SaveOrder();
      break;
    case kCancel:
    case kClose:
      Close();
      break;
    case kMoveUp:
      MoveUp();
      break;
    case kMoveDown:
      MoveDown();
      break;
    default:
      break;
  }
  return true;
}

bool CReplyOrderDlg::PreTranslateMessage(const InputMessage& msg) {
  // While a reply is dragged the window holds the mouse.
  if (m_tree.IsDragging()) {
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      OnDragMove(msg.pt);
      return true;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      OnDrop();
      return true;
    }
  }
  if (RouteInputToControls(msg)) return true;
  DialogKeyActions keys{[this] { Close(); }, nullptr};
  if (m_tree.hasFocus()) keys.enter = [this] { SaveOrder(); };
  if (TakeDialogKey(msg, keys)) return true;
  return CExDialog::PreTranslateMessage(msg);
}
