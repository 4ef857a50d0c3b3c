/*
 * Start fills a heap object before its thread runs, since Run reads both members.
 */
#include "TransferThread.h"

void TransferThread::Start(std::shared_ptr<void> holder, std::function<void()> body) {
  auto* thread = new TransferThread();
  thread->m_holder = std::move(holder);
  thread->m_body = std::move(body);
  thread->m_bAutoDelete = true;
  thread->CThread::Start();
}

void TransferThread::Run() {
  m_body();
  // Destroys the body's captures while the holder still keeps the record alive.
  m_body = nullptr;
  m_holder.reset();
}
