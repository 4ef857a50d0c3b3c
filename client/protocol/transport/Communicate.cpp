/*
 * Carries a sign-in over UDP from the configured route servers to an open session socket.
 * LoadServerList builds the candidate list, QueryRoute asks the candidates with staggered repeats,
 * and the first answer fills the server table whose login entry Connect, Login and SendPacket then
 * address, so the steps must run in that order. The same answer settles the account name, and the
 * route socket stays open just long enough to fetch the version table. Texts and tables are copied
 * in and out under one mutex, so it is not held during a network wait. Abort sets a flag and stops
 * both sockets, which ends the waiting loops.
 */
#include "Communicate.h"

#include <sys/socket.h>

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cerrno>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionClock.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "DatabaseUpdateRecord.h"
#include "FileCook.h"
#include "Log.h"
#include "MessagePacket.h"
#include "NamedMutex.h"
#include "OemNames.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RestrictionState.h"
#include "RouteDomainRule.h"
#include "SessionRequests.h"
#include "SocketIo.h"
#include "TextConversions.h"

namespace {

// conf/server.ini [kiv] "ReceiveBuffer": the bytes the session socket holds until the receive
// thread reads them. A large answer arrives as thousands of datagrams back to back, faster
// than the receive thread reads them while the process thread sends. 0 or less keeps the
// system's default. The system grants at most net.core.rmem_max unless the process may
// override it (CAP_NET_ADMIN), and reports twice what it keeps for data; what it granted is
// logged.
constexpr int kDefaultReceiveBuffer = 4 * 1024 * 1024;

// A refusal is only logged: the session works with the buffer the socket already has.
void SizeReceiveBuffer(int socket) {
  const int asked = ProfileIni::GetInt(ServerSettingsFile(), QStringLiteral("kiv"),
                                       QStringLiteral("ReceiveBuffer"), kDefaultReceiveBuffer);
  if (asked <= 0) return;
  int granted = 0;
  socklen_t length = sizeof granted;
  if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked) != 0 ||
      getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) {
    LogError(__FILE__, __LINE__, u"session receive buffer of %d bytes refused: %s\r\n", asked,
             GetLastErrorText());
    return;
  }
  // Half of the reported size is compared because of the doubling. With a limit of 212992, asking
  // for 4194304 reports 425984; 212992 is below 4194304, so the forced option is tried. If that
  // fails too, the first result stands.
  if (granted / 2 < asked &&
      setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &asked, sizeof asked) == 0) {
    // getsockopt writes the length back, so it is set again before the second call. A logged -1
    // means the forced size was accepted but could not be read back.
    length = sizeof granted;
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) granted = -1;
  }
  LogInfo(u"session receive buffer: %d bytes asked, %d granted\r\n", asked, granted);
}

// Guards g_main alone. Main returns a copy of the shared_ptr, so a caller keeps its connection
// alive even when SetMain replaces it meanwhile.
std::mutex g_mainMutex;
std::shared_ptr<CCommunicate> g_main;

// Number 0 is left out of the key: "Host" with 0 stays "Host", with 2 it becomes "Host2". The
// separate key "Host0" is therefore never produced here.
QString KivKey(const char* name, int k) {
  return k == 0 ? QString::fromLatin1(name) : QString::fromLatin1(name) + QString::number(k);
}

// Gives the address in host byte order, as ServerEndpoint holds it; 0 stands for a name that did
// not resolve.
std::uint32_t ResolveHost(const QString& host) {
  const auto address = ResolveIpv4(host);
  return address ? ntohl(address->s_addr) : 0;
}

QString DebugSettingsFile() {
  return AppPaths::MapPath(QStringLiteral("fordebug.ini"));
}

constexpr std::size_t kRouteReceiveSize = 2048;
constexpr std::uint32_t kRouteQueriesPerServer = 5;
// Server i joins i times this delay after the start, so the third server is first asked after
// about 4 s.
constexpr std::uint64_t kRouteStaggerMs = 2000;
constexpr std::uint64_t kRoutePassMs = 1000;

}  // namespace

CCommunicate::CCommunicate() = default;

CCommunicate::~CCommunicate() = default;

