/*
 * Starts a helper program with its output on a pipe and waits for its first line. ReadUntil does
 * the waiting against a fixed deadline, and the caller's test on the collected text decides when
 * to stop.
 */
#include "ReadyHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "ChildProcess.h"

namespace {

constexpr auto kHelperDeadline = std::chrono::seconds(10);

}  // namespace

Pipe::Pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    read = ends[0];
    write = ends[1];
  }
}

Pipe::~Pipe() {
  CloseWrite();
  if (read >= 0) close(read);
}

// Setting the end to -1 lets the destructor call this again without closing a descriptor number
// that may since belong to another file.
void Pipe::CloseWrite() {
  if (write >= 0) close(write);
  write = -1;
}

bool ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& text,
               const std::function<bool(const std::string&)>& done) {
  while (!done(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) < 0) return false;
    // No events means poll timed out; the next round finds no time left and returns false.
    if (ready.revents == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool HasLineStarting(const std::string& text, const std::string& marker) {
  for (std::size_t start = 0; start < text.size();) {
    if (text.compare(start, marker.size(), marker) == 0) return true;
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    start = end + 1;
  }
  return false;
}

ReadyHelper::ReadyHelper(std::vector<std::string> arguments) {
  Pipe out;
  m_pid = SpawnChild(std::move(arguments), out.write);
  // While this copy stays open, a helper that exits early would not bring end of file, and the
  // read would last until the deadline.
  out.CloseWrite();
  const auto lineEnded = [](const std::string& text) {
    return text.find('\n') != std::string::npos;
  };
  if (m_pid > 0 &&
      ReadUntil(out.read, std::chrono::steady_clock::now() + kHelperDeadline, m_line, lineEnded))
    m_line.resize(m_line.find('\n'));
  else
    m_line.clear();
}

ReadyHelper::~ReadyHelper() {
  if (m_pid > 0) StopChild(m_pid);
}
