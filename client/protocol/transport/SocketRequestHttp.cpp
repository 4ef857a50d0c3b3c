/*
 * Sends one HTTP/1.0 request over a fresh socket and reads the answer until the server closes the
 * connection. Send takes the URL apart with ParseUrl, connects, writes header and body, then
 * collects the answer's header and body into the response, which it empties at the start. Request
 * is Send with a plain GET.
 */
#include "SocketRequestHttp.h"

#include <array>
#include <cerrno>

#include "Log.h"
#include "SocketEx.h"
#include "SocketIo.h"

HttpUrlParts SocketRequestHttp::ParseUrl(const QString& url) {
  HttpUrlParts parts;
  QString rest = url;
  const qsizetype schemeEnd = rest.indexOf(QStringLiteral("://"));
  if (schemeEnd >= 0) {
    parts.scheme = rest.left(schemeEnd).toUpper();
    rest = rest.mid(schemeEnd + 3);
  } else {
    parts.scheme = QStringLiteral("HTTP");
    if (rest.startsWith(QStringLiteral("//"))) rest = rest.mid(2);
  }
  qsizetype hostEnd = 0;
  // The host runs up to the first character that cannot belong to it, and the colon counts as part
  // of it: host:8080/x gives HOST, port 8080 and path /x.
  while (hostEnd < rest.size()) {
    const QChar c = rest[hostEnd];
    const bool hostChar =
        (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'-' || c == u'.' || c == u':';
    if (!hostChar) break;
    ++hostEnd;
  }
  QString host = rest.left(hostEnd);
  parts.path = rest.mid(hostEnd);
  if (parts.path.isEmpty()) parts.path = QStringLiteral("/");
  const qsizetype colon = host.indexOf(u':');
  if (colon >= 0) {
    bool ok = false;
    const int port = host.mid(colon + 1).toInt(&ok);
    // A port that is no number from 1 to 65535 leaves the default 80, as with host:99999.
    if (ok && port > 0 && port <= 65535) parts.port = port;
    host.truncate(colon);
  }
  parts.host = host.toUpper();
  return parts;
}

bool SocketRequestHttp::Request(const QString& url, RawHttpResponse& response) {
  return Send(url, {}, {}, response) == 0;
}

int SocketRequestHttp::Send(const QString& url, const QByteArray& extraHeaders,
                            const QByteArray& body, RawHttpResponse& response) {
  response = {};
  const HttpUrlParts parts = ParseUrl(url);
  if (parts.scheme != u"HTTP") return 1;
  CSocketEx socket;
  const bool created =
      m_proxy ? socket.Create(CSocketEx::kStream, *m_proxy) : socket.Create(CSocketEx::kStream);
  if (!created) return 1;
  // An unresolved name gives address 0, whose connect fails.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(parts.port));
  if (auto resolved = ResolveIpv4(parts.host)) address.sin_addr = *resolved;
  if (socket.Connect(address) != 0) return 1;
  // Set after Connect, because through a proxy the socket has no descriptor before it.
  if (socket.SetRecvTimeout(kReceiveTimeoutMs) != 0) {
    LogError(__FILE__, __LINE__, u"HTTP receive time-out not set (errno %d)\r\n", errno);
    return 1;
  }

  QByteArray request = body.isEmpty() ? "GET " : "POST ";
  request += parts.path.toUtf8() + " HTTP/1.0\r\n";
  request += "User-Agent: Vantorix/4.0\r\n";
  if (!body.isEmpty()) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  request += "Host: " + parts.host.toUtf8() + "\r\n";
  request += extraHeaders;
  request += "\r\n";
  response.request = request;
  if (socket.Send(request.constData(), static_cast<std::size_t>(request.size())) < 0 ||
      (!body.isEmpty() &&
       socket.Send(body.constData(), static_cast<std::size_t>(body.size())) < 0)) {
    return 0;  // an error after the connect: nothing arrived
  }

  // The header ends with a line feed after a line of nothing but carriage returns.
  bool lineBlank = true;
  for (;;) {
    char byte = 0;
    // Single bytes, so that no body byte is taken with the header. An early end still returns 0
    // with what has come so far.
    if (socket.RecvFrom(&byte, 1) <= 0) return 0;
    if (static_cast<std::size_t>(response.headers.size()) >= kMaxHeaderBytes) {
      response = {};
      return 1;
    }
    response.headers.append(byte);
    if (byte == '\n') {
      if (lineBlank) break;
      lineBlank = true;
    } else if (byte != '\r') {
      lineBlank = false;
    }
  }
  std::array<char, 511> piece{};
  for (;;) {
    const long received = socket.RecvFrom(piece.data(), piece.size());
    // The end of the stream is the end of the body, as the answer's Content-Length is not looked
    // at; a time-out after 30 seconds of silence ends it too, and the result is still 0.
    if (received <= 0) break;
    if (static_cast<std::size_t>(response.body.size()) + static_cast<std::size_t>(received) >
        kMaxBodyBytes) {
      response = {};
      return 1;
    }
    response.body.append(piece.data(), received);
  }
  return 0;
}