std::shared_ptr<CCommunicate> CCommunicate::Main() {
  std::lock_guard lock(g_mainMutex);
  return g_main;
}

void CCommunicate::SetMain(std::shared_ptr<CCommunicate> communicate) {
  std::lock_guard lock(g_mainMutex);
  g_main = std::move(communicate);
}

QString CCommunicate::GetMainAccount() {
  const auto main = Main();
  return main ? main->GetAccount() : QString();
}

QString CCommunicate::GetMainErrorText() {
  const auto main = Main();
  return main ? main->GetErrorText() : QString();
}

void CCommunicate::SetAccount(const QString& account) {
  std::lock_guard lock(m_mutex);
  m_account = account;
}

void CCommunicate::SetPasswordHash(const QString& hash) {
  std::lock_guard lock(m_mutex);
  m_passwordHash = hash;
}

QString CCommunicate::GetAccount() const {
  std::lock_guard lock(m_mutex);
  return m_account;
}

QString CCommunicate::GetPasswordHash() const {
  std::lock_guard lock(m_mutex);
  return m_passwordHash;
}

QString CCommunicate::GetErrorText() const {
  std::lock_guard lock(m_mutex);
  return m_errorText;
}

void CCommunicate::SetErrorText(const QString& text) {
  std::lock_guard lock(m_mutex);
  m_errorText = text;
}

// Returns a copy, so the caller works with one consistent table while another thread may replace
// it.
ServerTable CCommunicate::Servers() const {
  std::lock_guard lock(m_mutex);
  return m_servers;
}

void CCommunicate::SetServers(const ServerTable& servers) {
  std::lock_guard lock(m_mutex);
  m_servers = servers;
}

std::vector<RouteServer> CCommunicate::RouteServers() const {
  std::lock_guard lock(m_mutex);
  return m_routeServers;
}

// The list and hostZero belong together: the flag says that entry 0 came from "Host0", which
// shifts the key numbers PromoteRouteServer derives from list positions.
void CCommunicate::SetRouteServers(std::vector<RouteServer> servers, bool hostZero) {
  std::lock_guard lock(m_mutex);
  m_routeServers = std::move(servers);
  m_hostZero = hostZero;
}

bool CCommunicate::IsFromLoginServer(const sockaddr_in& from) const {
  return ServerEndpoint::FromSocketAddress(from) == Servers().login;
}

void CCommunicate::LoadServerList(bool applyDomainRule) {
  const QString serverIni = ServerSettingsFile();
  const bool ruleOff =
      !applyDomainRule || ProfileIni::GetInt(DebugSettingsFile(), QStringLiteral("debug"),
                                             QStringLiteral("resetserver"), 0) == 1;
  const QString entered = SignInValues::EnteredAccount().toLower();
  const QString mailDomain = entered.mid(entered.lastIndexOf(QLatin1Char('@')) + 1);
  const QString section = QStringLiteral("kiv");

  std::vector<RouteServer> servers;
  bool hostZero = false;
  // A host that does not resolve still enters the list, with address 0. Dropping it would break
  // the match between list position and key number that PromoteRouteServer needs.
  auto append = [&](QString host, const QString& portKey) {
    if (!ruleOff) host = ApplyDomainRule(host, mailDomain);
    const int port = ProfileIni::GetInt(serverIni, section, portKey, 0);
    RouteServer server;
    server.endpoint = ServerEndpoint{ResolveHost(host), static_cast<std::uint16_t>(port)};
    servers.push_back(server);
  };
  const QString host0 = ProfileIni::GetString(serverIni, section, QStringLiteral("Host0"), {}, 260);
  if (!host0.isEmpty()) {
    append(host0, QStringLiteral("Port0"));
    hostZero = true;
  }
  // The first empty or unconvertible host ends the list, so a gap hides what follows: with Host,
  // Host1 and Host3 set, only the first two are read.
  for (int k = 0;; ++k) {
    const QString host = ProfileIni::GetString(serverIni, section, KivKey("Host", k), {}, 260);
    if (host.isEmpty() || !WideToMultiByte(host)) break;
    append(host, KivKey("Port", k));
  }
  SetRouteServers(std::move(servers), hostZero);
}

