/*
 * Runs the download loop: take a due entry, open or reuse the connection, receive the file, then
 * report it finished or queue it again. When the queue refuses an entry, Requeue reports the
 * download to the file table as given up.
 */
#include "AttachmentRecvThread.h"

#include "FileDb.h"
#include "Log.h"

namespace {

// Where the download goes: its own path, else the received-pictures folder.
QString Target(const AttachmentItem& item) {
  return item.path.isEmpty() ? CAttachment::DefaultPath(item.firstId, item.secondId) : item.path;
}

}  // namespace

void CAttachmentRecvThread::Run() {
  while (!m_bStop) {
    std::optional<AttachmentRecvEntry> entry = m_setup.downloads.Take(m_bStop);
    if (!entry) break;
    Fetch(std::move(*entry));
  }
  m_connection.Drop();
}

void CAttachmentRecvThread::Stop() {
  // The flag must be set before the wake-ups: a Take woken earlier would find it clear and sleep
  // again.
  m_bStop = true;
  m_connection.Stop();
  m_setup.downloads.Wake();
}

void CAttachmentRecvThread::Fetch(AttachmentRecvEntry entry) {
  const AttachmentItem& item = entry.item;
  CAttachment* attachment =
      m_connection.Open(m_setup.login(), entry.tries == 1, u"connect server failed \r\n",
                        u"attach login failed %ld\r\n");
  if (!attachment) {
    m_connection.Drop();
    if (!m_bStop) Requeue(std::move(entry), false);
    return;
  }
  LogError(__FILE__, __LINE__, u"start get file:%lu_%lu\r\n", item.firstId, item.secondId);
  const int result = attachment->RecvFile(item.firstId, item.secondId, item.path);
  if (result == 0) {
    m_setup.files.OnDownloadFinished(Target(item));
    return;
  }
  LogError(__FILE__, __LINE__, u"Get file error %ld\r\n", result);
  // The server has answered properly, so the connection stays open for the next download.
  if (result == 1 || result == 4) {
    Requeue(std::move(entry), true);
    return;
  }
  m_connection.Drop();
  if (result != 10 && !m_bStop) Requeue(std::move(entry), false);
}

void CAttachmentRecvThread::Requeue(AttachmentRecvEntry entry, bool absent) {
  // The path is worked out before the entry is moved into the queue, because giving up still needs
  // it.
  const QString target = Target(entry.item);
  const bool kept = absent ? m_setup.downloads.RetryAbsent(std::move(entry))
                           : m_setup.downloads.Retry(std::move(entry));
  if (!kept) m_setup.files.OnDownloadGivenUp(target);
}
