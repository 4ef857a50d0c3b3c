/*
 * Moves screen frames through three threads, with one place to wait between neighbours. Capture
 * leaves the changed rectangle under m_captureLock; Compress copies it out, codes it without the
 * lock and fills m_slot; Send empties the slot onto the connection. A slow connection therefore
 * holds up Compress, while Capture goes on replacing its waiting rectangle with a newer one. Any
 * stage that leaves its loop halts the other two.
 */
#include "HelperFramePipeline.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "JpegCoder.h"
#include "Log.h"
#include "RemoteConnection.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kCapturePause = 2ms;
constexpr auto kHeartbeatEvery = 2s;
// The JPEG coder is loaded afresh whenever its output since the last load reaches this.
constexpr std::size_t kCoderReload = 4u << 20;

bool SizeIsUsable(ScreenSource::Size size) {
  return size.width > 0 && size.height > 0 && size.width <= RemoteWire::kMaxScreenSide &&
         size.height <= RemoteWire::kMaxScreenSide;
}

}  // namespace

HelperFramePipeline::HelperFramePipeline(ScreenSource& source, RemoteConnection& frame, Hooks hooks)
    : m_source(source), m_frame(frame), m_hooks(std::move(hooks)), m_size(source.ScreenSize()) {}

HelperFramePipeline::~HelperFramePipeline() {
  Stop();
}

ScreenSource::Size HelperFramePipeline::Size() const {
  std::lock_guard lock(m_captureLock);
  return m_size;
}

// Capture sleeps until EnableCapture, but Send starts its heartbeats at once.
void HelperFramePipeline::Start() {
  if (m_started) return;
  m_started = true;
  m_captureThread = std::thread([this] { Capture(); });
  m_compressThread = std::thread([this] { Compress(); });
  m_sendThread = std::thread([this] { Send(); });
}

void HelperFramePipeline::EnableCapture() {
  {
    std::lock_guard lock(m_captureLock);
    m_enabled = true;
  }
  m_captureCv.notify_all();
}

void HelperFramePipeline::SetQuality(std::uint16_t quality) {
  m_quality = quality;
}

// The flag changes under both locks because the stages test it under one or the other. Without
// them, a thread that had just tested it could fall asleep after the notification and miss it.
void HelperFramePipeline::Wake(std::atomic<bool>& flag) {
  {
    std::lock_guard capture(m_captureLock);
    std::lock_guard slot(m_slotLock);
    flag = true;
  }
  m_captureCv.notify_all();
  m_slotCv.notify_all();
}

// May run more than once: threads already joined are no longer joinable. A hook runs on one of
// these threads, which would then join itself.
void HelperFramePipeline::Stop() {
  Wake(m_stop);
  for (std::thread* thread : {&m_captureThread, &m_compressThread, &m_sendThread})
    if (thread->joinable()) thread->join();
}

void HelperFramePipeline::EndByItself() {
  // The other two stages end with the first one.
  Wake(m_halt);
  // All three stages come through here; the exchange lets the first one call the hook, and an end
  // asked for by Stop calls none.
  if (m_stop || m_ended.exchange(true)) return;
  if (m_hooks.ended) m_hooks.ended();
}

void HelperFramePipeline::Capture() {
  std::vector<std::uint8_t> bits;
  for (;;) {
    ScreenSource::Size size;
    {
      std::unique_lock lock(m_captureLock);
      m_captureCv.wait(lock, [this] { return m_stop || m_halt || m_enabled; });
      if (m_stop || m_halt) break;
      size = m_size;
    }
    const ScreenSource::Size now = m_source.ScreenSize();
    if (!SizeIsUsable(now)) {
      LogError(__FILE__, __LINE__, u"remote assistance: the screen's size cannot be read\r\n");
      break;
    }
    if (now != size) {
      // The frames compared so far are of the old size: the next one goes whole.
      {
        std::lock_guard lock(m_captureLock);
        m_size = now;
        m_current.clear();
        m_previous.clear();
        m_frameReady = false;
        m_changed = false;
      }
      size = now;
      // Called with the lock released, so that sending the geometry does not hold up the other
      // users of the lock.
      if (m_hooks.resized) m_hooks.resized(now);
    }
    bits.resize(RemoteWire::FrameSize(size.width, size.height));
    if (!m_source.Capture(size, bits)) {
      // The size may have changed meanwhile; the next pass reads it again.
      if (m_source.ScreenSize() == size) {
        LogError(__FILE__, __LINE__, u"remote assistance: the screen cannot be read\r\n");
        break;
      }
      continue;
    }
    {
      std::unique_lock lock(m_captureLock);
      if (m_stop) break;
      if (m_size == size) TakeCapture(bits, m_quality);
      if (m_frameReady) m_captureCv.notify_all();
      // The pause also gives up the lock, which lets Compress take the waiting frame.
      if (m_captureCv.wait_for(lock, kCapturePause, [this] { return m_stop || m_halt; })) break;
    }
  }
  EndByItself();
}

