/*
 * Checks sign-ins and keeps the sessions they open, over UDP and TCP alike. A login goes through
 * CheckedLogin to HandleLogin, which fills the reply and adds an entry; once the reply is sent,
 * AnnounceSignIn tells the request families. Other packets are matched to an entry, run through
 * its Session and, when they complete a message, passed by Handle to DispatchRequest. m_handling
 * marks the session being served, on which Answer and the calls about other sessions rely, and
 * m_now holds the time of the current event. RemoveFinished and OnStreamClosed drop ended sessions
 * and announce the sign-outs.
 */
#include "LoginServer.h"

#include <arpa/inet.h>

#include <QScopeGuard>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <utility>

#include "AccountBinding.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Credentials.h"
#include "RequestDispatch.h"
#include "RequestFamilies.h"
#include "SendRestrictions.h"
#include "ServiceLog.h"
#include "VoiceCredentials.h"

namespace {

// Both ways in check this exact size before HandleLogin runs, which keeps its fixed offsets, the
// last ending at byte 324, inside the packet.
constexpr std::size_t kLoginRequestSize = 432;
constexpr std::size_t kLoginReplySize = 56;
// The client source of a login (u16 at 318): 0 and 1 a computer, 2 to 7 a phone.
bool IsPhoneSource(std::uint16_t source) {
  return source >= 2 && source <= 7;
}

// Login result codes.
constexpr std::uint32_t kWrongCredential = 0;
constexpr std::uint32_t kAccepted = 1;
constexpr std::uint32_t kNoSuchAccount = 2;
constexpr std::uint32_t kDisabled = 3;
// Sent for a throttled sign-in, a suspended organisation and a login that threw.
constexpr std::uint32_t kRefused = 5;
constexpr std::uint32_t kTimeRestricted = 6;
constexpr std::uint32_t kVersionTooOld = 8;

// Stops at the first zero byte or at the width, so a field filled to its end without a terminator
// is not read past.
std::string Field(const std::uint8_t* data, std::size_t offset, std::size_t width) {
  const char* text = reinterpret_cast<const char*>(data + offset);
  return std::string(text, strnlen(text, width));
}

bool SameText(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The port counts too, so two clients behind one address stay apart.
bool SamePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

bool IsLogin(std::uint16_t command) {
  return command == CMDG_LOGIN || command == CMDG_QR_LOGIN;
}

// A login reply with the result and nothing else filled.
PacketBytes LoginReply(std::uint32_t result) {
  // Zero-filled, so a refusal carries no user id, key or last sign-in.
  PacketBytes reply(kLoginReplySize, 0);
  StoreU16BE(reply.data(), kLoginReplySize);
  StoreU16BE(reply.data() + 2, CMDG_LOGIN_REPLY);
  StoreU32BE(reply.data() + 12, result);
  return reply;
}

// The commands of a session kept for the test hook.
constexpr std::size_t kMaxKeptCommands = 4096;

}  // namespace

// One signed-in terminal. A connection of -1 marks UDP, and peer has a meaning only then. The
// session is null only between the marking and the erase in HandleLogin; the loops elsewhere use
// it without a check.
struct LoginServer::Entry {
  std::string account;
  sockaddr_in peer{};   // UDP
  int connection = -1;  // TCP
  PacketBytes request;  // the login request, to answer its resends alike
  PacketBytes reply;
  std::unique_ptr<Session> session;
  bool phone = false;  // signed in from a phone rather than a computer
  SignedInTerminal terminal;
  std::uint64_t handled = 0;
  std::vector<std::uint16_t> commands;  // the commands handled, in order (the first kMaxKept)
  std::uint16_t lastCommand = 0;
  std::size_t lastLength = 0;
  std::string lastMd5;
};

LoginServer::LoginServer(Directory& directory, OneTimeTokens& tokens, ServiceTransport& transport,
                         const ServiceOptions& options)
    : m_directory(directory),
      m_tokens(tokens),
      m_transport(transport),
      m_options(options),
      m_throttle(options.signInRule),
      m_families(std::make_unique<RequestFamilies>(directory)) {}

void LoginServer::SetAssistKeys(std::function<void(std::uint64_t key, bool open)> keys) {
  m_families->Get<TransferRelay>().SetAssistKeys(std::move(keys));
}

// Defined here, where Entry is complete, because the list's unique_ptrs need the full type to
// delete it.
LoginServer::~LoginServer() = default;

void LoginServer::OnDatagram(const std::uint8_t* data, std::size_t length, const sockaddr_in& from,
                             std::int64_t now) {
  m_now = now;
  PacketError error = PacketError::kNone;
  const auto header = DecodePacket(data, length, &error);
  if (!header) {
    ServiceLog("login: datagram dropped: %s",
               PacketErrorText(error).trimmed().toUtf8().constData());
    return;
  }
  if (IsLogin(header->mCmd)) {
    if (length != kLoginRequestSize) {
      ServiceLog("login: request of %zu bytes dropped", length);
      return;
    }
    // A resend of a login already answered gets the same answer (and the same key).
    for (const auto& entry : m_sessions) {
      // Once the client has been heard from, the same bytes count as a new sign-in. Without this
      // lookup a resend would replace the session under another key, and a resent QR login would
      // present its token again.
      if (entry->connection < 0 && SamePeer(entry->peer, from) &&
          !entry->session->HeardSinceLogin() && entry->request.size() == length &&
          std::equal(data, data + length, entry->request.begin())) {
        m_transport.SendLoginDatagram(from, entry->reply);
        return;
      }
    }
    const PacketBytes reply = CheckedLogin(data, length, ntohl(from.sin_addr.s_addr),
                                           Session::Transport::kUdp, &from, -1, now);
    // The reply leaves before the families are told, because what they send to the new session
    // would otherwise go out ahead of its login key.
    m_transport.SendLoginDatagram(from, reply);
    AnnounceSignIn();
    RemoveFinished();
    return;
  }
  // The user id is compared as well because a login replaces only sessions of its own user, so two
  // accounts can be signed in from one address and port.
  const auto found = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const auto& entry) {
    return entry->connection < 0 && SamePeer(entry->peer, from) &&
           entry->session->UserId() == header->mUserId;
  });
  if (found == m_sessions.end()) {
    ServiceLog("login: command %u from user %u without a session dropped", header->mCmd,
               header->mUserId);
    return;
  }
  Entry& entry = **found;
  if (auto message = entry.session->OnPacket(data, length, now)) Handle(entry, *message);
  // Ended sessions are removed only after Handle has returned, as entry refers to an element of
  // the list.
  RemoveFinished();
}

