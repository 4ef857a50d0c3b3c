#pragma once
// The file transfer's side of the public files that the connection code announces: each is
// downloaded from the offline-file server into the path the announcement chose, on a thread of
// its own. Registered for as long as the object lives.

#include "OfflineFileReceiver.h"

class OfflineFileDownloads final : public OfflineFileReceiver {
 public:
  OfflineFileDownloads() { OfflineFileReceiver::Register(this); }
  ~OfflineFileDownloads() override { OfflineFileReceiver::Register(nullptr); }
  OfflineFileDownloads(const OfflineFileDownloads&) = delete;
  OfflineFileDownloads& operator=(const OfflineFileDownloads&) = delete;

  void Download(const OfflineFileTask& task) override;
};
