/*
 * Holds transfers in the order they were queued and hands out the first one whose waits are over.
 * Two clocks gate an entry: wall-clock seconds for back-off, and steady-clock milliseconds for the
 * short waits of downloads. Queue counts the try, drops exhausted or duplicate entries and wakes
 * sleepers, while Take sleeps on the same condition variable under the same lock. Add and the
 * retry methods choose the limits and waits passed to Queue.
 */
#include "AttachmentQueues.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <type_traits>

#include "Log.h"

std::uint32_t AttachmentNow() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

std::int64_t AttachmentTicksNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

bool SameTransfer(const AttachmentRecvEntry& a, const AttachmentRecvEntry& b) {
  return a.item.firstId == b.item.firstId && a.item.secondId == b.item.secondId &&
         a.item.path == b.item.path;
}

bool SameTransfer(const AttachmentSendItem& a, const AttachmentSendItem& b) {
  return a.upload.senderId == b.upload.senderId && a.upload.pictureId == b.upload.pictureId &&
         a.upload.localPath == b.upload.localPath;
}

// The tick before which an entry waits after a short wait (0: none); uploads have none.
std::int64_t NotBeforeTick(const AttachmentRecvEntry& entry) {
  return entry.notBeforeTick;
}
std::int64_t NotBeforeTick(const AttachmentSendItem&) {
  return 0;
}

}  // namespace

template <typename Entry>
std::optional<Entry> AttachmentQueue<Entry>::PopDue(std::uint32_t now, std::int64_t tick) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->notBefore <= now && NotBeforeTick(*it) <= tick) {
      Entry entry = std::move(*it);
      m_entries.erase(it);
      return entry;
    }
  }
  return std::nullopt;
}

template <typename Entry>
std::optional<Entry> AttachmentQueue<Entry>::Take(const std::atomic<bool>& stop) {
  std::unique_lock lock(m_mutex);
  // The flag is tested with the lock held, and Wake passes through that lock after the flag is
  // set, so a stop cannot slip in between this test and the wait.
  while (!stop) {
    const std::uint32_t now = m_clock();
    const std::int64_t tick = m_ticks();
    if (auto entry = PopDue(now, tick)) return entry;
    // Asleep until the earliest entry is due (at most a second: the clock is the wall clock),
    // or until the end of the earliest short wait.
    std::chrono::milliseconds wait{1000};
    if (m_entries.empty()) wait = std::chrono::milliseconds{60000};
    for (const Entry& entry : m_entries) {
      const std::int64_t due = NotBeforeTick(entry);
      // Entries still in back-off are left to the one-second cap. At tick 5000 an entry due at
      // 5100 shortens the sleep to 100 ms.
      if (due > tick && entry.notBefore <= now)
        wait = std::min(wait, std::chrono::milliseconds{due - tick});
    }
    m_changed.wait_for(lock, wait);
  }
  return std::nullopt;
}

template <typename Entry>
bool AttachmentQueue<Entry>::Queue(Entry entry, bool backOff, int maxTries,
                                   std::int64_t shortWaitMs) {
  {
    const std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    entry.lastQueued = now;
    entry.tries += 1;
    // The current queueing is already counted, so a limit of 20 refuses the 21st.
    if (entry.tries > maxTries) return false;
    // The same transfer queued twice (a received message queued it, then the file table
    // loaded at sign-in queued it again) is done once.
    for (const Entry& queued : m_entries) {
      // The waiting entry keeps its own tries and times; the new copy is discarded, yet the caller
      // is told it was kept.
      if (SameTransfer(queued, entry)) return true;
    }
    // Queued for the third time at second 1000 with back-off, an entry waits until second 1003.
    entry.notBefore = backOff ? now + static_cast<std::uint32_t>(entry.tries) : 0;
    // Upload entries have no notBeforeTick field, so this must be left out at compile time for
    // them.
    if constexpr (std::is_same_v<Entry, AttachmentRecvEntry>)
      entry.notBeforeTick = shortWaitMs > 0 ? m_ticks() + shortWaitMs : 0;
    m_entries.push_back(std::move(entry));
  }
  m_changed.notify_all();
  return true;
}

// The member templates are defined in this source file, so other sources can link only against the
// entry types instantiated here.
template class AttachmentQueue<AttachmentRecvEntry>;
template class AttachmentQueue<AttachmentSendItem>;

void CAttachmentRecvList::Add(AttachmentRecvEntry entry) {
  Queue(std::move(entry), false, 10);
}

bool CAttachmentRecvList::Retry(AttachmentRecvEntry entry) {
  if (Queue(std::move(entry), true, kMaxTries)) return true;
  LogError(__FILE__, __LINE__, u"接收失败\r\n");
  return false;
}

bool CAttachmentRecvList::RetryAbsent(AttachmentRecvEntry entry) {
  entry.absentAnswers += 1;
  if (entry.absentAnswers > kShortWaits) return Retry(std::move(entry));
  // The first answer waits 100 << 0 = 100 ms and the eighth 100 << 7 = 12800 ms. Short waits count
  // as tries too, so a fresh download whose every answer was "absent" goes to Retry on the ninth
  // with its tenth queueing and waits 10 seconds.
  const std::int64_t wait = kFirstShortWaitMs << (entry.absentAnswers - 1);
  if (Queue(std::move(entry), false, kMaxTries, wait)) return true;
  LogError(__FILE__, __LINE__, u"接收失败\r\n");
  return false;
}

CAttachmentRecvList& CAttachmentRecvList::Instance() {
  static CAttachmentRecvList list;
  return list;
}

void CAttachmentSendList::Add(AttachmentSendItem entry) {
  const QString path = entry.upload.localPath;
  if (!Queue(std::move(entry), false, 20)) {
    LogError(__FILE__, __LINE__, u"%s发送失败超过20次\r\n", path);
  }
}

void CAttachmentSendList::Retry(AttachmentSendItem entry) {
  const QString path = entry.upload.localPath;
  if (!Queue(std::move(entry), true, 20)) {
    LogError(__FILE__, __LINE__, u"%s发送失败超过20次\r\n", path);
  }
}

CAttachmentSendList& CAttachmentSendList::Instance() {
  static CAttachmentSendList list;
  return list;
}
