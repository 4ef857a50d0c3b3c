#pragma once
// The session that serves the user's desktop to the peer.

#include <cstdint>

class RemoteHelperSession {
 public:
  virtual ~RemoteHelperSession() = default;
  virtual void Start(std::uint64_t sessionId) = 0;
  virtual bool Stopped() const = 0;
  virtual void CloseSocket() = 0;
};
