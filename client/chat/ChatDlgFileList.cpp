// The file list of a conversation window: offers of the peer and the user's own files and
// folders as cards, what each card's words do (accept, save elsewhere, refuse, cancel, open,
// show in the folder, close, send again, resume, send as an offline file), the results and
// progress the transfers report, and the file page of the right panel.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ChatClock.h"
#include "ChatDlg.h"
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

namespace {

using namespace FileItemState;

QString FolderOf(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return cut < 0 ? QString() : path.left(cut + 1);
}

QString ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 ? name.mid(dot) : QString();
}

// Where a received file or folder goes: beside the path the offer named while that folder
// exists, else in the sender's receive folder; always under a name no file there has.
QString PlaceForReceived(const FileTransferItem& item) {
  QString folder = FolderOf(item.path);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = IncomingEventCalls::Current().ReceiveFolderForSender(
        static_cast<std::int32_t>(item.senderId));
  }
  if (folder.isEmpty()) folder = QDir::homePath() + u'/';
  QDir().mkpath(folder);
  return FreeReceivePath(folder, item.fileName, item.isFolder != 0);
}

void MarkFileCancelled(std::uint8_t direction, std::uint32_t peer, std::uint32_t id,
                       std::uint32_t own) {
  if (auto task = GetFileTransferList().Find(direction, peer, id, own)) task->cancel.Cancel();
}

void MarkFolderCancelled(std::uint8_t direction, std::uint32_t peer, std::uint32_t id,
                         std::uint32_t own) {
  if (auto task = GetFolderTransferList().Find(direction, peer, id, own)) task->cancel.Cancel();
}

// An offline download goes again. A thread that the user's cancel stopped may still be on its
// way out: the new one waits for it to end (and clears the cancel then), so that only one
// writes the partial file.
void GoOnAfterCancel(FileTransferTask& task) {
  if (task.cancel.IsSet()) task.waitForPrevious = true;
}

void StopUpload(std::uint32_t own, std::uint32_t fileId) {
  if (auto job = GetOfflineUploadList().Find(own, fileId)) job->cancel.Cancel();
}

}  // namespace

void CChatDlg::InitFileLists() {
  m_fileList = new CFileControl(this);
  m_fileList->SetOwnerWindow(GetSafeHwnd());
  m_fileList->SetServerKnown([] { return IsSessionReady(); });
  m_fileList->hide();
  // Files copied elsewhere and pasted into the input are sent, not inserted.
  if (m_input) m_input->m_pasteFiles = true;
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
  const bool page = m_rightTab == 2 && m_fileTabMark && m_chat.State().rightPanelShown;
  m_fileList->setGeometry(m_placed.fileList);
  m_fileList->setVisible(page && m_placed.fileList.width() > 0);
  if (m_transferTree) {
    m_transferTree->setGeometry(m_placed.transferTree);
    m_transferTree->setVisible(page && m_placed.transferTree.width() > 0);
  }
}

void CChatDlg::ShowFilePage() {
  m_rightTab = 2;
  m_fileTabMark = true;
  if (!m_chat.State().rightPanelShown) {
    ToggleRightPanel();
  } else {
    LayoutControls();
  }
}

void CChatDlg::CheckRightPanelAfterRemoval() {
  if (!m_fileList || m_fileList->GetCount() > 0) return;
  const bool treeHasItems = m_transferTree && m_transferTree->GetCount() > 0;
  // The file tab goes with the last item; the page the user chose otherwise stays.
  if (!treeHasItems && m_rightTab == 2) m_rightTab = 1;
  m_fileTabMark = treeHasItems;
  LayoutControls();
}

void CChatDlg::CheckRightPanelAfterTree() {
  if (!m_transferTree || m_transferTree->GetCount() > 0) return;
  const bool listHasItems = m_fileList && m_fileList->GetCount() > 0;
  // The file tab goes with the last item; the page the user chose otherwise stays.
  if (!listHasItems && m_rightTab == 2) m_rightTab = 1;
  m_fileTabMark = listHasItems;
  LayoutControls();
}

