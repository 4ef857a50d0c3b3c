#pragma once
// A small HTTP/1.1 server on a free loopback port for the tests of the HTTP clients. It answers
// each request with the canned response of its path (the target without the query), 404
// otherwise, closes the connection after every answer, and records the requests.

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CannedResponse {
  int status = 200;
  QByteArray body;
  bool contentLength = true;         // false: the end of the body is the closed connection
  std::vector<std::string> headers;  // extra header lines
  int chunkBytes = 0;                // > 0: the body goes out in pieces of this size ...
  int chunkDelayMs = 0;              // ... with this pause before each piece
};

struct RecordedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  QByteArray body;
};

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  std::uint16_t port() const { return m_port; }
  void Serve(const std::string& path, const CannedResponse& response);
  std::vector<RecordedRequest> Requests() const;

 private:
  void AcceptLoop();
  void Handle(int client);
  // Waits up to timeoutMs for the socket to become readable; false on stop or time-out.
  bool WaitReadable(int fd, int timeoutMs) const;
  // Pauses, ending early on stop; false on stop.
  bool Pause(int ms) const;

  int m_listen = -1;
  int m_wake[2] = {-1, -1};
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  std::map<std::string, CannedResponse> m_responses;
  std::vector<RecordedRequest> m_requests;
  std::vector<std::thread> m_clients;
  std::thread m_acceptor;
};
