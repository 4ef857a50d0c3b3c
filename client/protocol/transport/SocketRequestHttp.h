#pragma once
// A hand-written HTTP/1.0 request over a CSocketEx, so that the configured proxy applies as for
// the connection to the service. Used for small web answers (weather, places); the response
// header and body are capped.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

#include "ProxySettings.h"

struct HttpUrlParts {
  QString scheme;  // upper-cased; "HTTP" when the URL names none
  QString host;    // upper-cased, without the port
  int port = 80;
  QString path;  // "/" when empty
};

struct RawHttpResponse {
  QByteArray body;
  QByteArray headers;  // as read, the final line feed included
  QByteArray request;  // the request as sent
};

class SocketRequestHttp {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;
  static constexpr int kReceiveTimeoutMs = 30000;

  // With the program's proxy settings, or with the given ones.
  SocketRequestHttp() = default;
  explicit SocketRequestHttp(const ProxySettings& proxy) : m_proxy(proxy) {}
  virtual ~SocketRequestHttp() = default;

  static HttpUrlParts ParseUrl(const QString& url);

  // A GET without extra headers; true on success.
  bool Request(const QString& url, RawHttpResponse& response);
  // GET, or POST when body is not empty, with the extra header text (each line ending in
  // "\r\n"); 0 on success, 1 on failure (another scheme, no socket, no connection, or a
  // response beyond the caps). Errors after the connect end the reading, and what arrived is
  // the result.
  int Send(const QString& url, const QByteArray& extraHeaders, const QByteArray& body,
           RawHttpResponse& response);

 private:
  std::optional<ProxySettings> m_proxy;
};
