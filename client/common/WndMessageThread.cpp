#include "WndMessageThread.h"

#include <chrono>
#include <thread>

#include "Wnd.h"

void CWndMessageThread::Run() {
  while (std::optional<PostRecord> record = PostQueueTake(m_bStop))
    Deliver(std::move(*record));
}

void CWndMessageThread::Stop() {
  CThread::Stop();
  PostQueueWakeConsumer();
}

void CWndMessageThread::Deliver(PostRecord record) {
  if (record.message == 0) return;
  HWND target = record.window;
  for (;;) {
    if (target == HWND{} || !IsWindow(target)) target = GetMainWindowHandle();
    if (target == HWND{} || !IsWindow(target)) return;
    const bool posted =
        record.payload
            ? PostMessage(target, record.message, record.wParam, std::move(record.payload))
            : PostMessage(target, record.message, record.wParam, record.lParam);
    if (posted) return;
    // Refused: retried every 10 ms while the window lives; once it is gone the record goes
    // to the main window.
    if (m_bStop) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