// Blocks the caller until a server answers, a final error arrives, the run is aborted or the last
// server has had its queries. Servers join one by one while the earlier ones are still being
// asked, and the first answer from any of them wins.
bool CCommunicate::QueryRoute(std::uint16_t linkType) {
  const auto account = WideToMultiByte(GetAccount());
  if (!account) return false;
  const auto request = BuildRouteRequest(*account, linkType);
  CConnectionClock& clock = CConnectionClock::Current();

  // Closes the route socket on every return path, and only after OnRouteAnswer, which still sends
  // the version query through it.
  struct SocketCloser {
    CSocketEx& socket;
    ~SocketCloser() { socket.Close(); }
  } closer{m_routeSocket};
  if (!m_routeSocket.Create(CSocketEx::kDatagram) || IsAborted()) {
    if (GetProxySettings().kind != ProxySettings::kNone) {
      SetErrorText(QStringLiteral("连接代理服务器失败，请检查服务器地址或端口设置是否正确！"));
      return false;
    }
  }
  std::vector<RouteServer> servers = RouteServers();
  if (servers.empty()) {
    SetErrorText(QStringLiteral("获取服务器失败！"));
    return false;
  }
  const std::uint64_t start = clock.NowMs();
  for (RouteServer& server : servers) {
    server.queriesSent = 0;
    server.firstPassTime = start;
  }
  // A failed send counts as a query as well; otherwise a server that cannot be reached would keep
  // the loop from ever finishing.
  auto send = [&](RouteServer& server) {
    const sockaddr_in to = server.endpoint.SocketAddress();
    if (m_routeSocket.SendTo(request.data(), request.size(), to) < 0)
      LogError(__FILE__, __LINE__, u"route query not sent (errno %d)\r\n", errno);
    ++server.queriesSent;
  };
  send(servers[0]);
  std::uint64_t lastPass = start;
  std::array<std::uint8_t, kRouteReceiveSize> buffer{};
  for (;;) {
    if (IsAborted()) return false;
    SetRouteServers(servers, HasHostZero());  // the query counts, for the promotion below
    // The wait is limited to a second so that the repeats below go out, and an abort is noticed,
    // even when nothing arrives.
    const int ready = m_routeSocket.WaitReadable(1000);
    if (ready < 0 && (m_routeSocket.IsStopped() || IsAborted())) return false;
    if (ready > 0) {
      sockaddr_in from{};
      const long received = m_routeSocket.RecvFrom(buffer.data(), buffer.size(), &from);
      const ServerEndpoint sender = ServerEndpoint::FromSocketAddress(from);
      // This socket talks to several servers and so is not connected to one; datagrams from
      // elsewhere can reach it, and only a listed endpoint may answer.
      const bool fromRouteServer =
          std::any_of(servers.begin(), servers.end(),
                      [&](const RouteServer& server) { return server.endpoint == sender; });
      if (received > 0 && !fromRouteServer) {
        LogError(__FILE__, __LINE__, u"route answer from an unknown address dropped\r\n");
      } else if (received > 0) {
        const RouteReply reply = ParseRouteReply(buffer.data(), static_cast<std::size_t>(received));
        if (reply.kind == RouteReply::kAnswer) return OnRouteAnswer(reply.answer, from);
        // Codes 2 and 4 concern the account itself, so asking another server is pointless. Any
        // other error code is passed over and the remaining servers stay in play.
        if (reply.kind == RouteReply::kError && reply.errorCode == 2) {
          SetErrorText(QStringLiteral("对不起，您输入的帐号不存在！"));
          return false;
        }
        if (reply.kind == RouteReply::kError && reply.errorCode == 4) {
          SetErrorText(QStringLiteral("对不起，该组织已经被暂停！如有疑问，请联系管理员。"));
          return false;
        }
      }
    }
    // A datagram can end the wait early, so the clock and not the number of turns decides when the
    // next pass is due.
    const std::uint64_t now = clock.NowMs();
    if (now - lastPass >= kRoutePassMs) {
      // Each pass asks every server that has joined and has queries left. With three servers the
      // first is asked at about 0 to 4 s, the second at 2 to 6 s and the third at 4 to 8 s.
      for (std::size_t i = 0; i < servers.size(); ++i) {
        if (servers[i].queriesSent < kRouteQueriesPerServer &&
            now - servers[i].firstPassTime >= kRouteStaggerMs * i) {
          send(servers[i]);
        }
      }
      lastPass = now;
    }
    // The last server joins last, so once it has had five queries all the others have had theirs
    // too.
    if (servers.back().queriesSent >= kRouteQueriesPerServer) {
      SetErrorText(QStringLiteral("获取服务器失败！"));
      return false;
    }
  }
}

