// The file page of a conversation window's right panel: its two lists, their tab and their
// transfers' stop.

#include "ChatFilePage.h"

#include "ChatConversation.h"
#include "ChatFileCards.h"
#include "ChatGroupTransfers.h"
#include "ChatPromptDialogs.h"
#include "FileControl.h"
#include "RichEditCtrlEx.h"
#include "SessionReady.h"
#include "TransferTree.h"
#include "Wnd.h"

ChatFilePage::ChatFilePage(CWnd& window, const ChatConversation& chat, ChatFileCards& fileCards,
                           ChatGroupTransfers& groupTransfers, WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_fileCards(fileCards),
      m_groupTransfers(groupTransfers),
      m_calls(std::move(calls)) {}

// Until this has run, Layout and the removal handlers return early and both item counts are 0. The
// cards and group transfers get their lists here, so the page and they work on the same widgets.
void ChatFilePage::Make(CRichEditCtrlEx* input) {
  m_fileList = new CFileControl(&m_window);
  m_fileList->SetOwnerWindow(m_window.GetSafeHwnd());
  m_fileList->SetServerKnown([] { return IsSessionReady(); });
  m_fileList->hide();
  m_fileCards.Attach(*m_fileList);
  // Files copied elsewhere and pasted into the input are sent, not inserted.
  if (input) input->m_pasteFiles = true;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    m_transferTree = new CTransferTree(&m_window);
    m_transferTree->onContextClick = [this](HTREEITEM, QPoint at) {
      m_groupTransfers.ShowTransferMenu(at);
    };
    m_groupTransfers.Attach(*m_transferTree);
    m_transferTree->hide();
  }
}

// Each list needs the files tab chosen, the mark set, the panel expanded and a rectangle of its
// own wider than 0. A zero-width rectangle therefore hides one list while the other stays visible.
void ChatFilePage::Layout(const QRect& fileList, const QRect& transferTree) {
  if (!m_fileList) return;
  const bool page = m_calls.tab() == kFilesTab && m_marked && m_chat.State().rightPanelShown;
  m_fileList->setGeometry(fileList);
  m_fileList->setVisible(page && fileList.width() > 0);
  if (m_transferTree) {
    m_transferTree->setGeometry(transferTree);
    m_transferTree->setVisible(page && transferTree.width() > 0);
  }
}

void ChatFilePage::Show() {
  m_calls.chooseTab(kFilesTab);
  // Set before the window is laid out, because Layout reads the mark and would keep the lists
  // hidden without it.
  m_marked = true;
  if (!m_chat.State().rightPanelShown)
    m_calls.expandPanel();
  else
    m_calls.relayout();
}

// The mark follows what the other list still holds. If the last file goes while the tree has 2
// items, mark and tab stay; if the tree is empty too, the mark goes and tab 1 is chosen, but only
// when the user was on the files tab.
void ChatFilePage::AfterRemoval(bool otherHasItems) {
  if (!otherHasItems && m_calls.tab() == kFilesTab) m_calls.chooseTab(1);
  m_marked = otherHasItems;
  m_calls.relayout();
}

void ChatFilePage::AfterListRemoval() {
  if (!m_fileList || m_fileList->GetCount() > 0) return;
  AfterRemoval(TransferItems() > 0);
}

void ChatFilePage::AfterTreeRemoval() {
  if (!m_transferTree || m_transferTree->GetCount() > 0) return;
  AfterRemoval(FileItems() > 0);
}

bool ChatFilePage::Close() {
  if (HasActiveTransfers()) {
    if (!ConfirmStoppingTransfers()) return false;
    StopTransfers(1);
  }
  // Emptying comes after cancelling, since the cancelling walks the items that are deleted here.
  // It also runs when nothing was active, to clear finished items.
  StopTransfers(2);
  m_calls.chooseTab(1);
  m_marked = false;
  m_calls.relayout();
  return true;
}

// In the tree, one child in a root's waiting or sending group is enough. The offline group counts
// only while the session is ready and its upload is unfinished.
bool ChatFilePage::HasActiveTransfers() const {
  if (m_fileCards.HasActiveTransfers()) return true;
  if (!m_transferTree) return false;
  for (HTREEITEM root : m_transferTree->Roots()) {
    const HTREEITEM waiting = m_transferTree->Group(root, TransferGroup::kWaiting);
    const HTREEITEM sending = m_transferTree->Group(root, TransferGroup::kSending);
    if (m_transferTree->ChildCount(waiting) + m_transferTree->ChildCount(sending) > 0) return true;
    if (IsSessionReady() &&
        m_groupTransfers.IsUploadUnfinished(m_transferTree->Group(root, TransferGroup::kOffline)))
      return true;
  }
  return false;
}

bool ChatFilePage::ConfirmStoppingTransfers() {
  ChatPromptDialogs prompts(&m_window);
  return prompts.Ask(QStringLiteral("关闭窗口将停止文件传输，确定关闭吗？"), QStringLiteral("提示"),
                     3) != 2;
}

// Mode 1 cancels but does not itself empty the lists; any other value empties them without
// cancelling or telling the peers, so call it with 1 first while transfers run.
void ChatFilePage::StopTransfers(int mode) {
  if (mode == 1) {
    m_fileCards.CancelRunningTransfers();
    if (m_transferTree) {
      for (HTREEITEM root : m_transferTree->Roots())
        m_groupTransfers.CancelTreeItem(root, false, false);
    }
    return;
  }
  if (m_fileList) m_fileList->DeleteAllItems();
  if (m_transferTree) m_transferTree->DeleteAllItems();
}

void ChatFilePage::StopTransfersWithUser(std::uint32_t userId) {
  m_fileCards.StopTransfersWithUser(userId);
  m_groupTransfers.StopTreeTransfersWithUser(userId);
}

int ChatFilePage::FileItems() const {
  return m_fileList ? m_fileList->GetCount() : 0;
}

int ChatFilePage::TransferItems() const {
  return m_transferTree ? m_transferTree->GetCount() : 0;
}
