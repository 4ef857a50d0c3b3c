#pragma once
// The connection to the service. One instance, the main connection (GetMainCommunicate),
// holds the route-server list, the server addresses of the route answer, the account and
// password digest being signed in, the error text of the last failed step and the session
// socket; CTcpCommunicate carries the same connection over TCP. The request builders are free
// functions, one header per command family (ContactRequests.h, ChatRequests.h, ...), and the
// dispatcher is DispatchCommand (CommandDispatch.h): they use only the process-wide values
// (SendQueue, LoginKey, OwnUserId), never a connection's fields.

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ServerTable.h"
#include "SignInPackets.h"
#include "SocketEx.h"

class CCommunicate {
 public:
  CCommunicate();
  virtual ~CCommunicate();
  CCommunicate(const CCommunicate&) = delete;
  CCommunicate& operator=(const CCommunicate&) = delete;

  // Fills the route-server list from conf/server.ini [kiv]: "Host0"/"Port0" (optional), then
  // "Host"/"Port", "Host1"/"Port1", ... up to the first empty host. The domain rule applies
  // unless fordebug.ini [debug] resetserver is 1 or applyDomainRule is false.
  void LoadServerList(bool applyDomainRule = true);
  // The route query: true when the server table was filled, else false with the reason in
  // the error text (possibly empty).
  [[nodiscard]] bool QueryRoute(std::uint16_t linkType = 0);

  // Creates the session socket (a datagram socket through the proxy settings) and connects it
  // to the login server of the server table, so that nothing else is heard on it.
  [[nodiscard]] virtual bool Connect();
  // Signs in with the requested status (2 online, 1 away); false with the reason in the error
  // text.
  [[nodiscard]] virtual bool Login(std::uint32_t status);
  // Applies a login reply to the process-wide values; false on a refusal.
  [[nodiscard]] bool OnLoginReply(const LoginReply& reply);
  // Sends one packet to the login server; the bytes sent or -1.
  [[nodiscard]] virtual long SendPacket(const std::uint8_t* packet, std::size_t length);
  // Closes the session socket (a receive blocked on it returns at once).
  virtual void Close();
  // Wakes every blocked wait of the route query, the login and the session socket; they fail.
  void Abort();
  // Lets the next run wait again after an Abort.
  void ClearAbort() { m_aborted = false; }

  void SetAccount(const QString& account);
  void SetPasswordHash(const QString& hash);
  QString GetAccount() const;
  QString GetPasswordHash() const;
  QString GetErrorText() const;
  void SetErrorText(const QString& text);
  bool IsLoginAccepted() const { return m_loginAccepted; }

  ServerTable Servers() const;
  void SetServers(const ServerTable& servers);
  std::vector<RouteServer> RouteServers() const;
  void SetRouteServers(std::vector<RouteServer> servers, bool hostZero);
  bool HasHostZero() const { return m_hostZero; }

  CSocketEx& MainSocket() { return m_socket; }
  // Whether a datagram came from the login server (with SOCKS5 the relay reports the source).
  [[nodiscard]] bool IsFromLoginServer(const sockaddr_in& from) const;

  // The main connection.
  static std::shared_ptr<CCommunicate> Main();
  static void SetMain(std::shared_ptr<CCommunicate> communicate);
  static QString GetMainAccount();
  static QString GetMainErrorText();

 protected:
  // Converts account and digest and builds the login request; nothing (with the error text set
  // when there is one) when the disk is full or a text does not convert.
  [[nodiscard]] std::optional<std::array<std::uint8_t, kLoginRequestSize>> BuildLogin(
      std::uint32_t status, std::uint16_t clientSource, bool debugSource);
  bool IsAborted() const { return m_aborted; }

  CSocketEx m_socket;

 private:
  [[nodiscard]] bool OnRouteAnswer(const RouteAnswer& answer, const sockaddr_in& from);
  void QueryVersions(const sockaddr_in& address);
  void PromoteRouteServer(const ServerEndpoint& login);

  mutable std::mutex m_mutex;  // guards the texts and tables below
  ServerTable m_servers;
  QString m_account;
  QString m_passwordHash;
  QString m_errorText;
  std::vector<RouteServer> m_routeServers;
  bool m_hostZero = false;
  std::atomic<bool> m_loginAccepted{false};
  std::atomic<bool> m_aborted{false};
  CSocketEx m_routeSocket;
};
