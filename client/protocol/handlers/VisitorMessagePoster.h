#pragma once
// Hands the stored messages of a visitor conversation to the main window in the order they
// were read. A location message needs its street address, and the address lookup blocks for a
// network exchange, so it never runs on the thread that reads the page: such a message, and
// every message after it while it waits, goes through a worker thread that looks the address
// up and then posts. Other messages are posted at once.

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ReceivedMessage.h"

class CVisitorMessagePoster {
 public:
  struct Item {
    std::unique_ptr<ReceivedMessage> message;
    bool lookUpAddress = false;  // append the address of coord1, coord2 to the content
    QString coord1;
    QString coord2;
    std::uint32_t senderId = 0;  // for the sid record
  };

  static CVisitorMessagePoster& Instance();

  CVisitorMessagePoster() = default;
  // Stops the worker; messages still waiting are dropped.
  ~CVisitorMessagePoster();
  CVisitorMessagePoster(const CVisitorMessagePoster&) = delete;
  CVisitorMessagePoster& operator=(const CVisitorMessagePoster&) = delete;

  void Post(Item item);
  // Blocks until nothing waits (for tests).
  void WaitIdle();

 private:
  static void Deliver(Item& item);
  void Work();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Item> m_waiting;
  bool m_busy = false;  // the worker holds an item
  bool m_stop = false;
  std::thread m_worker;
};
