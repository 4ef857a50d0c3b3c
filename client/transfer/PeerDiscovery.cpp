/*
 * Finds a UDP path to another user and hands it over as a connected link. FindPath registers this
 * side's addresses, gets the peer's in return, then tries the peer's LAN addresses, its public
 * address and last the relay, each step with its own time limit. An address is allowed on the link
 * before an answer from it is awaited, and DiscoverPeer connects the link once FindPath has set
 * its peer. A stop during the waits here ends the search without a failure message.
 * TestLanConnection uses the same pieces for a LAN check alone.
 */
#include "PeerDiscovery.h"

#include <arpa/inet.h>

#include <vector>

#include "Communicate.h"
#include "LocalAddresses.h"
#include "Log.h"
#include "PeerDatagrams.h"
#include "PeerLink.h"
#include "ProxySettings.h"
#include "TcpRendezvous.h"
#include "TextConversions.h"
#include "TransferCancel.h"
#include "TransferLimits.h"

namespace {

enum class Step { kFound, kTimedOut, kStopped };

// The highest byte comes first, so 0xC0A80105 gives 192.168.1.5.
QString AddressText(std::uint32_t a) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(a >> 24)
      .arg((a >> 16) & 255)
      .arg((a >> 8) & 255)
      .arg(a & 255);
}

void LogAddresses(const PeerAddresses& a) {
  QString line;
  for (std::size_t i = 0; i < kPeerLanCount; ++i) {
    line += QStringLiteral("ip%1: %2  ").arg(i).arg(AddressText(a.lan[i]));
  }
  line += QStringLiteral("port: %1  wanip: %2  WanPort: %3  \r\n")
              .arg(a.lanPort)
              .arg(AddressText(a.publicAddress))
              .arg(a.publicPort);
  LogError(__FILE__, __LINE__, line);
}

// Sends the datagram to 'to' at the start and again at first, 2 first, 4 first, ... ms while
// waiting up to limitMs for a datagram that accept takes.
Step AskWithBackoff(PeerLink& link, std::span<const std::uint8_t> datagram, const sockaddr_in& to,
                    int limitMs, const std::function<bool(const PeerDatagram&)>& accept) {
  const std::int64_t start = TransferNowMs();
  // With limitMs 1000 the first threshold is 100, so the datagram goes out at 0, 100, 200, 400 and
  // 800 ms and the wait ends at 1000. The lower bound of 1 matters for a limit under 10, where a
  // threshold of 0 would stay 0 when doubled and cause a resend on each pass.
  std::int64_t threshold = std::max(limitMs / 10, 1);
  link.SendTo(datagram, to);
  PeerDatagram received;
  for (;;) {
    const std::int64_t waited = TransferNowMs() - start;
    if (waited >= limitMs) return Step::kTimedOut;
    if (waited >= threshold) {
      link.SendTo(datagram, to);
      threshold *= 2;
    }
    // The wait ends at the next resend, at the deadline or after a second, whichever is nearest.
    // After a long delay the doubled threshold may already have passed, which makes the step zero
    // or negative; the call below then waits 1 ms.
    const int step =
        static_cast<int>(std::min<std::int64_t>({threshold - waited, limitMs - waited, 1000}));
    const PeerLink::Wait wait = link.Receive(std::max(step, 1), received);
    if (wait == PeerLink::Wait::kStopped) return Step::kStopped;
    if (wait == PeerLink::Wait::kReceived && accept(received)) return Step::kFound;
  }
}

