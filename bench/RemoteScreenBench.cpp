// The helped side's screen in remote assistance, on an X server of the bench's own (Xvfb,
// 1920 x 1080, 24-bit) that shows a desktop picture and a window of 800 x 500 over it:
//
// - capture and compare per frame: the X11 screen source's capture of the whole screen (through
//   shared memory) and the capture thread's work on it, the compare with the frame last taken
//   for sending, the changed rectangle and the frame kept, each step after the window moved by
//   4 pixels (aim: all of it under 5 ms a frame); beside them the same pass over an unchanged
//   screen and the pixel layout's share of the capture (the 32-bit rows turned into 24-bit
//   bottom-up ones);
// - frames per second to the viewer while the window moves across the screen (4 pixels every
//   5 ms, 800 pixels a second: more changes than either pipeline can send): whole sessions on
//   loopback through the stand-in's relay (the direct path), the helped side capturing the X
//   server, the viewer decoding each changed rectangle into its screen buffer, counted as drawn;
//   beside the same sessions over a headless source that composes the same desktop and window in
//   memory at the same moving position (the pipeline without the X server), in the same run. With
//   each rate the processor time a frame costs the bench's process and, for the X run, the X
//   server's. The viewer's picture is checked to show the window where it stopped.
//
//   remote_screen_bench [runs] [seconds]   (default 200 frames, 5 seconds of moving)
//
// The program exits 1 when the aim is missed or a session shows nothing.
//
// Measured (Release, pinned to four of 15 shared cores, load 20-23, three runs of 200 frames
// and 5 s): capture and compare 4.0-4.4 ms a frame (the capture 3.1-3.5 ms, of it the pixel
// layout 1.4-1.8 ms and the rest the X server's copy into shared memory; the compare 0.2 ms;
// the rectangle 0.7-0.8 ms; 2.7-2.9 ms of the capturing thread's processor); an unchanged
// screen 3.2-4.2 ms a pass. To the viewer 111-124 frames a second from the X11 screen beside
// 174-194 from the headless pipeline (0.64 times), 11-12 ms of the bench's processor a frame
// (both sides' JPEG coding, the viewer's decoding) and 2.8 ms of the X server's. Before, the
// layout was taken byte by byte (2.9 ms), the rectangle search compared every pixel left of the
// columns found so far on every row (2.0 ms) and a changed frame was copied (0.8 ms): 6.7-7.1 ms
// a frame, and 64 frames a second to the viewer from the X11 screen.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "AssistRelay.h"
#include "BenchMeasures.h"
#include "ChangedRect.h"
#include "HelperSession.h"
#include "InputSink.h"
#include "ReadyHelper.h"
#include "RemoteSockets.h"
#include "RemoteWire.h"
#include "ScreenBuffer.h"
#include "ViewerSession.h"
#include "XcbScreenSource.h"

namespace {

using namespace std::chrono_literals;
using BenchMeasures::Median;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 500;
constexpr int kWindowTop = 240;
constexpr int kStep = 4;
constexpr auto kMoveEvery = 5ms;
constexpr double kFrameAimMs = 5;
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint64_t kKey = 0x5152535455565758ull;
constexpr std::uint32_t kTitle = 0x2F6FB0;

// The desktop picture: smooth gradients under a grid of 96-pixel tiles of two shades.
std::uint32_t DesktopPixel(int x, int y) {
  const int shade = ((x / 96 + y / 96) % 2) * 40;
  const std::uint32_t r = static_cast<std::uint32_t>(x * 200 / kWidth + 20);
  const std::uint32_t g = static_cast<std::uint32_t>(y * 180 / kHeight + 30);
  const std::uint32_t b = static_cast<std::uint32_t>(120 + shade);
  return r << 16 | g << 8 | b;
}

// The window: a title band over a white page of lines of dark words, as a document shows.
std::uint32_t WindowPixel(int x, int y) {
  if (y < 30) return kTitle;
  const int line = (y - 30) / 18;
  const int inLine = (y - 30) % 18;
  if (inLine < 4 || inLine > 13 || x < 12 || x > kWindowWidth - 12) return 0xFFFFFF;
  const unsigned word = static_cast<unsigned>(line * 131 + (x / 9) * 17) * 2654435761u;
  return (word >> 28) < 11 ? 0x202020 : 0xFFFFFF;
}

// The window's left edge at a step of the movement: across the screen and back.
int WindowLeft(long step) {
  const int span = kWidth - kWindowWidth - 80;
  const long travel = (step * kStep) % (2 * span);
  return 40 + static_cast<int>(travel < span ? travel : 2 * span - travel);
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The processor time of the bench's child processes that are still running (the X server),
// read from /proc; -1 when it cannot be read.
double ChildrenCpuMs() {
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  double total = 0;
  bool any = false;
  for (long pid; children >> pid;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
      if (n == 14) utime = std::stoull(field);
      if (n == 15) stime = std::stoull(field);
    }
    total += (utime + stime) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    any = true;
  }
  return any ? total : -1;
}

// A picture as 32-bit BGRX rows for the X server.
std::vector<std::uint8_t> Bgrx(int width, int height, std::uint32_t (*pixel)(int, int)) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixel(x, y);
      std::uint8_t* to = bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      to[0] = p & 0xFF;
      to[1] = (p >> 8) & 0xFF;
      to[2] = (p >> 16) & 0xFF;
      to[3] = 0;
    }
  return bytes;
}

