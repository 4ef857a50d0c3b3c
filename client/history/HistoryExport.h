#pragma once
// The export of stored history into a history export file (.msr), on a worker thread.
//
// The rows are read from the main database in batches of kBatchRows (the shared handle is
// held for one batch at a time), each batch written into the file in one transaction, every
// value bound, times as 64-bit integers. Picture references of the messages are carried as
// they stand; the pictures themselves are copied into table pic only from the user's picture
// folders. Any row that cannot be read or written fails the export, and the outcome says how
// many were written.

#include <cstdint>

#include "ExportRequest.h"

class HistoryExport {
 public:
  static constexpr int kBatchRows = 1000;
  // Pictures above this size are left out of a file.
  static constexpr std::int64_t kMaxPictureBytes = 64 * 1024 * 1024;

  // Kinds 1, 8, 9, 10 (singlelog), 2 (multilog and multilogatt) and 5 (broadcastlog); any
  // other kind writes the key row only and fails.
  static TransferOutcome ExportToMsr(const ExportRequest& request);
};
