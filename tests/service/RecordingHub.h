#pragma once
// A hub for tests of the request families without sessions: what the families send is
// recorded in order.

#include <cstdint>
#include <span>
#include <vector>

#include "ServiceHub.h"

// Records what it sends; a send reaches a session while reachable is above zero.
class RecordingHub : public ServiceHub {
 public:
  struct Sent {
    std::uint32_t userId;
    std::uint16_t command;
    std::vector<std::uint8_t> body;
    bool operator==(const Sent&) const = default;
  };

  explicit RecordingHub(Directory& directory) : m_directory(directory) {}

  int reachable = 1000;
  std::vector<Sent> sent;

  int SendTo(std::uint32_t userId, std::uint16_t command,
             std::span<const std::uint8_t> body) override {
    if (reachable <= 0) return 0;
    --reachable;
    sent.push_back({userId, command, {body.begin(), body.end()}});
    return 1;
  }
  int Answer(std::uint16_t command, std::span<const std::uint8_t> body) override {
    return SendTo(0, command, body);
  }
  int SendToOtherSessions(std::uint32_t userId, std::uint16_t command,
                          std::span<const std::uint8_t> body) override {
    return SendTo(userId, command, body);
  }
  int LogOffOtherSessions(std::uint32_t, std::uint32_t) override { return 0; }
  std::vector<SignedInTerminal> Terminals(std::uint32_t) const override { return {}; }
  bool LogOffTerminal(std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
  bool IsOnline(std::uint32_t) const override { return true; }
  std::vector<std::uint32_t> OnlineUsers() const override { return {}; }
  Directory& GetDirectory() override { return m_directory; }
  std::int64_t Now() const override { return 0; }

 private:
  Directory& m_directory;
};