bool CChatDlg::HasActiveTransfers() const {
  if (m_fileList) {
    for (HTREEITEM item : m_fileList->ItemsInOrder()) {
      const FileTransferItem* r = m_fileList->Record(item);
      if (!r) continue;
      if (r->state == kOffered || r->state == kRunning ||
          (r->state == kCancelledByUser && r->offline && r->outgoing)) {
        return true;
      }
    }
  }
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
  return prompts.Ask(QStringLiteral("关闭窗口将停止文件传输，确定关闭吗？"), QStringLiteral("提示"),
                     3) != 2;
}

void CChatDlg::StopTransfers(int mode) {
  if (mode == 1) {
    const std::uint32_t own = OwnId();
    for (HTREEITEM item : m_fileList ? m_fileList->ItemsInOrder() : std::vector<HTREEITEM>{}) {
      const FileTransferItem* r = m_fileList->Record(item);
      if (!r || (r->state != kOffered && r->state != kRunning)) continue;
      const std::uint32_t peer = r->senderId == own ? r->receiverId : r->senderId;
      const std::uint8_t direction = r->outgoing ? 1 : 0;
      if (r->isFolder) {
        CancelFolder(own, peer, r->fileId);
        MarkFolderCancelled(direction, peer, r->fileId, own);
      } else {
        CancelFile(own, peer, r->fileId);
        MarkFileCancelled(direction, peer, r->fileId, own);
      }
      if (r->offline && r->outgoing) StopUpload(own, r->fileId);
    }
    if (m_transferTree) {
      for (HTREEITEM root : m_transferTree->Roots())
        m_groupTransfers->CancelTreeItem(root, false, false);
    }
    return;
  }
  if (m_fileList) m_fileList->DeleteAllItems();
  if (m_transferTree) m_transferTree->DeleteAllItems();
}

void CChatDlg::InsertFileItem(std::unique_ptr<FileTransferItem> record) {
  const HTREEITEM item = m_fileList->InsertTreeItem();
  m_fileList->SetRecord(item, std::move(record));
}

void CChatDlg::InsertPendingFileItems() {
  if (m_pendingFileItems.empty()) return;
  for (auto& record : m_pendingFileItems)
    InsertFileItem(std::move(record));
  m_pendingFileItems.clear();
  ShowFilePage();
}

HTREEITEM CChatDlg::FindFileItem(const std::function<bool(const FileTransferItem&)>& match) const {
  if (!m_fileList) return HTREEITEM{};
  for (HTREEITEM item : m_fileList->ItemsInOrder()) {
    const FileTransferItem* record = m_fileList->Record(item);
    if (record && match(*record)) return item;
  }
  return HTREEITEM{};
}

FileTransferItem* CChatDlg::FindPendingItem(
    const std::function<bool(const FileTransferItem&)>& match) {
  for (auto& record : m_pendingFileItems)
    if (match(*record)) return record.get();
  return nullptr;
}

void CChatDlg::AddIncomingFileItem(std::uint32_t fileId, const QString& path, std::int64_t size,
                                   std::uint32_t senderId, std::uint32_t receiverId, bool offline,
                                   bool folder) {
  auto record = std::make_unique<FileTransferItem>();
  record->fileId = fileId;
  record->path = path;
  // The peer's name is only ever one component: nothing of it can name another folder.
  record->fileName = ConfinedFileName(PathBaseName(path)).value_or(QStringLiteral("file"));
  record->size = size;
  record->outgoing = 0;
  record->senderId = senderId;
  record->receiverId = receiverId;
  record->offline = offline ? 1 : 0;
  record->isFolder = folder ? 1 : 0;
  record->icon = FileTypeIcon(folder ? QString() : record->fileName);
  if (m_chat.State().created && m_fileList) {
    InsertFileItem(std::move(record));
    ShowFilePage();
  } else {
    m_pendingFileItems.push_back(std::move(record));
  }
  m_chat.State().noTransferYet = false;
}

void CChatDlg::NoticeItem(int event, const FileTransferItem& item) {
  OnFileItemNotice(event, item);
}

