#pragma once
// The only consumer of the post queue: turns each record into a posted window message.

#include "PostQueue.h"
#include "Thread.h"

class CWndMessageThread : public CThread {
 protected:
  // Takes the records in arrival order until stopped; records still queued then stay queued.
  void Run() override;
  void Stop() override;

 private:
  // A null or vanished window is replaced by the main window; message 0 and records without
  // any window to go to are dropped (with the heap records they carry).
  void Deliver(PostRecord record);
};
