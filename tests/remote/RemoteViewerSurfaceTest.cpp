// The viewer's surface over a recording session: what it shows before and after the first
// frame, where the remote screen lies (centred or scrolled), which pointer and key events it
// sends and which it keeps back, the heartbeat, and the bandwidth prompt with the mode switch.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <vector>

#include "GeneratedSkin.h"
#include "RemoteAssistSubDlg.h"
#include "RemoteWire.h"
#include "ScreenBuffer.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "ViewerKeys.h"
#include "ViewerLink.h"
#include "VirtualKeys.h"

namespace {

using namespace RemoteWire;

// The defaults describe a running session whose first frame is drawn and whose calls succeed.
// Tests change a field to get another condition, and read the lists to see what the surface sent.
struct RecordingLink : ViewerLink {
  int state = 3;
  bool closed = false;
  bool firstDrawn = true;
  bool heartbeatSucceeds = true;
  int heartbeats = 0;
  std::vector<InputEvent> sent;
  std::vector<bool> qualities;
  int State() const override { return state; }
  bool Closed() const override { return closed; }
  bool FirstFrameDrawn() const override { return firstDrawn; }
  bool SendInput(const InputEvent& event) override {
    sent.push_back(event);
    return true;
  }
  bool SendHeartbeat() override {
    ++heartbeats;
    return heartbeatSucceeds;
  }
  bool SetHighDefinition(bool on) override {
    qualities.push_back(on);
    return true;
  }
  // Three decimals make the rounding in the prompt's text visible: it shows 123.46.
  double Rate() const override { return 123.456; }
};

// A bottom-up bitmap of one colour, rows padded to 4 bytes.
std::vector<std::uint8_t> Plain(int width, int height, QColor colour) {
  std::vector<std::uint8_t> bits(FrameSize(width, height));
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      // A pixel is stored blue, green, red. The stride comes from RowBytes, so padding bytes stay
      // 0 when a row's pixels do not end on a multiple of 4.
      std::uint8_t* p = bits.data() + RowBytes(width) * row + 3 * column;
      p[0] = static_cast<std::uint8_t>(colour.blue());
      p[1] = static_cast<std::uint8_t>(colour.green());
      p[2] = static_cast<std::uint8_t>(colour.red());
    }
  return bits;
}

// Open builds the surface over a filled screen buffer and attaches the recording link. The helpers
// then send Qt events straight to the widgets, and the tests compare what reached the link.
class ViewerSurface : public ::testing::Test {
 protected:
  // A remote screen of the size, red with a blue 20 x 20 square at (40, 30).
  void Open(QSize remote, QSize surfaceSize = QSize(400, 300), bool shown = true) {
    screen.Resize(remote.width(), remote.height());
    const std::vector<std::uint8_t> red = Plain(remote.width(), remote.height(), Qt::red);
    // An ASSERT in a helper leaves just the helper, so after a failure here the test itself would
    // go on without a surface.
    ASSERT_TRUE(screen.Draw(0, 0, remote.width(), remote.height(), red.data()));
    const std::vector<std::uint8_t> blue = Plain(20, 20, Qt::blue);
    // The position counts from the top left although the bitmap's rows run from the bottom. The
    // square is off the centre, so an image drawn upside down or shifted shows up in the pixel
    // checks.
    ASSERT_TRUE(screen.Draw(40, 30, 20, 20, blue.data()));
    surface = std::make_unique<RemoteAssistSubDlg>(nullptr, screen, host);
    // The widget takes part in layout, show and paint as usual, but no window appears on the
    // desktop.
    surface->setAttribute(Qt::WA_DontShowOnScreen);
    surface->resize(surfaceSize);
    surface->show();
    surface->SetLink(&link);
    surface->FrameDrawn();
    ProcessEvents();
    // Tests of the waiting state pass false, because with their link the surface does not come to
    // show the screen and this wait would fail.
    if (shown) {
      ASSERT_TRUE(WaitUntil([&] { return surface->Showing(); }));
    }
  }
  QWidget* View() { return surface->viewport(); }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // Qt passes the button that caused the event and the buttons held after it. A release
    // therefore reports none as still held, while a press includes its own button.
    QMouseEvent event(type, at, View()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can look at the link's list right away
    // without running the event loop.
    QCoreApplication::sendEvent(View(), &event);
  }
  void Wheel(QPoint at, int delta) {
    // The delta goes into the angle field, where 120 is one notch of an ordinary wheel; the pixel
    // delta stays null.
    QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(View(), &event);
  }
  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           quint32 scanCode = 0) {
    QKeyEvent event(type, key, modifiers, scanCode, 0, 0);
    // Keys go to the surface itself, while pointer events go to its viewport, as a scroll area
    // receives them.
    QCoreApplication::sendEvent(surface.get(), &event);
  }

  ScreenBuffer screen;
  RecordingLink link;
  std::vector<bool> fullScreenAsks;
  // Just the full-screen request is recorded; the other entries stay null.
  RemoteAssistSubDlg::Host host{nullptr, [this](bool on) { fullScreenAsks.push_back(on); }, nullptr,
                                nullptr};
  // Declared last and so destroyed first, while the link whose address it holds still exists.
  std::unique_ptr<RemoteAssistSubDlg> surface;
};

