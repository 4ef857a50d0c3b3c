#pragma once
// Programs that a test starts beside itself and that print one line once they are ready (Xvfb
// its display number, a bus daemon its address), and the pipe and line reading they need.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A pipe whose ends are closed with it (close-on-exec).
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseWrite();
};

// Reads from fd into text until done(text), the writer closes its end or the deadline passes.
// True when done.
bool ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& text,
               const std::function<bool(const std::string&)>& done);

// Whether a line of the text starts with the marker.
bool HasLineStarting(const std::string& text, const std::string& marker);

// A helper program started with these arguments (arguments[0] its path), whose first line of
// standard output says it is ready; stopped with the object, and killed by the kernel when the
// test process ends in any other way.
class ReadyHelper {
 public:
  explicit ReadyHelper(std::vector<std::string> arguments);
  ~ReadyHelper();
  ReadyHelper(const ReadyHelper&) = delete;
  ReadyHelper& operator=(const ReadyHelper&) = delete;

  // The line it printed; empty when it did not start within ten seconds.
  const std::string& Line() const { return m_line; }

 private:
  pid_t m_pid = -1;
  std::string m_line;
};
