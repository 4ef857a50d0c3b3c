#pragma once
// A local (AF_UNIX stream) socket of this machine, listening or connected, closed with the
// object. Reads and writes never block longer than the deadline given; a broken connection
// never raises SIGPIPE.

#include <QDeadlineTimer>
#include <QString>

#include <cstddef>

class LocalSocket {
 public:
  LocalSocket() = default;
  ~LocalSocket();
  LocalSocket(LocalSocket&& other) noexcept;
  LocalSocket& operator=(LocalSocket&& other) noexcept;
  LocalSocket(const LocalSocket&) = delete;
  LocalSocket& operator=(const LocalSocket&) = delete;

  // A socket listening on path, which must not exist yet; not open on failure, with the
  // reason in *error.
  static LocalSocket Listen(const QString& path, QString* error);
  // A socket connected to the listener on path before the deadline; not open when nothing
  // listens there or the listener's queue stays full.
  static LocalSocket Connect(const QString& path, const QDeadlineTimer& deadline);

  bool IsOpen() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }
  // The next connection waiting on a listening socket; not open when none waits.
  LocalSocket Accept() const;
  // The process at the other end runs as this process's user.
  bool PeerIsThisUser() const;
  // Sends every byte before the deadline; false when the connection broke or time ran out.
  bool WriteAll(const char* data, std::size_t size, const QDeadlineTimer& deadline) const;
  // Receives what has arrived, at most size bytes, without waiting: the count, 0 at the end
  // of the stream, -1 when nothing waits (or on an error, with *broken set).
  long ReadWaiting(char* data, std::size_t size, bool* broken) const;
  // Waits until something can be read, the stream ended or the deadline passed (false).
  bool WaitReadable(const QDeadlineTimer& deadline) const;

 private:
  explicit LocalSocket(int fd) : m_fd(fd) {}
  int m_fd = -1;
};