// The server table and location code are stored before the account is checked, so they remain even
// when this returns false.
bool CCommunicate::OnRouteAnswer(const RouteAnswer& answer, const sockaddr_in& from) {
  ServerTable table = Servers();
  FillServerTable(answer, table);
  SetServers(table);
  LocationCode = table.locationCode;

  // Entry 7 is the update server. Address 0 leaves the stored setting untouched; port 0 becomes
  // 80, giving "<address>:80/<key name>update" in lower case.
  const ServerEndpoint& update = answer.entries[7];
  if (update.address != 0) {
    in_addr address{htonl(update.address)};
    const QString updateHost = QStringLiteral("%1:%2/%3update")
                                   .arg(Ipv4Text(address))
                                   .arg(update.port == 0 ? 80 : update.port)
                                   .arg(OemNames::KeyName())
                                   .toLower();
    ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("update"),
                            QStringLiteral("UpdateHost"), updateHost);
  }

  // Trailer kind 2 replaces the entered account by numbers from the answer; an account id of 0
  // means that there is no such account.
  if (answer.hasTrailer && answer.trailerKind == 2) {
    AccountIsMailAddress = false;
    if (answer.accountId == 0) {
      SetErrorText(QStringLiteral("对不起，您输入的帐号不存在！"));
      return false;
    }
    if (answer.organisationId != 0) {
      // Account 1234 of organisation 56 signs in as "1234@56".
      const QString account =
          QStringLiteral("%1@%2").arg(answer.accountId).arg(answer.organisationId);
      SetAccount(account);
      SignInValues::SetSignInAccount(account);
      if (GetMainWindowHandle() == HWND{}) {
        const auto mutex = NamedMutex::TryAcquire(account + QStringLiteral("Kiv program.MUTEX"));
        if (!mutex) {
          SetErrorText(WinFormat(u"您已登录%s，不能重复登录。", SignInValues::EnteredAccount()));
          return false;
        }
      }
    } else {
      // Without an organisation the part after '@' is a literal 0 and the account id modulo 100:
      // 1234567 gives "1234567@067", 1205 gives "1205@05".
      const QString account = WinFormat(u"%d@0%d", answer.accountId, answer.accountId % 100);
      SignInValues::SetSignInAccount(account);
      SetAccount(account);
    }
  } else if (answer.hasTrailer) {
    AccountIsMailAddress = true;
  }

  // Neither call can fail the sign-in. The version query may delay it, though, since each of its
  // three attempts lasts until a second passes in silence.
  QueryVersions(from);
  PromoteRouteServer(table.login);
  return true;
}