void CChatDlg::AcceptItem(FileTransferItem& item, bool chosenPath, bool withNotice) {
  if (withNotice) NoticeItem(1, item);
  if (!chosenPath) item.path = PlaceForReceived(item);
  item.fileName = PathBaseName(item.path);
  if (item.isFolder) {
    auto task = GetFolderTransferList().Find(0, item.senderId, item.fileId, item.receiverId);
    if (!task) return;
    // The answers name the offering user first, then the receiving one.
    AcceptFolder(item.senderId, item.receiverId, item.fileId);
    task->folderPath = item.path;
    task->cancel.Clear();
    TransferEngine::Current().StartFolder(task);
  } else {
    auto task = GetFileTransferList().Find(0, item.senderId, item.fileId, item.receiverId);
    if (!task) return;
    task->path = item.path;
    task->nameChosen = chosenPath ? 1 : 0;
    task->cancel.Clear();
    if (item.offline) {
      TransferEngine::Current().StartOfflineReceive(task);
    } else {
      AcceptFile(item.senderId, item.receiverId, item.fileId);
      TransferEngine::Current().StartFile(task);
    }
  }
  item.state = kRunning;
  item.live = 1;
}

LRESULT CChatDlg::OnFileButton(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<FileCardWord> word = kMsgFileButton.Take(lParam);
  const COwnerDrawTree* list = m_fileList;
  if (list && wParam == reinterpret_cast<WPARAM>(list) && word) RunFileButton(word->code);
  return 0;
}

