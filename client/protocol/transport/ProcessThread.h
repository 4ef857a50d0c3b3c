#pragma once
// The connection's sending and dispatching thread (UDP). It sends the queued packets one at
// a time, each after the server acknowledged the previous one, resends the packet in flight
// every 2 seconds and gives up after 11 resends, sends a heartbeat after 30 seconds without
// a send, notices that the machine slept (more than 180 seconds since the last send), and
// hands every received packet to DispatchCommand. Requests of the application
// channel (votes, feed) go out through the same queue, one whole request at a time. It waits only
// for something to happen: a queued or received packet, the next resend or heartbeat time, or a
// stop.
//
// When the connection ends (log-off request, the server's log-off notice, giving up, sleep,
// program exit) unsent chat and broadcast messages go back to their handlers as not sent,
// both queues are emptied, the session socket is closed and the main window is told.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>

#include "ConnectionClock.h"
#include "InboundPacket.h"
#include "PacketBuilder.h"
#include "Thread.h"

class CCommunicate;

class CProcessThread : public CThread {
 public:
  explicit CProcessThread(std::shared_ptr<CCommunicate> communicate);
  ~CProcessThread() override;

  static constexpr std::uint64_t kResendMs = 2000;
  static constexpr std::uint64_t kHeartbeatIdleMs = 30000;
  static constexpr std::uint64_t kSleepMs = 180000;
  static constexpr int kResendLimit = 10;
  static constexpr int kHeartbeatResendLimit = 75;

  // Wakes the thread (something was queued); any thread.
  void Wake() { m_signal->Notify(); }
  // An acknowledgement from the server (mSeqNum as received). When it matches the packet in
  // flight, the packet is done and the next one goes out at once, from the calling thread:
  // the receive thread hands acknowledgements over here directly, so that a send does not
  // wait for this thread to be scheduled. False when it does not match (it is ignored).
  bool OnAcknowledgement(std::uint32_t seqNum);
  // The number of packets (heartbeats included) the server has acknowledged on this
  // connection so far.
  std::uint64_t AcknowledgedCount();
  // Blocks until AcknowledgedCount reaches count or the deadline passes; false at the
  // deadline. For measurements that must not poll the connection: the waiting thread is woken
  // once, when the count is reached, not at every acknowledgement, so that it takes no core
  // from the connection's own threads meanwhile.
  bool WaitForAcknowledged(std::uint64_t count, std::chrono::steady_clock::time_point deadline);

 protected:
  void Run() override;
  void Stop() override;
  // Sends the heartbeat at once and keeps it in flight.
  virtual void SendHeartbeat();

  // An acknowledged (or, over TCP, completely sent) packet: parts of held commands are kept
  // until their message's last part; everything else is freed.
  void OnAcknowledged(PacketBytes packet);
  // Hands unsent chat and broadcast messages back to their handlers as not sent.
  void FailPending();
  // The server's log-off notice: shows its reason and ends the connection.
  void OnForcedLogoff(const InboundPacket& notice);
  // Empties both queues and the lists, and closes the session socket.
  void EndConnection();
  // When the session's queue is empty, moves the next request of the application channel
  // onto it, where it is numbered and sent like the session's own requests.
  void PumpAppChannel();
  // Connects the queues' wake-ups to this thread (and disconnects them).
  void AttachQueues();
  void DetachQueues();
  // Sends a packet on the session; false (logged with logText) when not all of it went out.
  bool Send(const PacketBytes& packet, const char16_t* logText);

  std::shared_ptr<CCommunicate> m_communicate;
  std::shared_ptr<CWakeSignal> m_signal = std::make_shared<CWakeSignal>();
  // Guards the packets in flight and the timer state below: the receive thread completes
  // acknowledgements while this thread queues, resends and ends.
  std::recursive_mutex m_flightMutex;
  std::deque<PacketBytes> m_outgoing;
  std::deque<PacketBytes> m_acknowledgedParts;

 private:
  enum class Outcome { kContinue, kEnd };
  Outcome OnReceived(const InboundPacket& packet);
  Outcome OnQueued(PacketBytes packet);
  // Reads the clock under the flight lock, so an acknowledgement handled meanwhile on the
  // receive thread cannot set the last-send time after the reading.
  Outcome OnTimers();
  // Milliseconds since the last send; a last-send time after now counts as no time passed.
  std::uint64_t SinceLastSend(std::uint64_t now) const;
  void GiveUp(int limit);
  void SleepTimeout();

  std::condition_variable_any m_acknowledgedChanged;
  std::uint64_t m_acknowledgedCount = 0;  // guarded by m_flightMutex
  // The lowest count a waiter waits for (none: the largest value); guarded by m_flightMutex.
  std::uint64_t m_acknowledgedWakeAt = std::numeric_limits<std::uint64_t>::max();
  int m_resendCount = 0;
  bool m_timerArmed = false;
  std::uint64_t m_lastSend = 0;
  bool m_haveAcknowledged = false;
  // The log-off went out behind an acknowledged packet: the connection ends at the next turn
  // of this thread, as when it goes out at once.
  bool m_logoffSent = false;  // guarded by m_flightMutex
  std::uint16_t m_lastAckCommand = 0;
  std::uint32_t m_lastAckSeq = 0;
  std::int64_t m_lastAckTime = 0;  // seconds since 1970
};

// The header fields of an outgoing packet (as built: big-endian).
std::uint16_t PacketCommand(const PacketBytes& packet);
std::uint32_t PacketSeqNum(const PacketBytes& packet);
// The session's own number of an outgoing packet (its counter, 0 for a heartbeat): mSeqNum
// without the login key. Logs show this number, never mSeqNum, which would give the key away.
std::uint32_t PacketMessageNumber(const PacketBytes& packet);
// The part flags of a part packet (0 when it is too short to have them).
std::uint16_t PacketPartFlags(const PacketBytes& packet);