// Asks the server that answered the route query. The table is published only when complete, so a
// failed query leaves the earlier one in place.
void CCommunicate::QueryVersions(const sockaddr_in& address) {
  const auto request = BuildVersionRequest();
  std::array<std::uint8_t, kDatagramBufferSize> buffer{};
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (m_routeSocket.SendTo(request.data(), request.size(), address) < 0)
      LogError(__FILE__, __LINE__, u"version query not sent (errno %d)\r\n", errno);
    // Table and counters start afresh with each attempt, because the server is asked for all parts
    // again.
    std::vector<ClientVersionRecord> table;
    std::uint32_t partsNoted = 0;
    std::uint32_t partTotal = 0;
    bool haveTotal = false;
    while (m_routeSocket.WaitReadable(1000) > 0) {
      sockaddr_in from{};
      const long received = m_routeSocket.RecvFrom(buffer.data(), buffer.size(), &from);
      if (received <= 0) break;
      if (ServerEndpoint::FromSocketAddress(from) != ServerEndpoint::FromSocketAddress(address)) {
        continue;
      }
      // The first two bytes, big-endian, must equal the datagram's length. A mismatch ends the
      // whole version query, without another attempt.
      if (received < 2 || LoadU16BE(buffer.data()) != static_cast<std::size_t>(received)) {
        LogError(__FILE__, __LINE__, u"message->mLen != ret\r\n");
        return;
      }
      auto answer = ParseVersionAnswer(buffer.data(), static_cast<std::size_t>(received));
      if (!answer) continue;
      // Only the last part tells how many there are, and it may overtake others. If it arrives
      // first with a total of 3, the table is complete after two more parts.
      if (answer->lastPart) {
        partTotal = answer->partTotal;
        haveTotal = true;
      }
      for (auto& record : answer->records)
        table.push_back(std::move(record));
      ++partsNoted;
      if (haveTotal && partsNoted == partTotal) {
        SignInValues::SetVersionTable(std::move(table));
        return;
      }
    }
    if (m_routeSocket.IsStopped() || IsAborted()) return;
  }
  LogError(__FILE__, __LINE__, u"从路由服务获取全部版本信息失败\r\n");
}

// Rewrites the settings file so that a later LoadServerList puts the matching server in the "Host"
// place. A match has the login server's address and was asked exactly once; the list in memory
// keeps its order.
void CCommunicate::PromoteRouteServer(const ServerEndpoint& login) {
  const std::vector<RouteServer> servers = RouteServers();
  const bool hostZero = HasHostZero();
  std::size_t i = 0;
  for (; i < servers.size(); ++i) {
    if (servers[i].endpoint.address == login.address && servers[i].queriesSent == 1) break;
  }
  // No match, or a server already stored as "Host0" or "Host", needs no exchange.
  if (i == servers.size() || i == 0 || (i == 1 && hostZero)) return;
  // With "Host0" the list runs Host0, Host, Host1, Host2, so position 3 is Host2; without it
  // position 2 is Host2.
  const int numbered = static_cast<int>(hostZero ? i - 1 : i);
  const QString file = ServerSettingsFile();
  const QString section = QStringLiteral("kiv");
  // Exchanges the two values, so the displaced server keeps a place in the list. Host and port are
  // exchanged alike to stay paired.
  auto swap = [&](const QString& a, const QString& b) {
    const QString first = ProfileIni::GetString(file, section, a);
    const QString second = ProfileIni::GetString(file, section, b);
    ProfileIni::WriteString(file, section, a, second);
    ProfileIni::WriteString(file, section, b, first);
  };
  swap(QStringLiteral("Host"), KivKey("Host", numbered));
  swap(QStringLiteral("Port"), KivKey("Port", numbered));
}

// Needs the server table from QueryRoute. True means only that the socket is set up; whether the
// server responds shows in Login.
bool CCommunicate::Connect() {
  if (!m_socket.Create(CSocketEx::kDatagram)) return false;
  // Sized before connecting, so the room is there before the first answer can arrive.
  SizeReceiveBuffer(m_socket.Handle());
  if (m_socket.Connect(Servers().login.SocketAddress()) != 0) {
    LogError(__FILE__, __LINE__, u"session socket not connected to the login server: %s\r\n",
             GetLastErrorText());
    m_socket.Close();
    return false;
  }
  return true;
}

std::optional<std::array<std::uint8_t, kLoginRequestSize>> CCommunicate::BuildLogin(
    std::uint32_t status, std::uint16_t clientSource, bool debugSource) {
  if (!HasEnoughDiskSpace(AppPaths::ProgramFolder(), 1048576)) {
    SetErrorText(QStringLiteral("磁盘空间不足，登录失败！"));
    return std::nullopt;
  }
  const auto account = WideToMultiByte(GetAccount());
  const auto password = WideToMultiByte(GetPasswordHash());
  if (!account || !password) {
    // Clears the text so that the reason of an earlier failure is not shown for this one.
    SetErrorText({});
    return std::nullopt;
  }
  LoginRequestFields fields;
  fields.command = CurrentLoginMode == LoginMode::kQrCode ? CMDG_QR_LOGIN : CMDG_LOGIN;
  fields.status = status;
  fields.accountUtf8 = *account;
  fields.passwordUtf8 = *password;
  fields.clientSource = clientSource;
  fields.debugSource = debugSource;
  fields.locationCode = LocationCode;
  // Taken once: Login repeats the same bytes, so every attempt carries this time.
  fields.time = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  ClientSourceValue = clientSource;
  return BuildLoginRequest(fields);
}

