#pragma once
// Downloads pictures published at web addresses (the avatars of visitors who come through
// WeChat or an app) into the user's avatar folder, one pending request per contact, served in
// ascending id order on a worker thread of its own. After each request, success or not, the
// main window gets 3171 with the contact id; a failed download leaves no file.
//
// Only http and https addresses are fetched, and a picture above kMaxPictureBytes is refused.

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "Thread.h"

class CHttpAvatarThread : public CThread {
 public:
  static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;

  CHttpAvatarThread() = default;
  // Waits for a running download to finish; requests not yet taken are dropped.
  ~CHttpAvatarThread() override;

  // Queues (or replaces) the request of the id and starts the worker when it is idle.
  void AddRequest(std::uint32_t id, const QString& address, const QString& path);

 protected:
  void Run() override;

 private:
  struct Request {
    QString address;
    QString path;
  };

  // Copies and removes the request with the lowest id; false (and the worker marked idle, under
  // the same lock) when there is none.
  bool TakeRequest(std::uint32_t& id, Request& request);
  // Downloads into the path; false (no file left) on failure.
  static bool Download(const Request& request);

  std::mutex m_mutex;
  std::map<std::uint32_t, Request> m_requests;
  bool m_active = false;  // a worker is serving the map (guarded by m_mutex)
  std::condition_variable m_idle;
};