TEST_F(ViewerSurface, WaitsWithItsTextUntilTheSessionRunsThenShowsTheScreenCentred) {
  link.state = 1;
  link.firstDrawn = false;
  Open(QSize(200, 100), QSize(400, 300), false);
  EXPECT_FALSE(surface->Showing());
  const QImage waiting = Grab(surface.get());
  SaveScreenshot(waiting, QStringLiteral("ViewerSurface-waiting"));
  // The text band starts at 77 / 2 = 38 in whole numbers, plus 210, so at y 248 in a view 300
  // high.
  const int band = (300 - 223) / 2 + 210;
  EXPECT_TRUE(HasInk(waiting, QRect(0, band, 400, 13), QColor(43, 43, 41)));
  EXPECT_EQ(waiting.pixelColor(200, 150), QColor(Qt::white));

  // The surface is not told about the change. A repaint alone has to make it ask the link again
  // and leave the waiting picture.
  link.state = 3;
  link.firstDrawn = true;
  surface->viewport()->update();
  ProcessEvents();
  const QImage shown = Grab(surface.get());
  SaveScreenshot(shown, QStringLiteral("ViewerSurface-centred"));
  // 200 x 100 in 400 x 300: the screen's corner at (100, 100).
  EXPECT_EQ(surface->Offset(), QPoint(100, 100));
  // One pixel left of the screen's corner is margin, which is black now instead of the white of
  // the waiting picture.
  EXPECT_EQ(shown.pixelColor(99, 150), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(101, 101), QColor(Qt::red));
  // Remote (50, 40) lies in the square, which covers x 40 to 59 and y 30 to 49. In an upside-down
  // image the square would cover y 50 to 69 and this pixel would be red. The next check, at x 61,
  // is just past its right side.
  EXPECT_EQ(shown.pixelColor(100 + 50, 100 + 40), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(100 + 61, 100 + 40), QColor(Qt::red));
}

// With the skin's pictures the waiting surface shows its animation (two screens in the skin's
// accent) above the text; the text stays where it was.
TEST_F(ViewerSurface, WaitsUnderTheSkinsAnimation) {
  // The skin is created before Open, so it is in place when the surface is built and first
  // painted.
  const GeneratedSkin skin;
  link.state = 1;
  link.firstDrawn = false;
  Open(QSize(200, 100), QSize(400, 300), false);
  const QImage waiting = Grab(surface.get());
  SaveScreenshot(waiting, QStringLiteral("ViewerSurface-waiting-skinned"));
  EXPECT_TRUE(surface->WaitingAnimated());
  const QRect place = surface->WaitingRect();
  // The picture is centred across, (400 - 250) / 2 = 75, and starts at y 38, the same top from
  // which the text band is measured. It ends at y 237, above the text at 248.
  EXPECT_EQ(place, QRect(75, 38, 250, 200));
  int accent = 0;
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x) {
      const QColor c = waiting.pixelColor(x, y);
      // White, black and grey have equal channels and do not count, so this finds just the clearly
      // blue pixels of the accent.
      if (c.blue() > c.red() + 60) ++accent;
    }
  // The rectangle has 50000 pixels. Asking for about one in a hundred holds for whichever step of
  // the animation the grab catches.
  EXPECT_GT(accent, 500);
  const int band = (300 - 223) / 2 + 210;
  EXPECT_TRUE(HasInk(waiting, QRect(0, band, 400, 13), QColor(43, 43, 41)));
  // Hidden, it stops; shown and painted again, it runs again.
  surface->hide();
  EXPECT_FALSE(surface->WaitingAnimated());
  surface->show();
  (void)Grab(surface.get());
  // The grab just before is needed because the animation starts again on painting, not on show
  // alone.
  EXPECT_TRUE(surface->WaitingAnimated());

  // Once the screen shows, the animation stops.
  link.state = 3;
  link.firstDrawn = true;
  surface->viewport()->update();
  ProcessEvents();
  // View (150, 150) is remote (50, 50), one row below the blue square, so the red shows that the
  // screen has replaced the animation.
  EXPECT_EQ(Grab(surface.get()).pixelColor(150, 150), QColor(Qt::red));
  EXPECT_FALSE(surface->WaitingAnimated());
}

