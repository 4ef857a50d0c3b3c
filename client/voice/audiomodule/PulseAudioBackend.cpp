/*
 * Lists the PulseAudio server's devices, watches them for changes and opens capture and playback
 * streams on them. Devices asks the server through a short-lived connection and stores the server
 * names in m_entries, so an index from the latest list selects the device that OpenCapture or
 * OpenPlayback uses. Each stream runs blocking I/O on its own thread and trades frames with its
 * caller through a bounded queue, which keeps Take and Give from waiting on the server. Watch
 * holds a separate, lasting connection whose callbacks run on its own loop thread.
 */
#include "PulseAudioBackend.h"

#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>
#include <pulse/simple.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Bounds the delay a stream can build up: at the limit recording drops its oldest frame and
// playback refuses the newest.
constexpr std::size_t kQueuedFrames = 10;  // 200 ms

// What one round of introspection on the server found.
struct ServerDevices {
  std::string defaultSource;
  std::string defaultSink;
  std::vector<std::pair<std::string, std::uint32_t>> sources;  // name, channels
  std::vector<std::pair<std::string, std::uint32_t>> sinks;
  // Counts the answers still awaited; each of the three requests takes one off when it ends, and
  // AskServer stops at 0.
  int pending = 0;
  bool failed = false;
};

// A failed request arrives with a null info; it still counts down, so the wait ends with the
// default names left empty.
void OnServerInfo(pa_context*, const pa_server_info* info, void* data) {
  auto* found = static_cast<ServerDevices*>(data);
  if (info) {
    found->defaultSource = info->default_source_name ? info->default_source_name : "";
    found->defaultSink = info->default_sink_name ? info->default_sink_name : "";
  }
  --found->pending;
}

// Called once per source and a last time with eol set. A negative eol marks an error and ends the
// list as well, keeping the sources collected so far.
void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* found = static_cast<ServerDevices*>(data);
  if (eol) {
    --found->pending;
    return;
  }
  // The monitors of sinks are not microphones.
  if (info && info->monitor_of_sink == PA_INVALID_INDEX)
    found->sources.emplace_back(info->name, info->channel_map.channels);
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* found = static_cast<ServerDevices*>(data);
  if (eol) {
    --found->pending;
    return;
  }
  if (info) found->sinks.emplace_back(info->name, info->channel_map.channels);
}

// Asks the server for its devices, for at most a second.
ServerDevices AskServer() {
  ServerDevices found;
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) return found;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Pelquardo voice");
  if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    found.failed = true;
    return found;
  }
  // The limit covers connecting and all three answers together.
  const pa_usec_t deadline = pa_rtclock_now() + PA_USEC_PER_SEC;
  bool asked = false;
  while (pa_rtclock_now() < deadline) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state)) {
      found.failed = true;
      break;
    }
    // The context stays ready over many rounds of the loop, so the flag keeps the requests from
    // being sent twice. The count is set before them; their callbacks run later, from the dispatch
    // below.
    if (state == PA_CONTEXT_READY && !asked) {
      asked = true;
      found.pending = 3;
      pa_operation_unref(pa_context_get_server_info(context, OnServerInfo, &found));
      pa_operation_unref(pa_context_get_source_info_list(context, OnSource, &found));
      pa_operation_unref(pa_context_get_sink_info_list(context, OnSink, &found));
    }
    if (asked && found.pending == 0) break;
    // Wakes at least every 50 ms to look at the clock.
    if (pa_mainloop_prepare(loop, 50 * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0) {
      found.failed = true;
      break;
    }
  }
  // Running out of time counts as failure too, so Devices returns an empty table instead of a
  // partial one.
  if (!asked || found.pending != 0) found.failed = true;
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return found;
}

