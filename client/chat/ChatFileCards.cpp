#include "ChatFileCards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatFileDialogs.h"
#include "ChatLogWriter.h"
#include "ChatPromptDialogs.h"
#include "ChatWindowSizes.h"
#include "FileControl.h"
#include "FileItemCard.h"
#include "FileLogStatements.h"
#include "FileNotices.h"
#include "FontStyle.h"
#include "IncomingEventCalls.h"
#include "Log.h"
#include "NoticeLine.h"
#include "OfflineFileThreads.h"
#include "OfflineUploadList.h"
#include "ReceivePaths.h"
#include "TimeTexts.h"
#include "TipsCalls.h"
#include "TransferEngine.h"
#include "TransferList.h"
#include "TransferRequests.h"
#include "TransferSize.h"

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

ChatFileCards::ChatFileCards(QWidget& window, ChatConversation& chat, WindowCalls calls)
    : m_window(window), m_chat(chat), m_calls(std::move(calls)) {}

ChatFileCards::~ChatFileCards() = default;

std::uint32_t ChatFileCards::OwnId() const {
  return static_cast<std::uint32_t>(m_chat.OwnId());
}

bool ChatFileCards::HasActiveTransfers() const {
  if (!m_list) return false;
  for (HTREEITEM item : m_list->ItemsInOrder()) {
    const FileTransferItem* r = m_list->Record(item);
    if (!r) continue;
    if (r->state == kOffered || r->state == kRunning ||
        (r->state == kCancelledByUser && r->offline && r->outgoing)) {
      return true;
    }
  }
  return false;
}

void ChatFileCards::CancelRunningTransfers() {
  const std::uint32_t own = OwnId();
  for (HTREEITEM item : m_list ? m_list->ItemsInOrder() : std::vector<HTREEITEM>{}) {
    const FileTransferItem* r = m_list->Record(item);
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
}

void ChatFileCards::InsertFileItem(std::unique_ptr<FileTransferItem> record) {
  const HTREEITEM item = m_list->InsertTreeItem();
  m_list->SetRecord(item, std::move(record));
}

void ChatFileCards::InsertPendingFileItems() {
  if (m_pending.empty()) return;
  for (auto& record : m_pending)
    InsertFileItem(std::move(record));
  m_pending.clear();
  m_calls.showPage();
}

HTREEITEM ChatFileCards::FindFileItem(
    const std::function<bool(const FileTransferItem&)>& match) const {
  if (!m_list) return HTREEITEM{};
  for (HTREEITEM item : m_list->ItemsInOrder()) {
    const FileTransferItem* record = m_list->Record(item);
    if (record && match(*record)) return item;
  }
  return HTREEITEM{};
}

FileTransferItem* ChatFileCards::FindPendingItem(
    const std::function<bool(const FileTransferItem&)>& match) {
  for (auto& record : m_pending)
    if (match(*record)) return record.get();
  return nullptr;
}

void ChatFileCards::AddIncomingFileItem(std::uint32_t fileId, const QString& path,
                                        std::int64_t size, std::uint32_t senderId,
                                        std::uint32_t receiverId, bool offline, bool folder) {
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
  if (m_chat.State().created && m_list) {
    InsertFileItem(std::move(record));
    m_calls.showPage();
  } else {
    m_pending.push_back(std::move(record));
  }
  m_chat.State().noTransferYet = false;
}

void ChatFileCards::AcceptItem(FileTransferItem& item, bool chosenPath, bool withNotice) {
  if (withNotice) OnFileItemNotice(1, item);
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
  TipsCalls::Current().HideFileOffer(item.fileId, item.senderId);
}

void ChatFileCards::RunFileButton(int code) {
  if (!m_list) return;
  const HTREEITEM item = m_list->GetSelectedItem();
  FileTransferItem* record = m_list->Record(item);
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
          const QString chosen =
              dialogs.ChooseFolder(&m_window, QStringLiteral("请选择您要保存的文件夹"));
          if (chosen.isEmpty() || r.state != kOffered) break;
          r.path = FreeReceivePath(chosen, r.fileName, true);
          AcceptItem(r, true, false);
          break;
        }
        QString proposed = PlaceForReceived(r);
        for (;;) {
          QString chosen = dialogs.ChooseSavePath(&m_window, proposed);
          // Nothing happens when the item changed state while the dialog was open.
          const bool stillOpen = elsewhere
                                     ? (r.state == kCancelledByUser || r.state == kInterrupted)
                                     : r.state == kOffered;
          if (chosen.isEmpty() || !stillOpen) break;
          if (ExtensionOf(PathBaseName(chosen)).isEmpty()) chosen += ExtensionOf(r.fileName);
          QFile target(chosen);
          if (target.exists() && !target.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            ChatPromptDialogs(&m_window).Tell(
                QStringLiteral("覆盖文件“%1”失败，\r\n请重新命名！").arg(chosen),
                QStringLiteral("提示"));
            proposed = FreeReceivePath(FolderOf(chosen), PathBaseName(chosen), false);
            continue;
          }
          target.close();
          r.path = chosen;
          if (elsewhere) {
            OnFileItemNotice(1, r);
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
        OnFileItemNotice(8, r);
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
        TipsCalls::Current().HideFileOffer(r.fileId, r.senderId);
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
          OnFileItemNotice(wasRunning ? 7 : 6, r);
        }
        r.state = wasRunning ? kCancelledByUser : kRefusedByUser;
        r.live = 0;
        break;
      }
      case FileButton::kClose:
      case FileButton::kCloseReceived:
        m_list->DeleteItem(item);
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
    if (record) m_list->InvalidateCard(item);
  }
  m_calls.removed();
}

