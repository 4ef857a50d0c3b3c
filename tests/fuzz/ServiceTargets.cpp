// The stand-in service's readers of what clients send as fuzz targets: the route server's
// queries, the login server's sign-in requests and a signed-in session's requests (which the
// request families read), the QR server's datagrams, the test hook's command lines, the HTTP
// request reader with the web interfaces behind it, and the avatar server's lines. The
// servers run in the test process without sockets: what they send is dropped, and their clock
// advances with every input.

#include <QTemporaryDir>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>

#include "AvatarConversation.h"
#include "AvatarTable.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "HttpServer.h"
#include "LoginServer.h"
#include "OneTimeTokens.h"
#include "PacketCommands.h"
#include "PhoneHook.h"
#include "QrServer.h"
#include "RouteServer.h"
#include "ServiceTestClient.h"
#include "WebSite.h"

namespace {

constexpr const char* kAccount = "alice@demo.pelquardo";
constexpr const char* kPassword = "demo1234";
constexpr std::int64_t kStepMs = 250;  // the servers' clock per input

FuzzBytes Text(std::string_view text) {
  return FuzzBytes(text.begin(), text.end());
}

// What the servers send goes nowhere, except that the answer to a sign-in on the stream
// connection tells the session's user and key.
class DroppingTransport : public ServiceTransport {
 public:
  std::uint32_t userId = 0;
  std::uint32_t loginKey = 0;
  bool signedIn = false;

  void SendLoginDatagram(const sockaddr_in&, std::span<const std::uint8_t>) override {}
  void SendQrDatagram(const sockaddr_in&, std::span<const std::uint8_t>) override {}
  void SendStreamPacket(int, std::span<const std::uint8_t> packet) override {
    if (packet.size() < 56 || LoadU16BE(packet.data() + 2) != CMDG_LOGIN_REPLY ||
        LoadU32BE(packet.data() + 12) != 1) {
      return;
    }
    const char* key = reinterpret_cast<const char*>(packet.data() + 38);
    loginKey = static_cast<std::uint32_t>(
        std::strtoul(std::string(key, strnlen(key, packet.size() - 38)).c_str(), nullptr, 10));
    userId = LoadU32BE(packet.data() + 8);
    signedIn = true;
  }
  void CloseStream(int) override {}
};

// Every server of the stand-in on a fresh directory of the demo organisation.
class StandInServers {
 public:
  StandInServers()
      : m_options(Options(m_folder)),
        m_directory(Directory::Open(m_options.dbPath, m_options.fixturePath)),
        m_route(*m_directory, m_ports),
        m_login(*m_directory, m_tokens, transport, m_options),
        m_qr(*m_directory, m_tokens, transport, m_options),
        m_hook(m_login, m_qr),
        m_web(m_options.dbPath, m_options.webSalt) {
    CreateAvatarTable(m_directory->Database());
  }

  // The clock of the next input; the servers' timers run up to it.
  std::int64_t Tick() {
    m_now += kStepMs;
    m_login.OnTimer(m_now);
    m_qr.OnTimer(m_now);
    return m_now;
  }

  // The stream connection of the fuzzed session, signed in again when the last input ended it.
  bool SignIn() {
    if (m_login.Describe(kAccount)) return true;
    transport.signedIn = false;
    const PacketBytes login = LoginRequest(kAccount, PasswordCredential(kPassword));
    m_login.OnStreamClosed(kConnection);
    m_login.OnStreamPacket(kConnection, login.data(), login.size(), kPeer, m_now);
    m_counter = 0;
    return transport.signedIn;
  }

  // A request of the signed-in session, numbered as the client numbers it (in parts when
  // asked to).
  void SessionRequest(std::uint16_t command, std::span<const std::uint8_t> body, bool parts) {
    if (parts) {
      for (const PacketBytes& part :
           BuildParts(command, body, m_counter + 1, transport.loginKey, transport.userId)) {
        ++m_counter;
        m_login.OnStreamPacket(kConnection, part.data(), part.size(), kPeer, m_now);
      }
      return;
    }
    ++m_counter;
    const PacketBytes packet =
        BuildPacket(command, m_counter ^ transport.loginKey, transport.userId, body);
    m_login.OnStreamPacket(kConnection, packet.data(), packet.size(), kPeer, m_now);
  }

  DroppingTransport transport;
  const RouteServer& Route() const { return m_route; }
  LoginServer& Login() { return m_login; }
  QrServer& Qr() { return m_qr; }
  PhoneHook& Hook() { return m_hook; }
  WebSite& Web() { return m_web; }
  Directory& GetDirectory() { return *m_directory; }

 private:
  static constexpr int kConnection = 1;
  static constexpr std::uint32_t kPeer = INADDR_LOOPBACK;

  static ServiceOptions Options(const QTemporaryDir& folder) {
    ServiceOptions options;
    options.dbPath = folder.filePath(QStringLiteral("directory.db")).toStdString();
    return options;
  }

