#include "OfflineFileNotices.h"

#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "ConnectionMessages.h"
#include "FileOffers.h"
#include "TransferList.h"
#include "TransferMessages.h"
#include "TransferRecords.h"
#include "UiThread.h"

namespace {

constexpr COLORREF kNoticeColour = 0x66FF;
constexpr int kNoticeHeight = 180;
constexpr int kStateFailed = 4;
constexpr int kStateInterrupted = 8;
constexpr std::int32_t kCodeInterrupted = 8;
constexpr std::int32_t kCodeFailed = 4;

}  // namespace

COfflineFileNotices::COfflineFileNotices(CFileOffers& offers, MessageRoutes& routes)
    : m_offers(offers), m_routes(routes) {
  // Offline files keep their place behind the received messages that wait, as online offers.
  m_routes.On(kMsgOfflineFileOffer, [this](WPARAM time, std::unique_ptr<FileOfferRecord> record) {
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
  offer.offline = true;
  offer.offerTime = offerTime;
  m_offers.PresentOffer(offer);
}

void COfflineFileNotices::OnOfflineUploadFailed(std::unique_ptr<TransferFailure> record,
                                                bool further) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const auto task = GetFileTransferList().FindAnyPeer(1, record->fileId, record->ownId);
  if (!task) return;
  const bool group = task->group != 0;
  const HWND window =
      m_offers.WindowOfTransfer(group, task->groupCreatorId, task->groupChatId, task->peerId);
  if (window == HWND{}) return;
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
  if (group) {
    ChatFileCalls::Current().FailOfflineReceivers(window, record->fileId);
    return;
  }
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
  if (record->code != kCodeInterrupted && record->code != kCodeFailed) return;
  const auto task = GetFileTransferList().FindAnyPeer(0, record->fileId, record->ownId);
  if (!task) return;
  const HWND window = m_offers.WindowOfTransfer(task->group != 0, task->groupCreatorId,
                                                task->groupChatId, record->peerId);
  if (window == HWND{}) return;
  const int state = record->code == kCodeInterrupted ? kStateInterrupted : kStateFailed;
  ChatFileCalls::Current().PostFileItemState(window, record->fileId, state, record->peerId,
                                             record->ownId, record->text);
}
