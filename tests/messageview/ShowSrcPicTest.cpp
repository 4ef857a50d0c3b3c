// The full-size picture viewer over the generated skin: pictures fitted or centred with the
// zoom in the label, zooming by wheel and keys within its bounds, previous and next, a fully
// visible picture dragging the window and a zoomed one panning, animations at their frame
// delays showing the frames of a full decode in order, the size and maximised state kept in
// setup.ini for the next viewer, and pictures it refuses (unreadable, declared too large)
// showing only the frame, logged.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QStringDecoder>
#include <QWheelEvent>

#include <algorithm>

#include "GifFixture.h"
#include "Log.h"
#include "MessageViewFixture.h"
#include "PopupTimers.h"
#include "ProfileIni.h"
#include "ShowSrcPic.h"
#include "SkinTestSupport.h"
#include "WcagContrast.h"

namespace {

// Grabbed pixels are compared with these exactly, so a blended or scaled edge would not match; the
// tests sample away from edges.
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 170, 60);
const QColor kBlue(30, 60, 220);

// Fixture for a viewer whose timers are stepped by hand: the tests call OnTimer themselves, so
// what shows after a given number of ticks does not depend on how fast the machine runs. The log
// is open during each test because refused pictures are recognised by their log lines.
class ShowSrcPicTest : public MessageViewFixture {
 protected:
  // The log is opened after the base's set-up and closed before its tear-down, so it is open only
  // while the base fixture is in place.
  void SetUp() override {
    MessageViewFixture::SetUp();
    OpenLogFile();
  }
  void TearDown() override {
    CloseLogFile();
    MessageViewFixture::TearDown();
  }
  // Returns a shown viewer, owned by the caller, with its picture at the opening zoom. The list
  // and index are set before the window shows, and the index must lie within the list. ResetZoom
  // follows the showing, and the events are run so that a test starts from a settled window.
  std::unique_ptr<CShowSrcPic> MakeViewer(const QStringList& pictures, int index = 0) {
    auto viewer = std::make_unique<CShowSrcPic>();
    viewer->CreateHidden();
    viewer->m_pictures = pictures;
    viewer->m_nIndex = index;
    ShowActive(viewer.get(), viewer->pos());
    viewer->ResetZoom();
    ProcessEvents();
    return viewer;
  }
  // Reads setup.ini anew at each call, so it sees what the viewer has already written. A key that
  // is absent gives an empty string, which differs from a stored "0".
  QString SetupValue(const char* key) const {
    return ProfileIni::GetString(UserFile(QStringLiteral("setup.ini")),
                                 QStringLiteral("ShowSrcPic"), QLatin1String(key), QString());
  }
  // Gives the whole log so far, decoded from UTF-16LE.
  QString LogText() const {
    QFile file(UserFile(QStringLiteral("exe_log.txt")));
    // A log that cannot be opened reads as empty, so a test looking for a line in it fails.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QStringDecoder(QStringDecoder::Utf16LE)(file.readAll());
  }
  // Reads the label's text whether or not the label is still visible.
  static QString ZoomText(CShowSrcPic& viewer) {
    return viewer.ElementAt(CShowSrcPic::kZoomLabel).m_strText;
  }

  // A member, so it covers the whole test and outlasts any viewer made in the test body.
  PopupTimers::ManualScope m_manualTimers;
};