// A 200 x 100 screen in a 400 x 300 view has its corner at (100, 100), which is subtracted from
// every pointer position. Presses in the margin are dropped, but a left or middle release there is
// still sent, so that a button pressed inside does not stay down on the remote side.
TEST_F(ViewerSurface, SendsButtonsAndTheWheelWithinTheScreenAndLetsGoOutsideIt) {
  Open(QSize(200, 100));
  const QPoint inside(150, 140);  // remote (50, 40)
  const QPoint margin(20, 20);    // remote (-80, -80)
  struct Case {
    const char* what;
    QEvent::Type type;
    Qt::MouseButton button;
    QPoint at;
    std::vector<InputEvent> expected;
  };
  // Releases outside differ by button: left keeps its negative position, middle is clamped to (0,
  // 0), right is not sent. The far edge is inclusive: view (300, 200) becomes (200, 100) and is
  // sent, while x 301 becomes 201 and is not.
  const Case cases[] = {
      {"left down", QEvent::MouseButtonPress, Qt::LeftButton, inside, {{kLeftDown, 50, 40, 0}}},
      {"left down outside", QEvent::MouseButtonPress, Qt::LeftButton, margin, {}},
      {"left up outside",
       QEvent::MouseButtonRelease,
       Qt::LeftButton,
       margin,
       {{kLeftUp, -80, -80, 0}}},
      {"right down", QEvent::MouseButtonPress, Qt::RightButton, inside, {{kRightDown, 50, 40, 0}}},
      {"right up outside", QEvent::MouseButtonRelease, Qt::RightButton, margin, {}},
      {"middle down outside", QEvent::MouseButtonPress, Qt::MiddleButton, margin, {}},
      {"middle up outside, clamped",
       QEvent::MouseButtonRelease,
       Qt::MiddleButton,
       margin,
       {{kMiddleUp, 0, 0, 0}}},
      {"left double",
       QEvent::MouseButtonDblClick,
       Qt::LeftButton,
       inside,
       {{kLeftDouble, 50, 40, 0}}},
      {"right double",
       QEvent::MouseButtonDblClick,
       Qt::RightButton,
       inside,
       {{kRightDouble, 50, 40, 0}}},
      {"the screen's far edge",
       QEvent::MouseButtonPress,
       Qt::LeftButton,
       QPoint(300, 200),
       {{kLeftDown, 200, 100, 0}}},
      {"one past it", QEvent::MouseButtonPress, Qt::LeftButton, QPoint(301, 200), {}},
  };
  for (const Case& c : cases) {
    // Cleared for every row, so an expected empty list means that this very event sent nothing.
    link.sent.clear();
    Mouse(c.type, c.button, c.at);
    EXPECT_EQ(link.sent, c.expected) << c.what;
  }
  link.sent.clear();
  Wheel(inside, -120);
  Wheel(margin, 120);
  // The wheel follows the rule for presses: the turn over the margin is dropped.
  EXPECT_EQ(link.sent, (std::vector<InputEvent>{{kWheel, 50, 40, -120}}));
}

// Of the four moves the second repeats the first point and the third lies in the margin; neither
// is sent.
TEST_F(ViewerSurface, SendsAMoveOnlyToANewPointOfTheScreen) {
  Open(QSize(200, 100));
  Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(150, 140));
  Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(150, 140));
  Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(20, 20));
  Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(151, 140));
  EXPECT_EQ(link.sent, (std::vector<InputEvent>{{kMouseMove, 50, 40, 0}, {kMouseMove, 51, 40, 0}}));
}