  QTemporaryDir m_folder;
  ServiceOptions m_options;
  ServicePorts m_ports{9000, 9001, 9002, 9003};
  std::unique_ptr<Directory> m_directory;
  OneTimeTokens m_tokens;
  RouteServer m_route;
  LoginServer m_login;
  QrServer m_qr;
  PhoneHook m_hook;
  WebSite m_web;
  std::int64_t m_now = 1000;
  std::uint32_t m_counter = 0;
};

StandInServers* servers = nullptr;

std::shared_ptr<void> PrepareServers() {
  auto made = std::make_shared<StandInServers>();
  if (!made->SignIn()) return nullptr;
  return HoldAsCurrent(std::move(made), servers);
}

// A datagram from one of four loopback ports, picked by the first input byte.
sockaddr_in Peer(std::uint8_t pick) {
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  from.sin_port = htons(static_cast<std::uint16_t>(40000 + pick % 4));
  return from;
}

// Route, version and QR-locator queries.
std::vector<FuzzBytes> RouteSeeds() {
  FuzzBytes route = BuildPacket(CMDG_ROUTE_QUERY, 1, 0, FuzzBytes(268, 0));
  std::memcpy(route.data() + 16, kAccount, std::strlen(kAccount));
  FuzzBytes version(8, 0);
  StoreU16BE(version.data(), 8);
  StoreU16BE(version.data() + 2, CMDG_VERSION_QUERY);
  return {route, version, BuildPacket(CMDG_QR_LOCATE, 1, 0, FuzzBytes(56, 0))};
}

void FeedRoute(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (const auto answer = servers->Route().Answer(input.data(), input.size())) {
    check(answer->size() >= 12 && LoadU16BE(answer->data()) == answer->size(),
          "an answer carries its length");
  }
}

FuzzBytes Prefixed(std::initializer_list<std::uint8_t> head, std::span<const std::uint8_t> bytes) {
  FuzzBytes input(head);
  input.insert(input.end(), bytes.begin(), bytes.end());
  return input;
}

// Sign-in requests (3 with a password credential, 219 with a QR token) and other datagrams
// from peers without a session; the first byte picks the peer.
std::vector<FuzzBytes> LoginSeeds() {
  return {
      Prefixed({0}, LoginRequest("bob@demo.pelquardo", PasswordCredential(kPassword))),
      Prefixed({1}, LoginRequest("carol@demo.pelquardo", PasswordCredential("wrong"), 3, 18, 4)),
      Prefixed({2}, LoginRequest("bob@demo.pelquardo", "0123456789abcdef", CMDG_QR_LOGIN)),
      Prefixed({3}, BuildPacket(CMDG_HEARTBEAT, 1, 1002, {}))};
}

void FeedLogin(std::span<const std::uint8_t> input, const FuzzCheck& /*check*/) {
  if (input.empty()) return;
  const std::int64_t now = servers->Tick();
  servers->Login().OnDatagram(input.data() + 1, input.size() - 1, Peer(input[0]), now);
}

// The commands a client sends on its session: the session's range and the application
// channel's requests.
struct CommandRange {
  CommandNumber first;
  CommandNumber last;
};
constexpr CommandRange kClientCommands[] = {
    {1, CMDS_MAX - 1}, {CMDG_FEED_FIRST, CMDG_FEED_LAST}, {CMDG_VOTE_FIRST, CMDG_VOTE_LAST}};

CommandNumber PickCommand(std::uint16_t pick) {
  std::size_t count = 0;
  for (const CommandRange& range : kClientCommands)
    count += range.last - range.first + 1u;
  std::size_t index = pick % count;
  for (const CommandRange& range : kClientCommands) {
    const std::size_t size = range.last - range.first + 1u;
    if (index < size) return static_cast<CommandNumber>(range.first + index);
    index -= size;
  }
  return CMDG_HEARTBEAT;
}

constexpr std::uint8_t kInParts = 1;  // form bit: the body goes in parts

// Requests of a signed-in session, read by the login server and its request families: two
// bytes that pick the command, a byte of form bits and the body.
std::vector<FuzzBytes> SessionSeeds() {
  const FuzzBytes words = CycledWords({1, 1002, 2, 1001, 0, 3, 1003, 8}, 24);
  std::vector<FuzzBytes> seeds;
  std::size_t pick = 0;
  for (const CommandRange& range : kClientCommands) {
    for (std::size_t command = range.first; command <= range.last; ++command, ++pick) {
      const std::uint8_t high = static_cast<std::uint8_t>(pick >> 8);
      const std::uint8_t low = static_cast<std::uint8_t>(pick);
      seeds.push_back(Prefixed({high, low, 0}, words));
      if (IsClientPartCommand(static_cast<std::uint16_t>(command)))
        seeds.push_back(Prefixed({high, low, kInParts}, words));
    }
  }
  return seeds;
}

void FeedSession(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.size() < 3) return;
  servers->Tick();
  check(servers->SignIn(), "the session signs in again");
  const CommandNumber command = PickCommand(LoadU16BE(input.data()));
  servers->SessionRequest(command, input.subspan(3), (input[2] & kInParts) != 0);
}

