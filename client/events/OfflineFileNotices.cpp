/*
 * Brings offline-file events from the main window's routes to the conversations. New offers are
 * marked offline and pass through RunInOrder to CFileOffers, while failures and progress are
 * handled as they arrive. Those handlers find the transfer in the task list, then the
 * conversation's window from the task, and do nothing when either is missing. OfferKeptDownloads
 * takes no route: it rebuilds offers from the file table and the partial files on disk, and
 * presents them directly.
 */
#include "OfflineFileNotices.h"

#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "ConnectionMessages.h"
#include "FileDb.h"
#include "FileOffers.h"
#include "Log.h"
#include "OfflineFileThreads.h"
#include "TransferList.h"
#include "TransferMessages.h"
#include "TransferRecords.h"
#include "UiThread.h"

#include <sys/stat.h>

#include <QFileInfo>

namespace {

constexpr COLORREF kNoticeColour = 0x66FF;
constexpr int kNoticeHeight = 180;
// States given to a file item; the codes below are what the transfer threads report. The numbers
// agree, but the handlers map one to the other explicitly.
constexpr int kStateFailed = 4;
constexpr int kStateInterrupted = 8;
constexpr std::int32_t kCodeInterrupted = 8;
constexpr std::int32_t kCodeFailed = 4;

}  // namespace

COfflineFileNotices::COfflineFileNotices(CFileOffers& offers, MessageRoutes& routes)
    : m_offers(offers), m_routes(routes) {
  // Offline files keep their place behind the received messages that wait, as online offers.
  m_routes.On(kMsgOfflineFileOffer, [this](WPARAM time, std::unique_ptr<FileOfferRecord> record) {
    // The lambda owns the record until its turn comes, and must be mutable because moving the
    // record out changes the capture.
    m_offers.RunInOrder([this, time, record = std::move(record)]() mutable {
      OnIncomingOfflineFile(std::move(record), static_cast<std::int64_t>(time));
    });
  });
  m_routes.On(kMsgGroupOfflineFileNotice,
              [this](WPARAM time, std::unique_ptr<FileNoticeRecord> record) {
                m_offers.RunInOrder([this, time, record = std::move(record)]() mutable {
                  OnIncomingGroupOfflineFile(std::move(record), static_cast<std::int64_t>(time));
                });
              });
  m_routes.On(kMsgOfflineSendFailed, [this](WPARAM further, std::unique_ptr<TransferFailure> r) {
    // Only a wparam of 1 marks the further text; other values mean the failure itself.
    OnOfflineUploadFailed(std::move(r), further == 1);
  });
  m_routes.On(kMsgOfflineSendProgress, [this](WPARAM, std::unique_ptr<TransferProgress> r) {
    OnOfflineUploadProgress(std::move(r));
  });
  m_routes.On(kMsgOfflineReceiveFailed, [this](WPARAM, std::unique_ptr<TransferFailure> r) {
    OnOfflineDownloadFailed(std::move(r));
  });
}

void COfflineFileNotices::OnIncomingOfflineFile(std::unique_ptr<FileOfferRecord> record,
                                                std::int64_t offerTime) {
  PQ_ASSERT_UI_THREAD();
  if (record) PresentOffline(IncomingOffer::Of(*record), offerTime);
}

void COfflineFileNotices::OnIncomingGroupOfflineFile(std::unique_ptr<FileNoticeRecord> record,
                                                     std::int64_t offerTime) {
  PQ_ASSERT_UI_THREAD();
  if (record) PresentOffline(IncomingOffer::Of(*record), offerTime);
}

void COfflineFileNotices::PresentOffline(IncomingOffer offer, std::int64_t offerTime) {
  // Set after IncomingOffer::Of, which builds the offer from the record alone; the time comes from
  // the message's wparam.
  offer.offline = true;
  offer.offerTime = offerTime;
  m_offers.PresentOffer(offer);
}

void COfflineFileNotices::OnOfflineUploadFailed(std::unique_ptr<TransferFailure> record,
                                                bool further) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  // The first argument picks the direction: 1 for uploads here, 0 in OnOfflineDownloadFailed. The
  // record is matched without a peer, so the peer id is taken from the task found.
  const auto task = GetFileTransferList().FindAnyPeer(1, record->fileId, record->ownId);
  if (!task) return;
  const bool group = task->group != 0;
  const HWND window =
      m_offers.WindowOfTransfer(group, task->groupCreatorId, task->groupChatId, task->peerId);
  if (window == HWND{}) return;
  // Handled before the peerEnded test, so a group's further text is still shown after that flag is
  // set. The item is removed even when the text is empty; one-to-one uploads ignore this message.
  if (further) {
    if (!group) return;
    if (!record->text.isEmpty()) {
      ChatDlgCalls::Current().AppendHistoryLine(window, record->text + QStringLiteral("\r\n"),
                                                kNoticeColour, kNoticeHeight);
    }
    ChatFileCalls::Current().RemoveFileItem(window, record->fileId);
    return;
  }
  if (task->peerEnded) return;
  // A group upload has many receivers behind one item, so they are failed together and the code is
  // not looked at.
  if (group) {
    ChatFileCalls::Current().FailOfflineReceivers(window, record->fileId);
    return;
  }
  // Code 8 gives the interrupted state; any other code, 5 for example, counts as failed. The
  // sender's id goes before the receiver's, so the user comes first here and the peer first in
  // OnOfflineDownloadFailed.
  const int state = record->code == kCodeInterrupted ? kStateInterrupted : kStateFailed;
  ChatFileCalls::Current().PostFileItemState(window, record->fileId, state, record->ownId,
                                             task->peerId, record->text);
}

