/*
 * Connects a tree of rules with a FileRuleList that does the actual changes. Tree rows and list
 * rows share their numbers, so a selection in the tree can be passed straight to the list. After a
 * change the tree is rebuilt by Fill, and Select puts the selection back on the rule concerned
 * after an edit or a move. UpdateButtons then decides from the selection what can be used next.
 */
#include "SendFileRuleDlg.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include "InputMessage.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"

CSendFileRuleDlg::CSendFileRuleDlg(QWidget* parent)
    : CToolDialog(parent, QSize(520, 325), QStringLiteral("文件传输规则管理"), true),
      m_runEditor([](CSetRulesDlg& editor) { return static_cast<int>(editor.DoModal()); }) {
  // The rules are loaded before the row list is built over them. m_set is declared before m_rows
  // and so is destroyed after it, which matters because the list keeps a reference to the set.
  m_set.Load();
  m_rows = std::make_unique<FileRuleList>(m_set);
}

CSendFileRuleDlg::~CSendFileRuleDlg() = default;

void CSendFileRuleDlg::CreateElements() {
  const int w = m_size.width(), h = m_size.height();
  AddCloseBox(kClose);
  AddTitle(kTitle);
  const QString side = QStringLiteral("head_btn2.png");
  const struct {
    int id;
    const char16_t* text;
  } buttons[] = {
      {kNew, u"新建"}, {kModify, u"修改"}, {kDelete, u"删除"}, {kUp, u"上移"}, {kDown, u"下移"}};
  int y = 58;
  // The side buttons stand 31 pixels apart, with their tops at 58, 89, 120, 151 and 182.
  for (const auto& button : buttons) {
    AddButton(button.id, QString::fromUtf16(button.text), QRect(435, y, 65, 26), side);
    y += 31;
  }
  AddButton(kOk, QStringLiteral("确定"), QRect(w - 178, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  AddButton(kCancel, QStringLiteral("取消"), QRect(w - 94, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  m_list = new QTreeWidget(this);
  m_list->setGeometry(22, 60, w - 120, h - 115);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setHeaderLabels({QStringLiteral("发送者"), QStringLiteral("路径")});
  m_list->header()->resizeSection(0, 120);
  m_list->header()->resizeSection(1, 275);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  BuildTabOrder();
  Fill();
}

void CSendFileRuleDlg::Fill() {
  m_list->clear();
  for (int row = 0; row < m_rows->Count(); ++row) {
    const FileRule& rule = m_rows->Row(row);
    auto* item = new QTreeWidgetItem(m_list, {rule.sender, rule.path});
    item->setToolTip(0, rule.sender);
    item->setToolTip(1, rule.path);
  }
  // Clearing the tree drops the selection without a selection signal, so the buttons are updated
  // explicitly.
  UpdateButtons();
}

std::vector<int> CSendFileRuleDlg::SelectedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < m_list->topLevelItemCount(); ++row)
    if (m_list->topLevelItem(row)->isSelected()) rows.push_back(row);
  return rows;
}

// A row outside the tree, such as -1, yields a null item and leaves nothing selected.
void CSendFileRuleDlg::Select(int row) {
  m_list->clearSelection();
  if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
    item->setSelected(true);
    m_list->setCurrentItem(item);
  }
}

void CSendFileRuleDlg::UpdateButtons() {
  const FileRuleList::Buttons on = FileRuleList::ButtonsFor(SelectedRows(), m_rows->Count());
  SetEnabled(kModify, on.modify);
  SetEnabled(kDelete, on.remove);
  SetEnabled(kUp, on.up);
  SetEnabled(kDown, on.down);
}

// A negative row stands for a new rule. Only result 1 means that something was saved; otherwise
// tree and selection stay as they are.
void CSendFileRuleDlg::Edit(int row) {
  CSetRulesDlg editor(this, *m_rows, row);
  if (m_runEditor(editor) != 1) return;
  Fill();
  // A new rule is appended, so it is the last row: with three rules before, Count() is now 4 and
  // row 3 is selected.
  Select(row < 0 ? m_rows->Count() - 1 : row);
}

// Only the first selected row moves. Moving row 2 up returns 1, which is then selected, so
// repeated clicks carry the same rule on; -1 at the edge changes nothing.
void CSendFileRuleDlg::Move(bool up) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const int moved = up ? m_rows->MoveUp(rows.front()) : m_rows->MoveDown(rows.front());
  if (moved < 0) return;
  Fill();
  Select(moved);
}

// A failed write leaves the dialog open with the rows in their new order, so saving can be tried
// again.
void CSendFileRuleDlg::SaveOrderAndClose() {
  if (!m_rows->SaveOrder()) {
    SetupPrompts::Program().Tell(this, QStringLiteral("保存失败！"), 0, 1);
    return;
  }
  EndDialogEx(1);
}

bool CSendFileRuleDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndDialogEx(2);
      break;
    case kOk:
      SaveOrderAndClose();
      break;
    case kNew:
      Edit(-1);
      break;
    case kModify:
      if (const std::vector<int> rows = SelectedRows(); !rows.empty()) Edit(rows.front());
      break;
    case kDelete: {
      const std::vector<int> rows = SelectedRows();
      // Removal can stop partway: with three rows selected and the second one failing, the result
      // is 1 and the message appears. Fill runs in either case, since the rows behind a removed
      // one have new numbers.
      const int removed = m_rows->Remove(rows);
      if (removed < static_cast<int>(rows.size()))
        SetupPrompts::Program().Tell(this, QStringLiteral("删除失败！"), 0, 1);
      Fill();
      break;
    }
    case kUp:
    case kDown:
      Move(id == kUp);
      break;
    default:
      break;
  }
  return true;
}

bool CSendFileRuleDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      EndDialogEx(2);
      return true;
    }
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) {
      SaveOrderAndClose();
      return true;
    }
  }
  return CToolDialog::PreTranslateMessage(msg);
}

void CSendFileRuleDlg::DrawExtras(QPainter* dc) {
  dc->setPen(ColorFromRef(g_skinColors.qcolor[13]));
  // A one-pixel pen draws the right and bottom edges just past the rectangle, so moving only the
  // left and top edges outwards puts the frame outside the list on all four sides.
  dc->drawRect(m_list->geometry().adjusted(-1, -1, 0, 0));
}
