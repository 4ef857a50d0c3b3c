#pragma once
// The two process-wide queues of attachment transfers (first in, first out), each under its
// own lock: downloads (AttachmentItem of the receive handlers) and uploads (PictureUpload of
// the chat builder and the feed). Whoever needs a picture or clip fetched or sent appends and
// returns at once; one worker per queue takes the entries (AttachmentRecvThread.h,
// AttachmentSendThread.h).
//
// Each entry keeps its bookkeeping beside the record: when it was last queued, when it may be
// tried again, and how often it was queued. A transfer already waiting in the queue is not
// queued a second time. Take hands out the first entry that is due, so an
// entry in back-off never holds up the entries behind it; it sleeps until the earliest entry
// is due, something is queued, or the worker is stopped.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "AttachmentReceiver.h"
#include "PictureUploadQueue.h"

// Seconds since 1970, as the entries keep their times (32 bits).
using AttachmentClock = std::function<std::uint32_t()>;
std::uint32_t AttachmentNow();
// Milliseconds of the steady clock: the short waits of a download the server does not hold yet.
using AttachmentTicks = std::function<std::int64_t()>;
std::int64_t AttachmentTicksNow();

struct AttachmentRecvEntry {
  AttachmentItem item;
  std::uint32_t lastQueued = 0;
  std::uint32_t notBefore = 0;  // 0: at once
  int tries = 0;
  // How often the server answered that it does not hold the file, and the tick before which
  // the entry waits after such an answer (0: no such wait).
  int absentAnswers = 0;
  std::int64_t notBeforeTick = 0;
};

struct AttachmentSendItem {
  PictureUpload upload;
  std::uint32_t lastQueued = 0;
  std::uint32_t notBefore = 0;  // 0: at once
  int tries = 0;
};

template <typename Entry>
class AttachmentQueue {
 public:
  explicit AttachmentQueue(AttachmentClock clock = AttachmentNow,
                           AttachmentTicks ticks = AttachmentTicksNow)
      : m_clock(std::move(clock)), m_ticks(std::move(ticks)) {}

  // The first entry whose time has come, taken out of the queue; nothing when none is due.
  std::optional<Entry> Pop() {
    const std::lock_guard lock(m_mutex);
    return PopDue(m_clock(), m_ticks());
  }
  // Waits until an entry is due (and takes it) or stop is set; nothing when stopped.
  std::optional<Entry> Take(const std::atomic<bool>& stop);
  // Ends a Take waiting on another thread (its stop flag is set first).
  void Wake() {
    { const std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
  }
  std::size_t Size() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
  }
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
  }

 protected:
  // Stamps the entry (queued now, one more try; with back-off not before now + tries, with a
  // short wait not before that many milliseconds from now) and appends it while its tries stay
  // within maxTries; false when it was dropped.
  bool Queue(Entry entry, bool backOff, int maxTries, std::int64_t shortWaitMs = 0);
  std::uint32_t Now() const { return m_clock(); }

 private:
  std::optional<Entry> PopDue(std::uint32_t now, std::int64_t tick);

  AttachmentClock m_clock;
  AttachmentTicks m_ticks;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Entry> m_entries;
};

class CAttachmentRecvList : public AttachmentQueue<AttachmentRecvEntry> {
 public:
  using AttachmentQueue::AttachmentQueue;
  // A new download (or a feed picture asked again): appended while it has been queued at most
  // 10 times.
  void Add(AttachmentRecvEntry entry);
  static constexpr int kMaxTries = 100;
  static constexpr int kShortWaits = 8;
  static constexpr std::int64_t kFirstShortWaitMs = 100;
  // A download queued again after a failure: not tried before now + tries seconds; dropped
  // (and logged) after 100 tries. False when it was dropped.
  bool Retry(AttachmentRecvEntry entry);
  // A download the server does not hold yet (the sender's upload may still be under way):
  // after each of the first 8 such answers it waits a short time, 100 ms doubled each time
  // (25.5 s in all), then as Retry does; the same limit of tries. False when it was dropped.
  bool RetryAbsent(AttachmentRecvEntry entry);

  // The queue of the program.
  static CAttachmentRecvList& Instance();
};

class CAttachmentSendList : public AttachmentQueue<AttachmentSendItem> {
 public:
  using AttachmentQueue::AttachmentQueue;
  // A new upload: appended at once. Dropped (and logged with its path) on its 21st queueing.
  void Add(AttachmentSendItem entry);
  // An upload queued again after a failure that may pass: not tried before now + tries
  // seconds; the same limit as Add.
  void Retry(AttachmentSendItem entry);

  static CAttachmentSendList& Instance();
};
