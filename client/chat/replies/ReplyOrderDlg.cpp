/*
 * Keeps one vector of replies as the order being edited: moves rearrange it, FillList rebuilds the
 * tree from it, and SaveOrder turns positions into sort numbers before storing and sending them.
 * Closing also deletes the window, so it has to be created with new and not used afterwards.
 */
#include "ReplyOrderDlg.h"

#include "ChatPromptDialogs.h"
#include "ContactModelCalls.h"
#include "QuickReplyMessages.h"
#include "ReplyRequests.h"
#include "ReplyStatements.h"
#include "SkinFiles.h"
#include "contactviews/dialogs/OrderMoves.h"

// The base gets m_tree before that member is constructed, so its constructor may keep the
// reference but not use the tree.
CReplyOrderDlg::CReplyOrderDlg(HWND panel, std::vector<QuickReplyPhraseRecord> replies)
    : COrderListDlg(nullptr, QStringLiteral("我的回复排序"), m_tree),
      m_panel(panel),
      m_replies(std::move(replies)),
      m_tree(this) {}

CReplyOrderDlg::~CReplyOrderDlg() {
  m_tree.DeleteAllItems();
}

void CReplyOrderDlg::Open() {
  Create();
}

void CReplyOrderDlg::PrepareList() {
  m_tree.m_pDragTarget = this;
  m_tree.m_onCaretChanged = [this] { UpdateMoveButtons(); };
}

void CReplyOrderDlg::LoadSkin() {
  COrderListDlg::LoadSkin();
  m_tree.SetSkinScrollBar(LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
}

void CReplyOrderDlg::SetReplies(std::vector<QuickReplyPhraseRecord> replies) {
  m_replies = std::move(replies);
  if (!IsInited()) return;
  ClearDrop();
  Refill(-1);
}

void CReplyOrderDlg::FillList() {
  m_tree.DeleteAllItems();
  m_tree.InsertPhrases(HTREEITEM{}, m_replies, QuickReplyKind::kShared);
}

int CReplyOrderDlg::MoveEntry(int index, int target, bool after) {
  return after ? MoveEntryAfter(m_replies, index, target)
               : MoveEntryBefore(m_replies, index, target);
}

void CReplyOrderDlg::ShowDropLine(const QPoint& start, const QPoint& end) {
  m_tree.SetInsertionLine(start, end);
}

bool CReplyOrderDlg::SaveOrder() {
  if (ContactModelCalls::Current().OwnRecord().m_nState == 0) {
    ChatPromptDialogs(this).Tell(QStringLiteral("您还未登录！"), QStringLiteral("提示"));
    return false;
  }
  for (std::size_t i = 0; i < m_replies.size(); ++i) {
    // Set before ModifyMyReplies, so that the request carries the new numbers.
    m_replies[i].sort = static_cast<std::int32_t>(i + 1);
    UpdatePrivateReply(m_replies[i]);
  }
  ModifyMyReplies(m_replies);
  ::PostMessage(m_panel, kMsgQuickRepliesChanged, QuickReplyChange::kDeletedOrOrdered, 0);
  CloseWindow();
  return true;
}

void CReplyOrderDlg::CloseWindow() {
  hide();
  // Deletion waits for the event loop, because SaveOrder still returns through this object after
  // CloseWindow.
  deleteLater();
}
