#pragma once
// The picture compression worker. Windows queue the pictures the user puts into a message or
// a feed post and get a ticket; the worker makes a compressed copy of each, one at a time, in
// queue order (CompressPictureFile writes it into the screenpicture folder), and remembers
// which copy belongs to which picture. Before sending, a window waits until its ticket has
// been handled and then asks for the copy.
//
// The copy map is keyed by "<path>_<low 32 bits of the size>" in lower case, so a picture
// that changed size is compressed again. The queue, the counters and the map are
// process-wide; every access holds a lock.

#include <QString>

#include "Thread.h"
#include "WinTypes.h"

class CCompressThread : public CThread {
 public:
  // Queues a picture; returns the ticket (the number of pictures ever queued).
  static int AddPicture(const QString& path);
  // Waits until the worker has handled the ticket; false when the time ran out first.
  static bool WaitForTicket(int ticket, int timeoutMs);
  // The number of pictures handled so far.
  static int HandledCount();
  // Posts the message with wParam to the window once the ticket has been handled (at once when
  // it has been already), so that a window waits without blocking and without looking again
  // and again. A window that has gone by then gets nothing.
  static void PostWhenHandled(int ticket, HWND window, UINT message, WPARAM wParam);
  // Drops what is queued. A dropped picture counts as handled without a copy, so a window
  // waiting for its ticket goes on with the picture as it is, and later tickets still come.
  static void ClearQueue();

 protected:
  void Run() override;
  void Stop() override;
};

// The compressed copy of the picture when the picture exists, the map knows it and the copy
// exists; otherwise the path itself.
QString GetCompressedPicture(const QString& path);