void CChatDlg::RunFileButton(int code) {
  if (!m_fileList) return;
  const HTREEITEM item = m_fileList->GetSelectedItem();
  FileTransferItem* record = m_fileList->Record(item);
  if (record) {
    FileTransferItem& r = *record;
    const std::uint32_t own = OwnId();
    ChatFileDialogs& dialogs = ChatFileDialogs::Current();
    switch (code) {
      case FileButton::kAccept:
        if (r.state == kOffered) AcceptItem(r, false, true);
        break;
      case FileButton::kSaveAs:
      case FileButton::kSaveElsewhere: {
        const bool elsewhere = code == FileButton::kSaveElsewhere;
        if (r.isFolder) {
          const QString chosen = dialogs.ChooseFolder(this, QStringLiteral("请选择您要保存的文件夹"));
          if (chosen.isEmpty() || r.state != kOffered) break;
          r.path = FreeReceivePath(chosen, r.fileName, true);
          AcceptItem(r, true, false);
          break;
        }
        QString proposed = PlaceForReceived(r);
        for (;;) {
          QString chosen = dialogs.ChooseSavePath(this, proposed);
          // Nothing happens when the item changed state while the dialog was open.
          const bool stillOpen = elsewhere
                                     ? (r.state == kCancelledByUser || r.state == kInterrupted)
                                     : r.state == kOffered;
          if (chosen.isEmpty() || !stillOpen) break;
          if (ExtensionOf(PathBaseName(chosen)).isEmpty()) chosen += ExtensionOf(r.fileName);
          QFile target(chosen);
          if (target.exists() && !target.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            ChatPromptDialogs(this).Tell(
                QStringLiteral("覆盖文件“%1”失败，\r\n请重新命名！").arg(chosen),
                QStringLiteral("提示"));
            proposed = FreeReceivePath(FolderOf(chosen), PathBaseName(chosen), false);
            continue;
          }
          target.close();
          r.path = chosen;
          if (elsewhere) {
            NoticeItem(1, r);
            if (auto task = GetFileTransferList().Find(0, r.senderId, r.fileId, r.receiverId)) {
              // One partial file per download: the bytes kept at the old place go.
              const QString before = OfflinePartialPath(*task);
              task->path = chosen;
              task->nameChosen = 1;
              if (before != OfflinePartialPath(*task)) RemoveOfflinePartial(before);
              GoOnAfterCancel(*task);
              r.state = kRunning;
              r.live = 1;
              r.fileName = PathBaseName(chosen);
              TransferEngine::Current().StartOfflineReceive(task);
            }
          } else {
            AcceptItem(r, true, true);
          }
          break;
        }
        break;
      }
      case FileButton::kRefuse:
        NoticeItem(8, r);
        if (r.isFolder) {
          CancelFolder(r.receiverId, r.senderId, r.fileId);
          MarkFolderCancelled(0, r.senderId, r.fileId, r.receiverId);
        } else if (!r.offline) {
          CancelFile(r.receiverId, r.senderId, r.fileId);
          MarkFileCancelled(0, r.senderId, r.fileId, r.receiverId);
        } else if (auto task = GetFileTransferList().Find(0, r.senderId, r.fileId, r.receiverId)) {
          // An offline download given up: its partial file can never lead to the file.
          RemoveOfflinePartial(OfflinePartialPath(*task));
        }
        r.state = r.state == kRunning ? kCancelledByUser : kRefusedByUser;
        r.live = 0;
        break;
      case FileButton::kCancel: {
        const bool wasRunning = r.state == kRunning;
        if (r.offline) {
          if (r.outgoing) {
            StopUpload(own, r.fileId);
          } else {
            MarkFileCancelled(0, r.senderId, r.fileId, own);
          }
        } else {
          const bool in = r.outgoing == 0;
          const std::uint32_t self = in ? r.receiverId : r.senderId;
          const std::uint32_t peer = in ? r.senderId : r.receiverId;
          if (r.isFolder) {
            CancelFolder(self, peer, r.fileId);
            MarkFolderCancelled(in ? 0 : 1, peer, r.fileId, self);
          } else {
            CancelFile(self, peer, r.fileId);
            MarkFileCancelled(in ? 0 : 1, peer, r.fileId, self);
          }
          NoticeItem(wasRunning ? 7 : 6, r);
        }
        r.state = wasRunning ? kCancelledByUser : kRefusedByUser;
        r.live = 0;
        break;
      }
      case FileButton::kClose:
      case FileButton::kCloseReceived:
        m_fileList->DeleteItem(item);
        record = nullptr;
        break;
      case FileButton::kOpen:
        if (!r.isFolder) dialogs.OpenFile(r.path);
        break;
      case FileButton::kOpenFolder:
        dialogs.ShowInFolder(r.path, r.isFolder != 0);
        break;
      case FileButton::kSendAgain:
        if (auto job = GetOfflineUploadList().Find(own, r.fileId)) {
          job->cancel.Clear();
          if (auto task = GetFileTransferList().Find(1, r.receiverId, r.fileId, own))
            task->cancel.Clear();
          r.state = kRunning;
          r.live = 1;
          job->computeMd5 = true;
          TransferEngine::Current().StartOfflineSend(job);
        }
        break;
      case FileButton::kResume:
        if (auto task = GetFileTransferList().Find(0, r.senderId, r.fileId, r.receiverId)) {
          // The download goes on from the bytes its partial file holds.
          task->path = r.path;
          GoOnAfterCancel(*task);
          r.state = kRunning;
          r.live = 1;
          TransferEngine::Current().StartOfflineReceive(task);
        }
        break;
      case FileButton::kSendOffline: {
        if (r.outgoing == 0 || r.state != kOffered || r.isFolder) break;
        SwitchToOfflineFile(r.senderId, r.receiverId, r.fileId);
        MarkFileCancelled(1, r.receiverId, r.fileId, r.senderId);
        r.state = kRunning;
        r.offline = 1;
        auto job = std::make_shared<SessionRecord>();
        job->ownId = r.senderId;
        job->fileId = r.fileId;
        job->path = r.path;
        job->size = static_cast<std::uint64_t>(r.size);
        job->receivers = {r.receiverId};
        job->kind = 1;
        job->computeMd5 = true;
        job->offset = static_cast<std::uint64_t>(r.bytesDone);
        GetOfflineUploadList().Add(job);
        TransferEngine::Current().StartOfflineSend(job);
        break;
      }
      default:
        break;
    }
    if (record) m_fileList->InvalidateCard(item);
  }
  CheckRightPanelAfterRemoval();
}

void CChatDlg::AcceptIncomingFile(std::uint32_t fileId) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && !r.isFolder && r.outgoing == 0 && r.fileId == fileId && r.state == kOffered;
  };
  const HTREEITEM item = FindFileItem(match);
  FileTransferItem* record = item != HTREEITEM{} ? m_fileList->Record(item) : FindPendingItem(match);
  if (!record) return;
  AcceptItem(*record, false, false);
  if (item != HTREEITEM{}) m_fileList->InvalidateCard(item);
}

