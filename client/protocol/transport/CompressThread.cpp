/*
 * Compresses queued pictures in the background and lets others wait for, or be told of, their
 * completion. AddPicture hands out rising ticket numbers, Run takes the paths in order, and a
 * ticket is done once the count of handled pictures reaches it. Queue, counts, copies and waiters
 * are process-wide and share one mutex, which is released while a picture is compressed.
 */
#include "CompressThread.h"

#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "PictureHelpers.h"
#include "Wnd.h"

namespace {

struct TicketWaiter {
  int ticket = 0;
  HWND window{};
  UINT message = 0;
  WPARAM wParam = 0;
};

struct PictureQueue {
  std::mutex mutex;
  // Wakes both the worker waiting for a path and callers in WaitForTicket, hence notify_all
  // throughout.
  std::condition_variable changed;
  std::deque<QString> paths;
  int queued = 0;
  int handled = 0;
  std::map<QString, QString> copies;  // key → path of the compressed copy
  std::vector<TicketWaiter> waiters;
};

PictureQueue& Queue() {
  static PictureQueue queue;
  return queue;
}

// "<path>_<low 32 bits of the size as %d>" in lower case; nothing when the file is missing.
std::optional<QString> CopyKey(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  // Large sizes turn negative: 3000000000 bytes give "_-1294967296". That is harmless in a key, as
  // the same size gives the same text.
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.size()));
  return (path + QLatin1Char('_') + QString::number(low)).toLower();
}

// The count of handled pictures went up: the windows whose tickets it reached hear of it.
// Called with the lock held; the messages go after it is released.
std::vector<TicketWaiter> TakeReachedWaiters(PictureQueue& queue) {
  std::vector<TicketWaiter> reached;
  std::erase_if(queue.waiters, [&](const TicketWaiter& waiter) {
    if (waiter.ticket > queue.handled) return false;
    reached.push_back(waiter);
    return true;
  });
  return reached;
}

void Notify(const std::vector<TicketWaiter>& reached) {
  for (const TicketWaiter& waiter : reached)
    PostMessage(waiter.window, waiter.message, waiter.wParam);
}

}  // namespace

QString GetCompressedPicture(const QString& path) {
  const auto key = CopyKey(path);
  if (!key) return path;
  QString copy;
  {
    std::lock_guard lock(Queue().mutex);
    const auto found = Queue().copies.find(*key);
    if (found == Queue().copies.end()) return path;
    copy = found->second;
  }
  // The copy may have been deleted since, so the original path is the fallback. The disk is
  // checked after the lock is released.
  return QFileInfo::exists(copy) ? copy : path;
}

int CCompressThread::AddPicture(const QString& path) {
  int ticket = 0;
  {
    std::lock_guard lock(Queue().mutex);
    Queue().paths.push_back(path);
    ticket = ++Queue().queued;
  }
  Queue().changed.notify_all();
  return ticket;
}

bool CCompressThread::WaitForTicket(int ticket, int timeoutMs) {
  std::unique_lock lock(Queue().mutex);
  return Queue().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return Queue().handled >= ticket; });
}

int CCompressThread::HandledCount() {
  std::lock_guard lock(Queue().mutex);
  return Queue().handled;
}

// Checking and registering under one lock keeps the ticket from being reached in between, which
// would lose the message.
void CCompressThread::PostWhenHandled(int ticket, HWND window, UINT message, WPARAM wParam) {
  {
    std::lock_guard lock(Queue().mutex);
    if (Queue().handled < ticket) {
      Queue().waiters.push_back({ticket, window, message, wParam});
      return;
    }
  }
  PostMessage(window, message, wParam);
}

void CCompressThread::ClearQueue() {
  std::vector<TicketWaiter> reached;
  {
    std::lock_guard lock(Queue().mutex);
    // Dropped pictures count as handled, or their tickets would never be reached: with 5 queued, 2
    // handled and 3 waiting, the count becomes 5.
    Queue().handled += static_cast<int>(Queue().paths.size());
    Queue().paths.clear();
    reached = TakeReachedWaiters(Queue());
  }
  Queue().changed.notify_all();
  Notify(reached);
}

void CCompressThread::Stop() {
  {
    std::lock_guard lock(Queue().mutex);
    // Set under the mutex so that Run cannot miss the wake-up between testing the flag and falling
    // asleep.
    m_bStop = true;
  }
  Queue().changed.notify_all();
}

void CCompressThread::Run() {
  PictureQueue& queue = Queue();
  while (!m_bStop) {
    QString path;
    {
      std::unique_lock lock(queue.mutex);
      queue.changed.wait(lock, [&] { return m_bStop || !queue.paths.empty(); });
      if (m_bStop) return;
      path = queue.paths.front();
      queue.paths.pop_front();
    }
    // A copy made earlier of the same unchanged picture is used again.
    if (GetCompressedPicture(path) == path) {
      QString compressed = path;
      CompressPictureFile(compressed);
      const auto key = CopyKey(path);
      // An unchanged path means no copy was made; the picture still counts as handled below, so
      // nobody waits for it in vain.
      if (compressed != path && key) {
        std::lock_guard lock(queue.mutex);
        queue.copies[*key] = compressed;
      }
    }
    std::vector<TicketWaiter> reached;
    {
      std::lock_guard lock(queue.mutex);
      ++queue.handled;
      reached = TakeReachedWaiters(queue);
    }
    queue.changed.notify_all();
    Notify(reached);
  }
}
