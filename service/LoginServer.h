#pragma once
// The login server: signs clients in (3 with a password credential, 219 with a QR token) over
// UDP and TCP, and keeps their sessions. An account has one session: a sign-in from
// elsewhere sends the older one the log-off notice with reason 6. What a signed-in client
// sends goes to the request families, which answer through this server as their hub.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Directory.h"
#include "OneTimeTokens.h"
#include "PacketBuilder.h"
#include "ServiceHub.h"
#include "ServiceOptions.h"
#include "ServiceTransport.h"
#include "Session.h"
#include "SignInThrottle.h"

class RequestFamilies;
class VoiceCredentials;

class LoginServer : private ServiceHub {
 public:
  // Log-off reason of a session replaced by a sign-in elsewhere.
  static constexpr std::uint32_t kReplacedReason = 6;

  LoginServer(Directory& directory, OneTimeTokens& tokens, ServiceTransport& transport,
              const ServiceOptions& options);
  // Where a user who signs in with the password digest leaves the voice server's secret, kept
  // until the last session ends (null: nowhere).
  void SetVoiceCredentials(VoiceCredentials* credentials) { m_voiceCredentials = credentials; }
  // The voice server that call invitations name (address in host order).
  void SetVoiceServer(std::uint32_t address, std::uint16_t port);
  ~LoginServer() override;

  void OnDatagram(const std::uint8_t* data, std::size_t length, const sockaddr_in& from,
                  std::int64_t now);
  // One packet (without CR LF) of a TCP connection from the peer's IPv4 address.
  void OnStreamPacket(int connection, const std::uint8_t* data, std::size_t length,
                      std::uint32_t peerAddress, std::int64_t now);
  void OnStreamClosed(int connection);
  // Whether the TCP connection carries a signed-in session.
  bool StreamSignedIn(int connection) const;

  void OnTimer(std::int64_t now);
  std::optional<std::int64_t> NextDeadline() const;

  // For the test hook. Each returns the number of sessions of the account it reached.
  int Logoff(const std::string& account, std::uint32_t reason, std::int64_t now);
  int Push(const std::string& account, std::uint16_t command, std::span<const std::uint8_t> body,
           std::int64_t now);
  // "udp|tcp <messages handled> <last command> <last body length> <last body md5>" of the
  // account's open session, or nothing.
  std::optional<std::string> Describe(const std::string& account) const;
  // " <command> <command> ..." of the messages the account's open session handled, in order
  // (the first 4096), or nothing.
  std::optional<std::string> HandledCommands(const std::string& account) const;
  // Where accepted assistances' ids go as the remote-assistance relay's session keys.
  void SetAssistKeys(std::function<void(std::uint64_t key, bool open)> keys);
  // A test-hook command for the request families: the first family's answer, or nothing.
  std::optional<std::string> FamilyHook(const std::vector<std::string>& words, std::int64_t now);

 private:
  struct Entry;
  struct Ended {
    std::uint32_t userId = 0;
    SignedInTerminal terminal;
  };

  // HandleLogin, or a refusal (5) when it failed (the directory, the random source).
  PacketBytes CheckedLogin(const std::uint8_t* data, std::size_t length, std::uint32_t peerAddress,
                           Session::Transport transport, const sockaddr_in* udpPeer, int connection,
                           std::int64_t now);
  PacketBytes HandleLogin(const std::uint8_t* data, std::size_t length, std::uint32_t peerAddress,
                          Session::Transport transport, const sockaddr_in* udpPeer, int connection,
                          std::int64_t now);
  void Handle(Entry& entry, const InboundPacket& message);
  void RemoveFinished();
  // Tells the families about a login accepted by HandleLogin, once its reply went out.
  void AnnounceSignIn();
  // Tells the families about sessions that ended, and about users whose last open session is
  // gone.
  void AnnounceSignOuts(const std::vector<Ended>& ended);

  int SendTo(std::uint32_t userId, std::uint16_t command,
             std::span<const std::uint8_t> body) override;
  int Answer(std::uint16_t command, std::span<const std::uint8_t> body) override;
  int SendToOtherSessions(std::uint32_t userId, std::uint16_t command,
                          std::span<const std::uint8_t> body) override;
  int LogOffOtherSessions(std::uint32_t userId, std::uint32_t reason) override;
  // Sends the log-off notice with the reason to the open sessions chosen; how many there were.
  int LogOffSessions(const std::function<bool(const Entry&)>& chosen, std::uint32_t reason);
  // Sends to the user's sessions other than `skipped` (null: all of them).
  int SendToSessions(std::uint32_t userId, const Session* skipped, std::uint16_t command,
                     std::span<const std::uint8_t> body);
  std::vector<SignedInTerminal> Terminals(std::uint32_t userId) const override;
  bool LogOffTerminal(std::uint32_t userId, std::uint32_t loginId, std::uint32_t reason) override;
  bool IsOnline(std::uint32_t userId) const override;
  std::vector<std::uint32_t> OnlineUsers() const override;
  Directory& GetDirectory() override { return m_directory; }
  std::int64_t Now() const override { return m_now; }
  void NumberAcknowledgement(std::uint64_t messageId, std::uint32_t time) override;

  Directory& m_directory;
  OneTimeTokens& m_tokens;
  ServiceTransport& m_transport;
  VoiceCredentials* m_voiceCredentials = nullptr;
  const ServiceOptions& m_options;
  SignInThrottle m_throttle;
  std::vector<std::unique_ptr<Entry>> m_sessions;
  std::unique_ptr<RequestFamilies> m_families;
  Session* m_signedIn = nullptr;  // accepted by HandleLogin, not yet announced
  std::int64_t m_now = 0;
  // Login ids of sessions count up from here, above every user id.
  std::uint32_t m_nextLoginId = 0x70000001;
  // The session whose message the families are handling, or that signed in while they hear
  // of it.
  Session* m_handling = nullptr;
};