bool CCommunicate::Login(std::uint32_t status) {
  const int debugSource = ProfileIni::GetInt(DebugSettingsFile(), QStringLiteral("debug"),
                                             QStringLiteral("mSourcetype"), 0);
  // Only values 2 to 7 from fordebug.ini replace the normal client source 0.
  const bool useDebug = debugSource >= 2 && debugSource <= 7;
  const auto request =
      BuildLogin(status, useDebug ? static_cast<std::uint16_t>(debugSource) : 0, useDebug);
  if (!request) return false;
  const sockaddr_in server = Servers().login.SocketAddress();
  std::array<std::uint8_t, kDatagramBufferSize> buffer{};
  // Five attempts of up to 2 s each, so a silent server is given up after about 10 s.
  for (int attempt = 0; attempt < 5 && ConnectionState != 0 && !IsAborted(); ++attempt) {
    if (m_socket.SendTo(request->data(), request->size(), server) < 0)
      LogError(__FILE__, __LINE__, u"login request not sent (errno %d)\r\n", errno);
    if (m_socket.WaitReadable(2000) <= 0) continue;
    sockaddr_in from{};
    const long received = m_socket.RecvFrom(buffer.data(), buffer.size(), &from);
    // A datagram from elsewhere, or one that does not parse as a login reply, uses up the attempt
    // and the request is sent again.
    if (received <= 0 || !IsFromLoginServer(from)) continue;
    const auto reply = ParseLoginReply(buffer.data(), static_cast<std::size_t>(received));
    if (reply) return OnLoginReply(*reply);
  }
  // A cancelled sign-in leaves the text empty, so it is not reported as a timeout.
  if (ConnectionState == 0 || IsAborted()) {
    SetErrorText({});
  } else {
    SetErrorText(QStringLiteral("登录失败，连接服务器超时！"));
  }
  return false;
}

// The last login, this terminal's record and the result code are stored for a refusal too; user id
// and login key only once accepted.
bool CCommunicate::OnLoginReply(const LoginReply& reply) {
  SignInValues::SetLastLoginInfo(reply.lastLogin);
  LoginTerminalRecord own;
  own.loginTime = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  own.locationText = QString::number(LocationCode.load());
  SignInValues::SetOwnLoginTerminal(own);

  const LoginRefusal outcome = LoginRefusalFor(reply.result);
  LoginResultCode = outcome.resultCode;
  // The leading :: picks the free function; the member of the same name would otherwise hide it.
  if (!::IsLoginAccepted(reply.result)) {
    SetErrorText(outcome.text);
    return false;
  }
  m_loginAccepted = true;
  OwnUserId = reply.userId;
  LoginKey = reply.loginKey;
  ContactModelState::Instance().orgType = 2;
  // Passes the organisation type set in memory above on to the main window as a database record,
  // whose ownership moves with the message.
  PostToWindow(GetMainWindowHandle(), kMsgDatabaseUpdateNotice, kNoticeDatabaseUpdate,
               std::make_unique<DatabaseUpdateRecord>(
                   DatabaseUpdateRecord{DatabaseUpdateRecord::kSetOrgType, 2, 0, 0}));
  return true;
}

// The result covers the sending alone: a datagram can still be lost on the way.
long CCommunicate::SendPacket(const std::uint8_t* packet, std::size_t length) {
  const sockaddr_in server = Servers().login.SocketAddress();
  return m_socket.SendTo(packet, length, server);
}

void CCommunicate::Close() {
  m_socket.Close();
}

// The flag is set before the sockets are stopped, so a loop woken by Stop finds it and leaves
// instead of trying again. It stays set until ClearAbort.
void CCommunicate::Abort() {
  m_aborted = true;
  m_routeSocket.Stop();
  m_socket.Stop();
}
