#pragma once
// Small POSIX socket helpers of the connection code. Every wait also watches a wake-up
// descriptor (an eventfd, or -1 for none): when it becomes readable the wait ends at once
// with kWoken, so a thread blocked here can be stopped from another thread.

#include <netinet/in.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Resolves a host name or dotted address to an IPv4 address (network order), thread-safe.
std::optional<in_addr> ResolveIpv4(const QString& host);
// The dotted text of an address.
QString Ipv4Text(in_addr address);
// An IPv4 socket address of a dotted address or host name and a port; nothing when the host
// does not resolve.
std::optional<sockaddr_in> MakeIpv4Address(const QString& host, std::uint16_t port);
// The socket address 127.0.0.1:port.
sockaddr_in LoopbackAddress(std::uint16_t port);

enum class WaitResult { kReady, kTimeout, kWoken, kError };
// Waits until fd is readable (or writable) or the time runs out (timeoutMs < 0: no limit).
WaitResult WaitForSocket(int fd, bool forWrite, int wakeFd, int timeoutMs);

// Connects a stream socket: a non-blocking connect waited for with the wake-up descriptor;
// the socket's blocking mode is restored. False on failure (errno set).
bool ConnectSocket(int fd, const sockaddr_in& address, int wakeFd, int timeoutMs);
// Sends all bytes on a stream socket; false on failure or when woken.
bool SendAll(int fd, const void* data, std::size_t length, int wakeFd, int timeoutMs);
// Waits for and receives up to size bytes (recv); the receive result, or -1 on failure, time
// out (errno EAGAIN) or wake-up (errno EINTR).
long RecvWait(int fd, void* buffer, std::size_t size, int wakeFd, int timeoutMs);
// The same for one datagram (recvfrom); its sender goes to from (when not null) on success.
long RecvFromWait(int fd, void* buffer, std::size_t size, sockaddr_in* from, int wakeFd,
                  int timeoutMs);
// Receives exactly size bytes from a stream; false when the stream ends or fails first.
bool RecvExact(int fd, void* buffer, std::size_t size, int wakeFd, int timeoutMs);

// Closes fd when valid and sets it to -1.
void CloseSocket(int& fd);
