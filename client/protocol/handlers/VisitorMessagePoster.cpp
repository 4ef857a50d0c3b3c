/*
 * Delivers visitor messages to the main window, some of them only after an address has been looked
 * up and added to the text. A message goes out on the caller's thread when nothing is waiting or
 * in work; otherwise it joins a queue for one worker thread, so that it can't overtake an earlier
 * one. One mutex guards the queue and the flags.
 */
#include "VisitorMessagePoster.h"

#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "GoogleMapInfo.h"
#include "PostQueue.h"

CVisitorMessagePoster& CVisitorMessagePoster::Instance() {
  static CVisitorMessagePoster poster;
  return poster;
}

CVisitorMessagePoster::~CVisitorMessagePoster() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  // The worker finishes the item in hand before it sees the stop flag; items still queued are not
  // delivered.
  if (m_worker.joinable()) m_worker.join();
}

void CVisitorMessagePoster::Post(Item item) {
  {
    std::lock_guard lock(m_mutex);
    // m_busy is needed as well, since the item being looked up has already left the queue.
    if (item.lookUpAddress || !m_waiting.empty() || m_busy) {
      m_waiting.push_back(std::move(item));
      if (!m_worker.joinable()) m_worker = std::thread(&CVisitorMessagePoster::Work, this);
      m_changed.notify_all();
      return;
    }
  }
  Deliver(item);
}

void CVisitorMessagePoster::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_waiting.empty() && !m_busy; });
}

void CVisitorMessagePoster::Deliver(Item& item) {
  ReceivedMessage& message = *item.message;
  std::uint64_t sid = 0;
  for (std::size_t i = 0; i < 8; ++i)
    sid |= std::uint64_t{message.messageId[i]} << (8 * i);
  PostUiRecord(static_cast<std::uint32_t>(sid), static_cast<std::uint32_t>(sid >> 32), 24,
               message.time, item.senderId, 0);
  // Moves the message away, so its id and time are used before this.
  PostToWindow(GetMainWindowHandle(), kMsgVisitorStoredMessage, 0, std::move(item.message));
}

void CVisitorMessagePoster::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
    if (m_stop) return;
    Item item = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_busy = true;
    // Released during the lookup, so that Post can still add items.
    lock.unlock();
    if (item.lookUpAddress) {
      QString address;
      ReverseGeocode(item.coord1, item.coord2, address);
      item.message->content += address.isEmpty() ? QStringLiteral("未知") : address;
    }
    Deliver(item);
    lock.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}