TEST_F(ViewerSurface, SendsNothingWhileTheSessionDoesNotRun) {
  Open(QSize(200, 100));
  // The state changes after the surface has shown the screen, so it must be asked for at each
  // event and not remembered from the start. The same press and letter are sent while the state is
  // 3.
  link.state = 1;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 140));
  Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(160, 140));
  Key(QEvent::KeyPress, Qt::Key_A);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(ViewerSurface, ScrollsALargerScreenAndMapsThePointerThroughTheScroll) {
  Open(QSize(800, 600));
  EXPECT_EQ(surface->Offset(), QPoint(0, 0));
  // A scroll bar limits the value to its range, so without this check a short range would turn the
  // 100 below into something smaller and make later failures hard to read.
  ASSERT_GT(surface->horizontalScrollBar()->maximum(), 100);
  surface->horizontalScrollBar()->setValue(100);
  surface->verticalScrollBar()->setValue(20);
  ProcessEvents();
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 15));
  // Scrolling adds to the pointer position: 10 + 100 = 110 and 15 + 20 = 35.
  EXPECT_EQ(link.sent, (std::vector<InputEvent>{{kLeftDown, 110, 35, 0}}));
  // The blue square at (40, 30) of the screen lies at (-60, 10) of the view: off the left.
  const QImage shown = Grab(surface.get());
  SaveScreenshot(shown, QStringLiteral("ViewerSurface-scrolled"));
  // View (5, 20) shows the screen's (105, 40), which is right of the blue square.
  EXPECT_EQ(shown.pixelColor(5, 20), QColor(Qt::red));
  surface->horizontalScrollBar()->setValue(0);
  ProcessEvents();
  // Just the horizontal bar went back. With the vertical one still at 20, view (50, 20) shows the
  // screen's (50, 40), inside the square.
  EXPECT_EQ(Grab(surface.get()).pixelColor(50, 20), QColor(Qt::blue));
}

TEST_F(ViewerSurface, SendsKeysAsVirtualKeysAndKeepsEscapeAndSystemKeysBack) {
  Open(QSize(200, 100));
  struct Case {
    const char* what;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    std::vector<InputEvent> expected;
  };
  // Shifted characters are sent as the key they sit on, so an exclamation mark becomes '1', and
  // the keypad modifier picks a different code for the same digit. Escape is held back when
  // pressed but sent when released, unless shift is down. Alt, keys under alt and F10 are not sent
  // at all.
  const Case cases[] = {
      {"a letter", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, {{kKeyDown, 'A', 0, 0}}},
      {"its release", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 0, {{kKeyUp, 'A', 0, 0}}},
      {"a shifted digit",
       QEvent::KeyPress,
       Qt::Key_Exclam,
       Qt::ShiftModifier,
       0,
       {{kKeyDown, '1', 0, 0}}},
      {"shifted punctuation",
       QEvent::KeyPress,
       Qt::Key_Colon,
       Qt::ShiftModifier,
       0,
       {{kKeyDown, 0xBA, 0, 0}}},
      {"the pad's 5", QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, 0, {{kKeyDown, 0x65, 0, 0}}},
      {"the pad's +",
       QEvent::KeyPress,
       Qt::Key_Plus,
       Qt::KeypadModifier,
       0,
       {{kKeyDown, 0x6B, 0, 0}}},
      {"F5", QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, 0, {{kKeyDown, 0x74, 0, 0}}},
      {"tab stays here",
       QEvent::KeyPress,
       Qt::Key_Tab,
       Qt::NoModifier,
       0,
       {{kKeyDown, 0x09, 0, 0}}},
      {"escape down", QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 0, {}},
      {"escape up", QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, 0, {{kKeyUp, 0x1B, 0, 0}}},
      {"escape up under shift", QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier, 0, {}},
      {"alt", QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 0, {}},
      {"a key under alt", QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, 0, {}},
      {"F10", QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, 0, {}},
      // A Cyrillic layout's letter on the key of A (X key code 0x1E + 8).
      {"another layout's letter",
       QEvent::KeyPress,
       0x0444,
       Qt::NoModifier,
       0x1E + 8,
       {{kKeyDown, 'A', 0, 0}}},
      {"an unknown key", QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, {}},
  };
  for (const Case& c : cases) {
    link.sent.clear();
    Key(c.type, c.key, c.modifiers, c.scanCode);
    EXPECT_EQ(link.sent, c.expected) << c.what;
  }
  // The table above pressed escape in a normal window, which must not ask for a change of the
  // full-screen state.
  EXPECT_TRUE(fullScreenAsks.empty()) << "escape outside full screen asked for it";
  surface->SetFullScreen(true);
  Key(QEvent::KeyPress, Qt::Key_Escape);
  // In full screen the same key asks the host once, with false, to leave it.
  EXPECT_EQ(fullScreenAsks, std::vector<bool>{false});
}

