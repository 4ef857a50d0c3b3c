#pragma once
// One file uploaded to the offline-file server. The chat window or the data-line window makes
// it (kind 1 chat file; 4, 5, 6 the data line), the main window keeps it in its list of
// offline uploads so that receivers can be added later, and the upload and add-receivers
// threads hold it by shared ownership while they run. The group-file notice carries the same
// record. While a thread runs the user-interface thread changes only the cancel flag; the
// receivers change only between threads.

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "TransferCancel.h"

struct SessionRecord {
  std::uint32_t ownId = 0;  // the sender: the signed-in user
  std::uint32_t fileId = 0;
  std::uint64_t size = 0;
  QString path;  // the local file
  std::vector<std::uint32_t> receivers;
  TransferCancel cancel;
  std::uint32_t kind = 1;
  QString md5;  // 32 lower-case hexadecimal digits
  // 0 when made; the upload sets it to the bytes the server already held when it began.
  std::uint64_t offset = 0;
  // Wait for a peer thread of the same file to stop (it sets ended).
  std::atomic<bool> waitForPrevious{false};
  // Set by every offline thread of this record when it stops.
  std::atomic<bool> ended{false};
  // The upload computes the MD5 first (and clears the flag).
  std::atomic<bool> computeMd5{false};
};