// A stream on its own thread, exchanging frames with the engine through a bounded queue.
class PulseStream {
 public:
  PulseStream(pa_stream_direction_t direction, std::string device)
      : m_direction(direction), m_device(std::move(device)) {
    // Started in the constructor's body, after every member, including the lock and queue that Run
    // uses, has been initialised.
    m_thread = std::thread([this] { Run(); });
  }
  // A playback thread waiting for frames is woken by the notification. A recording thread sees the
  // flag once its current read returns, so the join can last that long.
  ~PulseStream() {
    {
      std::lock_guard guard(m_lock);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }

  // Returns false at once when nothing has been recorded yet, leaving the caller's frame
  // untouched.
  bool Take(std::span<std::int16_t, kVoiceFrameSamples> frame) {
    std::lock_guard guard(m_lock);
    if (m_frames.empty()) return false;
    std::copy(m_frames.front().begin(), m_frames.front().end(), frame.begin());
    m_frames.pop_front();
    return true;
  }
  void Give(std::span<const std::int16_t> samples) {
    {
      std::lock_guard guard(m_lock);
      // A full queue means the server is not keeping up or the stream has ended; the new frame is
      // dropped so that the caller never blocks.
      if (m_frames.size() >= kQueuedFrames) return;
      // The zeroed frame pads a short input with silence; samples beyond one frame are cut off.
      Frame frame{};
      std::copy_n(samples.begin(), std::min(samples.size(), frame.size()), frame.begin());
      m_frames.push_back(frame);
    }
    m_changed.notify_all();
  }

 private:
  using Frame = std::array<std::int16_t, kVoiceFrameSamples>;

  void Run() {
    const pa_sample_spec format{PA_SAMPLE_S16LE, kVoiceSampleRate, 1};
    // Sizes are in bytes, two per sample; -1 leaves a value to the server. Playback aims at four
    // buffered frames, and recording asks for pieces of one frame.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(2 * kVoiceFrameSamples * 4);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(2 * kVoiceFrameSamples);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Pelquardo", m_direction,
                                      m_device.empty() ? nullptr : m_device.c_str(), "voice call",
                                      &format, nullptr, &attr, &error);
    // Without a stream the thread just ends: Take keeps returning false, and Give fills the queue
    // and then drops.
    if (!stream) return;
    while (true) {
      if (m_direction == PA_STREAM_RECORD) {
        Frame frame{};
        // Blocks until a whole frame has arrived, so it runs before the lock is taken; Take would
        // otherwise wait for the server.
        if (pa_simple_read(stream, frame.data(), sizeof frame, &error) < 0) break;
        std::lock_guard guard(m_lock);
        if (m_stop) break;
        // Dropping the oldest frame keeps the recording current when the engine reads too slowly.
        if (m_frames.size() >= kQueuedFrames) m_frames.pop_front();
        m_frames.push_back(frame);
      } else {
        std::unique_lock guard(m_lock);
        // The condition is checked under the lock, so a frame or stop set before the wait is not
        // missed.
        m_changed.wait(guard, [&] { return m_stop || !m_frames.empty(); });
        if (m_stop) break;
        const Frame frame = m_frames.front();
        m_frames.pop_front();
        // The write can block while the server's buffer is full, so the lock is released first and
        // Give can go on queueing.
        guard.unlock();
        if (pa_simple_write(stream, frame.data(), sizeof frame, &error) < 0) break;
      }
    }
    pa_simple_free(stream);
  }

  pa_stream_direction_t m_direction;
  std::string m_device;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Frame> m_frames;
  bool m_stop = false;
  std::thread m_thread;
};

class PulseCapture : public AudioCapture {
 public:
  explicit PulseCapture(std::string device) : m_stream(PA_STREAM_RECORD, std::move(device)) {}
  bool ReadFrame(std::span<std::int16_t, kVoiceFrameSamples> frame) override {
    return m_stream.Take(frame);
  }

 private:
  PulseStream m_stream;
};

class PulsePlayback : public AudioPlayback {
 public:
  explicit PulsePlayback(std::string device) : m_stream(PA_STREAM_PLAYBACK, std::move(device)) {}
  void WriteFrame(std::span<const std::int16_t> samples) override { m_stream.Give(samples); }

 private:
  PulseStream m_stream;
};

}  // namespace

