#pragma once
// The connection's first thread (UDP). Each run stops the process thread of the previous
// connection, queries the route servers, signs in, reports the outcome to its window (3053
// or 3054), starts the process thread and then reads the session socket: it acknowledges
// every packet it keeps and every repeat at once, drops repeats, packets ahead of a missing
// one (unacknowledged, so the server sends them again: ReceiveNumbering.h), packets whose
// header names another user than the signed-in one and datagrams from any other address than
// the login server (the session socket is connected to it, so the system drops most of them
// already), records the message numbers of command 208, reassembles multi-part messages and
// queues everything for the process thread.
//
// The object lives as long as its owner (the login window creates it, the main window
// restarts it for every re-login). Stopping it wakes a blocked receive at once.

#include <QString>

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Communicate.h"
#include "MessagePacket.h"
#include "PartAssembler.h"
#include "ProcessThread.h"
#include "RepeatedLogLimiter.h"
#include "Thread.h"
#include "WinTypes.h"

class CRecvThread : public CThread {
 public:
  // Creates a new main connection (a CCommunicate).
  CRecvThread();
  ~CRecvThread() override;

  void SetAccount(const QString& account) { m_account = account; }
  void SetPassword(const QString& passwordHash) { m_passwordHash = passwordHash; }
  // The window that receives 3053 and 3054.
  void SetWindow(HWND window) { m_window = window; }
  // 2 online (the default), 1 away.
  void SetStatus(std::uint32_t status) { m_status = status; }

  const std::shared_ptr<CCommunicate>& Communicate() const { return m_communicate; }
  // The process thread of the current connection (null before a sign-in).
  CProcessThread* ProcessThread() const { return m_process.get(); }

  // The per-packet decisions of the receive path: the datagram as received (mLen bytes, the
  // header already checked by DecodePacket) and its sender (null over TCP).
  void OnPacket(const std::uint8_t* packet, const SMessagePacket& header, const sockaddr_in* from);
  // The number of the last server packet accepted (0 after a sign-in).
  std::uint32_t LastAcceptedSeq() const { return m_lastSeq; }
  // The packets and bytes the login server sent on the session since the sign-in (repeats
  // and dropped ones included); any thread.
  std::uint64_t ReceivedPackets() const { return m_receivedPackets; }
  std::uint64_t ReceivedBytes() const { return m_receivedBytes; }
  // The packets dropped since the sign-in because their header names another user; any thread.
  std::uint64_t ForeignUserPackets() const { return m_foreignUserPackets; }
  void ResetReceiveState();

 protected:
  explicit CRecvThread(std::shared_ptr<CCommunicate> communicate);

  void Run() override;
  void Stop() override;
  // Sends the 12-byte acknowledgement of a packet to its sender.
  virtual void SendAck(const SMessagePacket& header, const sockaddr_in* to);

  // Steps shared by both variants: stops the old process thread, handles a deleted account,
  // the route query; false when the run ends.
  bool PrepareSignIn(std::uint16_t linkType);
  // Posts 3053 with the code and a heap copy of the text, unless stopping.
  void PostFailure(WPARAM code, const QString& text);
  // After a good login: resets the numbering and the queues, posts 3054 and starts the
  // process thread.
  void OnSignedIn(std::unique_ptr<CProcessThread> process);
  // When the reading ends: the last packet read, what the session brought and, with
  // withSystemError, the system's error.
  void LogLastReceive(bool withSystemError);

  // The kinds of refused datagram: one per packet error, then these.
  static constexpr std::size_t kPacketErrorKinds =
      static_cast<std::size_t>(PacketError::kMessageTooLarge) + 1;
  enum RefusalKind : std::size_t {
    kRefusedForeignSender = kPacketErrorKinds,
    kRefusedForeignUser,
    kRefusedUnreachable,
    kRefusedShortNumber,
    kRefusedAck,
    kRefusalKinds
  };
  // Writes the line of a refused datagram (text ends with "\r\n"), at most one of each kind
  // a second on the connection clock, so a flood costs a few lines; a line written after
  // some were held back says how many.
  void LogRefusal(std::size_t kind, const char* sourcePath, std::uint32_t line,
                  const QString& text);
  void LogRefusal(PacketError error, const char* sourcePath, std::uint32_t line);
  // When the reading ends: how many of each kind were held back since their last line.
  void LogHeldBackRefusals();

  std::shared_ptr<CCommunicate> m_communicate;
  std::unique_ptr<CProcessThread> m_process;
  QString m_account;
  QString m_passwordHash;
  std::atomic<HWND> m_window{HWND{}};
  std::atomic<std::uint32_t> m_status{2};

 private:
  struct RefusalLog {
    CRepeatedLogLimiter limiter;
    QString text;  // the last line of the kind
  };

  CPartAssembler m_parts;
  std::array<RefusalLog, kRefusalKinds> m_refusals;
  std::uint32_t m_lastSeq = 0;
  std::uint16_t m_lastCommandRead = 0;
  std::uint32_t m_lastSeqRead = 0;
  std::int64_t m_lastAcceptedTime = 0;
  std::atomic<std::uint64_t> m_receivedPackets{0};
  std::atomic<std::uint64_t> m_receivedBytes{0};
  std::atomic<std::uint64_t> m_foreignUserPackets{0};
};