void ChatFileCards::AcceptIncomingFile(std::uint32_t fileId) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && !r.isFolder && r.outgoing == 0 && r.fileId == fileId && r.state == kOffered;
  };
  const HTREEITEM item = FindFileItem(match);
  FileTransferItem* record = item != HTREEITEM{} ? m_list->Record(item) : FindPendingItem(match);
  if (!record) return;
  AcceptItem(*record, false, false);
  if (item != HTREEITEM{}) m_list->InvalidateCard(item);
}

void ChatFileCards::AcceptIncomingFolder(std::uint32_t folderId) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.isFolder && r.outgoing == 0 && r.fileId == folderId && r.state == kOffered;
  };
  const HTREEITEM item = FindFileItem(match);
  FileTransferItem* record = item != HTREEITEM{} ? m_list->Record(item) : FindPendingItem(match);
  if (!record) return;
  // The free-name rule holds here too: an automatic receive never merges into a folder.
  AcceptItem(*record, false, false);
  if (item != HTREEITEM{}) m_list->InvalidateCard(item);
}

bool ChatFileCards::AnswerFileOffer(int answer, const FileTransferItem& offer) {
  const auto keys = [&](const FileTransferItem& r) {
    return r.Matches(offer.fileId, offer.senderId, offer.receiverId);
  };
  FileTransferItem* pending =
      FindPendingItem([&](const FileTransferItem& r) { return keys(r) && r.live; });
  if (!pending && !m_calls.signedIn()) pending = FindPendingItem(keys);
  if (answer == 2 && pending && m_pending.size() == 1) {
    RefusePendingItem(*pending);
    return false;
  }
  const bool found = pending != nullptr;
  m_calls.showAndActivate();
  const HTREEITEM item = FindFileItem([&](const FileTransferItem& r) { return keys(r) && r.live; });
  if (item == HTREEITEM{}) return found;
  m_list->SelectItem(item);
  RunFileButton(answer);
  return found;
}

void ChatFileCards::RefusePendingItem(FileTransferItem& pending) {
  if (pending.isFolder) {
    CancelFolder(pending.receiverId, pending.senderId, pending.fileId);
    MarkFolderCancelled(0, pending.senderId, pending.fileId, pending.receiverId);
  } else {
    CancelFile(pending.receiverId, pending.senderId, pending.fileId);
    MarkFileCancelled(0, pending.senderId, pending.fileId, pending.receiverId);
  }
  pending.state = pending.state == kRunning ? kCancelledByUser : kRefusedByUser;
  pending.live = 0;
  TipsCalls::Current().HideFileOffer(pending.fileId, pending.senderId);
}

void ChatFileCards::RefuseWaitingOffers() {
  for (const std::unique_ptr<FileTransferItem>& pending : m_pending) {
    if (pending->state == kOffered || pending->state == kRunning) RefusePendingItem(*pending);
  }
}

void ChatFileCards::StopTransfersWithUser(std::uint32_t userId) {
  if (!m_chat.State().created || !m_list) return;
  const std::uint32_t own = OwnId();
  const bool signedIn = m_calls.signedIn();
  for (HTREEITEM item : m_list->ItemsInOrder()) {
    FileTransferItem* record = m_list->Record(item);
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
      m_list->InvalidateCard(item);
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
      if (r.state == kRunning ||
          (r.offline && (r.state == kCancelledByUser || r.state == kInterruptedFinal))) {
        if (!signedIn && r.offline) {
          r.state = kInterruptedFinal;
        } else {
          OnFileItemNotice(7, r);
          r.state = kCancelledByUser;
        }
      } else {
        OnFileItemNotice(8, r);
        r.state = kRefusedByUser;
      }
      r.live = 0;
    } else if (!r.offline) {
      OnFileItemNotice(3, r);
      r.state = r.state == kRunning ? kCancelledByPeer : kRefusedByPeer;
      r.live = 0;
    }
    m_list->InvalidateCard(item);
  }
}

