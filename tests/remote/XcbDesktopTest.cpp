// The X11 desktop as the helped side serves it, on X servers of the test's own: the screen read
// (through shared memory, and by request where the server has none) equals a drawn pattern at
// its place in the bottom-up frame layout, and the viewer's click and keys reach a window
// program on that display; plus the virtual-key table, the pixel layout and the coordinate
// scaling on their own.

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "AssistRelay.h"
#include "ChildProcess.h"
#include "HelperSession.h"
#include "InputApplier.h"
#include "InputSink.h"
#include "ReadyHelper.h"
#include "RemoteSockets.h"
#include "RemoteWire.h"
#include "ScreenBuffer.h"
#include "ViewerSession.h"
#include "VirtualKeys.h"
#include "XServer.h"
#include "XTestInputSink.h"
#include "XcbDesktop.h"
#include "XcbScreenSource.h"

namespace {

using namespace std::chrono_literals;

TEST(VirtualKeyTable, MapsEachKindOfKeyToItsKeysym) {
  struct Case {
    std::uint8_t virtualKey;
    std::uint32_t keysym;
  };
  const Case cases[] = {
      {0x41, 'a'},
      {0x5A, 'z'},
      {0x30, '0'},
      {0x39, '9'},
      {0x70, 0xffbe},
      {0x87, 0xffd5},
      {0x60, 0xffb0},
      {0x69, 0xffb9},
      {0x6A, 0xffaa},
      {0x6F, 0xffaf},
      {0x08, 0xff08},
      {0x09, 0xff09},
      {0x0D, 0xff0d},
      {0x1B, 0xff1b},
      {0x20, ' '},
      {0x25, 0xff51},
      {0x28, 0xff54},
      {0x2E, 0xffff},
      {0x2D, 0xff63},
      {0x10, 0xffe1},
      {0xA1, 0xffe2},
      {0xA3, 0xffe4},
      {0xA5, 0xffea},
      {0x5B, 0xffeb},
      {0xBA, ';'},
      {0xBF, '/'},
      {0xC0, '`'},
      {0xDB, '['},
      {0xDE, '\''},
      {0xE2, '<'},
      // codes without a key
      {0x00, 0},
      {0x07, 0},
      {0x3A, 0},
      {0x40, 0},
      {0x5E, 0},
      {0x88, 0},
      {0xC1, 0},
      {0xFF, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeysymOfVirtualKey(c.virtualKey), c.keysym) << "virtual key " << int(c.virtualKey);
}

TEST(ScreenLayout, BgrxRowsBecomePaddedBgrRowsBottomFirst) {
  // 3 x 2 pixels with a source row stride of 16 bytes (4 bytes of row padding).
  const std::uint8_t source[] = {
      1,  2,  3,  99, 4,  5,  6,  99, 7,  8,  9,  99, 77, 77, 77, 77,  // top row
      11, 12, 13, 99, 14, 15, 16, 99, 17, 18, 19, 99, 77, 77, 77, 77,  // bottom row
  };
  std::vector<std::uint8_t> bits(RemoteWire::FrameSize(3, 2), 0xEE);
  ASSERT_EQ(bits.size(), 24u);
  CopyBgrxBottomUp(source, 3, 2, 16, bits.data());
  const std::vector<std::uint8_t> expected = {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0,
                                              1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0};
  EXPECT_EQ(bits, expected);
}

// Widths that fill whole groups of four pixels and widths with one to three pixels left over,
// each row with its own padding, against the layout taken pixel by pixel.
TEST(ScreenLayout, EveryWidthTakesEachPixelsThreeColoursAndZerosThePadding) {
  for (const int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 1921}) {
    SCOPED_TRACE(width);
    constexpr int kHeight = 3;
    const int stride = width * 4 + 8;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(stride) * kHeight);
    for (std::size_t i = 0; i < source.size(); ++i)
      source[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::size_t row = RemoteWire::RowBytes(width);
    std::vector<std::uint8_t> expected(RemoteWire::FrameSize(width, kHeight), 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
          expected[row * (kHeight - 1 - y) + 3 * x + c] =
              source[static_cast<std::size_t>(y) * stride + 4 * x + c];
    std::vector<std::uint8_t> bits(expected.size(), 0xEE);
    CopyBgrxBottomUp(source.data(), width, kHeight, stride, bits.data());
    EXPECT_EQ(bits, expected);
  }
}

// Records the absolute coordinates of the pointer events applied.
class PointRecorder : public InputSink {
 public:
  void Mouse(std::uint32_t, std::int32_t x, std::int32_t y, std::int32_t) override {
    this->x = x;
    this->y = y;
  }
  void Key(std::uint8_t, bool) override {}
  std::int32_t x = -1;
  std::int32_t y = -1;
};

TEST(ScreenLayout, EveryPixelComesBackFromItsAbsoluteCoordinate) {
  for (const int extent : {2, 3, 1024, 1600, 1920, 4096}) {
    int wrong = 0;
    for (int pixel = 0; pixel < extent; ++pixel) {
      PointRecorder sink;
      ApplyInputEvent({RemoteWire::kMouseMove, pixel, pixel, 0}, extent, extent, sink);
      if (PixelOfAbsolute(sink.x, extent) != pixel) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "over " << extent << " pixels";
  }
  EXPECT_EQ(PixelOfAbsolute(65535, 1600), 1599);
  EXPECT_EQ(PixelOfAbsolute(0, 1600), 0);
  EXPECT_EQ(PixelOfAbsolute(1000, 1), 0);
}

// An Xvfb on a free display; the extra arguments go to it.
struct OwnServer {
  explicit OwnServer(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"/usr/bin/Xvfb", "-displayfd", "1",  "-screen", "0",
                                          "320x240x24",    "-nolisten",  "tcp"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    server = std::make_unique<ReadyHelper>(arguments);
    const QByteArray noCookies =
        QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")) + "/no-xauthority";
    setenv("XAUTHORITY", noCookies.constData(), 1);
  }
  std::string Display() const { return ':' + server->Line(); }
  std::unique_ptr<ReadyHelper> server;
};

// A window at (left, top) of 64 x 48 pixels in four coloured quadrants, drawn and done when
// the constructor returns (a round trip after the drawing).
struct PatternWindow {
  static constexpr int kLeft = 100, kTop = 60, kWidth = 64, kHeight = 48;
  static constexpr std::uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};

  explicit PatternWindow(const std::string& display) {
    connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const std::uint32_t values[] = {1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, kLeft, kTop, kWidth,
                      kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const std::uint32_t colour = kColours[quadrant];
      xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &colour);
      const xcb_rectangle_t area = {static_cast<std::int16_t>((quadrant % 2) * kWidth / 2),
                                    static_cast<std::int16_t>((quadrant / 2) * kHeight / 2),
                                    kWidth / 2, kHeight / 2};
      xcb_poly_fill_rectangle(connection, window, gc, 1, &area);
    }
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
  ~PatternWindow() { xcb_disconnect(connection); }
  // The colour expected at the window's point.
  static std::uint32_t ColourAt(int x, int y) {
    return kColours[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
  }
  // Fills the whole window with one colour, done when it returns.
  void Fill(std::uint32_t colour) {
    xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t area = {0, 0, kWidth, kHeight};
    xcb_poly_fill_rectangle(connection, window, gc, 1, &area);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
  // Where the pointer is on the screen.
  std::pair<int, int> Pointer() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply) return {-1, -1};
    const std::pair<int, int> at{reply->root_x, reply->root_y};
    std::free(reply);
    return at;
  }
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
};

struct CaptureCase {
  const char* name;
  std::vector<std::string> serverArguments;
  bool shared;
};

class ScreenCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(ScreenCapture, FrameHoldsThePatternAtItsPlace) {
  OwnServer server(GetParam().serverArguments);
  ASSERT_FALSE(server.server->Line().empty()) << "Xvfb did not start";
  PatternWindow pattern(server.Display());
  ASSERT_FALSE(xcb_connection_has_error(pattern.connection));
  std::string failure;
  std::unique_ptr<XcbScreenSource> source =
      XcbScreenSource::Open(server.Display().c_str(), failure);
  ASSERT_TRUE(source) << failure;
  const ScreenSource::Size size = source->ScreenSize();
  ASSERT_EQ(size, (ScreenSource::Size{320, 240}));
  std::vector<std::uint8_t> bits(RemoteWire::FrameSize(size.width, size.height));
  ASSERT_TRUE(source->Capture(size, bits));
  EXPECT_EQ(source->Shared(), GetParam().shared);
  const int row = static_cast<int>(bits.size()) / size.height;
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = bits.data() + (size.height - 1 - y) * row + 3 * x;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
  };
  int wrong = 0;
  for (int y = 0; y < PatternWindow::kHeight; ++y) {
    for (int x = 0; x < PatternWindow::kWidth; ++x) {
      if (pixel(PatternWindow::kLeft + x, PatternWindow::kTop + y) != PatternWindow::ColourAt(x, y))
        ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Around the window the screen's own background shows, which is none of the colours.
  for (const std::uint32_t colour : PatternWindow::kColours) {
    EXPECT_NE(pixel(PatternWindow::kLeft - 1, PatternWindow::kTop), colour);
    EXPECT_NE(pixel(PatternWindow::kLeft, PatternWindow::kTop + PatternWindow::kHeight), colour);
  }
  // A size the screen no longer has is refused.
  std::vector<std::uint8_t> other(RemoteWire::FrameSize(160, 120));
  EXPECT_FALSE(source->Capture({160, 120}, other));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ScreenCapture,
    ::testing::Values(CaptureCase{"SharedMemory", {}, true},
                      CaptureCase{"ByRequest", {"-extension", "MIT-SHM"}, false}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

TEST(ScreenCaptureFailure, NoXServerOrNoX11PlatformMakesNothing) {
  std::string failure;
  EXPECT_FALSE(XcbScreenSource::Open(":65000", failure));
  EXPECT_FALSE(failure.empty());
  EXPECT_FALSE(XTestInputSink::Open(":65000", failure));
  // The tests run on the offscreen platform: the program's desktop has no screen to serve.
  XcbDesktop desktop;
  EXPECT_FALSE(desktop.CreateScreenSource());
  EXPECT_NE(desktop.Failure().find("offscreen"), std::string::npos) << desktop.Failure();
  EXPECT_FALSE(desktop.CreateInputSink());
}

// Notified by the sessions' events; the condition is looked at again at least every 20 ms for
// what no event tells (the pointer moved on the server).
struct Signals {
  std::mutex lock;
  std::condition_variable changed;
  void Notify() {
    { std::lock_guard guard(lock); }
    changed.notify_all();
  }
  template <typename Condition>
  bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::unique_lock guard(lock);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      changed.wait_for(guard, 20ms);
    }
    return true;
  }
};

// The viewer's picture at the screen point as 0xRRGGBB; 0xFFFFFFFF outside it.
std::uint32_t Shown(const ScreenBuffer::Picture& picture, int x, int y) {
  if (x >= picture.width || y >= picture.height) return 0xFFFFFFFFu;
  const std::uint8_t* p =
      picture.pixels.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}

// Whether two colours differ by at most the JPEG coding's tolerance in every channel.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
  }
  return true;
}

// A whole session over the X11 desktop of a server of the test's own, through the stand-in's
// relay: the viewer sees what the screen shows, follows a change on it, and moves the pointer.
TEST(ServedX11Desktop, ViewerSeesTheScreenAndMovesThePointer) {
  constexpr std::uint32_t kLoopback = 0x7F000001;
  constexpr std::uint64_t kKey = 0x0102030405060708ull;
  OwnServer server({});
  ASSERT_FALSE(server.server->Line().empty()) << "Xvfb did not start";
  PatternWindow pattern(server.Display());
  ASSERT_FALSE(xcb_connection_has_error(pattern.connection));
  XcbDesktop desktop(server.Display());
  std::unique_ptr<ScreenSource> source = desktop.CreateScreenSource();
  std::unique_ptr<InputSink> sink = desktop.CreateInputSink();
  ASSERT_TRUE(source && sink) << desktop.Failure();

  // The sessions' own address is loopback for this test alone, on every way out.
  struct LoopbackHost {
    LoopbackHost() { RemoteSockets::SetHostAddress(kLoopback); }
    ~LoopbackHost() { RemoteSockets::SetHostAddress(0); }
  } loopbackHost;
  AssistRelay relay;
  const std::uint16_t port = relay.Start(0);
  relay.Admit(kKey);
  Signals events;
  ScreenBuffer screen;
  ViewerSession::Events viewerEvents;
  viewerEvents.frameDrawn = [&] { events.Notify(); };
  HelperSession helper({kLoopback, port}, kKey, *source, *sink, {});
  ViewerSession viewer({kLoopback, port}, kKey, screen, std::move(viewerEvents));
  ASSERT_TRUE(helper.Start());
  ASSERT_TRUE(viewer.Start());

  // The centre of each quadrant of the pattern, at its place on the screen.
  const auto showsPattern = [&] {
    const ScreenBuffer::Picture picture = screen.Snapshot();
    if (picture.width != 320 || picture.height != 240) return false;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const int x = (quadrant % 2) * PatternWindow::kWidth / 2 + PatternWindow::kWidth / 4;
      const int y = (quadrant / 2) * PatternWindow::kHeight / 2 + PatternWindow::kHeight / 4;
      if (!Near(Shown(picture, PatternWindow::kLeft + x, PatternWindow::kTop + y),
                PatternWindow::kColours[quadrant]))
        return false;
    }
    return true;
  };
  EXPECT_TRUE(events.WaitFor(showsPattern));

