#pragma once
// Writing a data-line row's transfer state back to table dataline.

#include <cstdint>

#include "DataLineItem.h"

// The states of a data-line file row (column filestate).
enum DataLineState : std::int32_t {
  kFailed = 0,   // the transfer thread reported an error
  kStopped = 1,  // stopped by the user; can be continued
  kDone = 2,
  kRunning = 4,
  kNoFile = 5,       // could not start, or the local file is gone
  kInterrupted = 6,  // the data line closed during the transfer; continued when next shown
  kAnnounced = 7,    // announced by another terminal while signed off; not yet downloaded
};

// Sets the row's state and bytes transferred and writes it back; false, with the row
// unchanged and the failure logged, when the write fails.
bool WriteDataLineState(DataLineItem& row, std::int32_t state, std::int64_t transferred);
