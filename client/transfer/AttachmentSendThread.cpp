/*
 * Runs the upload loop: take a due entry, open or reuse the connection, send the file, then sort
 * the result into finished, final or worth another try. Finished and final uploads are reported to
 * the file table under their local path, while retries return to the queue with their count.
 */
#include "AttachmentSendThread.h"

#include "FileDb.h"
#include "Log.h"

void CAttachmentSendThread::Run() {
  while (!m_bStop) {
    std::optional<AttachmentSendItem> entry = m_setup.uploads.Take(m_bStop);
    if (!entry) break;
    Send(std::move(*entry));
  }
  m_connection.Drop();
}

void CAttachmentSendThread::Stop() {
  m_bStop = true;
  m_connection.Stop();
  m_setup.uploads.Wake();
}

void CAttachmentSendThread::Send(AttachmentSendItem entry) {
  const PictureUpload& upload = entry.upload;
  CAttachment* attachment = m_connection.Open(m_setup.login(), entry.tries == 1,
                                              u"connect server error \r\n", u"login error\r\n");
  if (!attachment) {
    m_connection.Drop();
    // A stop can itself make Open fail, and then the entry is not queued again.
    if (!m_bStop) m_setup.uploads.Retry(std::move(entry));
    return;
  }
  const int result =
      attachment->SendFile(upload.receivers, upload.localPath, upload.pictureId, upload.senderId,
                           static_cast<std::uint16_t>(upload.uploadKind));
  switch (result) {
    case 0:
      m_setup.files.OnUploadFinished(upload.localPath);
      return;
    case CAttachment::kFileMissing:
    case CAttachment::kFileTooLarge:
    case 2:
    case 3:
      // Final: another try cannot change the answer.
      LogError(__FILE__, __LINE__, u"%s不能发送(%d)，放弃\r\n", upload.localPath, result);
      m_setup.files.GiveUp(upload.localPath, CFileDb::kUploadGivenUp);
      return;
    default:
      LogError(__FILE__, __LINE__, u"send file recv error\r\n");
      // Of the negative results only -1 gets here, as the two local-file codes are handled above.
      // A positive code is an answer from the server, so the connection is kept.
      if (result < 0) m_connection.Drop();
      if (!m_bStop) m_setup.uploads.Retry(std::move(entry));
      return;
  }
}