  pattern.Fill(0xFFFF00);
  const int middleX = PatternWindow::kLeft + PatternWindow::kWidth / 2;
  const int middleY = PatternWindow::kTop + PatternWindow::kHeight / 2;
  EXPECT_TRUE(
      events.WaitFor([&] { return Near(Shown(screen.Snapshot(), middleX, middleY), 0xFFFF00); }));

  ASSERT_TRUE(events.WaitFor([&] { return viewer.State() == ViewerSession::kStateRunning; }));
  ASSERT_TRUE(viewer.SendInput({RemoteWire::kMouseMove, 250, 30, 0}));
  EXPECT_TRUE(events.WaitFor([&] { return pattern.Pointer() == std::pair{250, 30}; }));

  viewer.End();
  helper.Close();
}

// The window program on the test's X server, with its lines read as it prints them.
class InjectedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_x.Started()) << m_x.Failure().toStdString();
    std::vector<std::string> environment = EnvironmentWithout(
        {"DISPLAY=", "QT_QPA_PLATFORM="}, {"DISPLAY=" + m_x.DisplayName(), "QT_QPA_PLATFORM=xcb"});
    m_pid = SpawnChild({PQ_REMOTE_TEST_WINDOW}, m_output.write, -1, 0, &environment);
    ASSERT_GT(m_pid, 0);
    m_output.CloseWrite();
    ASSERT_TRUE(WaitForLine("ready"));
    ASSERT_TRUE(m_x.WaitForWindow(
        m_pid, [](const XServer::Window&) { return true; }, 10000));
    XcbDesktop desktop(m_x.DisplayName());
    m_sink = desktop.CreateInputSink();
    ASSERT_TRUE(m_sink) << desktop.Failure();
  }
  void TearDown() override {
    if (m_pid > 0) StopChild(m_pid);
  }
  bool WaitForLine(const std::string& line) {
    return ReadUntil(m_output.read, std::chrono::steady_clock::now() + 10s, m_lines,
                     [&](const std::string& text) { return HasLineStarting(text, line); });
  }
  // A left click at the screen pixel, as the viewer sends it.
  void Click(int x, int y) {
    const QSize screen = XServer::kScreenSize;
    ApplyInputEvent({RemoteWire::kLeftDown, x, y, 0}, screen.width(), screen.height(), *m_sink);
    ApplyInputEvent({RemoteWire::kLeftUp, x, y, 0}, screen.width(), screen.height(), *m_sink);
  }
  void Send(std::uint16_t code, int x, int y, int delta = 0) {
    const QSize screen = XServer::kScreenSize;
    ApplyInputEvent({code, x, y, delta}, screen.width(), screen.height(), *m_sink);
  }
  void Key(std::uint8_t virtualKey) {
    const QSize screen = XServer::kScreenSize;
    for (const auto code : {RemoteWire::kKeyDown, RemoteWire::kKeyUp})
      ApplyInputEvent({code, virtualKey, 0, 0}, screen.width(), screen.height(), *m_sink);
  }

  XServer m_x;
  Pipe m_output;
  std::string m_lines;
  pid_t m_pid = -1;
  std::unique_ptr<InputSink> m_sink;
};

