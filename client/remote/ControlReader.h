#pragma once
// The reader of a control connection: one message at a time, its prefix read with 2-second
// waits that keep what came, the rest without a time-out. The relay delivers the length in
// little-endian order; a length outside the control messages' sizes ends the connection.

#include <cstddef>
#include <cstdint>

#include "RemoteWire.h"

class ControlReader {
 public:
  enum class Result { kMessage, kWaiting, kFailed };
  Result Next(int fd, RemoteWire::Bytes& message);

 private:
  std::uint8_t m_prefix[RemoteWire::kPrefixSize] = {};
  std::size_t m_done = 0;
};