// Compares with the frame last taken by Compress, not with the last capture, so changes add up
// until they are taken. If the screen returns to that frame first, m_changed is cleared while
// m_frameReady stays set, and Compress passes on an empty frame.
void HelperFramePipeline::TakeCapture(std::vector<std::uint8_t>& bits, std::uint16_t quality) {
  const int width = m_size.width;
  const int height = m_size.height;
  const bool havePrevious = !m_previous.empty();
  bool changed;
  if (m_current.empty()) {
    changed = true;
  } else if (havePrevious) {
    // A new quality counts as a change even on a still screen, and the rectangle below then stays
    // the whole frame.
    changed = m_previousQuality != quality || bits != m_previous;
  } else {
    changed = true;
  }
  m_changed = false;
  if (!changed) return;
  // The capture buffer is written whole at the next pass: it takes the old frame's memory.
  m_current.swap(bits);
  ChangedRect rect{0, 0, width, height};
  if (havePrevious && m_previousQuality == quality) {
    rect = FindChangedRect(m_current.data(), m_previous.data(), width, height);
    // The buffers can differ in row padding alone, which leaves no pixel to send.
    if (rect.Empty()) return;
  }
  const std::size_t stride = RemoteWire::RowBytes(width);
  // The rectangle gets padded rows of its own: 10 pixels are 30 bytes, stored in 32, with the
  // padding left zero.
  const std::size_t rectStride = RemoteWire::RowBytes(rect.width);
  m_rectPixels.assign(rectStride * rect.height, 0);
  for (int row = 0; row < rect.height; ++row)
    std::memcpy(m_rectPixels.data() + rectStride * row,
                m_current.data() + stride * (rect.firstRow + row) + 3 * rect.firstColumn,
                3 * static_cast<std::size_t>(rect.width));
  m_rect = rect;
  m_rectQuality = quality;
  m_changed = true;
  m_frameReady = true;
}

void HelperFramePipeline::Compress() {
  JpegCoder coder;
  std::size_t coded = 0;
  std::vector<std::uint8_t> pixels;
  if (!coder.Load()) LogError(__FILE__, __LINE__, u"remote assistance: no JPEG coder\r\n");
  while (coder.IsLoaded()) {
    bool taken = false;
    RemoteWire::TileHeader tile;
    {
      std::unique_lock lock(m_captureLock);
      m_captureCv.wait(lock, [this] { return m_stop || m_halt || m_frameReady; });
      if (m_stop || m_halt) break;
      if (m_changed) {
        taken = true;
        tile.left = 0;
        tile.top = 0;
        tile.right = static_cast<std::uint16_t>(m_size.width);
        tile.bottom = static_cast<std::uint16_t>(m_size.height);
        tile.firstRow = static_cast<std::uint16_t>(m_rect.firstRow);
        tile.firstColumn = static_cast<std::uint16_t>(m_rect.firstColumn);
        tile.width = static_cast<std::uint16_t>(m_rect.width);
        tile.height = static_cast<std::uint16_t>(m_rect.height);
        tile.quality = m_rectQuality;
        tile.frameSize =
            static_cast<std::uint32_t>(RemoteWire::FrameSize(m_size.width, m_size.height));
        tile.rectSize = static_cast<std::uint32_t>(m_rectPixels.size());
        // From here on this frame is the one later captures are compared with. Taking copies under
        // the lock lets Capture go on during the coding.
        m_previous = m_current;
        m_previousQuality = m_rectQuality;
        pixels = m_rectPixels;
        m_changed = false;
      }
      m_frameReady = false;
    }
    Slot next;
    next.valid = taken;
    if (taken) {
      unsigned char* jpeg = nullptr;
      unsigned long jpegSize = 0;
      if (!coder.Compress(&jpeg, &jpegSize, pixels.data(), tile.width, tile.height, tile.quality)) {
        LogError(__FILE__, __LINE__, u"remote assistance: a frame cannot be coded\r\n");
        continue;
      }
      next.jpeg.assign(jpeg, jpeg + jpegSize);
      // The coder's output buffer belongs to the caller, who releases it once the bytes are
      // copied.
      std::free(jpeg);
      tile.jpegLength = static_cast<std::uint32_t>(jpegSize);
      next.tile = tile;
      coded += jpegSize;
      // Counts compressed bytes, 4,194,304 of them. If the new load fails, the loop's condition
      // ends the stage.
      if (coded >= kCoderReload) {
        coder.Unload();
        coder.Load();
        coded = 0;
      }
    }
    std::unique_lock lock(m_slotLock);
    // Waits for the sender to empty the slot, so no coded tile is overwritten before it is sent.
    m_slotCv.wait(lock, [this] { return m_stop || m_halt || !m_slotFull; });
    if (m_stop || m_halt) break;
    m_slot = std::move(next);
    m_slotFull = true;
    m_slotCv.notify_all();
  }
  EndByItself();
}

void HelperFramePipeline::Send() {
  const RemoteWire::Bytes heartbeat = RemoteWire::Heartbeat();
  auto lastHeartbeat = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() - lastHeartbeat >= kHeartbeatEvery) {
      if (!m_frame.Send(heartbeat)) break;
      ++m_heartbeatsSent;
      lastHeartbeat = std::chrono::steady_clock::now();
    }
    Slot slot;
    {
      std::unique_lock lock(m_slotLock);
      // Sleeps no longer than until the next heartbeat is due; on a time-out the loop goes back to
      // send it.
      if (!m_slotCv.wait_until(lock, lastHeartbeat + kHeartbeatEvery,
                               [this] { return m_stop || m_halt || m_slotFull; }))
        continue;
      if (m_stop || m_halt) break;
      slot = std::move(m_slot);
      m_slotFull = false;
      m_slotCv.notify_all();
    }
    // A tile count of 0 tells the viewer that no tile header or JPEG data follows.
    const RemoteWire::Bytes message = RemoteWire::FrameMessage(slot.valid ? 1 : 0);
    if (!slot.valid) {
      if (!m_frame.Send(message)) break;
      ++m_emptySent;
      continue;
    }
    const auto header = RemoteWire::WriteTileHeader(slot.tile);
    // The order is the one FrameReader expects: message, tile header, JPEG data.
    if (!m_frame.SendPieces({message, header, slot.jpeg})) break;
    ++m_tilesSent;
  }
  EndByItself();
}