// A connection to the server on a loop thread of its own, subscribed to its sources, sinks
// and defaults. Without a server it connects to nothing and reports nothing.
class PulseAudioBackend::Watch {
 public:
  // Each failed step returns early with the members made so far, and the destructor tests them for
  // null. The callbacks are set before connecting so that no state change is missed.
  explicit Watch(std::function<void()> changed) : m_changed(std::move(changed)) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Pelquardo voice devices");
    if (!m_context) return;
    pa_context_set_state_callback(m_context, OnState, this);
    pa_context_set_subscribe_callback(m_context, OnEvent, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    pa_threaded_mainloop_start(m_loop);
  }
  ~Watch() {
    // The loop thread is stopped first, so no callback can run while the context is taken down or
    // after this object is gone.
    if (m_loop) pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
      pa_context_disconnect(m_context);
      pa_context_unref(m_context);
    }
    if (m_loop) pa_threaded_mainloop_free(m_loop);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  // Subscribing needs a ready context, so it waits for that state; other states are ignored.
  static void OnState(pa_context* context, void*) {
    if (pa_context_get_state(context) != PA_CONTEXT_READY) return;
    const auto mask = static_cast<pa_subscription_mask_t>(
        PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
      pa_operation_unref(operation);
  }
  // Runs on the loop thread, and so does the changed function it calls. A new or removed sink or
  // source is reported, as is any server event; a volume change on a sink is not.
  static void OnEvent(pa_context*, pa_subscription_event_type_t event, std::uint32_t, void* data) {
    const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A device's own changes (its volume, its state) leave the table as it is; the server's
    // changes are those of its defaults.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER || type != PA_SUBSCRIPTION_EVENT_CHANGE)
      static_cast<Watch*>(data)->m_changed();
  }

  std::function<void()> m_changed;
  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
};

PulseAudioBackend::PulseAudioBackend() = default;

PulseAudioBackend::~PulseAudioBackend() = default;

void PulseAudioBackend::WatchDevices(std::function<void()> changed) {
  // The old watch is stopped completely before a new one starts, so the two never report side by
  // side. An empty function just ends the watching.
  m_watch.reset();
  if (changed) m_watch = std::make_unique<Watch>(std::move(changed));
}

// Fills devices and m_entries in step, one push to each, because the position in the returned list
// is the index that ServerName looks up.
std::vector<AudioDeviceInfo> PulseAudioBackend::Devices() {
  const ServerDevices found = AskServer();
  // Taken after the query, so ServerName is not held up for the second that AskServer may need.
  std::lock_guard guard(m_lock);
  m_entries.clear();
  std::vector<AudioDeviceInfo> devices;
  if (found.failed || (found.sources.empty() && found.sinks.empty())) return devices;
  // The defaults first, as one device.
  std::uint32_t defaultIn = 0;
  // Zero means the default was not found among the listed devices. A default source of 1 channel
  // and a default sink of 2 give the first entry {"Default", 1, 2}.
  std::uint32_t defaultOut = 0;
  for (const auto& [name, channels] : found.sources)
    if (name == found.defaultSource) defaultIn = channels;
  for (const auto& [name, channels] : found.sinks)
    if (name == found.defaultSink) defaultOut = channels;
  if (defaultIn || defaultOut) {
    devices.push_back({"Default", defaultIn, defaultOut});
    // Both names stay empty, which makes PulseStream pass a null device and lets the server pick
    // its current default.
    m_entries.push_back({});
  }
  for (const auto& [name, channels] : found.sources) {
    devices.push_back({name, channels, 0});
    m_entries.push_back({name, {}});
  }
  for (const auto& [name, channels] : found.sinks) {
    devices.push_back({name, 0, channels});
    m_entries.push_back({{}, name});
  }
  return devices;
}

// An index outside the latest list, or a device without the wanted direction, yields an empty name
// and so the server's default: opening a sink's entry for capture records from the default source.
std::string PulseAudioBackend::ServerName(int device, bool input) const {
  std::lock_guard guard(m_lock);
  if (device < 0 || static_cast<std::size_t>(device) >= m_entries.size()) return {};
  return input ? m_entries[static_cast<std::size_t>(device)].sourceName
               : m_entries[static_cast<std::size_t>(device)].sinkName;
}

// Returns an object even if the device cannot be opened, since the connection is made later on the
// stream's thread; such a capture delivers no frames.
std::unique_ptr<AudioCapture> PulseAudioBackend::OpenCapture(int device) {
  return std::make_unique<PulseCapture>(ServerName(device, true));
}

std::unique_ptr<AudioPlayback> PulseAudioBackend::OpenPlayback(int device) {
  return std::make_unique<PulsePlayback>(ServerName(device, false));
}
