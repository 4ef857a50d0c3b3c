/*
 * Links the receive handlers and the chat side to the file table and the transfer queues. Register
 * makes the object reachable through two static registrations, which the destructor clears again.
 * Queueing only wraps the record in a fresh entry and appends it; the transfers themselves run on
 * the workers from MakeWorkers.
 */
#include "AttachmentTransfers.h"

#include "AttachmentRecvThread.h"
#include "AttachmentSendThread.h"
#include "FileDb.h"

AttachmentWorkerSetup SignedInAttachmentSetup() {
  return AttachmentWorkerSetup{CFileDb::Instance(), CAttachmentRecvList::Instance(),
                               CAttachmentSendList::Instance(), SignedInAttachmentLogin};
}

AttachmentTransfers::AttachmentTransfers(AttachmentWorkerSetup setup) : m_setup(std::move(setup)) {}

void AttachmentTransfers::Register() {
  AttachmentReceiver::Register(this);
  PictureUploadQueue::Register(this);
  m_registered = true;
}

AttachmentTransfers::~AttachmentTransfers() {
  // An object that was never registered must not clear the registration of another one.
  if (!m_registered) return;
  AttachmentReceiver::Register(nullptr);
  PictureUploadQueue::Register(nullptr);
}

void AttachmentTransfers::QueueDownload(const AttachmentItem& item) {
  // A fresh entry has zero tries, so queueing makes it one, the value by which a worker recognises
  // a first attempt.
  AttachmentRecvEntry entry;
  entry.item = item;
  m_setup.downloads.Add(std::move(entry));
}

void AttachmentTransfers::RecordFile(const QString& path, int direction, int fileKind, int state,
                                     const QString& text) {
  m_setup.files.Add(path, direction, fileKind, state, text);
}

int AttachmentTransfers::FileState(const QString& path) {
  return m_setup.files.Find(path);
}

void AttachmentTransfers::QueueUpload(const PictureUpload& upload) {
  AttachmentSendItem entry;
  entry.upload = upload;
  m_setup.uploads.Add(std::move(entry));
}

std::vector<std::unique_ptr<CThread>> AttachmentTransfers::MakeWorkers() {
  m_setup.files.Load(m_setup.downloads, m_setup.uploads);
  std::vector<std::unique_ptr<CThread>> workers;
  // Each worker copies the setup, but its references still lead to the same table and queues.
  workers.push_back(std::make_unique<CAttachmentRecvThread>(m_setup));
  workers.push_back(std::make_unique<CAttachmentSendThread>(m_setup));
  return workers;
}
