#pragma once
// The receive thread over TCP: the same sign-in as CRecvThread on a CTcpCommunicate, then it
// reads the stream packet by packet. No acknowledgements are sent; sequence numbers are
// checked as over UDP. It ends together with its CTcpProcessThread.

#include "RecvThread.h"

class CTCPRecvThread : public CRecvThread {
 public:
  // Creates a new main connection (a CTcpCommunicate).
  CTCPRecvThread();
  ~CTCPRecvThread() override;

 protected:
  void Run() override;
  void SendAck(const SMessagePacket& header, const sockaddr_in* to) override;

 private:
  void ReadStream();
};
