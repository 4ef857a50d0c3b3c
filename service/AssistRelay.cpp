/*
 * Each Serve call blocks for the whole life of its connection, and connections of one session find
 * each other through m_pairs, keyed by the session key. A connection registers, takes its slot in
 * the pair and then runs the loop for its kind, which reads from its own link and writes to the
 * peer's. m_lock guards the pairs, the admitted keys and the test settings; it may be held while a
 * link's send lock is taken, never the other way round. Losing a control connection ends the
 * session, while losing an input or frame connection just empties its slot.
 */
#include "AssistRelay.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "AssistRelayWire.h"
#include "ByteOrder.h"
#include "ServiceLog.h"

namespace {

using namespace AssistRelayWire;

constexpr std::uint16_t kControl = 0;
constexpr std::uint16_t kInput = 1;
constexpr std::uint16_t kFrame = 2;
constexpr std::uint16_t kViewer = 0;
constexpr std::uint16_t kHelped = 1;
constexpr std::uint16_t kRegistered = 100;
constexpr std::uint16_t kListeningSub = 102;
constexpr std::uint16_t kDirectFailedSub = 103;
constexpr std::uint16_t kUseRelay = 200;
constexpr std::uint16_t kIncompatible = 201;
constexpr std::uint16_t kSignalDirectFailed = 24;
constexpr std::uint16_t kHeartbeat = 3;
constexpr std::uint16_t kEnd = 23;
constexpr std::uint16_t kPeerAddresses = 22;
constexpr int kRegisterWaitMs = 10000;
// Control messages kept for a side that has not come yet.
constexpr std::size_t kWaitingMessages = 32;

// Reads exactly length bytes; the first byte waited for at most waitMs (-1: no limit).
bool ReadExactly(int fd, std::uint8_t* buffer, std::size_t length, int waitMs = -1) {
  // Timeout, end of stream and error all give false. A length of 0 gives true without touching the
  // socket, which ServeInput needs for messages that are only a header.
  std::size_t done = 0;
  while (done < length) {
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, done == 0 ? waitMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::recv(fd, buffer + done, length - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

struct AssistRelay::Link {
  explicit Link(int descriptor) : fd(descriptor) {}
  bool Send(std::span<const std::uint8_t> bytes) {
    // Held for the whole message, so that messages sent by different connections' loops cannot mix
    // when ::send takes only part of the bytes.
    std::lock_guard lock(send);
    if (closed) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE could end the
      // process.
      const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    return true;
  }
  // Wakes a read blocked on the socket, so its loop ends and Serve returns; the descriptor itself
  // stays open here.
  void Shut() { ::shutdown(fd, SHUT_RDWR); }
  // Set before the listener closes the descriptor, which may then be reused.
  void Close() {
    // Waits out a Send in progress, so none is still writing when the descriptor is closed; later
    // ones see closed and return false.
    std::lock_guard lock(send);
    closed = true;
  }
  int fd;
  std::mutex send;
  bool closed = false;
};

struct AssistRelay::Pair {
  // Indexed by kind, then role: links[kFrame][kHelped] is links[2][1]. ReadRegistration rejects
  // values outside these bounds.
  std::shared_ptr<Link> links[3][2];
  // Control messages for a side whose control connection has not come yet.
  std::vector<AssistRelayWire::Bytes> waiting[2];
  // The helped side's address and ports as its command 22 told them.
  std::uint8_t advertised[8] = {};
  // All three must be set before the relay sends kUseRelay; ServeControl then clears them, so
  // another round needs three new reports.
  bool viewerGaveUp = false;
  bool viewerSignalled = false;
  bool helpedSignalled = false;
};

AssistRelay::AssistRelay() : m_listener("assist relay", [this](int fd) { Serve(fd); }) {}

AssistRelay::~AssistRelay() {
  Stop();
}

std::uint16_t AssistRelay::Start(std::uint16_t port) {
  return m_listener.Start(port);
}

void AssistRelay::Stop() {
  m_listener.Stop();
}

void AssistRelay::Admit(std::uint64_t key) {
  std::lock_guard lock(m_lock);
  m_admitted.insert(key);
}

// Only new connections are refused afterwards; a session already paired runs on.
void AssistRelay::Forget(std::uint64_t key) {
  std::lock_guard lock(m_lock);
  m_admitted.erase(key);
}

void AssistRelay::SetDirectTap(DirectTap tap) {
  std::lock_guard lock(m_lock);
  m_directTap = std::move(tap);
}

void AssistRelay::SetFailDirect(bool fail) {
  std::lock_guard lock(m_lock);
  m_failDirect = fail;
}

std::shared_ptr<AssistRelay::Link> AssistRelay::Peer(std::uint64_t key, std::uint16_t kind,
                                                     std::uint16_t role) {
  std::lock_guard lock(m_lock);
  const auto found = m_pairs.find(key);
  // role ^ 1 is the other side: 0 gives 1 and 1 gives 0. The shared pointer keeps the Link alive
  // after the lock is released, and Send checks whether it was closed meanwhile.
  return found == m_pairs.end() ? nullptr : found->second->links[kind][role ^ 1];
}

void AssistRelay::EndSession(std::uint64_t key) {
  std::shared_ptr<Pair> pair;
  {
    std::lock_guard lock(m_lock);
    const auto found = m_pairs.find(key);
    if (found == m_pairs.end()) return;
    pair = found->second;
    // Once the pair is out of the map, no other call can reach its links through the key, so they
    // are shut below without the lock.
    m_pairs.erase(found);
  }
  for (auto& kind : pair->links)
    for (auto& link : kind)
      if (link) link->Shut();
}

void AssistRelay::Serve(int fd) {
  std::uint8_t first[kRegisterSize];
  if (!ReadExactly(fd, first, sizeof first, kRegisterWaitMs)) return;
  const std::optional<Registration> registration = ReadRegistration(first);
  if (!registration) {
    ServiceLog("assist relay: a connection without a register message closed");
    return;
  }
  const auto link = std::make_shared<Link>(fd);
  {
    std::lock_guard lock(m_lock);
    if (!m_admitted.contains(registration->key)) {
      ServiceLog("assist relay: a key not handed out refused");
      return;
    }
  }
  // Tested after the key, so only a connection with an admitted key gets any answer.
  if (registration->version != kVersionMark) {
    link->Send(RelayControl(registration->key, registration->kind, kIncompatible));
    return;
  }
  {
    std::lock_guard lock(m_lock);
    std::shared_ptr<Pair>& pair = m_pairs[registration->key];
    if (!pair) pair = std::make_shared<Pair>();
    std::shared_ptr<Link>& slot = pair->links[registration->kind][registration->role];
    if (slot) {
      ServiceLog("assist relay: a second connection of one kind and role refused");
      // Leaving before the inner Serve matters: for a control connection that call would finish
      // with EndSession and tear down the first connection's session.
      return;
    }
    slot = link;
    // m_lock stays held while sending, so Deliver cannot put a newer message ahead of the
    // acknowledgement or of the kept ones.
    if (registration->kind == kControl) {
      // Acknowledged first, then what the peer sent meanwhile, in order.
      if (!link->Send(RelayControl(registration->key, kControl, kRegistered))) return;
      for (const Bytes& message : pair->waiting[registration->role])
        link->Send(message);
      pair->waiting[registration->role].clear();
    }
  }
  Serve(link, *registration);
  link->Close();
}

void AssistRelay::Serve(const std::shared_ptr<Link>& link, const Registration& registration) {
  // Control links were acknowledged when they took their slot; the other kinds are acknowledged
  // here.
  if (registration.kind != kControl &&
      !link->Send(RelayControl(registration.key, registration.kind, kRegistered)))
    return;
  switch (registration.kind) {
    case kControl:
      ServeControl(link, registration.key, registration.role);
      EndSession(registration.key);
      return;
    case kInput:
      ServeInput(link, registration.key, registration.role);
      break;
    default:
      ServeFrames(link, registration.key, registration.role);
      break;
  }
  std::lock_guard lock(m_lock);
  const auto found = m_pairs.find(registration.key);
  // The session may have ended and a new pair been made under the same key, so the slot is cleared
  // only if it still holds this link.
  if (found != m_pairs.end() && found->second->links[registration.kind][registration.role] == link)
    found->second->links[registration.kind][registration.role].reset();
}

void AssistRelay::ServeControl(const std::shared_ptr<Link>& link, std::uint64_t key,
                               std::uint16_t role) {
  std::uint8_t message[kLongestControl];
  for (;;) {
    if (!ReadExactly(link->fd, message, kPrefix)) return;
    // The length covers the whole message, prefix included. It must leave room for the command and
    // fit the buffer before the rest is read into it.
    const std::size_t length = LoadU16BE(message);
    if (length < kPrefix + 2 || length > kLongestControl) return;
    if (!ReadExactly(link->fd, message + kPrefix, length - kPrefix)) return;
    std::optional<ControlMessage> control = ReadControl(std::span(message, length));
    if (!control) return;
    if (control->channel == 2 && control->command == kHeartbeat) continue;
    // Only the viewer can end a session: it gets the command back and the return leads to
    // EndSession. The same command from the helped side is dropped and the loop goes on.
    if (control->channel == 2 && control->command == kEnd) {
      if (role == kViewer) {
        link->Send(SessionCommand(kEnd));
        return;
      }
      continue;
    }
    // Decisions are made under the lock and carried out after it, because Deliver takes m_lock
    // itself and the tap is outside code that may call back into the relay.
    bool useRelay = false;
    DirectTap tap;
    std::uint8_t advertised[8] = {};
    {
      std::lock_guard lock(m_lock);
      const auto found = m_pairs.find(key);
      if (found == m_pairs.end()) return;
      Pair& pair = *found->second;
      if (control->channel == 1 && control->command == kDirectFailedSub && role == kViewer)
        pair.viewerGaveUp = true;
      if (control->channel == 0 && control->command == kSignalDirectFailed)
        (role == kViewer ? pair.viewerSignalled : pair.helpedSignalled) = true;
      useRelay = pair.viewerGaveUp && pair.viewerSignalled && pair.helpedSignalled;
      // Cleared in the same locked step that saw all three, so just one of the two control loops
      // sends kUseRelay for a round.
      if (useRelay) pair.viewerGaveUp = pair.viewerSignalled = pair.helpedSignalled = false;
      if (control->channel == 2 && control->command == kPeerAddresses &&
          control->delivered.size() >= 32) {
        // Bytes 24 to 31 hold the address and two ports, still big-endian. They are copied before
        // the test switch zeroes the ports, so the tap gets the real ones.
        std::copy_n(control->delivered.data() + 24, 8, pair.advertised);
        if (m_failDirect) {
          StoreU16BE(control->delivered.data() + 28, 0);
          StoreU16BE(control->delivered.data() + 30, 0);
        }
      }
      if (control->channel == 1 && control->command == kListeningSub && role == kHelped) {
        tap = m_directTap;
        std::copy_n(pair.advertised, 8, advertised);
      }
    }
    if (tap) tap(LoadU32BE(advertised), LoadU16BE(advertised + 4), LoadU16BE(advertised + 6));
    // The message that completed the three reports ends here and is not passed to the peer.
    if (useRelay) {
      Deliver(key, kViewer, RelayControl(key, kControl, kUseRelay));
      continue;
    }
    // Signals 24 were counted above; the peers learn of the failure from the relay's 200.
    if (control->channel == 0 && control->command == kSignalDirectFailed) continue;
    Deliver(key, role ^ 1, control->delivered);
  }
}

// Both control loops can send to the same side, and m_lock keeps their messages whole and in
// order. With no connection for that side, up to kWaitingMessages are kept and later ones are
// dropped; nothing is kept once the session is gone.
void AssistRelay::Deliver(std::uint64_t key, std::uint16_t role, const Bytes& message) {
  std::lock_guard lock(m_lock);
  const auto found = m_pairs.find(key);
  if (found == m_pairs.end()) return;
  Pair& pair = *found->second;
  if (const auto& link = pair.links[kControl][role]) {
    link->Send(message);
  } else if (pair.waiting[role].size() < kWaitingMessages) {
    pair.waiting[role].push_back(message);
  }
}

void AssistRelay::ServeInput(const std::shared_ptr<Link>& link, std::uint64_t key,
                             std::uint16_t role) {
  std::uint8_t message[kLongestControl];
  for (;;) {
    if (!ReadExactly(link->fd, message, 16)) return;
    const std::size_t length = LoadU16BE(message);
    if (length < 16 || length > kLongestControl) return;
    // The body is read even when the message is then dropped; otherwise the next read would start
    // in the middle of it.
    if (!ReadExactly(link->fd, message + 16, length - 16)) return;
    // The helped side's heartbeats end here; the viewer's events pass unchanged.
    if (role != kViewer) continue;
    // Without a peer connection the event is dropped, not kept: late input would act on a screen
    // that has changed.
    if (const auto peer = Peer(key, kInput, role)) peer->Send(std::span(message, length));
  }
}

void AssistRelay::ServeFrames(const std::shared_ptr<Link>& link, std::uint64_t key,
                              std::uint16_t role) {
  const Read read = [fd = link->fd](std::uint8_t* buffer, std::size_t length) {
    return ReadExactly(fd, buffer, length);
  };
  Bytes delivered;
  for (;;) {
    if (role == kViewer) {
      // The viewer's heartbeats end here.
      std::uint8_t head[16];
      if (!ReadExactly(link->fd, head, sizeof head)) return;
      const std::size_t length = LoadU16BE(head);
      if (length < 16 || length > kLongestControl) return;
      std::uint8_t rest[kLongestControl];
      // Read only to be thrown away, which keeps the stream aligned on the next header.
      if (length > 16 && !ReadExactly(link->fd, rest, length - 16)) return;
      continue;
    }
    const FrameResult result = ReadFrameMessage(read, delivered);
    if (result == FrameResult::kUnsound) ServiceLog("assist relay: an unsound frame message");
    // After an unsound message the start of the next one is unknown, so the connection cannot go
    // on.
    if (result != FrameResult::kMessage) return;
    if (const auto peer = Peer(key, kFrame, role)) peer->Send(delivered);
  }
}