// Probes the targets each probeResendMs for limitMs: a probe from the peer is answered and
// opens the path, as does an answer (answering=false: a probe is answered without opening).
Step Probe(PeerLink& link, const std::vector<sockaddr_in>& targets, int limitMs, bool probesOpen) {
  const TransferLimits limits = GetTransferLimits();
  const auto probe = BuildPeerNotice(kPeerProbe);
  const std::int64_t start = TransferNowMs();
  // Being due at once, the first round of probes goes out before the first wait.
  std::int64_t nextSend = start;
  PeerDatagram received;
  for (;;) {
    const std::int64_t now = TransferNowMs();
    if (now - start >= limitMs) return Step::kTimedOut;
    if (now >= nextSend) {
      for (const sockaddr_in& target : targets)
        link.SendTo(probe, target);
      nextSend = now + limits.probeResendMs;
    }
    // Both differences are positive here, since the deadline was checked and nextSend was moved on
    // above. A datagram that arrives early does not bring the next round of probes forward.
    const int step =
        static_cast<int>(std::min<std::int64_t>(nextSend - now, start + limitMs - now));
    const PeerLink::Wait wait = link.Receive(std::max(step, 1), received);
    if (wait == PeerLink::Wait::kStopped) return Step::kStopped;
    if (wait != PeerLink::Wait::kReceived) continue;
    const auto message = ReadPeerMessage(received.Span());
    if (!message) continue;
    if (message->command == kPeerProbe) {
      // The answer goes to the address the probe really came from, which need not be the target
      // being probed. The peer may need this answer even when this side opens the path by the
      // probe itself.
      link.SendTo(BuildPeerAck(kPeerProbeAnswer, 0), received.from);
      if (probesOpen) {
        link.SetPeer(received.from);
        return Step::kFound;
      }
    } else if (message->command == kPeerProbeAnswer) {
      // An answer shows that a datagram got through in both directions, so it opens the path
      // whatever probesOpen says.
      link.SetPeer(received.from);
      return Step::kFound;
    }
  }
}

// After this side found the path the peer may still be waiting for an answer: its first
// probes can arrive before this side allowed its address, and it finds the path only by an
// answer to one of its own probes. The probes that come meanwhile are answered.
void AnswerLateProbes(PeerLink& link, int forMs) {
  const std::int64_t end = TransferNowMs() + forMs;
  PeerDatagram received;
  for (std::int64_t now = TransferNowMs(); now < end; now = TransferNowMs()) {
    // The loop condition keeps the remaining time above zero, so each wait is at least 1 ms and
    // ends no later than the deadline.
    const PeerLink::Wait wait = link.Receive(static_cast<int>(end - now), received);
    if (wait == PeerLink::Wait::kStopped) return;
    if (wait != PeerLink::Wait::kReceived) continue;
    const auto message = ReadPeerMessage(received.Span());
    if (message && message->command == kPeerProbe)
      link.SendTo(BuildPeerAck(kPeerProbeAnswer, 0), received.from);
  }
}

std::vector<sockaddr_in> LanTargets(const PeerAddresses& a) {
  std::vector<sockaddr_in> targets;
  for (const std::uint32_t address : a.lan) {
    // The list ends at the first zero entry: an address, a zero and another address give one
    // target. All targets share the peer's one LAN port.
    if (address == 0) break;
    targets.push_back(Ipv4Address(address, a.lanPort));
  }
  return targets;
}

void SendAll(PeerLink& link, const std::vector<sockaddr_in>& targets, std::uint16_t command) {
  for (const sockaddr_in& target : targets)
    link.SendTo(BuildPeerNotice(command), target);
}

// The registration and the peer's addresses from the login server.
std::optional<PeerAddresses> Register(PeerLink& link, const PeerRegistration& registration,
                                      const ServerEndpoint& server, int limitMs) {
  const sockaddr_in to = server.SocketAddress();
  link.Allow(to);
  std::optional<PeerAddresses> answer;
  const auto datagram = BuildPeerRegistration(registration);
  const Step step = AskWithBackoff(link, datagram, to, limitMs, [&](const PeerDatagram& d) {
    // A datagram from elsewhere, or one that does not read as addresses, is passed over and the
    // wait goes on with its resends unchanged.
    if (!SameAddress(d.from, to)) return false;
    answer = ReadPeerAddresses(d.Span());
    return answer.has_value();
  });
  if (step != Step::kFound) return std::nullopt;
  return answer;
}