// The desktop and the window on the X server: the desktop as the root window's background,
// the window's picture as its own background, so that the server draws both when the window
// moves without a client drawing anything.
class XDesktop {
 public:
  explicit XDesktop(const std::string& display) {
    m_connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    const xcb_pixmap_t desktop = Pixmap(kWidth, kHeight, DesktopPixel);
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXMAP, &desktop);
    xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
    const xcb_pixmap_t page = Pixmap(kWindowWidth, kWindowHeight, WindowPixel);
    m_window = xcb_generate_id(m_connection);
    const std::uint32_t values[] = {page, 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root,
                      static_cast<std::int16_t>(WindowLeft(0)), kWindowTop, kWindowWidth,
                      kWindowHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, m_window);
    RoundTrip();
    m_ready = !xcb_connection_has_error(m_connection);
  }
  ~XDesktop() {
    if (m_connection) xcb_disconnect(m_connection);
  }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool Ready() const { return m_ready; }
  // Moves the window to its place at the step; done on the server when it returns.
  void MoveTo(long step) {
    const std::uint32_t at[] = {static_cast<std::uint32_t>(WindowLeft(step)), kWindowTop};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    RoundTrip();
  }

 private:
  void RoundTrip() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  }
  xcb_pixmap_t Pixmap(int width, int height, std::uint32_t (*pixel)(int, int)) {
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, 24, pixmap, m_root, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
    const std::vector<std::uint8_t> bytes = Bgrx(width, height, pixel);
    // In bands that fit a request without the big-requests extension.
    const int rows = std::max(1, 200'000 / (width * 4));
    for (int y = 0; y < height; y += rows) {
      const int band = std::min(rows, height - y);
      xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(band), 0,
                    static_cast<std::int16_t>(y), 0, 24,
                    static_cast<std::uint32_t>(band) * width * 4,
                    bytes.data() + static_cast<std::size_t>(y) * width * 4);
    }
    xcb_free_gc(m_connection, gc);
    return pixmap;
  }

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  xcb_window_t m_window = 0;
  bool m_ready = false;
};

