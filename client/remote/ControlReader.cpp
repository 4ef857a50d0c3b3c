/*
 * Reads one control message per call of Next. The progress of a half-read prefix stays in m_done,
 * so after kWaiting the caller calls again with the same socket.
 */
#include "ControlReader.h"

#include <cstring>

#include "Log.h"
#include "RemoteSockets.h"

namespace {

constexpr int kPrefixWaitSeconds = 2;
constexpr std::size_t kLongestControl = 64;

}  // namespace

ControlReader::Result ControlReader::Next(int fd, RemoteWire::Bytes& message) {
  using namespace RemoteWire;
  const long got = RemoteSockets::RecvExact(fd, m_prefix, kPrefixSize, m_done, kPrefixWaitSeconds);
  if (got < 0) return Result::kFailed;
  if (got == 0) return Result::kWaiting;
  m_done = 0;
  const std::size_t length = LoadU16(m_prefix, Order::kLittle);
  // The length counts the prefix too; the check keeps the subtraction below from wrapping and
  // bounds the allocation.
  if (length < kPrefixSize || length > kLongestControl) {
    LogError(__FILE__, __LINE__, u"control connection: message of length %u refused\r\n",
             static_cast<unsigned>(length));
    return Result::kFailed;
  }
  message.assign(length, 0);
  std::memcpy(message.data(), m_prefix, kPrefixSize);
  // A message that is only a prefix has nothing left to read.
  if (length > kPrefixSize &&
      !RemoteSockets::RecvRecord(fd, message.data() + kPrefixSize, length - kPrefixSize,
                                 RemoteSockets::kNoTimeout))
    return Result::kFailed;
  return Result::kMessage;
}