void CChatDlg::AcceptIncomingFolder(std::uint32_t folderId) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.isFolder && r.outgoing == 0 && r.fileId == folderId && r.state == kOffered;
  };
  const HTREEITEM item = FindFileItem(match);
  FileTransferItem* record = item != HTREEITEM{} ? m_fileList->Record(item) : FindPendingItem(match);
  if (!record) return;
  // The free-name rule holds here too: an automatic receive never merges into a folder.
  AcceptItem(*record, false, false);
  if (item != HTREEITEM{}) m_fileList->InvalidateCard(item);
}

bool CChatDlg::AnswerFileOffer(int answer, const FileTransferItem& offer) {
  const auto keys = [&](const FileTransferItem& r) {
    return r.Matches(offer.fileId, offer.senderId, offer.receiverId);
  };
  FileTransferItem* pending = FindPendingItem([&](const FileTransferItem& r) { return keys(r) && r.live; });
  if (!pending && !SignedIn()) pending = FindPendingItem(keys);
  if (answer == 2 && pending && m_pendingFileItems.size() == 1) {
    RefusePendingItem(*pending);
    return false;
  }
  const bool found = pending != nullptr;
  ShowAndActivate();
  const HTREEITEM item = FindFileItem([&](const FileTransferItem& r) { return keys(r) && r.live; });
  if (item == HTREEITEM{}) return found;
  m_fileList->SelectItem(item);
  RunFileButton(answer);
  return found;
}

void CChatDlg::RefusePendingItem(FileTransferItem& pending) {
  if (pending.isFolder) {
    CancelFolder(pending.receiverId, pending.senderId, pending.fileId);
    MarkFolderCancelled(0, pending.senderId, pending.fileId, pending.receiverId);
  } else {
    CancelFile(pending.receiverId, pending.senderId, pending.fileId);
    MarkFileCancelled(0, pending.senderId, pending.fileId, pending.receiverId);
  }
  pending.state = pending.state == kRunning ? kCancelledByUser : kRefusedByUser;
  pending.live = 0;
}

void CChatDlg::RefuseWaitingOffers() {
  for (const std::unique_ptr<FileTransferItem>& pending : m_pendingFileItems) {
    if (pending->state == kOffered || pending->state == kRunning) RefusePendingItem(*pending);
  }
}

void CChatDlg::StopTransfersWithUser(std::uint32_t userId) {
  if (!m_chat.State().created || !m_fileList) return;
  const std::uint32_t own = OwnId();
  const bool signedIn = SignedIn();
  for (HTREEITEM item : m_fileList->ItemsInOrder()) {
    FileTransferItem* record = m_fileList->Record(item);
    if (!record) continue;
    FileTransferItem& r = *record;
    if (!signedIn && r.offline &&
        (r.state == kRunning || r.state == kCancelledByUser || r.state == kInterrupted)) {
      r.state = kInterruptedFinal;
    }
    const bool concerned = r.senderId == userId || r.receiverId == userId;
    const bool open = r.state == kOffered || r.state == kRunning ||
                      (r.offline && (r.state == kCancelledByUser || r.state == kInterruptedFinal));
    if (!concerned || !open) {
      m_fileList->InvalidateCard(item);
      continue;
    }
    const std::uint32_t peer = r.outgoing ? r.receiverId : r.senderId;
    const std::uint8_t direction = r.outgoing ? 1 : 0;
    if (r.isFolder) {
      MarkFolderCancelled(direction, peer, r.fileId, own);
    } else if (userId == own || !r.offline) {
      MarkFileCancelled(direction, peer, r.fileId, own);
    }
    if (userId == own) {
      if (r.state == kRunning || (r.offline && (r.state == kCancelledByUser ||
                                                r.state == kInterruptedFinal))) {
        if (!signedIn && r.offline) {
          r.state = kInterruptedFinal;
        } else {
          NoticeItem(7, r);
          r.state = kCancelledByUser;
        }
      } else {
        NoticeItem(8, r);
        r.state = kRefusedByUser;
      }
      r.live = 0;
    } else if (!r.offline) {
      NoticeItem(3, r);
      r.state = r.state == kRunning ? kCancelledByPeer : kRefusedByPeer;
      r.live = 0;
    }
    m_fileList->InvalidateCard(item);
  }
  m_groupTransfers->StopTreeTransfersWithUser(userId);
}