// The same desktop and window composed in memory, the window where the clock puts it: the
// pipeline's figure without the X server.
class HeadlessDesktop final : public ScreenSource {
 public:
  HeadlessDesktop()
      : m_desktop(RemoteWire::FrameSize(kWidth, kHeight)),
        m_window(static_cast<std::size_t>(kWindowWidth) * 3 * kWindowHeight) {
    const std::size_t stride = RemoteWire::RowBytes(kWidth);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        Put(m_desktop.data() + stride * (kHeight - 1 - y) + 3 * x, DesktopPixel(x, y));
    for (int y = 0; y < kWindowHeight; ++y)
      for (int x = 0; x < kWindowWidth; ++x)
        Put(m_window.data() + (static_cast<std::size_t>(y) * kWindowWidth + x) * 3,
            WindowPixel(x, y));
  }
  // The window moves from now on, one step every 10 ms; Stop keeps it where it is.
  void Start() {
    std::lock_guard lock(m_lock);
    m_start = std::chrono::steady_clock::now();
    m_moving = true;
  }
  void Stop() {
    std::lock_guard lock(m_lock);
    m_stoppedAt = StepNow();
    m_moving = false;
  }
  long LastStep() {
    std::lock_guard lock(m_lock);
    return m_stoppedAt;
  }
  Size ScreenSize() override { return {kWidth, kHeight}; }
  bool Capture(Size size, std::vector<std::uint8_t>& bits) override {
    if (size != Size{kWidth, kHeight} || bits.size() < m_desktop.size()) return false;
    long step;
    {
      std::lock_guard lock(m_lock);
      step = m_moving ? StepNow() : m_stoppedAt;
    }
    std::memcpy(bits.data(), m_desktop.data(), m_desktop.size());
    const std::size_t stride = RemoteWire::RowBytes(kWidth);
    const int left = WindowLeft(step);
    for (int y = 0; y < kWindowHeight; ++y)
      std::memcpy(bits.data() + stride * (kHeight - 1 - (kWindowTop + y)) + 3 * left,
                  m_window.data() + static_cast<std::size_t>(y) * kWindowWidth * 3,
                  static_cast<std::size_t>(kWindowWidth) * 3);
    return true;
  }

 private:
  static void Put(std::uint8_t* to, std::uint32_t p) {
    to[0] = p & 0xFF;
    to[1] = (p >> 8) & 0xFF;
    to[2] = (p >> 16) & 0xFF;
  }
  long StepNow() const { return (std::chrono::steady_clock::now() - m_start) / kMoveEvery; }

  std::vector<std::uint8_t> m_desktop;
  std::vector<std::uint8_t> m_window;
  std::mutex m_lock;
  std::chrono::steady_clock::time_point m_start;
  bool m_moving = false;
  long m_stoppedAt = 0;
};

