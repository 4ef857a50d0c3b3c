#pragma once
// The remote-assistance relay (TCP): every connection opens with a register message for a
// session key the service handed to an accepted assistance. The relay acknowledges it, pairs
// the viewer's and the helped side's control connections and passes their session messages
// to each other in the order the receiver reads, tells the viewer to go relayed once both
// sides gave the direct attempt up, joins the two input connections (passed unchanged) and the
// two frame connections (frame messages and heartbeats turned into the order the viewer reads)
// and ends a session when the viewer ends it or a control connection goes. A key it was not
// given is refused: the connection closes unanswered.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>

#include "AssistRelayWire.h"
#include "StreamListener.h"

class AssistRelay {
 public:
  AssistRelay();
  ~AssistRelay();

  std::uint16_t Start(std::uint16_t port);
  void Stop();
  // A session key the service handed out and the peer accepted.
  void Admit(std::uint64_t key);
  void Forget(std::uint64_t key);
  // Test switch: the peer addresses the helped side tells are passed with ports nothing
  // listens on, so that the direct attempt fails and the session goes relayed.
  void SetFailDirect(bool fail);
  // Test hook: called with the helped side's advertised address and ports when it says they
  // listen, before the viewer hears of it (a test connects there first, as an intruder would).
  using DirectTap =
      std::function<void(std::uint32_t address, std::uint16_t inputPort, std::uint16_t framePort)>;
  void SetDirectTap(DirectTap tap);

 private:
  struct Link;
  struct Pair;

  void Serve(int fd);
  void Serve(const std::shared_ptr<Link>& link, const AssistRelayWire::Registration& registration);
  void ServeControl(const std::shared_ptr<Link>& link, std::uint64_t key, std::uint16_t role);
  void ServeInput(const std::shared_ptr<Link>& link, std::uint64_t key, std::uint16_t role);
  void ServeFrames(const std::shared_ptr<Link>& link, std::uint64_t key, std::uint16_t role);
  // Sends a control message to the side of the role, or keeps it until that side comes.
  void Deliver(std::uint64_t key, std::uint16_t role, const AssistRelayWire::Bytes& message);
  std::shared_ptr<Link> Peer(std::uint64_t key, std::uint16_t kind, std::uint16_t role);
  void EndSession(std::uint64_t key);

  std::mutex m_lock;
  std::set<std::uint64_t> m_admitted;
  std::map<std::uint64_t, std::shared_ptr<Pair>> m_pairs;
  bool m_failDirect = false;
  DirectTap m_directTap;
  StreamListener m_listener;
};
