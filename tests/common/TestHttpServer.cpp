/*
 * Runs a small HTTP server for tests on background threads. One thread accepts connections and
 * starts a further thread per connection, which reads a request, records it, looks up the canned
 * answer and sends it. The mutex guards the answers, the records and the growth of the thread
 * list. Waiting is done with poll on both the socket and a wake pipe, so the destructor can
 * interrupt threads that are idle or pausing.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

constexpr int kIoTimeoutMs = 5000;

// A single send may take part of the data, so the loop continues from where it stopped.
// MSG_NOSIGNAL turns a connection closed by the client into a false result instead of a signal
// that would end the test process.
bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

TestHttpServer::TestHttpServer() {
  // The pipe, socket and port must be ready before the acceptor thread starts, as it uses them at
  // once.
  if (pipe(m_wake) != 0) throw std::runtime_error("pipe");
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, so the system picks a free one and getsockname reads
  // it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listen, 16) != 0 ||
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("listen");
  }
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread(&TestHttpServer::AcceptLoop, this);
}

TestHttpServer::~TestHttpServer() {
  // The flag is set before the byte is written, so a thread woken by the pipe sees the stop.
  // Nobody reads the byte, which keeps the pipe readable and wakes the other threads too.
  m_stop = true;
  const char byte = 0;
  (void)!write(m_wake[1], &byte, 1);
  // The acceptor is joined first because it adds to m_clients; after that the list can be walked
  // without the lock. The descriptors are closed last, when no thread can still poll them.
  m_acceptor.join();
  for (std::thread& client : m_clients)
    client.join();
  close(m_listen);
  close(m_wake[0]);
  close(m_wake[1]);
}

// Replaces an earlier answer for the same path. The lookup happens per request, so this also works
// while the server is running.
void TestHttpServer::Serve(const std::string& path, const CannedResponse& response) {
  std::lock_guard lock(m_mutex);
  m_responses[path] = response;
}

// Returns a copy made under the lock, since connection threads may add records meanwhile.
std::vector<RecordedRequest> TestHttpServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

bool TestHttpServer::WaitReadable(int fd, int timeoutMs) const {
  // A hang-up also counts as readable, so the caller goes on to recv and learns there that the
  // connection ended. A negative time-out waits without limit.
  pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
  return poll(fds, 2, timeoutMs) > 0 && !m_stop && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
}

bool TestHttpServer::Pause(int ms) const {
  pollfd wake{m_wake[0], POLLIN, 0};
  poll(&wake, 1, ms);
  return !m_stop;
}

void TestHttpServer::AcceptLoop() {
  while (WaitReadable(m_listen, -1)) {
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(m_mutex);
    m_clients.emplace_back(&TestHttpServer::Handle, this, client);
  }
}

void TestHttpServer::Handle(int client) {
  std::string received;
  char buffer[4096];
  std::size_t headerEnd = std::string::npos;
  // Reads until the blank line that ends the headers. A client that closes or stays silent before
  // that is dropped without a record.
  while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
    if (!WaitReadable(client, kIoTimeoutMs)) return (void)close(client);
    const ssize_t count = recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) return (void)close(client);
    received.append(buffer, static_cast<std::size_t>(count));
  }
  RecordedRequest request;
  const std::string head = received.substr(0, headerEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const auto space1 = requestLine.find(' ');
  const auto space2 = requestLine.find(' ', space1 + 1);
  request.method = requestLine.substr(0, space1);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so six characters from position 4 give
  // "/a?b=1".
  request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  // lineEnd points at the line break before the next header, hence the + 2. The last header has no
  // break after it, so next is npos, the rest is taken and the loop ends.
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line = head.substr(
        lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const auto colon = line.find(':');
    if (colon != std::string::npos)
      request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    lineEnd = next;
  }
  // Part of the body may have arrived together with the headers; the loop below fetches what is
  // still due. If the client stops early, the request is recorded with the shorter body.
  std::string body = received.substr(headerEnd + 4);
  const auto length = request.headers.find("content-length");
  const std::size_t expected = length == request.headers.end() ? 0 : std::stoul(length->second);
  while (body.size() < expected) {
    if (!WaitReadable(client, kIoTimeoutMs)) break;
    const ssize_t count = recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    body.append(buffer, static_cast<std::size_t>(count));
  }
  request.body = QByteArray(body.data(), static_cast<qsizetype>(body.size()));

  CannedResponse response;
  {
    std::lock_guard lock(m_mutex);
    // Recorded before anything is sent, so a client that has its answer can already find the
    // request in Requests.
    m_requests.push_back(request);
    const std::string path = request.target.substr(0, request.target.find('?'));
    const auto found = m_responses.find(path);
    if (found != m_responses.end()) {
      // Copied so that a slow, chunked answer is sent without holding the lock.
      response = found->second;
    } else {
      response.status = 404;
      response.body = "not found";
    }
  }
  std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " Canned\r\n";
  if (response.contentLength)
    answer += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const std::string& line : response.headers)
    answer += line + "\r\n";
  answer += "Connection: close\r\n\r\n";
  bool ok = SendAll(client, answer.data(), answer.size());
  // Without a chunk size the whole body is one piece. A body of 10 bytes with pieces of 4 goes out
  // as 4, 4 and 2; an empty body never enters the loop, so a piece of 0 does no harm.
  const std::size_t piece = response.chunkBytes > 0
                                ? static_cast<std::size_t>(response.chunkBytes)
                                : static_cast<std::size_t>(response.body.size());
  for (std::size_t offset = 0; ok && offset < static_cast<std::size_t>(response.body.size());
       offset += piece) {
    if (response.chunkDelayMs > 0 && !Pause(response.chunkDelayMs)) break;
    ok = SendAll(client, response.body.constData() + offset,
                 std::min(piece, static_cast<std::size_t>(response.body.size()) - offset));
  }
  // Ends the sending side, which is how the client recognises the end of a body sent without a
  // length.
  shutdown(client, SHUT_WR);
  close(client);
}