struct NoInput final : InputSink {
  void Mouse(std::uint32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void Key(std::uint8_t, bool) override {}
};

// Whether the viewer's picture shows the window's title band at the step's place (both ends
// of the band, inside the JPEG coding's tolerance).
bool ShowsWindowAt(const ScreenBuffer& screen, long step) {
  const ScreenBuffer::Picture picture = screen.Snapshot();
  if (picture.width != kWidth || picture.height != kHeight) return false;
  const int left = WindowLeft(step);
  for (const int x : {left + 20, left + kWindowWidth - 20}) {
    const std::uint8_t* p =
        picture.pixels.data() + (static_cast<std::size_t>(kWindowTop + 15) * kWidth + x) * 3;
    const int channels[] = {p[0], p[1], p[2]};
    const int expected[] = {kTitle & 0xFF, (kTitle >> 8) & 0xFF, (kTitle >> 16) & 0xFF};
    for (int c = 0; c < 3; ++c)
      if (std::abs(channels[c] - expected[c]) > 24) return false;
  }
  return true;
}

// Waits (sleeping on the condition variable the viewer's frames notify) until done holds or
// the limit passed.
struct Drawn {
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<std::uint64_t> count{0};
  void Notify() {
    ++count;
    { std::lock_guard guard(lock); }
    changed.notify_all();
  }
  template <typename Done>
  bool WaitFor(Done done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock guard(lock);
    return changed.wait_until(guard, deadline, done);
  }
};

struct Rate {
  double framesPerSecond = -1;
  double processMsPerFrame = 0;
  double serverMsPerFrame = -1;
  double movesPerSecond = 0;
  bool shown = false;
};

// A whole session over the source while move() moves the window for the given time: the
// frames drawn by the viewer a second, and what each cost. lastStep gives where the window
// stopped.
Rate MeasureSession(ScreenSource& source, std::chrono::seconds moving,
                    const std::function<void(std::atomic<bool>& stop)>& move,
                    const std::function<long()>& lastStep) {
  Rate rate;
  AssistRelay relay;
  const std::uint16_t port = relay.Start(0);
  relay.Admit(kKey);
  NoInput sink;
  ScreenBuffer screen;
  Drawn drawn;
  ViewerSession::Events events;
  events.frameDrawn = [&] { drawn.Notify(); };
  HelperSession helper({kLoopback, port}, kKey, source, sink, {});
  ViewerSession viewer({kLoopback, port}, kKey, screen, std::move(events));
  if (!helper.Start() || !viewer.Start()) {
    std::printf("the sessions did not start\n");
    return rate;
  }
  if (!drawn.WaitFor([&] { return drawn.count > 0; }, 30s)) {
    std::printf("the viewer drew no frame\n");
    viewer.End();
    helper.Close();
    return rate;
  }
  std::atomic<bool> stop{false};
  const std::uint64_t before = drawn.count;
  const double processBefore = ProcessCpuMs();
  const double serverBefore = ChildrenCpuMs();
  const auto start = std::chrono::steady_clock::now();
  std::thread mover([&] { move(stop); });
  std::this_thread::sleep_for(moving);
  stop = true;
  mover.join();
  const double seconds = BenchMeasures::Seconds(start);
  const std::uint64_t frames = drawn.count - before;
  const double serverAfter = ChildrenCpuMs();
  rate.framesPerSecond = frames / seconds;
  rate.processMsPerFrame = frames ? (ProcessCpuMs() - processBefore) / frames : 0;
  if (serverBefore >= 0 && serverAfter >= 0 && frames)
    rate.serverMsPerFrame = (serverAfter - serverBefore) / frames;
  const long last = lastStep();
  rate.movesPerSecond = last / seconds;
  rate.shown = drawn.WaitFor([&] { return ShowsWindowAt(screen, last); }, 10s);
  viewer.End();
  helper.Close();
  return rate;
}

// Capture and compare per frame on the X server, each frame after the window moved a step.
bool MeasureCapture(const std::string& display, XDesktop& desktop, int runs) {
  std::string failure;
  std::unique_ptr<XcbScreenSource> source = XcbScreenSource::Open(display.c_str(), failure);
  if (!source) {
    std::printf("no screen source: %s\n", failure.c_str());
    return false;
  }
  const ScreenSource::Size size = source->ScreenSize();
  if (size != ScreenSource::Size{kWidth, kHeight}) {
    std::printf("the screen is %d x %d\n", size.width, size.height);
    return false;
  }
  std::vector<std::uint8_t> bits(RemoteWire::FrameSize(kWidth, kHeight));
  std::vector<std::uint8_t> previous(bits.size());
  std::vector<std::uint8_t> current;
  if (!source->Capture(size, previous)) {
    std::printf("the screen could not be read\n");
    return false;
  }
  if (!source->Shared()) std::printf("(the X server shares no memory: captured by request)\n");
  std::vector<double> captures, compares, rects, keeps, totals, cpus, unchanged;
  long changedRows = 0;
  for (int i = 1; i <= runs; ++i) {
    desktop.MoveTo(i);
    const double cpu = ThreadCpuMs();
    QElapsedTimer timer;
    timer.start();
    if (!source->Capture(size, bits)) {
      std::printf("the screen could not be read\n");
      return false;
    }
    const double captured = BenchMeasures::Ms(timer);
    const bool changed = bits != previous;
    const double compared = BenchMeasures::Ms(timer);
    const ChangedRect rect = FindChangedRect(bits.data(), previous.data(), kWidth, kHeight);
    const double found = BenchMeasures::Ms(timer);
    // The capture thread keeps a changed frame by taking the capture buffer over.
    current.swap(bits);
    const double kept = BenchMeasures::Ms(timer);
    cpus.push_back(ThreadCpuMs() - cpu);
    if (!changed || rect.Empty()) {
      std::printf("the screen did not change after the window moved\n");
      return false;
    }
    changedRows += rect.height;
    captures.push_back(captured);
    compares.push_back(compared - captured);
    rects.push_back(found - compared);
    keeps.push_back(kept - found);
    totals.push_back(kept);
    // The compress thread takes the frame for sending (its copy is that thread's work).
    std::swap(previous, current);
    bits.resize(previous.size());
  }
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    source->Capture(size, bits);
    if (bits != previous) {
      std::printf("the unchanged screen differed\n");
      return false;
    }
    unchanged.push_back(BenchMeasures::Ms(timer));
  }
  const std::vector<std::uint8_t> rows = Bgrx(kWidth, kHeight, DesktopPixel);
  const double layout = Median(
      [&] { CopyBgrxBottomUp(rows.data(), kWidth, kHeight, kWidth * 4, bits.data()); }, runs);