void AllowPeer(PeerLink& link, const PeerAddresses& a) {
  for (const sockaddr_in& target : LanTargets(a))
    link.Allow(target);
  // A public port of 0 means the LAN port is used instead: with lanPort 5000 the public address is
  // allowed at 5000. FindPath builds its public target by the same rule, and the two must stay
  // alike, or the address probed would not be the one allowed.
  link.Allow(Ipv4Address(a.publicAddress, a.publicPort != 0 ? a.publicPort : a.lanPort));
}

std::optional<PeerRegistration> LocalRegistration(PeerLink& link, std::uint32_t ownId,
                                                  std::uint32_t peerId, std::uint32_t id,
                                                  bool sendLan,
                                                  const std::function<void(const QString&)>& fail) {
  const auto addresses = ListLocalAddresses();
  // No value means the query itself failed and the system's error text is logged; an empty list
  // means it worked but found no address. Both end the registration.
  if (!addresses || addresses->empty()) {
    if (fail) fail(QStringLiteral("获取本机地址失败"));
    LogError(__FILE__, __LINE__,
             addresses ? QStringLiteral("获取本机地址失败\r\n") : GetLastErrorText());
    return std::nullopt;
  }
  PeerRegistration registration;
  registration.ownId = ownId;
  registration.peerId = peerId;
  registration.transferId = id;
  // For a side that uses a proxy FindPath passes sendLan as false, and the LAN fields keep their
  // initial values.
  if (sendLan) std::copy(addresses->begin(), addresses->end(), registration.lan.begin());
  // The port belongs to the open socket, so both callers open the link before they come here.
  registration.lanPort = link.LocalPort();
  return registration;
}

// The rendezvous server when the same-domain mode is on and its address and both ports are
// known; a value still 0 is taken from the server table first (and the address logged).
std::optional<DirectTransferAddress> SameDomainRendezvous(const ServerTable& servers) {
  if (!UsesSameDomainServer()) return std::nullopt;
  DirectTransferAddress address = GetDirectTransferAddress();
  // One missing value replaces all three: an address with its TCP port but a UDP port of 0 is
  // taken anew as a whole.
  if (address.address == 0 || address.tcpPort == 0 || address.udpPort == 0) {
    address = TakeDirectTransferAddress(servers);
    LogError(__FILE__, __LINE__, u"tcpip:%lu tcpport:%u udpport:%u \r\n",
             static_cast<unsigned long>(address.address), static_cast<unsigned>(address.tcpPort),
             static_cast<unsigned>(address.udpPort));
  }
  // Without a complete set there is no rendezvous, and FindPath registers over UDP with the login
  // server instead.
  if (address.address == 0 || address.tcpPort == 0 || address.udpPort == 0) return std::nullopt;
  return address;
}

// Registers and finds the path; on success the link's peer is set (not yet connected).
std::optional<PeerPath> FindPath(PeerLink& link, const DiscoveryRequest& request,
                                 const std::function<void(const QString&)>& fail);

}  // namespace

void RunWithDiscoveredPeer(TransferCancel& cancel, const DiscoveryRequest& request,
                           const std::function<void(const QString&)>& fail,
                           const std::function<void(PeerLink&, bool windowed)>& dataPhase) {
  // The link lives on this stack frame, so dataPhase must finish its work with it before returning
  // and keep no reference. It is not called when no path was found.
  PeerLink link(cancel, __FILE__);
  if (const auto path = DiscoverPeer(link, request, fail)) dataPhase(link, path->Windowed());
}

std::optional<PeerPath> DiscoverPeer(PeerLink& link, const DiscoveryRequest& request,
                                     const std::function<void(const QString&)>& fail) {
  const auto path = FindPath(link, request, fail);
  if (!path) return std::nullopt;
  // Parts from any other source, even one the server announced, can no longer reach the file.
  if (!link.ConnectToPeer()) {
    LogError(__FILE__, __LINE__, u"connect: %s\r\n", GetLastErrorText());
    // Unlike LocalRegistration, this function and FindPath call fail without testing it, so
    // callers must pass a callable one.
    fail(QStringLiteral("建立连接失败"));
    return std::nullopt;
  }
  return path;
}

