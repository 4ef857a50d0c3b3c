/*
 * Shows the muted ids of one type in a tree and lifts the mute of the selected ones. Fill reads
 * the shared do-not-notify list and builds the rows together with m_rowIds, which maps a row
 * number back to its id. Unmute collects the ids of the selected rows, hands them to
 * UnmuteConversations, which updates that list at once, and calls Fill again so that the rows
 * match it.
 */
#include "NohintDlg.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include "ContactModelCalls.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "InputMessage.h"
#include "MutedConversations.h"
#include "PublicGroupFilter.h"
#include "PublicGroupInfo.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"

// The default sign-in test is a function run at each use, so a change of state while the dialog is
// open is noticed.
CNohintDlg::CNohintDlg(QWidget* parent, int mode)
    : CToolDialog(parent, QSize(470, 340),
                  mode == 1 ? QStringLiteral("屏蔽群会话管理") : QStringLiteral("屏蔽会话管理"),
                  false),
      m_mode(mode),
      m_signedIn([] { return ContactModelCalls::Current().OwnRecord().m_nState != 0; }) {}

void CNohintDlg::CreateElements() {
  const int w = m_size.width(), h = m_size.height();
  AddCloseBox(kClose);
  AddTitle(kTitle);
  AddElement(kNote, CExControl::kLabel,
             m_mode == 1 ? QStringLiteral("您不会收到来自列表中的群会话消息提示")
                         : QStringLiteral("您不会收到来自列表中的联系人给您发送的消息提示"),
             QRect(20, 60, w - 100, 15), g_skinColors.qcolor[10]);
  CExControl& unmute = AddButton(kUnmute, QStringLiteral("解除屏蔽"), QRect(w - 110, 83, 80, 26),
                                 QStringLiteral("head_btn2.png"));
  unmute.m_clrText = unmute.m_clrHover = RGB(0x77, 0x77, 0x77);
  m_list = new QTreeWidget(this);
  m_list->setGeometry(22, 85, w - 144, h - 107);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  if (m_mode == 1) {
    m_list->setHeaderLabels({QStringLiteral("群会话")});
  } else {
    m_list->setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("帐号")});
    m_list->header()->resizeSection(0, (w - 154) / 2);
  }
  connect(m_list, &QTreeWidget::itemSelectionChanged, this,
          [this] { SetEnabled(kUnmute, !m_list->selectedItems().isEmpty()); });
  BuildTabOrder();
  Fill();
  // Nothing is selected at the start and no selection signal has said so, so the button is
  // disabled by hand.
  SetEnabled(kUnmute, false);
}

// Rows and m_rowIds are cleared and refilled in step: row n must belong to m_rowIds[n], so a row
// must not be added, skipped or sorted in only one of them.
void CNohintDlg::Fill() {
  m_list->clear();
  m_rowIds.clear();
  const std::vector<std::uint32_t>& muted = NoHintList(m_mode);
  if (m_mode == 1) {
    if (muted.empty()) return;
    PublicGroupFilter filter;
    filter.sidIn = muted;
    std::vector<PublicGroupInfo> groups;
    GetPublicGroups(filter, groups);
    // The rows follow the order of the query's result, which need not be that of the muted list,
    // so the id is taken from the group itself.
    for (const PublicGroupInfo& group : groups) {
      new QTreeWidgetItem(m_list, {group.name});
      m_rowIds.push_back(group.sid);
    }
    return;
  }
  for (std::uint32_t id : muted) {
    const QString name = GetContactDisplayName(static_cast<std::int32_t>(id));
    if (name.isEmpty()) continue;  // no longer known: stays muted, not shown
    new QTreeWidgetItem(m_list, {name, QString::number(id)});
    m_rowIds.push_back(id);
  }
}

// Enter also comes here without looking at the button's state, so both the sign-in and an empty
// selection are checked.
void CNohintDlg::Unmute() {
  if (!m_signedIn()) {
    SetupPrompts::Program().Tell(this, QStringLiteral("请先登录再进行操作！"), 0, 1);
    return;
  }
  // Rebuilding the tree drops the selection without a selection signal, so the button is disabled
  // here and not left to the connected handler.
  SetEnabled(kUnmute, false);
  std::vector<std::uint32_t> ids;
  for (int row = 0; row < m_list->topLevelItemCount(); ++row)
    if (m_list->topLevelItem(row)->isSelected())
      ids.push_back(m_rowIds.at(static_cast<std::size_t>(row)));
  if (ids.empty()) return;
  // ids is a separate copy, so neither the change of the muted list nor the clearing of m_rowIds
  // in Fill affects it.
  UnmuteConversations(m_mode, ids);
  Fill();
}

bool CNohintDlg::OnControlClick(int id) {
  if (id == kClose) EndDialogEx(2);
  if (id == kUnmute) Unmute();
  return true;
}

bool CNohintDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      EndDialogEx(2);
      return true;
    }
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) {
      Unmute();
      return true;
    }
  }
  return CToolDialog::PreTranslateMessage(msg);
}

void CNohintDlg::DrawExtras(QPainter* dc) {
  QPen pen(ColorFromRef(g_skinColors.qcolor[13]));
  pen.setWidth(2);
  dc->setPen(pen);
  // The rectangle is one pixel larger on each side because the list, a child widget, paints over
  // its parent and would hide a frame drawn inside its area.
  dc->drawRect(m_list->geometry().adjusted(-1, -1, 1, 1));
}
