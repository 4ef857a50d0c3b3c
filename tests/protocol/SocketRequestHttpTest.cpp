/*
 * Checks the HTTP client that writes its requests straight to a socket, from splitting a URL to
 * dividing the answer into header and body. A fake server on the loopback address records what
 * arrives and sends a prepared answer, so both directions are compared byte for byte. Request
 * reports success as a bool, Send returns a number with 0 for success.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeServer.h"
#include "SocketRequestHttp.h"

namespace {

TEST(SocketRequestHttp, ParsesUrls) {
  struct Case {
    QString url;
    QString scheme, host;
    int port;
    QString path;
  };
  // Scheme and host come back in upper case while the path keeps its spelling. A missing path
  // becomes "/", and a missing scheme counts as HTTP.
  const Case cases[] = {
      {"http://example.com/path?a=1", "HTTP", "EXAMPLE.COM", 80, "/path?a=1"},
      {"http://example.com", "HTTP", "EXAMPLE.COM", 80, "/"},
      {"http://Host-1.example:8080/x", "HTTP", "HOST-1.EXAMPLE", 8080, "/x"},
      {"//example.com/x", "HTTP", "EXAMPLE.COM", 80, "/x"},
      {"https://example.com/", "HTTPS", "EXAMPLE.COM", 80, "/"},
  };
  for (const auto& c : cases) {
    const HttpUrlParts parts = SocketRequestHttp::ParseUrl(c.url);
    EXPECT_EQ(parts.scheme, c.scheme) << c.url.toStdString();
    EXPECT_EQ(parts.host, c.host) << c.url.toStdString();
    EXPECT_EQ(parts.port, c.port) << c.url.toStdString();
    EXPECT_EQ(parts.path, c.path) << c.url.toStdString();
  }
}

TEST(SocketRequestHttp, SendsTheRequestAndSplitsTheAnswer) {
  std::string request;
  FakeServer server([&](int fd) {
    // The request is stored before the answer is written, so it is complete by the time the client
    // has its response.
    request = FakeServer::ReadHeader(fd);
    FakeServer::Write(fd, std::string("HTTP/1.0 200 OK\r\nX: 1\r\n\r\n") + std::string(1500, 'b'));
  });
  SocketRequestHttp http{ProxySettings{}};
  RawHttpResponse response;
  ASSERT_TRUE(
      http.Request(QStringLiteral("http://127.0.0.1:%1/path?a=1").arg(server.port()), response));
  EXPECT_EQ(request,
            "GET /path?a=1 HTTP/1.0\r\nUser-Agent: Vantorix/4.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(response.request.toStdString(), request);
  // The empty line belongs to the header part, and the body starts directly after it.
  EXPECT_EQ(response.headers, "HTTP/1.0 200 OK\r\nX: 1\r\n\r\n");
  EXPECT_EQ(response.body, QByteArray(1500, 'b'));
}

TEST(SocketRequestHttp, PostCarriesItsLengthAndExtraHeaders) {
  std::string request, body;
  FakeServer server([&](int fd) {
    request = FakeServer::ReadHeader(fd);
    // The header reader stops at the empty line, so the three body bytes need a read of their own.
    auto bytes = FakeServer::Read(fd, 3);
    body.assign(bytes.begin(), bytes.end());
    FakeServer::Write(fd, "HTTP/1.0 200 OK\r\n\r\nok");
  });
  SocketRequestHttp http{ProxySettings{}};
  RawHttpResponse response;
  // A body makes this a POST with a Content-Length, and a URL without a path asks for "/". The
  // extra header goes in after Host and brings its own line end.
  EXPECT_EQ(http.Send(QStringLiteral("http://127.0.0.1:%1").arg(server.port()), "X-A: 1\r\n", "abc",
                      response),
            0);
  EXPECT_EQ(request,
            "POST / HTTP/1.0\r\nUser-Agent: Vantorix/4.0\r\nContent-Length: 3\r\n"
            "Host: 127.0.0.1\r\nX-A: 1\r\n\r\n");
  EXPECT_EQ(body, "abc");
  EXPECT_EQ(response.body, "ok");
}

TEST(SocketRequestHttp, EndsAndCaps) {
  {  // The server closes before the empty line: what arrived is the header.
    FakeServer server([](int fd) {
      FakeServer::ReadHeader(fd);
      FakeServer::Write(fd, "HTTP/1.0 200 OK\r\nX: ");
    });
    SocketRequestHttp http{ProxySettings{}};
    RawHttpResponse response;
    EXPECT_TRUE(http.Request(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()), response));
    EXPECT_EQ(response.headers, "HTTP/1.0 200 OK\r\nX: ");
    EXPECT_TRUE(response.body.isEmpty());
  }
  {  // A header that never ends is refused at its cap.
    FakeServer server([](int fd) {
      FakeServer::ReadHeader(fd);
      FakeServer::Write(
          fd, "HTTP/1.0 200 OK\r\n" + std::string(SocketRequestHttp::kMaxHeaderBytes + 10, 'h'));
    });
    // The status line and ten extra bytes push the unfinished header over the cap. Nothing of it
    // is handed out, in contrast to the short header above.
    SocketRequestHttp http{ProxySettings{}};
    RawHttpResponse response;
    EXPECT_FALSE(http.Request(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()), response));
    EXPECT_TRUE(response.headers.isEmpty());
  }
  SocketRequestHttp http{ProxySettings{}};
  RawHttpResponse response;
  // An unsupported scheme gives 1, and no server is needed for this case.
  EXPECT_EQ(http.Send("ftp://127.0.0.1/", {}, {}, response), 1);
}

}  // namespace
