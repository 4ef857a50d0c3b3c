#pragma once
// The helped side's frames: the capture thread reads the screen and finds the rectangle that
// changed since the frame last taken for sending, the compress thread codes that rectangle as
// JPEG, and the sender thread sends frame messages with their tile on the frame connection,
// with a heartbeat whenever 2 seconds passed since the last one. Each stage hands over one
// frame at a time, so only the newest change travels. A change of the screen's size makes a
// new geometry (the resized hook) and a full frame.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ChangedRect.h"
#include "RemoteWire.h"
#include "ScreenSource.h"

class RemoteConnection;

class HelperFramePipeline {
 public:
  struct Hooks {
    // The screen has this new size: the session sends its geometry. Capture thread.
    std::function<void(ScreenSource::Size)> resized;
    // The pipeline ended by itself (a failed send, an unreadable screen, no JPEG coder);
    // called once, from one of its threads.
    std::function<void()> ended;
  };

  HelperFramePipeline(ScreenSource& source, RemoteConnection& frame, Hooks hooks);
  ~HelperFramePipeline();
  HelperFramePipeline(const HelperFramePipeline&) = delete;
  HelperFramePipeline& operator=(const HelperFramePipeline&) = delete;

  // The size the geometry tells; read from the source at construction and on each change.
  ScreenSource::Size Size() const;
  // Starts the three threads (once).
  void Start();
  // Frames are captured and sent from now on (the geometry has been sent).
  void EnableCapture();
  void SetQuality(std::uint16_t quality);
  std::uint16_t Quality() const { return m_quality; }
  // Ends and joins the threads. Not from a hook.
  void Stop();

  std::uint64_t TilesSent() const { return m_tilesSent; }
  std::uint64_t EmptyFramesSent() const { return m_emptySent; }
  std::uint64_t HeartbeatsSent() const { return m_heartbeatsSent; }

 private:
  struct Slot {
    bool valid = false;
    RemoteWire::TileHeader tile;
    std::vector<std::uint8_t> jpeg;
  };

  void Capture();
  void Compress();
  void Send();
  // One pass of the capture loop over the bits just read, under the capture lock; a changed
  // frame takes the bits' memory (bits then holds anything, of the same size or none).
  void TakeCapture(std::vector<std::uint8_t>& bits, std::uint16_t quality);
  void EndByItself();
  // Sets the flag under both locks and wakes every stage.
  void Wake(std::atomic<bool>& flag);

  ScreenSource& m_source;
  RemoteConnection& m_frame;
  Hooks m_hooks;
  std::atomic<std::uint16_t> m_quality{RemoteWire::kDirectQuality};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_halt{false};
  std::atomic<bool> m_ended{false};
  bool m_started = false;

  // Guarded by m_captureLock: the size, the current and previous frames, the rectangle.
  mutable std::mutex m_captureLock;
  std::condition_variable m_captureCv;
  ScreenSource::Size m_size;
  bool m_enabled = false;
  std::vector<std::uint8_t> m_current;
  std::vector<std::uint8_t> m_previous;
  std::uint16_t m_previousQuality = 0;
  bool m_changed = false;
  bool m_frameReady = false;
  ChangedRect m_rect;
  std::uint16_t m_rectQuality = 0;
  std::vector<std::uint8_t> m_rectPixels;

  // Guarded by m_slotLock: the hand-off from the compress thread to the sender.
  std::mutex m_slotLock;
  std::condition_variable m_slotCv;
  Slot m_slot;
  bool m_slotFull = false;

  std::atomic<std::uint64_t> m_tilesSent{0};
  std::atomic<std::uint64_t> m_emptySent{0};
  std::atomic<std::uint64_t> m_heartbeatsSent{0};

  std::thread m_captureThread;
  std::thread m_compressThread;
  std::thread m_sendThread;
};
