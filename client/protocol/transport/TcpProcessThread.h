#pragma once
// The process thread over TCP. The stream carries no acknowledgements: a packet counts as
// delivered once it was sent completely, so the queue is sent as fast as it fills. A
// heartbeat goes out after 30 seconds without a send. The thread and the TCP receive thread
// end together: when the receive side ends (OnReceiveEnded) the connection is treated as
// lost, and when this thread ends it closes the stream, which ends the receive side.

#include <atomic>

#include "ProcessThread.h"

class CTcpProcessThread : public CProcessThread {
 public:
  using CProcessThread::CProcessThread;
  ~CTcpProcessThread() override;

  // The receive thread has ended; any thread.
  void OnReceiveEnded();

 protected:
  void Run() override;
  // Sends the heartbeat at once; it is not kept.
  void SendHeartbeat() override;

 private:
  std::atomic<bool> m_receiveEnded{false};
};