TEST_F(InjectedInput, ClickOnTheButtonTogglesItBothWays) {
  Click(70, 30);
  EXPECT_TRUE(WaitForLine("checked 1")) << m_lines;
  Click(70, 30);
  EXPECT_TRUE(WaitForLine("checked 0")) << m_lines;
}

TEST_F(InjectedInput, EachButtonAndTheWheelReachTheWindowAsTheirOwn) {
  struct Case {
    std::uint16_t down;
    std::uint16_t up;
    int delta;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {RemoteWire::kLeftDown, RemoteWire::kLeftUp, 0, {"press 1"}},
      {RemoteWire::kRightDown, RemoteWire::kRightUp, 0, {"press 2"}},
      {RemoteWire::kMiddleDown, RemoteWire::kMiddleUp, 0, {"press 4"}},
      {RemoteWire::kExtraDown, RemoteWire::kExtraUp, 0, {"press 8"}},
      // one turn per 120 of delta, up for a positive one; less than 120 turns nothing
      {RemoteWire::kWheel, 0, 240, {"wheel 120", "wheel 120"}},
      {RemoteWire::kWheel, 0, -120, {"wheel -120"}},
      {RemoteWire::kWheel, 0, 60, {}},
  };
  // On the window's own area, right of the button and the line edit.
  Send(RemoteWire::kMouseMove, 250, 150);
  for (const Case& c : cases) {
    m_lines.clear();
    Send(c.down, 250, 150, c.delta);
    if (c.up) Send(c.up, 250, 150, c.delta);
    // A left click marks the case's end: every line before it belongs to the case.
    Send(RemoteWire::kLeftDown, 250, 150);
    Send(RemoteWire::kLeftUp, 250, 150);
    std::vector<std::string> expected = c.lines;
    expected.push_back("press 1");
    std::string wanted;
    for (const std::string& line : expected)
      wanted += line + '\n';
    ASSERT_TRUE(ReadUntil(m_output.read, std::chrono::steady_clock::now() + 10s, m_lines,
                          [&](const std::string& text) { return text.size() >= wanted.size(); }))
        << "code " << c.down << ": " << m_lines;
    EXPECT_EQ(m_lines, wanted) << "code " << c.down << " delta " << c.delta;
  }
}

TEST_F(InjectedInput, TypedKeysReachTheLineEdit) {
  Click(100, 95);
  for (const std::uint8_t key : {'A', 'B', 'C'})
    Key(key);
  EXPECT_TRUE(WaitForLine("text abc")) << m_lines;
}

}  // namespace