namespace {

std::optional<PeerPath> FindPath(PeerLink& link, const DiscoveryRequest& request,
                                 const std::function<void(const QString&)>& fail) {
  const TransferLimits limits = GetTransferLimits();
  if (!link.Open(true)) {
    fail(QStringLiteral("创建socket失败"));
    LogError(__FILE__, __LINE__, u"创建socket失败 %s\r\n", GetLastErrorText());
    return std::nullopt;
  }
  const auto registration = LocalRegistration(link, request.ownId, request.peerId,
                                              request.transferId, !request.proxy, fail);
  if (!registration) return std::nullopt;
  std::optional<PeerAddresses> peer;
  if (request.rendezvous) {
    LogError(__FILE__, __LINE__,
             request.folder ? u"文件夹TCP获取地址\r\n" : u"文件TCP获取地址\r\n");
    peer = RendezvousOverTcp(link, *registration, *request.rendezvous, fail);
    if (!peer) return std::nullopt;
  } else {
    LogError(__FILE__, __LINE__,
             request.folder ? u"文件夹UDP获取地址\r\n" : u"文件UDP获取地址\r\n");
    peer = Register(link, *registration, request.servers.login, limits.registerMs);
    if (!peer) {
      // Register gives no value both for a timeout and for a stop; the cancel flag tells them
      // apart, so that a stopped transfer reports no failure.
      if (link.IsCancelled()) return std::nullopt;
      fail(QStringLiteral("获取对方地址失败"));
      LogError(__FILE__, __LINE__, u"获取对方地址失败\r\n");
      return std::nullopt;
    }
    LogAddresses(*peer);
  }
  AllowPeer(link, *peer);
  // The path starts as a direct one; the relay flag from the peer's addresses is kept in it and
  // also decides below whether the relay may be tried.
  PeerPath path{false, peer->relayFlag};
  const std::vector<sockaddr_in> lan = LanTargets(*peer);
  // An empty LAN list or a proxy on this side skips the public address too, not just the LAN, and
  // leads straight to the relay. A side behind a proxy registers no LAN addresses of its own.
  if (!lan.empty() && !request.proxy) {
    Step step = Probe(link, lan, limits.lanPhaseMs, true);
    if (step == Step::kFound) return path;
    if (step == Step::kStopped) return std::nullopt;
    LogError(__FILE__, __LINE__, u"连接对方内网地址失败\r\n");
    // The peer is told that this phase is over before the next begins. Probe acts on probes and
    // their answers alone, so such a notice arriving there changes nothing.
    SendAll(link, lan, kPeerLanGivenUp);
    const std::vector<sockaddr_in> wan{
        Ipv4Address(peer->publicAddress, peer->publicPort != 0 ? peer->publicPort : peer->lanPort)};
    step = Probe(link, wan, limits.wanPhaseMs, true);
    if (step == Step::kFound) return path;
    if (step == Step::kStopped) return std::nullopt;
    SendAll(link, wan, kPeerWanGivenUp);
    LogError(__FILE__, __LINE__, u"连接对方外网地址失败\r\n");
  }
  const ServerEndpoint relay = request.servers.relayUdp;
  // With a flag of 0 there is no relay to fall back on, so the search fails here.
  if (peer->relayFlag == 0) {
    fail(QStringLiteral("建立连接失败"));
    return std::nullopt;
  }
  const auto relayFailed = [&] {
    LogError(__FILE__, __LINE__, u"连接代理服务器失败： %lu:%u\r\n",
             static_cast<unsigned long>(relay.address), static_cast<unsigned>(relay.port));
    fail(QStringLiteral("建立连接失败"));
    return std::nullopt;
  };
  // Checked before anything is sent, so an unconfigured relay fails at once and not after the
  // whole relay wait.
  if (relay.address == 0 || relay.port == 0) return relayFailed();
  const sockaddr_in relayAddress = relay.SocketAddress();
  link.Allow(relayAddress);
  PeerRelayRequest ask;
  ask.ownId = request.ownId;
  ask.peerId = request.peerId;
  ask.transferId = request.transferId;
  ask.size = request.size;
  // Text that cannot be converted becomes an empty account, and one longer than 259 bytes is cut:
  // 300 bytes leave the first 259. The digest below is cut at 35 in the same way.
  ask.account = WideToMultiByte(request.account).value_or(std::string()).substr(0, 259);
  ask.digest = request.digest.toStdString().substr(0, 35);
  std::uint32_t result = 0;
  const Step step = AskWithBackoff(
      link, BuildPeerRelayRequest(ask), relayAddress, limits.relayMs, [&](const PeerDatagram& d) {
        const auto m = ReadPeerMessage(d.Span());
        // The relay answers with the same command a peer uses for a probe, so the sender's address
        // has to be compared: a late answer from the peer must not pass for the relay's consent.
        if (!m || m->command != kPeerProbeAnswer || !SameAddress(d.from, relayAddress)) {
          return false;
        }
        // A refusal is accepted as an answer too, which ends the resends at once; the result is
        // judged after the wait, where anything but 1 counts as failure.
        result = m->result;
        return true;
      });
  if (step == Step::kStopped) return std::nullopt;
  if (step != Step::kFound || result != 1) return relayFailed();
  // The relay takes the peer's place on the link, so DiscoverPeer connects to it just as it would
  // to a direct address.
  link.SetPeer(relayAddress);
  path.relayed = true;
  return path;
}

}  // namespace