void ChatFileCards::PostFileItemState(std::uint32_t fileId, int state, std::uint32_t senderId,
                                      std::uint32_t receiverId, const QString& text) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.Matches(fileId, senderId, receiverId);
  };
  const bool created = m_chat.State().created && m_list;
  const HTREEITEM item = created ? FindFileItem(match) : HTREEITEM{};
  FileTransferItem* record = created ? m_list->Record(item) : FindPendingItem(match);
  if (!record) return;
  OnFileItemNotice(state, *record);
  if (record->state != kDone) {
    record->state = NextItemState(record->state, state);
    if (record->state > kRunning) record->live = 0;
    if (!text.isEmpty()) record->statusText = text;
  }
  if (created) m_list->InvalidateCard(item);
}

void ChatFileCards::ShowInterruptedFileItem(std::uint32_t fileId, std::uint32_t senderId,
                                            std::uint32_t receiverId, std::int64_t bytesOnDisk,
                                            int state) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.state == kOffered && r.Matches(fileId, senderId, receiverId);
  };
  const bool created = m_chat.State().created && m_list;
  const HTREEITEM item = created ? FindFileItem(match) : HTREEITEM{};
  FileTransferItem* record = created ? m_list->Record(item) : FindPendingItem(match);
  if (!record) return;
  record->state = state;
  record->bytesDone = bytesOnDisk;
  record->live = 0;
  if (created) m_list->InvalidateCard(item);
}

void ChatFileCards::UpdateFileListProgress(std::uint32_t fileId, std::uint32_t senderId,
                                           std::uint32_t receiverId, int percent,
                                           std::int64_t bytesDone, const QString& path) {
  const auto match = [&](const FileTransferItem& r) {
    return r.live && r.Matches(fileId, senderId, receiverId);
  };
  const bool created = m_chat.State().created && m_list;
  const HTREEITEM item = created ? FindFileItem(match) : HTREEITEM{};
  FileTransferItem* record = created ? m_list->Record(item) : FindPendingItem(match);
  if (!record) return;
  FileTransferItem& r = *record;
  if (percent < 100 || r.state != kRunning) {
    r.bytesDone = bytesDone;
    if (created) m_list->InvalidateItemProgress(item);
    return;
  }
  if (!path.isEmpty()) {
    r.path = path;
    r.fileName = PathBaseName(path);
  }
  r.bytesDone = r.size;
  r.state = kDone;
  OnFileItemNotice(0, r);
  r.live = 0;
  if (!r.isFolder) r.icon = FileTypeIcon(r.fileName);
  if (created) m_list->InvalidateCard(item);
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

void ChatFileCards::RemoveFileItemByKey(std::uint32_t fileId, std::uint32_t senderId,
                                        std::uint32_t receiverId) {
  const auto keys = [&](const FileTransferItem& r) {
    return r.Matches(fileId, senderId, receiverId);
  };
  if (m_chat.State().created && m_list) {
    const HTREEITEM item = FindFileItem(keys);
    if (item == HTREEITEM{}) return;
    m_list->DeleteItem(item);
    m_calls.removed();
    return;
  }
  std::erase_if(m_pending, [&, done = false](const auto& r) mutable {
    if (done || !keys(*r)) return false;
    done = true;
    return true;
  });
}

void ChatFileCards::OnFileItemNotice(int event, const FileTransferItem& item) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  const std::int64_t now = ChatClock::Now();
  FileNoticeFacts facts;
  facts.outgoing = item.outgoing != 0;
  facts.offline = item.offline != 0;
  facts.folder = item.isFolder != 0;
  facts.stage = item.state;
  facts.event = event;
  facts.windowCreated = m_chat.State().created;
  facts.time = FormatMessageTime(0, now);
  facts.name = item.fileName;
  facts.size = FormatTransferSize(item.size);
  const FileNotice notice = ChooseFileNotice(facts);
  if (!notice.tip.isEmpty()) {
    m_calls.tip(notice.tip);
    return;
  }
  if (notice.text.isEmpty()) return;
  AppendOrQueueNotice(notice.text, now);
  const std::int32_t other =
      static_cast<std::int32_t>(item.outgoing ? item.receiverId : item.senderId);
  ChatLogWriter::SaveNoticeToSingleLog(
      other,
      MakeFontStyleString(false, false, false, false, kNoticeHeight, kNoticeColour,
                          QStringLiteral("宋体")),
      notice.text + QStringLiteral("\r\n"), now);
}

void ChatFileCards::AppendOrQueueNotice(const QString& text, std::int64_t time) {
  if (m_chat.State().created && m_calls.line(text + QStringLiteral("\r\n"))) return;
  PendingChatItem item;
  item.kind = 1;
  item.text = text + QStringLiteral("\r\n");
  item.extraText = text;
  item.colour = kNoticeColour;
  item.word2 = static_cast<std::uint32_t>(time);
  item.word3 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) >> 32);
  m_chat.QueueOfflineMessage(item);
  ++m_queuedNotices;
}
