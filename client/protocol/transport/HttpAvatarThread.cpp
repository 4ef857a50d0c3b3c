#include "HttpAvatarThread.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include "ConnectionMessages.h"
#include "HttpHelpers.h"
#include "PostQueue.h"

CHttpAvatarThread::~CHttpAvatarThread() {
  std::unique_lock lock(m_mutex);
  m_requests.clear();
  m_idle.wait(lock, [this] { return !m_active; });
  lock.unlock();
  // Run has returned; wait until the thread has let go of the object too.
  StopAndWait();
}

void CHttpAvatarThread::AddRequest(std::uint32_t id, const QString& address, const QString& path) {
  {
    std::lock_guard lock(m_mutex);
    m_requests[id] = Request{address, path};
    if (m_active) return;
    m_active = true;
  }
  // A worker that found the map empty marked itself idle under the lock, so no request is left
  // waiting; it may still be returning, so wait for it before starting the next one.
  StopAndWait();
  m_bStop = false;
  Start();
  if (!m_bRunning) {
    std::lock_guard lock(m_mutex);
    m_active = false;
    m_idle.notify_all();
  }
}

bool CHttpAvatarThread::TakeRequest(std::uint32_t& id, Request& request) {
  std::lock_guard lock(m_mutex);
  if (m_requests.empty()) {
    m_active = false;
    m_idle.notify_all();
    return false;
  }
  const auto first = m_requests.begin();
  id = first->first;
  request = first->second;
  m_requests.erase(first);
  return true;
}

bool CHttpAvatarThread::Download(const Request& request) {
  if (request.path.isEmpty()) return false;
  QByteArray body;
  if (!HttpGetBody(request.address, body, kMaxPictureBytes)) return false;
  // Written to a temporary file and renamed, so a reader never sees half a picture.
  QSaveFile file(request.path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(body) != body.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void CHttpAvatarThread::Run() {
  std::uint32_t id = 0;
  Request request;
  while (TakeRequest(id, request)) {
    if (!Download(request)) QFile::remove(request.path);
    PostToWindow(GetMainWindowHandle(), kMsgVisitorAvatar, id, 0);
  }
}