// In a window of 540 x 398 the picture area is 530 x 348 at (5, 45). The small picture keeps its
// size and is centred: 5 + (530 - 120) / 2 = 210 and 45 + (348 - 80) / 2 = 179. The large one is
// exactly twice the area each way, so it is fitted at 50% and fills it.
TEST_F(ShowSrcPicTest, PicturesAreCentredOrFittedWithTheirZoom) {
  const struct {
    const char* name;
    QSize size;
    QRect display;
    QString zoom;
  } cases[] = {
      {"small", {120, 80}, {210, 179, 120, 80}, QStringLiteral("100%")},
      {"large", {1060, 696}, {5, 45, 530, 348}, QStringLiteral("50%")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = WritePicture(QStringLiteral("recvpic/%1").arg(c.name), c.size, kRed);
    const auto viewer = MakeViewer({path});
    ASSERT_EQ(viewer->size(), QSize(540, 398));
    EXPECT_EQ(viewer->DisplayRect(), c.display);
    // Fitted or centred, the source is the whole picture; only a picture zoomed beyond the area
    // shows a part.
    EXPECT_EQ(viewer->SourceRect(), QRect(QPoint(0, 0), c.size));
    EXPECT_EQ(ZoomText(*viewer), c.zoom);
    EXPECT_TRUE(viewer->ElementAt(CShowSrcPic::kZoomLabel).m_bVisible);
    const QImage shot = Grab(viewer.get());
    // The name is wrapped in a QByteArray to compare its characters; two plain char pointers would
    // compare their addresses.
    if (QByteArray(c.name) == "large") SaveScreenshot(shot, QStringLiteral("showsrcpic-fitted"));
    // The picture fills its display rectangle (the zoom label lies over its middle).
    const QRect inner = c.display.adjusted(2, 2, -2, -2);
    EXPECT_EQ(shot.pixelColor(inner.topLeft()), kRed);
    EXPECT_EQ(shot.pixelColor(inner.bottomRight()), kRed);
    // Three pixels outside the corner the frame must show, so the picture does not spill over its
    // rectangle.
    EXPECT_NE(shot.pixelColor(c.display.topLeft() - QPoint(3, 3)), kRed);
    // The label hides at the second tick of its timer.
    viewer->OnTimer(CShowSrcPic::kZoomLabelTimer);
    EXPECT_TRUE(viewer->ElementAt(CShowSrcPic::kZoomLabel).m_bVisible);
    viewer->OnTimer(CShowSrcPic::kZoomLabelTimer);
    EXPECT_FALSE(viewer->ElementAt(CShowSrcPic::kZoomLabel).m_bVisible);
  }
}

// Drives the zoom past both ends with more steps than it needs, so the bounds are what stops it,
// and checks the rectangles at each end.
TEST_F(ShowSrcPicTest, ZoomStopsAt10And500ByWheelAndKeys) {
  const QString path = WritePicture(QStringLiteral("recvpic/z"), QSize(200, 100), kGreen);
  const auto viewer = MakeViewer({path});
  ASSERT_EQ(viewer->Zoom(), 100);
  // Starting at 100%, the presses left over after 500% must change nothing.
  for (int i = 0; i < 50; ++i)
    PressKey(viewer.get(), Qt::Key_Up);
  EXPECT_EQ(viewer->Zoom(), 500);
  EXPECT_EQ(ZoomText(*viewer), QStringLiteral("500%"));
  // 1000 x 500 in the 530 x 348 area: the area is filled, the source is its share.
  EXPECT_EQ(viewer->DisplayRect(), QRect(5, 45, 530, 348));
  // The visible share is the area divided by the zoom: 530 / 5 = 106 and 348 / 5 = 69.6, cut to
  // 69.
  EXPECT_EQ(viewer->SourceRect().size(), QSize(106, 69));
  SaveScreenshot(Grab(viewer.get()), QStringLiteral("showsrcpic-zoomed"));
  for (int i = 0; i < 60; ++i) {
    // One notch towards the user, an angle delta of -120, zooms out one step. The pixel delta
    // stays null, as with a plain mouse wheel. sendEvent delivers at once, so the event can live
    // on the stack.
    QWheelEvent wheel(QPointF(270, 200), viewer->mapToGlobal(QPointF(270, 200)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.get(), &wheel);
  }
  EXPECT_EQ(viewer->Zoom(), 10);
  // At 10% the picture is 20 x 10 and centred again: 5 + (530 - 20) / 2 = 260 and 45 + (348 - 10)
  // / 2 = 214.
  EXPECT_EQ(viewer->DisplayRect(), QRect(260, 214, 20, 10));
  // The key must respect the lower bound that the wheel reached.
  PressKey(viewer.get(), Qt::Key_Down);
  EXPECT_EQ(viewer->Zoom(), 10);
}

// Walks one viewer through a chain of steps, by keys and by buttons. Each step starts from the
// index the one before left, so their order matters. At either end the index stays put instead of
// wrapping round.
TEST_F(ShowSrcPicTest, PreviousAndNextFollowTheIndex) {
  // The widths 50, 60 and 70 identify the pictures.
  const QStringList pictures = {
      WritePicture(QStringLiteral("recvpic/p0"), QSize(50, 40), kRed),
      WritePicture(QStringLiteral("recvpic/p1"), QSize(60, 40), kGreen),
      WritePicture(QStringLiteral("recvpic/p2"), QSize(70, 40), kBlue),
  };
  const auto viewer = MakeViewer(pictures, 0);
  // The references are taken once and read after every step, so they show the buttons' current
  // state.
  CExControl& previous = viewer->ElementAt(CShowSrcPic::kPrevious);
  CExControl& next = viewer->ElementAt(CShowSrcPic::kNext);
  const struct {
    const char* step;
    std::function<void()> act;
    int index;
  } steps[] = {
      {"first", [] {}, 0},
      {"Left on the first", [&] { PressKey(viewer.get(), Qt::Key_Left); }, 0},
      {"Right", [&] { PressKey(viewer.get(), Qt::Key_Right); }, 1},
      {"next button",
       [&] {
         // A click is a press and a release at the same point; the events are then run so that its
         // effect is in place before the checks.
         PressMouse(viewer.get(), next.ClientRect().center());
         ReleaseMouse(viewer.get(), next.ClientRect().center());
         ProcessEvents();
       },
       2},
      {"Right on the last", [&] { PressKey(viewer.get(), Qt::Key_Right); }, 2},
      {"previous button",
       [&] {
         PressMouse(viewer.get(), previous.ClientRect().center());
         ReleaseMouse(viewer.get(), previous.ClientRect().center());
         ProcessEvents();
       },
       1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    EXPECT_EQ(viewer->m_nIndex, step.index);
    // Index 2 must give a width of 50 + 10 * 2 = 70. This proves that the picture was loaded and
    // not only that the index moved.
    EXPECT_EQ(viewer->Picture().Size().width(), 50 + 10 * step.index);
    // A button is greyed exactly when there is no picture on its side.
    EXPECT_EQ(previous.m_bEnabled, step.index != 0);
    EXPECT_EQ(next.m_bEnabled, step.index != 2);
  }
}

// Opens on the middle of three pictures, because at either end one of the arrows would be greyed
// and its contrast would not count.
TEST_F(ShowSrcPicTest, TheEnabledArrowsStandOutAgainstTheirDiscsAndTheDiscsAgainstTheFrame) {
  const QStringList pictures = {
      WritePicture(QStringLiteral("recvpic/p0"), QSize(50, 40), kRed),
      WritePicture(QStringLiteral("recvpic/p1"), QSize(60, 40), kGreen),
      WritePicture(QStringLiteral("recvpic/p2"), QSize(70, 40), kBlue),
  };
  const auto viewer = MakeViewer(pictures, 1);
  const QImage shot = Grab(viewer.get());
  SaveScreenshot(shot, QStringLiteral("showsrcpic-arrows"));
  for (const CShowSrcPic::Element id : {CShowSrcPic::kPrevious, CShowSrcPic::kNext}) {
    const QRect button = viewer->ElementAt(id).ClientRect();
    SCOPED_TRACE(id);
    ASSERT_TRUE(viewer->ElementAt(id).m_bEnabled);
    // The arrow over its disc, and the disc over the frame just beside the button.
    const TextColours arrow = MeasureText(shot, button);
    // The darker and lighter tones measured within the button are taken as arrow and disc; 3 to 1
    // is the usual WCAG minimum for graphical parts.
    EXPECT_GE(arrow.Contrast(), 3.0)
        << arrow.ink.name().toStdString() << " on " << arrow.paper.name().toStdString();
    // Sampled two pixels left of the button at half its height, where the frame shows beside the
    // disc.
    const QColor frame = shot.pixel(button.left() - 2, button.center().y());
    EXPECT_GE(ContrastRatio(arrow.paper, frame), 3.0)
        << arrow.paper.name().toStdString() << " on " << frame.name().toStdString();
  }
}

// The same gesture is made twice on one viewer: first with the whole picture visible, which moves
// the window and leaves the source alone, then zoomed in, which moves the source and leaves the
// window alone.
TEST_F(ShowSrcPicTest, AWholePictureDragsTheWindowAZoomedOnePans) {
  const QString path = WritePicture(QStringLiteral("recvpic/d"), QSize(300, 200), kBlue);
  const auto viewer = MakeViewer({path});
  // Forty pixels below the centre the point is still on the picture, which is 200 high, but off
  // the middle, where the zoom label lies.
  const QPoint grip = viewer->DisplayRect().center() + QPoint(0, 40);
  for (bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "whole");
    if (zoomed)
      for (int i = 0; i < 10; ++i)
        viewer->ZoomIn();
    // Taken after the zooming, which itself changes the source rectangle, so that only the drag is
    // measured.
    const QPoint place = viewer->pos();
    const QRect source = viewer->SourceRect();
    // Left and up: a zoomed picture follows, showing more of its right and lower part.
    const QPoint step(-30, -20);
    PressMouse(viewer.get(), grip);
    MoveMouse(viewer.get(), grip + step);
    // A dragged window carries the pointer along: it is released where it was pressed.
    ReleaseMouse(viewer.get(), zoomed ? grip + step : grip);
    ProcessEvents();
    if (zoomed) {
      EXPECT_EQ(viewer->pos(), place);
      // Dragging by (-30, -20) moves the source by (30, 20): the step is reversed and counted in
      // picture pixels as it is, not divided by the zoom.
      EXPECT_EQ(viewer->SourceRect(), source.translated(-step));
    } else {
      EXPECT_EQ(viewer->pos(), place + step);
      EXPECT_EQ(viewer->SourceRect(), source);
    }
    // The release must end the drag in both modes, or later pointer moves would go on dragging.
    EXPECT_FALSE(viewer->IsDragging());
  }
}

// The timer runs every 100 ms while GIF delays count hundredths of a second. A delay of 5 is 50
// ms, shorter than a tick, so each tick steps one frame and the last wraps to the first. A delay
// of 30 is 300 ms, so a frame stays until the third tick: 0, 0, 1, then 1, 1, 2.
TEST_F(ShowSrcPicTest, AnimationsStepAtTheirFrameDelays) {
  const struct {
    int delay;                // hundredths
    std::vector<int> frames;  // the frame after each tick
  } cases[] = {
      {5, {1, 2, 0, 1}},
      {30, {0, 0, 1, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    // Each frame covers the whole canvas in one palette colour, its index equal to the frame's
    // number, so a single pixel tells which frame is drawn.
    const GifFixture gif = MakeGif(
        QSize(40, 30), {kRed, kGreen, kBlue, Qt::white},
        {{{0, 0, 40, 30}, 0, c.delay}, {{0, 0, 40, 30}, 1, c.delay}, {{0, 0, 40, 30}, 2, c.delay}});
    const QString path = UserFile(QStringLiteral("recvpic/anim%1.gif").arg(c.delay));
    ASSERT_TRUE(WriteFileBytes(path, gif.bytes));
    const auto viewer = MakeViewer({path});
    ASSERT_TRUE(viewer->Picture().IsAnimated());
    EXPECT_EQ(viewer->Picture().CurrentDelay(), c.delay);
    EXPECT_EQ(PopupTimers::Period(*viewer, CShowSrcPic::kAnimationTimer), 100u);
    for (std::size_t tick = 0; tick < c.frames.size(); ++tick) {
      viewer->OnTimer(CShowSrcPic::kAnimationTimer);
      EXPECT_EQ(viewer->Picture().CurrentFrame(), c.frames[tick]) << "tick " << tick;
    }
    EXPECT_EQ(viewer->Picture().FrameCount(), 3);
    const QColor colours[] = {kRed, kGreen, kBlue};
    // The zoom label gone, the current frame shows whole.
    viewer->OnTimer(CShowSrcPic::kZoomLabelTimer);
    viewer->OnTimer(CShowSrcPic::kZoomLabelTimer);
    const QImage shot = Grab(viewer.get());
    EXPECT_EQ(shot.pixelColor(viewer->DisplayRect().center()),
              colours[viewer->Picture().CurrentFrame()]);
  }
}

// Compares what the window draws, pixel by pixel, with frames decoded separately by QImageReader,
// through two full rounds of the animation. A frame composed over the wrong remains, or shown out
// of turn, makes pixels differ.
TEST_F(ShowSrcPicTest, AnAnimationShowsTheFramesOfAFullDecodeInOrder) {
  // Frames over parts of the screen, each drawn over what the ones before left, larger than
  // the window so that they are shown scaled.
  std::vector<QColor> colours;
  // Eight hues 45 degrees apart, from 0 to 315, so overlapping frames can be told from each other.
  for (int i = 0; i < 8; ++i)
    colours.push_back(QColor::fromHsv(i * 45, 200, 230));
  const std::vector<GifFixtureFrame> frames = {
      {{0, 0, 600, 420}, 0, 5},      {{40, 30, 300, 200}, 1, 5},   {{200, 100, 350, 300}, 2, 5},
      {{0, 300, 600, 120}, 3, 5, 2}, {{100, 0, 80, 420}, 4, 5, 1}, {{500, 10, 90, 400}, 5, 5},
  };
  const GifFixture gif = MakeGif(QSize(600, 420), colours, frames);
  const QString path = UserFile(QStringLiteral("recvpic/frames.gif"));
  ASSERT_TRUE(WriteFileBytes(path, gif.bytes));
  std::vector<QImage> decoded;
  QBuffer bytes;
  bytes.setData(gif.bytes);
  bytes.open(QIODevice::ReadOnly);
  QImageReader reader(&bytes);
  // read returns false after the last frame, which ends the loop.
  for (QImage frame; reader.read(&frame);)
    decoded.push_back(frame);
  // Must hold before the comparison, which indexes the decoded frames by the tick.
  ASSERT_EQ(decoded.size(), frames.size());

  const auto viewer = MakeViewer({path});
  viewer->OnTimer(CShowSrcPic::kZoomLabelTimer);
  viewer->OnTimer(CShowSrcPic::kZoomLabelTimer);
  const QRect display = viewer->DisplayRect();
  // 600 x 420 is larger than the 530 x 348 area, so the picture is fitted; without scaling the
  // test would miss the path it is for.
  ASSERT_NE(display.size(), QSize(600, 420));
  // The buttons may lie over the picture, and the expected image has the frame painted over them,
  // so their rectangles are left out of the count.
  const QRect buttons[] = {viewer->ElementAt(CShowSrcPic::kPrevious).ClientRect(),
                           viewer->ElementAt(CShowSrcPic::kNext).ClientRect()};
  // Two rounds: after the last frame the first shows as it did at the opening.
  for (std::size_t tick = 0; tick <= 2 * frames.size(); ++tick) {
    SCOPED_TRACE(tick);
    // With six frames the ticks run from 0 to 12, and ticks 6 and 12 must show frame 0 again.
    const std::size_t frame = tick % frames.size();
    ASSERT_EQ(viewer->Picture().CurrentFrame(), int(frame));
    const QImage shot = Grab(viewer.get());
    // Starts as a copy of the grab, so that only the picture's rectangle is drawn anew and can
    // differ.
    QImage expected = shot.copy();
    {
      // The painter has its own block because painting must have ended before the pixels are read.
      // It scales with the smooth transform from the viewer's own source to its display rectangle;
      // another render hint would give other pixels.
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(QRectF(display), decoded[frame], QRectF(viewer->SourceRect()));
    }
    int differing = 0;
    for (int y = display.top(); y <= display.bottom(); ++y)
      for (int x = display.left(); x <= display.right(); ++x)
        if (std::none_of(std::begin(buttons), std::end(buttons),
                         [&](const QRect& b) { return b.contains(x, y); }) &&
            shot.pixel(x, y) != expected.pixel(x, y))
          ++differing;
    EXPECT_EQ(differing, 0);
    if (tick == 3) SaveScreenshot(shot, QStringLiteral("showsrcpic-animation"));
    // Stepping comes last, so tick 0 checks the frame shown at the opening. Each delay is 50 ms,
    // so one tick is one frame.
    viewer->OnTimer(CShowSrcPic::kAnimationTimer);
  }
}

// The timer already runs when a GIF of a single frame is opened. Only the first step finds that no
// second frame follows, and then the picture no longer counts as animated and the timer stops.
TEST_F(ShowSrcPicTest, AGifOfOneFrameStopsItsTimerAtTheFirstStep) {
  const QString path = UserFile(QStringLiteral("recvpic/still.gif"));
  ASSERT_TRUE(
      WriteFileBytes(path, MakeGif(QSize(40, 30), {kRed, kGreen}, {{{0, 0, 40, 30}, 1, 5}}).bytes));
  const auto viewer = MakeViewer({path});
  ASSERT_TRUE(PopupTimers::IsRunning(*viewer, CShowSrcPic::kAnimationTimer));
  viewer->OnTimer(CShowSrcPic::kAnimationTimer);
  // One more tick after the timer has stopped must change nothing: the frame stays 0 and the
  // picture stays drawn.
  viewer->OnTimer(CShowSrcPic::kAnimationTimer);
  EXPECT_FALSE(viewer->Picture().IsAnimated());
  EXPECT_FALSE(PopupTimers::IsRunning(*viewer, CShowSrcPic::kAnimationTimer));
  EXPECT_EQ(viewer->Picture().CurrentFrame(), 0);
  // Sampled one pixel inside the lower left corner, since the zoom label has not been hidden here
  // and lies over the middle.
  EXPECT_EQ(Grab(viewer.get()).pixelColor(viewer->DisplayRect().bottomLeft() + QPoint(1, -1)),
            kGreen);
}

// Three viewers follow one another, each but the last destroyed before the next is made, so the
// size and state can pass between them only through setup.ini.
TEST_F(ShowSrcPicTest, SizeAndMaximisedStateAreKeptForTheNextViewer) {
  const QString path = WritePicture(QStringLiteral("recvpic/s"), QSize(100, 100), kGreen);
  {
    const auto viewer = MakeViewer({path});
    viewer->resize(700, 500);
    ProcessEvents();
    // The values are read while the viewer is still open: the resize itself stores them, not the
    // closing.
    EXPECT_EQ(SetupValue("xlen"), QStringLiteral("700"));
    EXPECT_EQ(SetupValue("ylen"), QStringLiteral("500"));
    EXPECT_EQ(SetupValue("max"), QStringLiteral("0"));
  }
  {
    const auto viewer = MakeViewer({path});
    EXPECT_EQ(viewer->size(), QSize(700, 500));
    // The title band's double click maximises to the work area.
    DoubleClickMouse(viewer.get(), QPoint(300, 10));
    ProcessEvents();
    EXPECT_EQ(viewer->geometry(), viewer->screen()->availableGeometry());
    EXPECT_EQ(SetupValue("max"), QStringLiteral("1"));
    // Maximising must not store the work area as the size, or restoring would have no smaller size
    // to return to.
    EXPECT_EQ(SetupValue("xlen"), QStringLiteral("700"));
    viewer->ResetZoom();
    SaveScreenshot(Grab(viewer.get()), QStringLiteral("showsrcpic-maximised"));
  }
  const auto viewer = MakeViewer({path});
  EXPECT_TRUE(viewer->m_bMaximized);
  EXPECT_EQ(viewer->geometry(), viewer->screen()->availableGeometry());
  // The maximise button shows its restore look; restoring returns to the kept size.
  EXPECT_EQ(viewer->ElementAt(CShowSrcPic::kMaximise).m_nFrameOffset, 0);
  // This viewer was opened maximised and never had the size 700 x 500 itself, so that size has to
  // come from the stored values.
  viewer->ToggleMaximize();
  ProcessEvents();
  EXPECT_EQ(viewer->size(), QSize(700, 500));
  EXPECT_EQ(viewer->ElementAt(CShowSrcPic::kMaximise).m_nFrameOffset, 120);
}

// Counts how often the frame is rendered. Zooming repaints the picture but must reuse the rendered
// frame, while one resize must cost exactly one new rendering.
TEST_F(ShowSrcPicTest, TheSkinFrameIsDrawnFromTheSkinOncePerSize) {
  const QString path = WritePicture(QStringLiteral("recvpic/f"), QSize(100, 100), kGreen);
  const auto viewer = MakeViewer({path});
  const QImage first = Grab(viewer.get());
  // The baseline is taken after the first grab, which has the window painted, so the first
  // rendering is already counted.
  const int renders = viewer->Frame().Renders();
  EXPECT_GE(renders, 1);
  viewer->ZoomIn();
  Grab(viewer.get());
  EXPECT_EQ(viewer->Frame().Renders(), renders);
  viewer->resize(viewer->width() + 60, viewer->height() + 30);
  ProcessEvents();
  // The points compared below are measured from the edges of each grab, so they match only if the
  // corners moved with the edges and were not stretched.
  const QImage wider = Grab(viewer.get());
  EXPECT_EQ(viewer->Frame().Renders(), renders + 1);
  // The frame's corners stand at the new edges.
  for (const auto& [a, b] : {std::pair{first.rect().bottomRight(), wider.rect().bottomRight()},
                             std::pair{first.rect().topRight() + QPoint(-125, 2),
                                       wider.rect().topRight() + QPoint(-125, 2)},
                             std::pair{first.rect().bottomLeft(), wider.rect().bottomLeft()}})
    EXPECT_EQ(first.pixel(a), wider.pixel(b)) << a.x() << "," << a.y();
}

// For each refused file a viewer first shows a good picture and then steps to the bad one. The
// picture must be gone, the zoom label hidden and the reason logged.
TEST_F(ShowSrcPicTest, RefusedPicturesShowOnlyTheFrame) {
  QByteArray garbage(4000, 'x');
  const QString unreadable = UserFile(QStringLiteral("recvpic/garbage.png"));
  ASSERT_TRUE(WriteFileBytes(unreadable, garbage));
  // A GIF whose header declares 20000 x 20000: refused before anything is decoded.
  const QString huge = UserFile(QStringLiteral("recvpic/huge.gif"));
  // The file itself stays small, as its only frame is 10 x 10. At four bytes a pixel the declared
  // canvas would take 1.6 GB.
  ASSERT_TRUE(WriteFileBytes(
      huge, MakeGif(QSize(20000, 20000), {kRed, kGreen}, {{{0, 0, 10, 10}, 0, -1}}).bytes));
  const struct {
    const char* name;
    QString path;
    QString logged;
  } cases[] = {
      {"missing", UserFile(QStringLiteral("recvpic/none")), QStringLiteral("file open: ")},
      {"unreadable", unreadable, QStringLiteral("picture not shown: ") + unreadable},
      // Its frame is small; the 20000 x 20000 canvas is beyond the decoder's allocation limit.
      {"declared too large", huge, QStringLiteral("picture not shown: ") + huge},
  };
  const QString shown = WritePicture(QStringLiteral("recvpic/ok"), QSize(100, 100), kRed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A picture shown before is gone too.
    const auto viewer = MakeViewer({shown, c.path}, 0);
    // Without a loaded picture first, the checks after the step would prove nothing.
    ASSERT_TRUE(viewer->Picture().IsLoaded());
    viewer->ShowNext();
    ProcessEvents();
    EXPECT_FALSE(viewer->Picture().IsLoaded());
    EXPECT_FALSE(viewer->ElementAt(CShowSrcPic::kZoomLabel).m_bVisible);
    // The log grows from case to case, so the last two cases look for their own path as well and
    // cannot be met by an earlier line.
    EXPECT_TRUE(LogText().contains(c.logged)) << qPrintable(LogText());
    const QImage shot = Grab(viewer.get());
    // The frame's middle is plain: nothing of the picture, neither the last one.
    EXPECT_EQ(shot.pixelColor(270, 200), shot.pixelColor(250, 150));
    EXPECT_NE(shot.pixelColor(270, 200), kRed);
  }
}

}  // namespace
