#pragma once
// What the main window asks of the data line between the user's own devices (the tools above
// it): the files it is sending and receiving, and the marks of those the user gave up on. The
// data line registers its implementation when it exists (UpwardCalls.h). UI thread.

#include <cstdint>
#include <vector>

#include "UpwardCalls.h"

// One file on the data line.
struct DataLineTransfer {
  std::int32_t fileId = 0;
  bool sending = false;  // false: receiving
  bool finished = false;
  std::int64_t transferred = 0;  // bytes sent so far (sending)
};

class DataLineCalls : public UpwardCalls<DataLineCalls> {
 public:
  // Every file being sent or received, finished or not.
  virtual std::vector<DataLineTransfer> Transfers() { return {}; }
  // The transfer of the file counts as finished from now on.
  virtual void MarkFinished(std::int32_t /*fileId*/, bool /*sending*/) {}
  // The data-line window, when it is open, shows the file's item in its stored state.
  virtual void ShowItemState(std::int32_t /*fileId*/) {}
};
