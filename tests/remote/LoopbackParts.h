#pragma once
// What the loopback sessions of the tests play and record: a waitable signal, a smooth picture,
// a scripted screen source and a recording input sink.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "InputSink.h"
#include "RemoteWire.h"
#include "ScreenSource.h"

// Notified by every session event; tests wait on it for their condition, which is looked at
// again at least every 20 ms for what no event tells (a heartbeat sent).
struct Signals {
  std::mutex lock;
  std::condition_variable changed;
  void Notify() {
    { std::lock_guard guard(lock); }
    changed.notify_all();
  }
  template <typename Condition>
  bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock guard(lock);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      changed.wait_for(guard, std::chrono::milliseconds(20));
    }
    return true;
  }
};

// A smooth picture (gentle gradients code well at any JPEG quality).
inline std::vector<std::uint8_t> Picture(int width, int height, int seed) {
  std::vector<std::uint8_t> bits(RemoteWire::FrameSize(width, height));
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      std::uint8_t* p = bits.data() + RemoteWire::RowBytes(width) * row + 3 * column;
      // No channel passes 255 for the sizes and seeds used here: no sharp edge.
      p[0] = static_cast<std::uint8_t>(column * 2 + seed * 7);
      p[1] = static_cast<std::uint8_t>(row * 3 + seed * 20);
      p[2] = static_cast<std::uint8_t>(60 + seed * 30);
    }
  return bits;
}

// Plays its script, one picture a capture, then shows the last one; Show replaces it.
class ScriptedSource : public ScreenSource {
 public:
  ScriptedSource(int width, int height, std::vector<std::vector<std::uint8_t>> script)
      : m_size{width, height}, m_script(std::move(script)) {}
  Size ScreenSize() override {
    std::lock_guard lock(m_lock);
    return m_size;
  }
  bool Capture(Size size, std::vector<std::uint8_t>& bits) override {
    std::lock_guard lock(m_lock);
    if (size != m_size) return false;
    if (m_next + 1 < m_script.size()) ++m_next;
    bits = m_script[m_next];
    return true;
  }
  void Show(int width, int height, std::vector<std::uint8_t> picture) {
    std::lock_guard lock(m_lock);
    m_size = {width, height};
    m_script.push_back(std::move(picture));
    m_next = m_script.size() - 1;
  }
  std::vector<std::uint8_t> Last() {
    std::lock_guard lock(m_lock);
    return m_script.back();
  }

 private:
  std::mutex m_lock;
  Size m_size;
  std::vector<std::vector<std::uint8_t>> m_script;
  std::size_t m_next = 0;
};

struct RecordingSink : InputSink {
  struct Call {
    bool key;
    std::uint32_t flags;
    std::int32_t x, y, data;
    bool operator==(const Call&) const = default;
  };
  explicit RecordingSink(Signals& s) : notifier(s) {}
  void Mouse(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t data) override {
    Add({false, flags, x, y, data});
  }
  void Key(std::uint8_t vk, bool up) override { Add({true, up ? 1u : 0u, vk, 0, 0}); }
  void Add(Call call) {
    {
      std::lock_guard guard(lock);
      calls.push_back(call);
    }
    notifier.Notify();
  }
  std::vector<Call> Calls() {
    std::lock_guard guard(lock);
    return calls;
  }
  Signals& notifier;
  std::mutex lock;
  std::vector<Call> calls;
};
