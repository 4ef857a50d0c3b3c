#pragma once
// The weather tip's fetches, one after the other on one worker thread; each result is handed
// to the receiver's thread by a posted call. The receiver owns the queue: the destructor waits
// for the running fetch (which the request's time-outs bound) while the receiver still lives,
// and the calls it posted go with the receiver. The clock and the fetch itself can be replaced
// (tests).

#include <QDateTime>
#include <QObject>
#include <QThreadPool>

#include <functional>

#include "WeatherFetch.h"

class WeatherFetchQueue {
 public:
  using Clock = std::function<QDateTime()>;
  using Fetch = std::function<WeatherFetchResult(const WeatherFetchInput&, const QDateTime&)>;
  using Deliver = std::function<void(const WeatherFetchResult&)>;

  WeatherFetchQueue(QObject* receiver, Deliver deliver);
  ~WeatherFetchQueue();
  WeatherFetchQueue(const WeatherFetchQueue&) = delete;
  WeatherFetchQueue& operator=(const WeatherFetchQueue&) = delete;

  void SetClock(Clock clock) { m_clock = std::move(clock); }
  void SetFetch(Fetch fetch) { m_fetch = std::move(fetch); }
  QDateTime Now() const { return m_clock(); }

  // Queues one fetch behind those already queued.
  void Start(WeatherFetchInput input);
  // Fetches queued or running whose result has not been delivered yet. UI thread.
  int Pending() const { return m_pending; }

 private:
  QObject* m_receiver;
  Deliver m_deliver;
  Clock m_clock = [] { return QDateTime::currentDateTime(); };
  Fetch m_fetch = FetchWeather;
  int m_pending = 0;
  QThreadPool m_pool;
};