void LoginServer::OnStreamPacket(int connection, const std::uint8_t* data, std::size_t length,
                                 std::uint32_t peerAddress, std::int64_t now) {
  m_now = now;
  PacketError error = PacketError::kNone;
  const auto header = DecodePacket(data, length, &error);
  if (!header) {
    ServiceLog("login: tcp packet dropped: %s",
               PacketErrorText(error).trimmed().toUtf8().constData());
    return;
  }
  // TCP does not deliver a packet twice, so there is no lookup for resends on this path.
  if (IsLogin(header->mCmd) && length == kLoginRequestSize) {
    const PacketBytes reply =
        CheckedLogin(data, length, peerAddress, Session::Transport::kTcp, nullptr, connection, now);
    m_transport.SendStreamPacket(connection, reply);
    AnnounceSignIn();
    RemoveFinished();
    return;
  }
  const auto found = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const auto& entry) {
    return entry->connection == connection;
  });
  if (found == m_sessions.end()) {
    ServiceLog("login: tcp command %u before a login dropped", header->mCmd);
    return;
  }
  Entry& entry = **found;
  if (auto message = entry.session->OnPacket(data, length, now)) Handle(entry, *message);
  RemoveFinished();
}

// True while the connection has an entry in any state, whereas IsOnline asks for an open session.
bool LoginServer::StreamSignedIn(int connection) const {
  return std::any_of(m_sessions.begin(), m_sessions.end(),
                     [connection](const auto& entry) { return entry->connection == connection; });
}

