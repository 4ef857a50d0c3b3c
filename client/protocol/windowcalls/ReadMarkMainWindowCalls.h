#pragma once
// What the read marks received from the user's other devices ask of the main window: drop the
// item from its message box. The main window registers itself at start-up (UpwardCalls.h);
// until then received read marks change nothing. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class ReadMarkMainWindowCalls : public UpwardCalls<ReadMarkMainWindowCalls> {
 public:
  // Drops one item (message-box kind, first id, second id, sid) from the message box.
  virtual void SyncMessageBoxItems(std::uint32_t /*kind*/, std::uint32_t /*firstId*/,
                                   std::uint32_t /*secondId*/, std::int64_t /*sid*/) {}
};
