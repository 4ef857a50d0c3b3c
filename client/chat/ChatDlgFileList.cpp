// The file page of a conversation window's right panel: the file list of one-to-one and visitor
// windows (its cards are ChatFileCards') and the transfer tree of multi-person and group windows
// (its transfers are ChatGroupTransfers'), made, laid out and shown on the page, and stopped
// when the window closes.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatFileCards.h"
#include "ChatFileDialogs.h"
#include "ChatGroupTransfers.h"
#include "ChatPromptDialogs.h"
#include "FileControl.h"
#include "FileItemCard.h"
#include "FileLogStatements.h"
#include "IncomingEventCalls.h"
#include "Log.h"
#include "OfflineFileThreads.h"
#include "OfflineUploadList.h"
#include "ReceivePaths.h"
#include "RichEditCtrlEx.h"
#include "SessionReady.h"
#include "SignInValues.h"
#include "TransferEngine.h"
#include "TransferList.h"
#include "TransferRequests.h"
#include "TransferTree.h"
#include "Wnd.h"
#include "contactviews/trees/UserList.h"

// Both controls are made hidden, and LayoutFileLists later decides when they show. The list exists
// in every kind of window.
void CChatDlg::InitFileLists() {
  m_fileList = new CFileControl(this);
  m_fileList->SetOwnerWindow(GetSafeHwnd());
  // The list gets a function and not a value, so it asks for the session's state at the moment it
  // needs it.
  m_fileList->SetServerKnown([] { return IsSessionReady(); });
  m_fileList->hide();
  m_fileCards->Attach(*m_fileList);
  // Files copied elsewhere and pasted into the input are sent, not inserted.
  if (m_input) m_input->m_pasteFiles = true;
  // Only group kinds get a transfer tree. In other windows the pointer stays null, which is why
  // the methods below test it first.
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    m_transferTree = new CTransferTree(this);
    m_transferTree->onContextClick = [this](HTREEITEM, QPoint at) {
      m_groupTransfers->ShowTransferMenu(at);
    };
    m_groupTransfers->Attach(*m_transferTree);
    m_transferTree->hide();
  }
}

void CChatDlg::LayoutFileLists() {
  if (!m_fileList) return;
  // All three must hold: the file tab is chosen, the tab is marked as present and the right panel
  // is open. A control whose place has no width stays hidden even then.
  const bool page = m_rightTab == 2 && m_fileTabMark && m_chat.State().rightPanelShown;
  m_fileList->setGeometry(m_placed.fileList);
  m_fileList->setVisible(page && m_placed.fileList.width() > 0);
  if (m_transferTree) {
    m_transferTree->setGeometry(m_placed.transferTree);
    m_transferTree->setVisible(page && m_placed.transferTree.width() > 0);
  }
}

void CChatDlg::ShowFilePage() {
  // The tab and its mark are set before the panel is opened or laid out, because the layout reads
  // them to decide what to show.
  m_rightTab = 2;
  m_fileTabMark = true;
  if (!m_chat.State().rightPanelShown) {
    ToggleRightPanel();
  } else {
    LayoutControls();
  }
}

// Called after a card leaves the list, and does nothing while others remain. With the list empty
// and one item left in the tree, the page and its mark stay. With both empty, a window on tab 2
// goes to tab 1 and the mark is cleared.
void CChatDlg::CheckRightPanelAfterRemoval() {
  if (!m_fileList || m_fileList->GetCount() > 0) return;
  const bool treeHasItems = m_transferTree && m_transferTree->GetCount() > 0;
  // The file tab goes with the last item; the page the user chose otherwise stays.
  if (!treeHasItems && m_rightTab == 2) m_rightTab = 1;
  m_fileTabMark = treeHasItems;
  LayoutControls();
}

// The mirror of CheckRightPanelAfterRemoval for the tree: here the list decides whether the page
// is still needed.
void CChatDlg::CheckRightPanelAfterTree() {
  if (!m_transferTree || m_transferTree->GetCount() > 0) return;
  const bool listHasItems = m_fileList && m_fileList->GetCount() > 0;
  // The file tab goes with the last item; the page the user chose otherwise stays.
  if (!listHasItems && m_rightTab == 2) m_rightTab = 1;
  m_fileTabMark = listHasItems;
  LayoutControls();
}

// In the tree, any row under the waiting or sending group counts as active. An unfinished offline
// upload counts only while the session is ready.
bool CChatDlg::HasActiveTransfers() const {
  if (m_fileCards->HasActiveTransfers()) return true;
  if (!m_transferTree) return false;
  for (HTREEITEM root : m_transferTree->Roots()) {
    const HTREEITEM waiting = m_transferTree->Group(root, TransferGroup::kWaiting);
    const HTREEITEM sending = m_transferTree->Group(root, TransferGroup::kSending);
    if (m_transferTree->ChildCount(waiting) + m_transferTree->ChildCount(sending) > 0) return true;
    if (IsSessionReady() &&
        m_groupTransfers->IsUploadUnfinished(m_transferTree->Group(root, TransferGroup::kOffline)))
      return true;
  }
  return false;
}

bool CChatDlg::ConfirmStoppingTransfers() {
  ChatPromptDialogs prompts(this);
  // Only the answer 2 keeps the transfers. Any other answer lets the window go on and stop them.
  return prompts.Ask(QStringLiteral("关闭窗口将停止文件传输，确定关闭吗？"), QStringLiteral("提示"),
                     3) != 2;
}

// Mode 1 cancels the transfers through their owners and does not itself clear the lists. Any other
// mode only empties the two controls.
void CChatDlg::StopTransfers(int mode) {
  if (mode == 1) {
    m_fileCards->CancelRunningTransfers();
    if (m_transferTree) {
      for (HTREEITEM root : m_transferTree->Roots())
        m_groupTransfers->CancelTreeItem(root, false, false);
    }
    return;
  }
  if (m_fileList) m_fileList->DeleteAllItems();
  if (m_transferTree) m_transferTree->DeleteAllItems();
}

LRESULT CChatDlg::OnFileButton(WPARAM wParam, LPARAM lParam) {
  // The word is taken over before the sender is checked, so it is released even when the message
  // came from another list.
  const std::unique_ptr<FileCardWord> word = kMsgFileButton.Take(lParam);
  const COwnerDrawTree* list = m_fileList;
  if (list && wParam == reinterpret_cast<WPARAM>(list) && word)
    m_fileCards->RunFileButton(word->code);
  return 0;
}

const std::vector<std::unique_ptr<FileTransferItem>>& CChatDlg::PendingFileItems() const {
  return m_fileCards->PendingFileItems();
}

void CChatDlg::AddIncomingFileItem(std::uint32_t fileId, const QString& path, std::int64_t size,
                                   std::uint32_t senderId, std::uint32_t receiverId, bool offline,
                                   bool folder) {
  m_fileCards->AddIncomingFileItem(fileId, path, size, senderId, receiverId, offline, folder);
}

void CChatDlg::StopTransfersWithUser(std::uint32_t userId) {
  // The user can have cards in the list and rows in the tree, so both holders are told.
  m_fileCards->StopTransfersWithUser(userId);
  m_groupTransfers->StopTreeTransfersWithUser(userId);
}
