#pragma once
// The stand-in service: route, login (UDP and TCP), QR and test-hook servers on 127.0.0.1,
// served by one thread in a poll loop.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "AcceptGate.h"
#include "AssistRelay.h"
#include "AvatarServer.h"
#include "Directory.h"
#include "FileServers.h"
#include "HttpServer.h"
#include "LoginServer.h"
#include "OneTimeTokens.h"
#include "PeerRendezvous.h"
#include "PeerTcpRendezvous.h"
#include "PhoneHook.h"
#include "QrServer.h"
#include "RouteServer.h"
#include "ServiceOptions.h"
#include "ServiceTransport.h"
#include "VoiceCredentials.h"
#include "VoiceServer.h"
#include "WebSite.h"

class StandinService : private ServiceTransport {
 public:
  // Opens the directory. Throws std::runtime_error.
  explicit StandinService(ServiceOptions options);
  ~StandinService() override;
  StandinService(const StandinService&) = delete;
  StandinService& operator=(const StandinService&) = delete;

  // Binds every socket. Throws std::runtime_error.
  void Open();
  const ServicePorts& Ports() const { return m_ports; }
  // The ports of the web interfaces and of the avatar server (after Open).
  std::uint16_t HttpPort() const { return m_httpPort; }
  std::uint16_t AvatarPort() const { return m_avatarPort; }
  // The accounts signed in through the web-mail landing page.
  std::vector<std::string> WebMailSignIns() const { return m_web->WebMailSignIns(); }
  // Serves until Stop() is called or stopFd (when given) becomes readable.
  void Run(int stopFd = -1);
  // Ends Run from any thread.
  void Stop();

 private:
  struct Connection {
    enum Kind { kLogin, kPhone } kind = kLogin;
    int fd = -1;
    std::uint32_t peerAddress = 0;
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> output;  // at most options.maxPendingOutput bytes
    bool closing = false;              // close once the output is out
    std::int64_t heard = 0;            // when it was accepted or last sent something
    // A login connection not signed in yet: when it is closed unless it has signed in.
    std::optional<std::int64_t> signInBy;
  };

  void SendLoginDatagram(const sockaddr_in& to, std::span<const std::uint8_t> bytes) override;
  void SendQrDatagram(const sockaddr_in& to, std::span<const std::uint8_t> bytes) override;
  void SendStreamPacket(int connection, std::span<const std::uint8_t> packet) override;
  void CloseStream(int connection) override;

  void ReadDatagrams(int fd, int which, std::int64_t now);
  void SendPeerDatagrams(const std::vector<PeerRendezvous::Outgoing>& out);
  void Accept(int listenFd, AcceptGate& gate, Connection::Kind kind, std::int64_t now);
  // Whether the address holds options.loginConnectionsPerAddress login connections already.
  bool AddressFull(std::uint32_t peerAddress) const;
  // Closes the connections that sent nothing for options.idleTimeoutMs, and the login
  // connections not signed in within options.signInTimeoutMs of their acceptance.
  void CloseStaleConnections(std::int64_t now);
  // The earliest time a timer, a stale connection or a resting listener needs the loop.
  std::optional<std::int64_t> NextDeadline(std::int64_t now) const;
  void ReadConnection(int id, std::int64_t now);
  void Write(Connection& connection, std::span<const std::uint8_t> bytes);
  void Flush(Connection& connection);
  void CloseConnection(int id);

  ServiceOptions m_options;
  ServicePorts m_ports;
  std::unique_ptr<Directory> m_directory;
  OneTimeTokens m_tokens;
  RouteServer m_route;
  LoginServer m_login;
  QrServer m_qr;
  PhoneHook m_hook;
  PeerRendezvous m_peers;
  PeerTcpRendezvous m_rendezvousTcp;
  // The web interfaces and the avatar server run threads of their own, with their own
  // connections to the directory file; they stop before the directory closes.
  std::unique_ptr<WebSite> m_web;
  HttpServer m_http;
  AvatarServer m_avatar;
  FileServers m_files;
  // The SIP voice server, on a thread of its own, with the secrets the login server leaves.
  VoiceCredentials m_voiceCredentials;
  VoiceServer m_voice{m_voiceCredentials};
  // The remote-assistance relay: its keys are the assistances the login server saw accepted.
  AssistRelay m_assistRelay;
  std::uint16_t m_httpPort = 0;
  std::uint16_t m_avatarPort = 0;

  int m_wake = -1;  // eventfd
  // Where ReadDatagrams takes each datagram (a relay forwards many per second).
  std::vector<std::uint8_t> m_datagram = std::vector<std::uint8_t>(65536);
  int m_routeUdp = -1;
  int m_loginUdp = -1;
  int m_loginTcp = -1;
  int m_qrUdp = -1;
  int m_fileRelayUdp = -1;
  int m_rendezvousUdp = -1;
  int m_phoneTcp = -1;
  AcceptGate m_loginGate{"login"};
  AcceptGate m_phoneGate{"phone"};
  std::map<int, Connection> m_connections;  // by connection id
  int m_nextConnection = 1;
};
