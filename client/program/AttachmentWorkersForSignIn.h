#pragma once
// The sign-in's attachment workers, made by the file transfer: its file table is loaded and
// its download and upload workers are handed to the sign-in, which starts, owns and stops them.

#include "AttachmentTransfers.h"
#include "AttachmentWorkerCalls.h"

class AttachmentWorkersForSignIn final : public AttachmentWorkerCalls {
 public:
  explicit AttachmentWorkersForSignIn(AttachmentTransfers& transfers) : m_transfers(transfers) {
    AttachmentWorkerCalls::Register(this);
  }
  ~AttachmentWorkersForSignIn() override { AttachmentWorkerCalls::Register(nullptr); }
  AttachmentWorkersForSignIn(const AttachmentWorkersForSignIn&) = delete;
  AttachmentWorkersForSignIn& operator=(const AttachmentWorkersForSignIn&) = delete;

  std::vector<std::unique_ptr<CThread>> MakeWorkers() override { return m_transfers.MakeWorkers(); }

 private:
  AttachmentTransfers& m_transfers;
};
