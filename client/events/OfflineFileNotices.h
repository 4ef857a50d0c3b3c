#pragma once
// Offline files as the main window receives them: an offline file offered in a one-to-one or
// multi-person conversation (the offer's time in wparam) is presented like an online offer
// (FileOffers), behind the received messages that wait, its message-box events those of
// offline files; the upload threads' failures
// (code 8 interrupted, 4 other) and progress and the download threads' failures reach the
// item of the conversation's window. Each handler frees its record on every path. At start-up
// the offline files whose download a previous run began (kept in the file table) are offered
// again in their conversations: interrupted with the bytes their partial file holds, or failed
// when the partial file is gone or longer than the file (it is then removed, and the download
// forgotten). UI thread.

#include <memory>

#include "MessageRoutes.h"

class CFileOffers;
struct IncomingOffer;
struct FileNoticeRecord;
struct FileOfferRecord;
struct TransferFailure;
struct TransferProgress;

class COfflineFileNotices {
 public:
  // Takes the offline-file messages from the main window's route table while it lives.
  explicit COfflineFileNotices(CFileOffers& offers, MessageRoutes& routes = MainWindowRoutes());

  void OnIncomingOfflineFile(std::unique_ptr<FileOfferRecord> record, std::int64_t offerTime);
  void OnIncomingGroupOfflineFile(std::unique_ptr<FileNoticeRecord> record,
                                  std::int64_t offerTime);
  // further: the further failure text of a group upload (wparam 1).
  void OnOfflineUploadFailed(std::unique_ptr<TransferFailure> record, bool further);
  void OnOfflineUploadProgress(std::unique_ptr<TransferProgress> record);
  void OnOfflineDownloadFailed(std::unique_ptr<TransferFailure> record);
  // The kept downloads, each in its conversation.
  void OfferKeptDownloads();

 private:
  // An offline offer, made at the time, to the offers' presentation.
  void PresentOffline(IncomingOffer offer, std::int64_t offerTime);

  CFileOffers& m_offers;
  MessageRouteSet m_routes;
};
