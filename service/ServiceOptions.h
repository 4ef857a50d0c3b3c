#pragma once
// What the command line sets: the directory, the ports and the protocol timings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "SignInThrottle.h"

struct ServiceOptions {
  std::string dbPath;
  std::string fixturePath;  // empty: the demo organisation
  // Keep the demo's waiting messages for alice (DemoMessages.h) when the service starts.
  bool demoMessages = false;
  // 0 binds any free port.
  std::uint16_t routePort = 0;
  std::uint16_t loginPort = 0;  // UDP and TCP on the same number
  std::uint16_t qrPort = 0;
  std::uint16_t phonePort = 0;
  std::uint16_t httpPort = 0;         // the web interfaces (HttpServer)
  std::uint16_t avatarPort = 0;       // the avatar text protocol (AvatarServer)
  std::uint16_t fileRelayPort = 0;    // the file relay of peer transfers (PeerRendezvous)
  std::uint16_t attachmentPort = 0;   // the attachment server (route entry 9)
  std::uint16_t offlineFilePort = 0;  // the offline-file server (route entry 2)
  std::uint16_t voicePort = 0;        // the SIP voice server, UDP (VoiceServer)
  // Where the file servers keep their files; empty: beside the directory file, "<db>.files".
  std::string fileFolder;
  // The largest attachment an upload may carry (larger: result 2).
  std::uint64_t attachmentLimit = 100ull << 20;
  // The largest offline file (larger: result 2 with this limit).
  std::uint64_t offlineFileLimit = 2ull << 30;
  // An offline file older than this is gone for its receivers (result 2).
  std::int64_t offlineFileLifetimeSeconds = 7 * 86400;
  // The bytes a second a download of an offline file is sent at, as a slow line would carry
  // them; 0: as fast as the connection takes them.
  std::uint64_t offlineFileRate = 0;
  // The relay flag of the peer-address answer (32): 0 no relay, 1 relay and windowed direct
  // paths, 2 relay and stop-and-wait on every path.
  std::uint32_t peerRelayFlag = 1;
  // The text the web-mail and organisation-name checksums end with; the same default as the
  // client's [web] WebSalt.
  std::string webSalt = "Vx7#qLp2!zR9@mK4$tB6";
  // A packet in flight is resent after this long without its acknowledgement ...
  std::int64_t resendMs = 2000;
  // ... at most this many times; then the session is given up.
  int maxResends = 10;
  // A session (or a QR session) without any datagram for this long ends.
  std::int64_t sessionTimeoutMs = 180000;
  // A TCP connection (login, phone hook, avatar) that sends nothing for this long is closed; a
  // signed-in client's keep-alives come far more often.
  std::int64_t idleTimeoutMs = 180000;
  // A TCP login connection that has not signed in this long after it was accepted is closed,
  // whatever it sent meanwhile: a login packet trickled a byte at a time holds no connection
  // beyond this.
  std::int64_t signInTimeoutMs = 10000;
  // The TCP login connections one IPv4 address may hold at a time; a further one is closed at
  // once.
  std::size_t loginConnectionsPerAddress = 16;
  // How repeated wrong credentials are slowed (SignInThrottle).
  SignInThrottle::Rule signInRule;
  // A TCP connection whose peer lets more than this many bytes of output wait is dropped.
  std::size_t maxPendingOutput = 1 << 20;
  // An HTTP request must arrive whole within this long after its connection was accepted.
  int httpRequestTimeoutMs = 2000;
  // The lowest protocol level a client's login request may carry; an older client is
  // refused with reason 8 (version too old).
  std::uint32_t clientLevel = 18;
  // A QR code not confirmed within this long expires (20007).
  std::int64_t qrCodeLifetimeMs = 120000;
  // A confirmed QR sign-in's token must be used within this long.
  std::int64_t tokenLifetimeMs = 120000;
};
