#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web interfaces of the stand-in service. It runs
// one thread of its own with a poll loop over every open connection: each complete request is
// handed to the handler and the connection is closed after the answer. Requests larger than the
// limits, or that do not arrive whole within the request time, are dropped, so an idle
// connection holds nobody up.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "AcceptGate.h"

struct HttpRequest {
  std::string method;                          // "GET", "POST" ...
  std::string path;                            // the target up to '?', percent-encoding kept
  std::string query;                           // after '?', empty when none
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
  // Connections served at once; more wait in the listen queue.
  static constexpr std::size_t kMaxConnections = 64;

  // The handler runs on the server's thread. A request (head and body) must have arrived
  // requestTimeoutMs after its connection was accepted.
  HttpServer(Handler handler, int requestTimeoutMs);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1:port (0: any free port) and starts the thread; returns the port.
  // Throws std::runtime_error.
  std::uint16_t Start(std::uint16_t port);
  // Ends the thread; safe to call twice.
  void Stop();

  // Percent-decodes a URL or form text ('+' becomes a space when form is set).
  static std::string Decode(std::string_view text, bool form);
  // The fields of an url-encoded form (or query), decoded; a later field of a name wins.
  static std::map<std::string, std::string> FormFields(std::string_view text);

  enum class Parse { kNeedMore, kComplete, kBad };
  // The request in input, once its head and its body are complete.
  static Parse ParseRequest(const std::string& input, HttpRequest& request);

 private:
  struct Connection;

  void Serve();
  // Reads what arrived; once the request is whole, its answer becomes the connection's output.
  // False when the connection is to be closed.
  bool Read(int fd, Connection& connection);
  // Sends what it can of the output; false when the connection is to be closed.
  static bool Write(int fd, Connection& connection);
  std::string Respond(const HttpRequest& request);

  Handler m_handler;
  int m_requestTimeoutMs;
  int m_listen = -1;
  AcceptGate m_gate{"http"};
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
};