// Datagrams to the QR server (code requests, acknowledgements, heartbeats, stop notices); the
// first byte picks the peer.
std::vector<FuzzBytes> QrSeeds() {
  return {Prefixed({0}, BuildPacket(CMDG_QR_CODE_REQUEST, 1, 0, FuzzBytes(20, 0))),
          Prefixed({1}, BuildPacket(CMDG_ACK, 1, 0, {})),
          Prefixed({0}, BuildPacket(CMDG_HEARTBEAT, 0, 0, {})),
          Prefixed({2}, BuildPacket(CMDG_QR_STOP, 1, 0, FuzzBytes{0, 0, 0, 1}))};
}

void FeedQr(std::span<const std::uint8_t> input, const FuzzCheck& /*check*/) {
  if (input.empty()) return;
  const std::int64_t now = servers->Tick();
  servers->Qr().OnDatagram(input.data() + 1, input.size() - 1, Peer(input[0]), now);
}

// Command lines of the test hook, its own verbs and those of the request families.
std::vector<FuzzBytes> HookSeeds() {
  std::vector<FuzzBytes> seeds;
  for (const char* line : {"codes",
                           "scan 0123456789",
                           "confirm 0123456789 alice@demo.pelquardo",
                           "logoff alice@demo.pelquardo 6",
                           "push alice@demo.pelquardo 17 0000000100000002",
                           "session alice@demo.pelquardo",
                           "restrict alice@demo.pelquardo 2 1002,1003",
                           "mark alice@demo.pelquardo 1002",
                           "signin-window alice@demo.pelquardo 1,5,480,1080",
                           "visitor arrive alice@demo.pelquardo 2 Guest http://127.0.0.1/a.png",
                           "visitor wait",
                           "visitor say 1 hello there",
                           "visitor history 1 3",
                           "visitor typing 1 hel",
                           "visitor describe 1",
                           "visitor files 1",
                           "visitor end 1",
                           "web publish /a.txt text/plain 41424344",
                           "webmail credential alice@demo.pelquardo 00ff",
                           "public-file alice@demo.pelquardo name.txt 12"}) {
    seeds.push_back(Text(line));
  }
  return seeds;
}

void FeedHook(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const std::int64_t now = servers->Tick();
  const std::string answer = servers->Hook().Execute(
      std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), now);
  check(answer.starts_with("ok") || answer.starts_with("error"), "an answer is ok or error");
  check(answer.find('\n') == std::string::npos, "an answer is one line");
}

// HTTP requests as they arrive on a connection, and the web interfaces that read them.
std::vector<FuzzBytes> HttpSeeds() {
  return {Text("GET /orgname?account=alice%40demo.pelquardo&sign=00ff HTTP/1.1\r\nHost: 127.0.0.1"
               "\r\n\r\n"),
          Text("POST /webmail/login HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: 27\r\n\r\nuser=alice&code=a+b%2Fc&x=1"),
          Text("GET /a.txt HTTP/1.0\r\n\r\n")};
}

void FeedHttp(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const std::string text(input.begin(), input.end());
  HttpRequest request;
  if (HttpServer::ParseRequest(text, request) != HttpServer::Parse::kComplete) return;
  check(request.body.size() <= HttpServer::kMaxBodyBytes, "a body within the limit");
  check(request.method.size() + request.path.size() + request.query.size() + request.body.size() <=
            text.size(),
        "the parts come from the request");
  HttpServer::FormFields(request.query);
  HttpServer::Decode(request.path, false);
  const HttpResponse response = servers->Web().Handle(request);
  check(response.status >= 200 && response.status < 600, "an HTTP status");
}

// Lines of the avatar server's text protocol on a fresh connection; a first byte with its low
// bit set signs the connection in before the lines.
std::vector<FuzzBytes> AvatarSeeds() {
  return {Text("\x01avatar search 0\r\navatar get 1002\r\navatar getbig 1001\r\n"),
          Text("\x01avatar search demo.pelquardo 5\r\nwhat\r\n"),
          Text("\x00sevo_login bob@demo.pelquardo 00\r\navatar get 1\r\n")};
}

void FeedAvatar(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.empty()) return;
  AvatarConversation conversation(servers->GetDirectory());
  if ((input[0] & 1) != 0) {
    conversation.Receive("sevo_login " + std::string(kAccount) + " " +
                         PasswordCredential(kPassword) + "\r\n");
    check(!conversation.closing, "the account signs in");
  }
  conversation.Receive(
      std::string_view(reinterpret_cast<const char*>(input.data()) + 1, input.size() - 1));
  check(conversation.output.starts_with("connect success\r\n"), "the greeting comes first");
}

}  // namespace

const std::vector<FuzzTarget>& ServiceFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"RouteQueries", RouteSeeds, FeedRoute, PrepareServers},
      {"LoginRequests", LoginSeeds, FeedLogin, PrepareServers},
      {"SessionRequests", SessionSeeds, FeedSession, PrepareServers},
      {"QrServerDatagrams", QrSeeds, FeedQr, PrepareServers},
      {"PhoneHook", HookSeeds, FeedHook, PrepareServers},
      {"HttpRequests", HttpSeeds, FeedHttp, PrepareServers},
      {"AvatarLines", AvatarSeeds, FeedAvatar, PrepareServers},
  };
  return targets;
}
