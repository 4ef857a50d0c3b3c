#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ToneFiles.h"

bool WaitForEngine(const SipVoiceEngine& engine, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (true) {
    const std::uint64_t seen = engine.ChangeCount();
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    engine.WaitForChange(seen, left);
  }
}

std::list<VoiceCall> Calls(const SipVoiceEngine& engine) {
  std::list<VoiceCall> calls;
  engine.GetCallList(calls);
  return calls;
}

bool OneConfirmedCall(const SipVoiceEngine& engine) {
  const std::list<VoiceCall> calls = Calls(engine);
  return calls.size() == 1 && calls.front().confirmed;
}

namespace {

// The lowest port the kernel hands to a socket bound to port 0.
std::uint16_t FirstEphemeralPort() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 32768;
  range >> low;
  return std::uint16_t(std::clamp(low, 2048, 65535));
}

}  // namespace

std::uint16_t FreeUdpPort(int also) {
  // Ports are drawn below the kernel's ephemeral range: a port the test gives up for a while
  // (the registrar's, used again for the calls) is then never taken in between by one of the
  // many sockets bound to port 0 by the suites running beside this one.
  static const std::uint16_t kEnd = FirstEphemeralPort();
  static constexpr std::uint16_t kBegin = 1024;
  static std::mt19937 draw{std::random_device{}()};
  std::uniform_int_distribution<int> pick(kBegin, kEnd - 1 - 2 * also);
  while (true) {
    std::vector<int> sockets;
    const auto bindAt = [&](std::uint16_t port) {
      const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool bound =
          fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) sockets.push_back(fd);
      return bound;
    };
    const std::uint16_t first = std::uint16_t(pick(draw));
    bool free = bindAt(first);
    for (int i = 1; free && i <= also; ++i)
      free = bindAt(std::uint16_t(first + 2 * i));
    for (const int fd : sockets)
      ::close(fd);
    if (free) return first;
  }
}

ToneEngine::ToneEngine(const QTemporaryDir& dir, const QString& name, double frequency)
    : input(dir.filePath(name + "-in.wav")), output(dir.filePath(name + "-out.wav")) {
  EXPECT_TRUE(WriteToneFile(input, frequency, 30.0));
  auto backend = std::make_unique<FileAudioBackend>(input, output);
  audio = backend.get();
  engine =
      std::make_unique<SipVoiceEngine>(std::move(backend), SipEngineOptions{"127.0.0.1", 0, 3600});
}
