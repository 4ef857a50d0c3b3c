#pragma once
// The socket functions of remote assistance: IPv4 TCP sockets with blocking reads and writes.
// RecvExact keeps what a read brought in across waits that end early, so a caller that waits
// again goes on with the same record and the stream stays in step. Errors are written to the
// program log.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace RemoteSockets {

inline constexpr int kNoTimeout = -1;

// Reads until length bytes stand in buffer, counting them in done (which the caller starts at
// 0 and keeps between calls for one record). Returns length when the record is complete, 0
// when a wait of timeoutSeconds ended before it was (done tells how far it got), -1 when the
// peer closed or the read failed. A negative time-out waits without limit.
long RecvExact(int fd, std::uint8_t* buffer, std::size_t length, std::size_t& done,
               int timeoutSeconds);
// RecvExact that goes on waiting while nothing at all has arrived and fails when a wait ends
// in the middle of the record: the form for a record that must come whole once it has begun.
// True when the record is complete.
bool RecvRecord(int fd, std::uint8_t* buffer, std::size_t length, int timeoutSeconds);
// Sends every byte, also when the system takes them in parts. False on any failure.
bool SendAll(int fd, const std::uint8_t* buffer, std::size_t length);

// A new IPv4 stream socket (closed on exec); -1 on failure.
int CreateSocket();
// Connects within the time (milliseconds); the socket is blocking again afterwards.
bool ConnectWithin(int fd, std::uint32_t address, std::uint16_t port, int milliseconds);
bool SetNoDelay(int fd);
bool SetNoLinger(int fd);
bool SetBuffers(int fd, int receive, int send);
bool SetTimeouts(int fd, int milliseconds);
// The port the socket is bound to (host order).
std::optional<std::uint16_t> LocalPort(int fd);
// The IPv4 address (host order) the helped side advertises: the first address of an interface
// that is up and not the loopback one, or the address set with SetHostAddress; 0 when none.
std::uint32_t HostAddress();
// Pins the advertised address (tests pin it to a loopback address); 0 lifts the pin.
void SetHostAddress(std::uint32_t address);
void CloseSocket(int& fd);

}  // namespace RemoteSockets