  const auto line = [](const char* what, const std::vector<double>& values) {
    std::printf("  %-58s median %6.2f ms (%.2f ... %.2f)\n", what, Median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  };
  std::printf(
      "capture and compare per frame at %d x %d, the window moved %d pixels before each "
      "(%d frames, changed rectangles %ld rows high on average):\n",
      kWidth, kHeight, kStep, runs, changedRows / runs);
  line("the screen captured (shared memory, 24-bit bottom-up)", captures);
  line("compared with the frame last taken", compares);
  line("the changed rectangle found", rects);
  line("the frame kept", keeps);
  line("all of it", totals);
  line("  its processor time in the capturing thread", cpus);
  line("the same pass over an unchanged screen", unchanged);
  std::printf("  %-58s median %6.2f ms\n", "  of the capture: the pixel layout alone", layout);
  const double total = Median(totals);
  std::printf("capture and compare: %.2f ms a frame, aim under %.0f ms: %s\n", total, kFrameAimMs,
              total < kFrameAimMs ? "met" : "MISSED");
  return total < kFrameAimMs;
}

void PrintRate(const char* what, const Rate& rate) {
  std::printf("  %-44s %6.1f frames/s, %6.2f ms of the bench's processor a frame", what,
              rate.framesPerSecond, rate.processMsPerFrame);
  if (rate.serverMsPerFrame >= 0) std::printf(", %.2f ms of the X server's", rate.serverMsPerFrame);
  std::printf("; the window moved %.0f times a second%s\n", rate.movesPerSecond,
              rate.shown ? "" : " (its last place was NOT shown)");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 200);
  const auto moving = std::chrono::seconds(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
  // Xvfb keeps no access list: no cookie is read from the user's home.
  setenv("XAUTHORITY", "/dev/null", 1);
  ReadyHelper xvfb(
      {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
  if (xvfb.Line().empty()) {
    std::printf("Xvfb did not start\n");
    return 1;
  }
  const std::string display = ':' + xvfb.Line();
  XDesktop desktop(display);
  if (!desktop.Ready()) {
    std::printf("the desktop could not be drawn on %s\n", display.c_str());
    return 1;
  }
  const bool captureMet = MeasureCapture(display, desktop, runs);

  // The sessions' own address is loopback: the direct path.
  RemoteSockets::SetHostAddress(kLoopback);
  std::string failure;
  std::unique_ptr<XcbScreenSource> screen = XcbScreenSource::Open(display.c_str(), failure);
  if (!screen) {
    std::printf("no screen source: %s\n", failure.c_str());
    return 1;
  }
  // The window moves from its first place again, on the desktop's connection, which the
  // mover thread alone uses meanwhile.
  long moved = 0;
  const Rate x = MeasureSession(
      *screen, moving,
      [&](std::atomic<bool>& stop) {
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
          desktop.MoveTo(++moved);
          next += kMoveEvery;
          std::this_thread::sleep_until(next);
        }
      },
      [&] { return moved; });
  HeadlessDesktop headless;
  const Rate memory = MeasureSession(
      headless, moving,
      [&](std::atomic<bool>& stop) {
        headless.Start();
        while (!stop)
          std::this_thread::sleep_for(kMoveEvery);
        headless.Stop();
      },
      [&] { return headless.LastStep(); });
  RemoteSockets::SetHostAddress(0);

  std::printf(
      "frames per second to the viewer while a window of %d x %d moves %d pixels every "
      "%lld ms (%lld s, direct sessions on loopback):\n",
      kWindowWidth, kWindowHeight, kStep, static_cast<long long>(kMoveEvery.count()),
      static_cast<long long>(moving.count()));
  PrintRate("the X11 screen (Xvfb)", x);
  PrintRate("the headless pipeline (composed in memory)", memory);
  if (x.framesPerSecond > 0 && memory.framesPerSecond > 0)
    std::printf("  the X11 screen gives %.2f times the headless pipeline's rate\n",
                x.framesPerSecond / memory.framesPerSecond);
  const bool shown = x.shown && memory.shown && x.framesPerSecond > 0 && memory.framesPerSecond > 0;
  return captureMet && shown ? 0 : 1;
}