int TestLanConnection(std::uint32_t ownId, std::uint32_t peerId, bool longWait,
                      const std::function<void()>& reached) {
  const TransferLimits limits = GetTransferLimits();
  // The flag is local, so the caller cannot stop the test; the time limits bound its waits.
  TransferCancel never;
  PeerLink link(never, __FILE__);
  if (!link.Open(false)) {
    LogError(__FILE__, __LINE__, GetLastErrorText());
    return 0;
  }
  // No transfer exists yet, so the id is 0, and without a fail function problems are logged but
  // not reported.
  const auto registration = LocalRegistration(link, ownId, peerId, 0, true, nullptr);
  if (!registration) return 0;
  const auto communicate = CCommunicate::Main();
  if (!communicate) return 0;
  const auto peer = Register(link, *registration, communicate->Servers().login,
                             longWait ? limits.lanTestLongMs : limits.lanTestMs);
  if (!peer) {
    LogError(__FILE__, __LINE__, u"获取对方地址失败\r\n");
    return 0;
  }
  LogAddresses(*peer);
  AllowPeer(link, *peer);
  // A probe from the peer does not count here: success needs an answer to one of this side's own
  // probes.
  if (Probe(link, LanTargets(*peer), limits.lanPhaseMs, false) == Step::kFound) {
    // The caller hears of the success before the late probes are served, since that takes two more
    // resend intervals.
    if (reached) reached();
    // The peer's next probe comes within one resend interval.
    AnswerLateProbes(link, 2 * limits.probeResendMs);
    return 1;
  }
  LogError(__FILE__, __LINE__, u"连接对方内网地址失败\r\n");
  return 0;
}

DiscoveryRequest SignedInDiscoveryRequest(std::uint32_t ownId, std::uint32_t peerId,
                                          std::uint32_t transferId, std::uint64_t size,
                                          bool folder) {
  DiscoveryRequest request;
  request.ownId = ownId;
  request.peerId = peerId;
  request.transferId = transferId;
  request.size = size;
  request.proxy = GetProxySettings().kind != ProxySettings::kNone;
  request.folder = folder;
  // Without the main communication object the servers, account and digest keep their initial
  // values and the request is still returned.
  if (const auto communicate = CCommunicate::Main()) {
    request.servers = communicate->Servers();
    request.account = communicate->GetAccount();
    request.digest = communicate->GetPasswordHash();
  }
  // This has to come after the servers are filled in, because missing rendezvous values are taken
  // from that table.
  request.rendezvous = SameDomainRendezvous(request.servers);
  return request;
}