void CChatDlg::PostFileItemState(std::uint32_t fileId, int state, std::uint32_t senderId,
                                 std::uint32_t receiverId, const QString& text) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.Matches(fileId, senderId, receiverId);
  };
  const bool created = m_chat.State().created && m_fileList;
  const HTREEITEM item = created ? FindFileItem(match) : HTREEITEM{};
  FileTransferItem* record = created ? m_fileList->Record(item) : FindPendingItem(match);
  if (!record) return;
  NoticeItem(state, *record);
  if (record->state != kDone) {
    record->state = NextItemState(record->state, state);
    if (record->state > kRunning) record->live = 0;
    if (!text.isEmpty()) record->statusText = text;
  }
  if (created) m_fileList->InvalidateCard(item);
}

void CChatDlg::ShowInterruptedFileItem(std::uint32_t fileId, std::uint32_t senderId,
                                       std::uint32_t receiverId, std::int64_t bytesOnDisk,
                                       int state) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.state == kOffered && r.Matches(fileId, senderId, receiverId);
  };
  const bool created = m_chat.State().created && m_fileList;
  const HTREEITEM item = created ? FindFileItem(match) : HTREEITEM{};
  FileTransferItem* record = created ? m_fileList->Record(item) : FindPendingItem(match);
  if (!record) return;
  record->state = state;
  record->bytesDone = bytesOnDisk;
  record->live = 0;
  if (created) m_fileList->InvalidateCard(item);
}

void CChatDlg::UpdateFileListProgress(std::uint32_t fileId, std::uint32_t senderId,
                                      std::uint32_t receiverId, int percent,
                                      std::int64_t bytesDone, const QString& path) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.Matches(fileId, senderId, receiverId);
  };
  const bool created = m_chat.State().created && m_fileList;
  const HTREEITEM item = created ? FindFileItem(match) : HTREEITEM{};
  FileTransferItem* record = created ? m_fileList->Record(item) : FindPendingItem(match);
  if (!record) return;
  FileTransferItem& r = *record;
  if (percent < 100 || r.state != kRunning) {
    r.bytesDone = bytesDone;
    if (created) m_fileList->InvalidateItemProgress(item);
    return;
  }
  if (!path.isEmpty()) {
    r.path = path;
    r.fileName = PathBaseName(path);
  }
  r.bytesDone = r.size;
  r.state = kDone;
  NoticeItem(0, r);
  r.live = 0;
  if (!r.isFolder) r.icon = FileTypeIcon(r.fileName);
  if (created) m_fileList->InvalidateCard(item);
  // The file log: type 1 for what the user sent, 0 for what the user received.
  FileLogRow row;
  row.sender = static_cast<std::int32_t>(r.senderId);
  row.partner = QString::number(static_cast<std::int32_t>(r.receiverId));
  row.type = r.outgoing ? 1 : 0;
  row.fileId = r.fileId;
  row.fileName = r.path;
  row.fileSize = r.size;
  row.logTime = ChatClock::Now();
  if (InsertFileLog(row) == 0) LogInfo(u"file log row of file %u not written\r\n", r.fileId);
  if (r.offline && r.outgoing && !ChatSizes::IsGroupKind(m_chat.Kind())) {
    if (GetOfflineUploadList().Find(OwnId(), r.fileId, true)) {
      SendFileInfo(r.path, OwnId(), static_cast<std::uint32_t>(m_chat.PeerId()), r.fileId, 41);
    }
  }
}

void CChatDlg::RemoveFileItemByKey(std::uint32_t fileId, std::uint32_t senderId,
                                   std::uint32_t receiverId) {
  const auto keys = [&](const FileTransferItem& r) { return r.Matches(fileId, senderId, receiverId); };
  if (m_chat.State().created && m_fileList) {
    const HTREEITEM item = FindFileItem(keys);
    if (item == HTREEITEM{}) return;
    m_fileList->DeleteItem(item);
    CheckRightPanelAfterRemoval();
    return;
  }
  std::erase_if(m_pendingFileItems, [&, done = false](const auto& r) mutable {
    if (done || !keys(*r)) return false;
    done = true;
    return true;
  });
}