void COfflineFileNotices::OnOfflineUploadProgress(std::unique_ptr<TransferProgress> record) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const auto task = GetFileTransferList().FindAnyPeer(1, record->fileId, record->ownId);
  if (!task) return;
  const bool group = task->group != 0;
  const HWND window =
      m_offers.WindowOfTransfer(group, task->groupCreatorId, task->groupChatId, task->peerId);
  if (window == HWND{}) return;
  // A group's item is addressed by file id alone, a one-to-one item also by sender and receiver.
  if (group) {
    ChatFileCalls::Current().UpdateFileProgress(window, record->fileId, 0, record->percent,
                                                record->bytesDone, true);
    return;
  }
  ChatFileCalls::Current().UpdateFileItemProgress(window, record->fileId, record->ownId,
                                                  task->peerId, record->percent,
                                                  record->bytesDone, {});
}

void COfflineFileNotices::OnOfflineDownloadFailed(std::unique_ptr<TransferFailure> record) {
  PQ_ASSERT_UI_THREAD();
  if (!record || record->kind != 0) return;
  // Stricter than the upload side: a code other than these two leaves the item as it is.
  if (record->code != kCodeInterrupted && record->code != kCodeFailed) return;
  const auto task = GetFileTransferList().FindAnyPeer(0, record->fileId, record->ownId);
  if (!task) return;
  // The peer comes from the record, since the task was looked up without one.
  const HWND window = m_offers.WindowOfTransfer(task->group != 0, task->groupCreatorId,
                                                task->groupChatId, record->peerId);
  if (window == HWND{}) return;
  const int state = record->code == kCodeInterrupted ? kStateInterrupted : kStateFailed;
  ChatFileCalls::Current().PostFileItemState(window, record->fileId, state, record->peerId,
                                             record->ownId, record->text);
}

void COfflineFileNotices::OfferKeptDownloads() {
  PQ_ASSERT_UI_THREAD();
  CFileDb& table = CFileDb::Instance();
  for (const CFileDb::OfflineDownload& kept : table.OfflineDownloads()) {
    // The partial file is the target's name followed by the sender, the file id and ".part".
    const QFileInfo partial(kept.partialPath);
    // With sender 12 and file 7 the tail is ".12-7.part", so "report.pdf.12-7.part" gives
    // "report.pdf". A name equal to the tail would leave an empty target name and is refused like
    // a wrong ending.
    const QString tail = QStringLiteral(".%1-%2.part").arg(kept.senderId).arg(kept.fileId);
    const QString name = partial.fileName();
    if (!name.endsWith(tail) || name.size() == tail.size()) {
      LogError(__FILE__, __LINE__, u"kept download %u of %u names no partial file\r\n", kept.fileId,
               kept.senderId);
      table.DropOfflineDownload(kept.partialPath);
      continue;
    }
    IncomingOffer offer;
    offer.senderId = kept.senderId;
    offer.fileId = kept.fileId;
    offer.size = kept.size;
    offer.name = name.left(name.size() - tail.size());
    offer.group = kept.group;
    offer.creatorId = kept.creatorId;
    offer.chatId = kept.chatId;
    offer.offline = true;
    // The time kept in the table, not the present one, so the offer keeps its original time.
    offer.offerTime = kept.addtime;
    IncomingOffer::Interrupted interrupted;
    interrupted.target = partial.path() + u'/' + offer.name;
    interrupted.nameChosen = kept.nameChosen;
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the partial file's place counts as gone.
    // The size is read only after this test has succeeded.
    const bool held = ::lstat(QFile::encodeName(kept.partialPath).constData(), &info) == 0 &&
                      S_ISREG(info.st_mode);
    // For a file of 1000 bytes, a partial of 400 is offered as interrupted at 400, and one of
    // exactly 1000 is still accepted; one of 1200 is removed and the offer marked failed.
    if (held && static_cast<std::uint64_t>(info.st_size) <= kept.size) {
      interrupted.bytesOnDisk = static_cast<std::int64_t>(info.st_size);
    } else {
      // Gone, or more than the file: the download can never go on from it.
      RemoveOfflinePartial(kept.partialPath);
      interrupted.failed = true;
    }
    offer.interrupted = interrupted;
    m_offers.PresentOffer(offer);
  }
}