// The two key tables have to agree: a code that the viewer can send but that has no keysym would
// be lost on the other side. The loops go through whole ranges, so a key added to one table alone
// fails here.
TEST(ViewerKeys, EveryCodeSentHasAKeyOnTheHelpedSide) {
  for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) {
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
      // Code 0 means that the key is not translated and so not sent; such keys need no counterpart
      // and are skipped.
      if (const std::uint8_t code = VirtualKeyOfKey(key, modifiers, 0)) {
        EXPECT_NE(KeysymOfVirtualKey(code), 0u) << "Qt key " << key;
      }
    }
  }
  for (int key = Qt::Key_Escape; key <= Qt::Key_F24; ++key)
    if (const std::uint8_t code = VirtualKeyOfKey(key, Qt::NoModifier, 0)) {
      EXPECT_NE(KeysymOfVirtualKey(code), 0u) << "Qt key " << key;
    }
  // Scan codes are the fallback for letters of other layouts, so the codes they yield need a
  // counterpart too.
  for (std::uint32_t scan = 0; scan < 0x60; ++scan)
    if (const std::uint8_t code = VirtualKeyOfScanCode(scan)) {
      EXPECT_NE(KeysymOfVirtualKey(code), 0u) << "scan code " << scan;
    }
}

TEST(ViewerKeys, ScanCodesOfTheMainBlock) {
  // The pairs take the ends of each run of character keys and the codes next to them, where a
  // table shifted by one would show. An expected 0 means that the scan code gives no key.
  // Punctuation is in decimal: 186 is the 0xBA that the colon gives above.
  const std::pair<std::uint32_t, std::uint8_t> cases[] = {
      {0x01, 0},   {0x02, '1'}, {0x0B, '0'}, {0x0C, 189}, {0x0D, 187}, {0x0E, 0},
      {0x10, 'Q'}, {0x19, 'P'}, {0x1A, 219}, {0x1B, 221}, {0x1C, 0},   {0x1E, 'A'},
      {0x26, 'L'}, {0x27, 186}, {0x28, 222}, {0x29, 192}, {0x2A, 0},   {0x2B, 220},
      {0x2C, 'Z'}, {0x32, 'M'}, {0x33, 188}, {0x34, 190}, {0x35, 191}, {0x36, 0},
  };
  for (const auto& [scan, key] : cases)
    EXPECT_EQ(VirtualKeyOfScanCode(scan), key) << "scan code " << scan;
}

TEST_F(ViewerSurface, BeatsEverySecondUntilABeatFails) {
  Open(QSize(200, 100));
  ASSERT_TRUE(WaitUntil([&] { return link.heartbeats >= 1; }, 5000));
  EXPECT_TRUE(surface->HeartbeatRunning());
  link.heartbeatSucceeds = false;
  // The count is taken after the link was told to fail, so the next beat is certain to see the
  // failure.
  const int before = link.heartbeats;
  ASSERT_TRUE(WaitUntil([&] { return link.heartbeats > before; }, 5000));
  // A failed beat stops the timer, so a broken connection is not tried again every second.
  EXPECT_FALSE(surface->HeartbeatRunning());
}

TEST_F(ViewerSurface, ALowRateAsksForFluentModeAndAConfirmationSwitchesToIt) {
  Open(QSize(200, 100));
  // The prompt offers to leave high definition, so the surface has to start in it for the switch
  // to mean anything.
  ASSERT_TRUE(surface->HighDefinition());
  surface->BandwidthLow();
  // The box is waited for because the wait lets the event loop run, and the box need not be
  // visible when BandwidthLow returns.
  ASSERT_TRUE(WaitUntil([&] { return surface->Prompt() && surface->Prompt()->isVisible(); }));
  QMessageBox* prompt = surface->Prompt();
  EXPECT_EQ(prompt->text(),
            QStringLiteral("检测到您当前的网络不佳，是否切换到顺畅模式？(123.46KB/S)"));
  EXPECT_EQ(prompt->windowTitle(), QStringLiteral("远程协助"));
  SaveScreenshot(Grab(prompt), QStringLiteral("ViewerSurface-bandwidth-prompt"));
  // A second prompt replaces the first.
  surface->BandwidthLow();
  // The old pointer is just compared here and not used again, since the first box may be gone by
  // now. The button is taken from a fresh Prompt() for the same reason.
  ASSERT_TRUE(WaitUntil([&] { return surface->Prompt() && surface->Prompt() != prompt; }));
  surface->Prompt()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(WaitUntil([&] { return !surface->HighDefinition(); }));
  // Exactly one entry: replacing the first box did not count as an answer, and the confirmation
  // asked the link once.
  EXPECT_EQ(link.qualities, std::vector<bool>{false});
  // The tool bar's mode button switches back.
  surface->SwitchMode();
  // The same link call is used in both directions, so the list now ends with true.
  EXPECT_EQ(link.qualities, (std::vector<bool>{false, true}));
}

}  // namespace