void LoginServer::OnStreamClosed(int connection) {
  std::vector<Ended> gone;
  std::erase_if(m_sessions, [connection, &gone](const auto& entry) {
    if (entry->connection != connection) return false;
    ServiceLog("login: %s signed out (connection closed)", entry->account.c_str());
    gone.push_back({entry->session->UserId(), entry->terminal});
    return true;
  });
  // Announced after the erase, because AnnounceSignOuts asks IsOnline whether the user has a
  // session left and must not find the closed one.
  AnnounceSignOuts(gone);
}

PacketBytes LoginServer::CheckedLogin(const std::uint8_t* data, std::size_t length,
                                      std::uint32_t peerAddress, Session::Transport transport,
                                      const sockaddr_in* udpPeer, int connection,
                                      std::int64_t now) {
  // A login that throws is answered with a refusal, so the client is not left waiting and the
  // exception does not reach the network code.
  try {
    return HandleLogin(data, length, peerAddress, transport, udpPeer, connection, now);
  } catch (const std::exception& error) {
    ServiceLog("login: %s refused: %s", Field(data, 16, 260).c_str(), error.what());
    return LoginReply(kRefused);
  }
}

PacketBytes LoginServer::HandleLogin(const std::uint8_t* data, std::size_t length,
                                     std::uint32_t peerAddress, Session::Transport transport,
                                     const sockaddr_in* udpPeer, int connection, std::int64_t now) {
  const std::uint16_t command = LoadU16BE(data + 2);
  const std::string accountText = Field(data, 16, 260);
  const std::string credential = Field(data, 276, 36);
  const std::uint32_t protocolLevel = LoadU32BE(data + 312);
  const std::uint16_t source = LoadU16BE(data + 318);
  const std::uint32_t location = LoadU32BE(data + 320);

  PacketBytes reply = LoginReply(kAccepted);
  std::string throttled = accountText;
  // Lower case makes all spellings of an account share one count of failures.
  std::transform(throttled.begin(), throttled.end(), throttled.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::uint32_t result = kAccepted;
  const auto account = m_directory.FindAccount(accountText);
  // The first test that fails decides the result, so the order matters. A throttled sign-in is
  // refused whether or not its credential is right, a QR token reaches Consume only when all tests
  // above have passed, and the time restriction is reported only after a correct credential.
  if (!m_throttle.Allows(throttled, peerAddress, now)) {
    result = kRefused;  // guessed too often: not even checked
  } else if (!account) {
    result = kNoSuchAccount;
  } else if (account->disabled) {
    result = kDisabled;
  } else if (account->organisationSuspended) {
    result = kRefused;
  } else if (protocolLevel < m_options.clientLevel) {
    result = kVersionTooOld;
  } else if (command == CMDG_LOGIN ? !Directory::VerifyCredential(*account, credential)
                                   : !m_tokens.Consume(credential, account->account, now)) {
    result = kWrongCredential;
  } else if (!SignInAllowed(m_directory, account->userId, std::time(nullptr))) {
    result = kTimeRestricted;
  }
  StoreU32BE(reply.data() + 12, result);
  // Only wrong credentials and unknown accounts count as guesses; a disabled account or an old
  // client does not add to the count.
  if (result == kWrongCredential || result == kNoSuchAccount) {
    m_throttle.Failed(throttled, peerAddress, now);
  }
  if (result != kAccepted) {
    ServiceLog("login: %s refused with %u", accountText.c_str(), result);
    return reply;
  }
  m_throttle.Succeeded(throttled, peerAddress);
  // In a QR login the credential field holds a one-time token, which is of no use later, so only
  // the ordinary login is remembered.
  if (m_voiceCredentials && command == CMDG_LOGIN)
    m_voiceCredentials->Remember(account->userId, credential);
  if (command == CMDG_LOGIN)
    AccountBinding::RememberCredential(m_directory.Database(), account->account, credential);

  const std::uint32_t userId = account->userId;
  const std::uint32_t loginKey = RandomNonZeroU32();
  StoreU32BE(reply.data() + 8, userId);
  // These fields describe the previous sign-in, as RecordLogin stores the current one only further
  // down.
  StoreU16BE(reply.data() + 16, account->last.terminalKind);
  StoreU32BE(reply.data() + 20, account->last.locationCode);
  StoreU32BE(reply.data() + 24, account->last.address);
  StoreU32BE(reply.data() + 28, peerAddress);
  StoreU32BE(reply.data() + 32, account->last.time);
  // The key travels as decimal text with a closing zero. The longest, 4294967295, fills bytes 38
  // to 47 with its zero at 48, inside the 56-byte reply.
  const std::string keyText = std::to_string(loginKey);
  std::memcpy(reply.data() + 38, keyText.c_str(), keyText.size() + 1);

  // One computer and one phone per account: the same endpoint signing in again replaces its own
  // session quietly, another terminal of the same class gets the log-off notice.
  const bool phone = IsPhoneSource(source);
  for (auto& entry : m_sessions) {
    // Sources 1 and 3 are a computer and a phone and stay signed in together; sources 3 and 5 are
    // both phones, so the later one replaces the earlier.
    if (entry->session->UserId() != userId || entry->phone != phone) continue;
    const bool sameEndpoint = transport == Session::Transport::kUdp
                                  ? entry->connection < 0 && SamePeer(entry->peer, *udpPeer)
                                  : entry->connection == connection;
    if (sameEndpoint) {
      // Only marks the entry, since erasing here would upset the loop. No sign-out is announced
      // for it.
      entry->session = nullptr;
    } else {
      // This entry stays in the list so that its session can still deliver the notice;
      // RemoveFinished takes it out once the session has finished.
      entry->session->SendLogoff(kReplacedReason, now);
    }
  }
  // Must run before anything else walks the list, as the other loops would follow the null
  // session.
  std::erase_if(m_sessions, [](const auto& entry) { return entry->session == nullptr; });

  auto entry = std::make_unique<Entry>();
  entry->account = account->account;
  entry->connection = connection;
  entry->request.assign(data, data + length);
  entry->reply = reply;
  entry->phone = phone;
  // The login id tells the terminals of one user apart, and LogOffTerminal finds its target by it.
  entry->terminal = {m_nextLoginId++, source, peerAddress, location,
                     static_cast<std::uint32_t>(std::time(nullptr))};
  SendFunction send;
  if (transport == Session::Transport::kUdp) {
    entry->peer = *udpPeer;
    // The peer is copied because udpPeer points to the caller's argument, while the session keeps
    // this function for its whole life.
    send = [this, peer = *udpPeer](std::span<const std::uint8_t> bytes) {
      m_transport.SendLoginDatagram(peer, bytes);
    };
  } else {
    send = [this, connection](std::span<const std::uint8_t> bytes) {
      m_transport.SendStreamPacket(connection, bytes);
    };
  }
  entry->session =
      std::make_unique<Session>(userId, loginKey, transport, std::move(send), m_options, now);
  // Left for AnnounceSignIn, which the caller runs after sending the reply. The session is on the
  // heap, so the pointer survives the move of its entry.
  m_signedIn = entry->session.get();
  m_sessions.push_back(std::move(entry));

  try {
    m_directory.RecordLogin(userId, LastLogin{source, location, peerAddress,
                                              static_cast<std::uint32_t>(std::time(nullptr))});
  } catch (const std::exception& error) {
    // The sign-in stands; only the record of it is lost (the directory cannot be written, or
    // no descriptor is left for its journal).
    ServiceLog("login: the sign-in of %s is not recorded: %s", account->account.c_str(),
               error.what());
  }
  ServiceLog("login: %s signed in over %s as user %u", account->account.c_str(),
             transport == Session::Transport::kUdp ? "udp" : "tcp", userId);
  return reply;
}

void LoginServer::Handle(Entry& entry, const InboundPacket& message) {
  // The acknowledgement held for a message's last part goes out once the families are done:
  // as 208 when one of them gave the message a server id (NumberAcknowledgement).
  m_handling = entry.session.get();
  // The guard runs on every way out, so the acknowledgement is also released when a handler throws
  // or none exists.
  const auto finish = qScopeGuard([&] {
    m_handling = nullptr;
    entry.session->SendPendingAcknowledgement();
  });
  ++entry.handled;
  // The list stops growing at the limit, while handled goes on counting.
  if (entry.commands.size() < kMaxKeptCommands) entry.commands.push_back(message.Command());
  entry.lastCommand = message.Command();
  entry.lastLength = message.BodySize();
  entry.lastMd5 =
      Md5HexOf(std::string_view(reinterpret_cast<const char*>(message.Body()), message.BodySize()));
  const std::uint32_t sender = entry.session->UserId();
  try {
    // False means that no handler took the command, which is then only logged.
    if (DispatchRequest(*m_families, *this, sender, message)) return;
  } catch (const std::exception& error) {
    ServiceLog("login: command %u of user %u failed: %s", message.Command(), sender, error.what());
    return;
  }
  ServiceLog("login: command %u of user %u has no handler", message.Command(), sender);
}

void LoginServer::AnnounceSignIn() {
  // Null after a refused login, when there is nobody to announce.
  if (m_signedIn == nullptr) return;
  const std::uint32_t userId = m_signedIn->UserId();
  // Clearing m_signedIn makes the announcement happen once; setting m_handling lets the families
  // reach the new session through Answer, as they would in a request.
  m_handling = std::exchange(m_signedIn, nullptr);
  const auto finish = qScopeGuard([&] { m_handling = nullptr; });
  const auto entry = std::find_if(m_sessions.begin(), m_sessions.end(),
                                  [this](const auto& e) { return e->session.get() == m_handling; });
  if (entry == m_sessions.end()) return;
  const SignedInTerminal terminal = (*entry)->terminal;
  for (RequestFamily* family : m_families->All()) {
    // The try is inside the loop so that a family that fails does not keep the news from those
    // after it.
    try {
      family->OnTerminalChanged(*this, userId, terminal, true);
      family->OnSignedIn(*this, userId);
    } catch (const std::exception& error) {
      ServiceLog("login: sign-in of user %u: %s", userId, error.what());
    }
  }
}

void LoginServer::SetVoiceServer(std::uint32_t address, std::uint16_t port) {
  m_families->Get<CallRelay>().SetVoiceServer(address, port);
}

void LoginServer::AnnounceSignOuts(const std::vector<Ended>& ended) {
  for (const auto& [userId, terminal] : ended) {
    // When a user with a computer and a phone closes the phone, the families hear of the terminal
    // only. OnSignedOut and Forget wait until no open session of the user is left.
    const bool last = !IsOnline(userId);
    if (last && m_voiceCredentials) m_voiceCredentials->Forget(userId);
    for (RequestFamily* family : m_families->All()) {
      try {
        family->OnTerminalChanged(*this, userId, terminal, false);
        if (last) family->OnSignedOut(*this, userId);
      } catch (const std::exception& error) {
        ServiceLog("login: sign-out of user %u: %s", userId, error.what());
      }
    }
  }
}

int LoginServer::SendTo(std::uint32_t userId, std::uint16_t command,
                        std::span<const std::uint8_t> body) {
  // No session is null here, so passing nullptr skips none.
  return SendToSessions(userId, nullptr, command, body);
}

int LoginServer::Answer(std::uint16_t command, std::span<const std::uint8_t> body) {
  // Gives 0 when no request or sign-in is being handled, for instance during a timer or a hook.
  return m_handling != nullptr && m_handling->Send(command, body, m_now) ? 1 : 0;
}

int LoginServer::SendToOtherSessions(std::uint32_t userId, std::uint16_t command,
                                     std::span<const std::uint8_t> body) {
  // Outside a request m_handling is null, and then all sessions of the user are reached.
  return SendToSessions(userId, m_handling, command, body);
}

int LoginServer::LogOffOtherSessions(std::uint32_t userId, std::uint32_t reason) {
  return LogOffSessions(
      [this, userId](const Entry& entry) {
        return entry.session->UserId() == userId && entry.session.get() != m_handling;
      },
      reason);
}

int LoginServer::LogOffSessions(const std::function<bool(const Entry&)>& chosen,
                                std::uint32_t reason) {
  int reached = 0;
  for (auto& entry : m_sessions) {
    // A session that is already closing is passed over, so it gets no second notice and is not
    // counted.
    if (entry->session->GetState() != Session::State::kOpen || !chosen(*entry)) continue;
    // This sends the notice but leaves the entry in place, so a handler can call it while its own
    // entry is in use; RemoveFinished follows later.
    entry->session->SendLogoff(reason, m_now);
    ++reached;
  }
  return reached;
}

int LoginServer::SendToSessions(std::uint32_t userId, const Session* skipped, std::uint16_t command,
                                std::span<const std::uint8_t> body) {
  int reached = 0;
  for (auto& entry : m_sessions) {
    // Counts only the sessions whose Send accepted the message, so 0 tells the caller that nobody
    // was reached.
    if (entry->session->UserId() == userId && entry->session.get() != skipped &&
        entry->session->Send(command, body, m_now)) {
      ++reached;
    }
  }
  return reached;
}

std::vector<SignedInTerminal> LoginServer::Terminals(std::uint32_t userId) const {
  std::vector<SignedInTerminal> terminals;
  for (const auto& entry : m_sessions) {
    if (entry->session->UserId() != userId || entry->session->GetState() != Session::State::kOpen)
      continue;
    terminals.push_back(entry->terminal);
    // Marks the terminal whose request is being handled, so that a client can tell itself from the
    // others.
    terminals.back().asking = entry->session.get() == m_handling;
  }
  return terminals;
}

bool LoginServer::LogOffTerminal(std::uint32_t userId, std::uint32_t loginId,
                                 std::uint32_t reason) {
  // The asking terminal is excluded and cannot log itself off this way. The result is also false
  // for an unknown login id or a session that is no longer open.
  return LogOffSessions(
             [this, userId, loginId](const Entry& entry) {
               return entry.session->UserId() == userId && entry.terminal.loginId == loginId &&
                      entry.session.get() != m_handling;
             },
             reason) > 0;
}

bool LoginServer::IsOnline(std::uint32_t userId) const {
  return std::any_of(m_sessions.begin(), m_sessions.end(), [userId](const auto& entry) {
    return entry->session->UserId() == userId &&
           entry->session->GetState() == Session::State::kOpen;
  });
}

std::vector<std::uint32_t> LoginServer::OnlineUsers() const {
  std::vector<std::uint32_t> users;
  for (const auto& entry : m_sessions) {
    const std::uint32_t userId = entry->session->UserId();
    // A user with two terminals is listed once, at the place of the first open session.
    if (entry->session->GetState() == Session::State::kOpen &&
        std::find(users.begin(), users.end(), userId) == users.end()) {
      users.push_back(userId);
    }
  }
  return users;
}

void LoginServer::OnTimer(std::int64_t now) {
  m_now = now;
  for (auto& entry : m_sessions)
    entry->session->OnTimer(now);
  // The timers may just have ended sessions by time-out, and these are removed and announced here.
  RemoveFinished();
}

std::optional<std::int64_t> LoginServer::NextDeadline() const {
  // Stays empty without sessions, which means that no timer is needed.
  std::optional<std::int64_t> next;
  for (const auto& entry : m_sessions) {
    const std::int64_t deadline = entry->session->NextDeadline();
    if (!next || deadline < *next) next = deadline;
  }
  return next;
}

int LoginServer::Logoff(const std::string& account, std::uint32_t reason, std::int64_t now) {
  // Set first because LogOffSessions stamps the notices with m_now.
  m_now = now;
  const int reached = LogOffSessions(
      [&account](const Entry& entry) { return SameText(entry.account, account); }, reason);
  RemoveFinished();
  return reached;
}

int LoginServer::Push(const std::string& account, std::uint16_t command,
                      std::span<const std::uint8_t> body, std::int64_t now) {
  m_now = now;
  int reached = 0;
  for (auto& entry : m_sessions) {
    if (SameText(entry->account, account) && entry->session->Send(command, body, now)) ++reached;
  }
  return reached;
}

std::optional<std::string> LoginServer::Describe(const std::string& account) const {
  for (const auto& entry : m_sessions) {
    if (!SameText(entry->account, account) || entry->session->GetState() != Session::State::kOpen) {
      continue;
    }
    // Reports the first open session of the account. One over UDP that has handled nothing yet
    // gives "udp 0 0 0 -".
    return std::string(entry->connection < 0 ? "udp " : "tcp ") + std::to_string(entry->handled) +
           " " + std::to_string(entry->lastCommand) + " " + std::to_string(entry->lastLength) +
           " " + (entry->lastMd5.empty() ? "-" : entry->lastMd5);
  }
  return std::nullopt;
}

std::optional<std::string> LoginServer::HandledCommands(const std::string& account) const {
  for (const auto& entry : m_sessions) {
    if (!SameText(entry->account, account) || entry->session->GetState() != Session::State::kOpen) {
      continue;
    }
    // Each number gets a space before it, as in " 98 102". An open session without commands gives
    // an empty text, an account without one gives nothing.
    std::string list;
    for (const std::uint16_t command : entry->commands)
      list += " " + std::to_string(command);
    return list;
  }
  return std::nullopt;
}

std::optional<std::string> LoginServer::FamilyHook(const std::vector<std::string>& words,
                                                   std::int64_t now) {
  m_now = now;
  for (RequestFamily* family : m_families->All()) {
    try {
      // The first family that knows the words answers; one that throws ends the search with an
      // error text.
      if (auto answer = family->OnHook(*this, words)) return answer;
    } catch (const std::exception& error) {
      return std::string("error ") + error.what();
    }
  }
  return std::nullopt;
}

void LoginServer::RemoveFinished() {
  std::vector<Ended> gone;
  std::erase_if(m_sessions, [this, &gone](const auto& entry) {
    if (!entry->session->Finished()) return false;
    const bool timedOut = entry->session->GetState() == Session::State::kTimedOut;
    ServiceLog("login: session of %s ended%s", entry->account.c_str(),
               timedOut ? " (time-out)" : "");
    // Ending a TCP session also closes its connection; a UDP session has none to close.
    if (entry->connection >= 0) m_transport.CloseStream(entry->connection);
    gone.push_back({entry->session->UserId(), entry->terminal});
    return true;
  });
  // Told only once the ended entries are gone, so that the families see and reach just the
  // sessions that remain.
  AnnounceSignOuts(gone);
}

void LoginServer::NumberAcknowledgement(std::uint64_t messageId, std::uint32_t time) {
  // Works only while a request is handled, since Handle sends the held acknowledgement as it
  // returns.
  if (m_handling != nullptr) m_handling->NumberAcknowledgement(messageId, time);
}
