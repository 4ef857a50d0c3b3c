#pragma once
// The thread of one peer transfer and side: it holds its task record for as long as it runs
// and deletes itself at the end.

#include <functional>
#include <memory>

#include "Thread.h"

class TransferThread final : public CThread {
 public:
  // Starts body on a new thread; holder keeps the task record alive until the body returned.
  static void Start(std::shared_ptr<void> holder, std::function<void()> body);

 protected:
  void Run() override;

 private:
  TransferThread() = default;
  std::shared_ptr<void> m_holder;
  std::function<void()> m_body;
};
