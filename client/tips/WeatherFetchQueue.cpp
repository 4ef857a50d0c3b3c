/*
 * Runs fetches on a one-thread pool, so they finish in order, and posts each result to the
 * receiver's thread.
 */
#include "WeatherFetchQueue.h"

WeatherFetchQueue::WeatherFetchQueue(QObject* receiver, Deliver deliver)
    : m_receiver(receiver), m_deliver(std::move(deliver)) {
  m_pool.setMaxThreadCount(1);
}

WeatherFetchQueue::~WeatherFetchQueue() {
  // Drops the fetches not yet begun, so the wait covers only the running one.
  m_pool.clear();
  m_pool.waitForDone();
}

void WeatherFetchQueue::Start(WeatherFetchInput input) {
  ++m_pending;
  m_pool.start(
      [this, input = std::move(input), clock = m_clock, fetch = m_fetch, receiver = m_receiver] {
        WeatherFetchResult result = fetch(input, clock());
        QMetaObject::invokeMethod(
            receiver,
            [this, result = std::move(result)] {
              // Lowered first, so that the delivery counts only the fetches behind this one.
              --m_pending;
              m_deliver(result);
            },
            Qt::QueuedConnection);
      });
}
