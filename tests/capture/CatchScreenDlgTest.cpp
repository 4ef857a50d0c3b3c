// The capture window over a frozen test pattern read from an X server of the test's own,
// driven with mouse and key events: selecting by dragging and by clicking a window, drawing
// arrows, shapes, pencil traces and text, finishing onto the clipboard, saving by extension,
// undo, leaving, and the tool bar, pen panel and hint panel it drives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cmath>

#include "CaptureMessages.h"
#include "CatchScreenDlg.h"
#include "ComboxDlg.h"
#include "EditEn.h"
#include "PatternScreen.h"
#include "ScreenSaveDlg.h"
#include "ScreenSetDlg.h"
#include "ScreenTipDlg.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// Opaque red, the colour the strokes below come out in as long as no swatch has been picked.
// Pixels are or-ed with 0xff000000 before they are compared with it, so the unused top byte of an
// RGB32 image cannot decide the outcome.
constexpr QRgb kRed = 0xffff0000;

// The distance of a point from the segment a-b.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  // How far along a-b the nearest point lies, held to 0..1 so that a point beyond an end is
  // measured to that end. For a (20,20), b (150,80) and p (0,0) the products give -3800 / 20500,
  // so t becomes 0 and the distance is that to a, about 28.3. The two ends must differ, or this
  // divides by zero.
  const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
  const QPointF nearest = a + t * d;
  return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// Gives each test a capture window over a snapshot of its own pattern server. The helpers take
// points in the capture window's coordinates, which the tests also use as screen coordinates.
class CatchScreenDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_screen.Shown()) << m_screen.Failure().toStdString();
    QString failure;
    auto snapshot = TakeX11Snapshot(m_screen.DisplayName().c_str(), failure);
    ASSERT_TRUE(snapshot) << failure.toStdString();
    // A known text on the clipboard lets the tests that leave or save to a file show that the
    // clipboard was not touched.
    QGuiApplication::clipboard()->setText(QStringLiteral("before the capture"));
    m_capture = std::make_unique<CCatchScreenDlg>(nullptr, std::move(*snapshot));
    // Replaced before Create so that whatever the capture has to tell is collected in m_told and
    // no message box waits for an answer.
    m_capture->m_tell = [this](QWidget*, const QString& text) { m_told.append(text); };
    m_capture->Create();
    ProcessEvents();
  }

  // Some tests call this and SetUp in the middle of their body to get a fresh capture. The server,
  // the skin and m_told carry on through that, so m_told holds the messages of all captures of one
  // test.
  void TearDown() override {
    m_capture.reset();
    ProcessEvents();
  }

  CCatchScreenDlg& Capture() { return *m_capture; }

  // One hover move, the press, a single jump to the end and the release. No points in between are
  // sent, so a test that expects something along the way relies on the capture joining the two
  // ends.
  void Drag(QPoint from, QPoint to) {
    MoveMouse(m_capture.get(), from);
    PressMouse(m_capture.get(), from);
    DragMouse(m_capture.get(), to);
    ReleaseMouse(m_capture.get(), to);
    ProcessEvents();
  }

  // The move comes before the press because it is the move that sets the hovered rectangle, which
  // a click without a drag then selects.
  void Click(QPoint at) {
    MoveMouse(m_capture.get(), at);
    PressMouse(m_capture.get(), at);
    ReleaseMouse(m_capture.get(), at);
    ProcessEvents();
  }

  // Clicks a tool-bar button as the user does and lets its command reach the window.
  void ClickToolBar(int id) {
    CScreenSaveDlg* bar = Capture().ToolBar();
    ASSERT_TRUE(bar->isVisible());
    const QPoint at = bar->ElementRect(id).center();
    MoveMouse(bar, at);
    PressMouse(bar, at);
    ReleaseMouse(bar, at);
    // The bar does not call the capture directly: its command is a posted message, so nothing has
    // changed in the capture until the queue is drained.
    ASSERT_TRUE(DrainPostedMessages());
    ProcessEvents();
  }

  void Post(int command) {
    ::PostMessage(Capture().GetSafeHwnd(), UM_CAPTURE_COMMAND, command);
    ASSERT_TRUE(DrainPostedMessages());
  }

  // Selects 200 x 100 pixels at (100,100), then draws. A pixel (x, y) of the finished picture is
  // therefore screen point (x + 100, y + 100), which is how the expected values in the tests are
  // worked out.
  void SelectAndDraw(int toolButton, QPoint from, QPoint to) {
    Drag({100, 100}, {300, 200});
    ClickToolBar(toolButton);
    Drag(from, to);
  }

  QTemporaryDir m_dir;
  TestSkin m_skin;
  PatternScreen m_screen;
  std::unique_ptr<CCatchScreenDlg> m_capture;
  // Filled by the capture's m_tell. It is declared after m_capture and so destroyed before it,
  // which is why TearDown has to drop the capture first.
  QStringList m_told;
};

TEST_F(CatchScreenDlgTest, AnArrowDrawnInADraggedSelectionGoesToTheClipboardOverThePattern) {
  Drag({100, 100}, {300, 200});
  ASSERT_TRUE(Capture().HasSelection());
  // The release point itself is not part of the selection: dragging from 100 to 300 gives a width
  // of 200, with 299 as the last column.
  EXPECT_EQ(Capture().Selection(), QRect(100, 100, 200, 100));
  ClickToolBar(CScreenSaveDlg::kArrow);
  EXPECT_EQ(Capture().Tool(), 1);
  Drag({120, 120}, {250, 180});
  ASSERT_EQ(Capture().Strokes().size(), 1u);
  EXPECT_TRUE(Capture().ToolBar()->UndoEnabled());
  SaveScreenshot(Grab(&Capture()).copy(0, 0, 700, 450), QStringLiteral("capture_window_arrow"));
  ClickToolBar(CScreenSaveDlg::kFinish);
  EXPECT_FALSE(Capture().isVisible());
  EXPECT_TRUE(Capture().m_bResultOnClipboard);

  // Both pictures are brought to one format so that the comparison is about their pixels and not
  // about how the clipboard stored them.
  const QImage clip = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(clip.size(), QSize(200, 100));
  EXPECT_EQ(clip, Capture().Result().convertToFormat(QImage::Format_RGB32));
  // The drag's ends less the selection's corner: (120,120) becomes (20,20) and (250,180) becomes
  // (150,80).
  const QPointF tail(20, 20), tip(150, 80);
  int redPixels = 0;
  for (int y = 0; y < clip.height(); ++y) {
    for (int x = 0; x < clip.width(); ++x) {
      const QRgb pixel = clip.pixel(x, y) | 0xff000000;
      // Farther than 14 pixels from the shaft every pixel has to be the untouched pattern. Closer
      // than that the arrow may paint, its head included, and only pure red is counted.
      if (DistanceToSegment(QPointF(x, y), tail, tip) > 14) {
        ASSERT_EQ(pixel, PatternScreen::PatternAt(x + 100, y + 100) | 0xff000000) << x << "," << y;
      } else if (pixel == kRed) {
        ++redPixels;
      }
    }
  }
  // Every step along the shaft has an arrow pixel on it.
  for (double t = 0.05; t < 0.8; t += 0.05) {
    // Around t = 0.5 this is (85,50), and one red pixel in the 3 x 3 block about it is enough,
    // which allows for rounding. The steps stop before the tip.
    const QPointF at = tail + t * (tip - tail);
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        red = red || (clip.pixel(int(std::lround(at.x())) + dx, int(std::lround(at.y())) + dy) |
                      0xff000000) == kRed;
    EXPECT_TRUE(red) << t;
  }
  // The shaft runs 130 columns, from 20 to 150, and is flatter than 45 degrees, so even a line one
  // pixel thick has about one pixel in each column.
  EXPECT_GE(redPixels, 130);
}

TEST_F(CatchScreenDlgTest, AClickWithoutADragSelectsTheWindowOrChildUnderThePointer) {
  struct Case {
    QPoint at;
    QRect expected;
  };
  // (300,300) lies in the pattern window but outside its child, and also in kAbove, which was
  // mapped earlier and so lies underneath. (80,80) lies in both the window and the child, and the
  // child has to win.
  const Case cases[] = {{{300, 300}, PatternScreen::kWindow}, {{80, 80}, PatternScreen::kChild}};
  for (const Case& c : cases) {
    // Each case in a capture of its own: a second right click within half a second is ignored.
    TearDown();
    SetUp();
    MoveMouse(&Capture(), c.at);
    EXPECT_EQ(Capture().HoveredRect(), c.expected);
    Click(c.at);
    EXPECT_TRUE(Capture().HasSelection());
    EXPECT_EQ(Capture().Selection(), c.expected) << c.at.x() << "," << c.at.y();
    EXPECT_TRUE(Capture().ToolBar()->isVisible());
    // A right click takes the selection back.
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(c.at),
                      QPointF(Capture().mapToGlobal(c.at)), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    // Only the release is sent, without a press, since the release is what the capture acts on.
    QApplication::sendEvent(&Capture(), &right);
    EXPECT_FALSE(Capture().HasSelection());
    EXPECT_TRUE(Capture().isVisible());
    EXPECT_FALSE(Capture().ToolBar()->isVisible());
    // At once again: ignored, the capture stays.
    QApplication::sendEvent(&Capture(), &right);
    // Without a selection a right click otherwise leaves the capture, so still being visible shows
    // that this one was ignored.
    EXPECT_TRUE(Capture().isVisible());
  }
  // The hovered window shows bright over the dimmed screen.
  MoveMouse(&Capture(), {300, 300});
  ProcessEvents();
  const QImage shown = Grab(&Capture());
  SaveScreenshot(shown.copy(0, 0, 700, 450), QStringLiteral("capture_window_hover"));
  EXPECT_EQ(shown.pixel(300, 300) | 0xff000000, PatternScreen::PatternAt(300, 300) | 0xff000000);
  EXPECT_NE(shown.pixel(500, 500), PatternScreen::PatternAt(500, 500));
}

TEST_F(CatchScreenDlgTest, TheSelectionIsSizedByItsHandlesMovedFromInsideAndKeptOnTheScreen) {
  Drag({100, 100}, {300, 200});
  // The grip is taken two pixels outside the corner and pulled by (50,50), so the size grows from
  // 200 x 100 to 250 x 150 while the top left stays.
  Drag({302, 202}, {352, 252});  // the bottom-right handle
  EXPECT_EQ(Capture().Selection(), QRect(100, 100, 250, 150));
  // Taken at mid-height, 100 + 150 / 2 = 175. The left edge moves from 100 to 150 and the right
  // edge stays, so the width falls from 250 to 200.
  Drag({97, 175}, {147, 175});  // the left handle
  EXPECT_EQ(Capture().Selection(), QRect(150, 100, 200, 150));
  Drag({200, 200}, {100, 150});  // from inside: moved
  EXPECT_EQ(Capture().Selection(), QRect(50, 50, 200, 150));
  // The move by (-200,-100) would put the corner at (-150,-50). It stops at (0,0) and the size is
  // kept, not cut.
  Drag({200, 100}, {0, 0});  // moved past the screen's corner: held at it
  EXPECT_EQ(Capture().Selection(), QRect(0, 0, 200, 150));
  // Without a tool a press outside the selection changes nothing.
  Drag({600, 600}, {700, 700});
  EXPECT_EQ(Capture().Selection(), QRect(0, 0, 200, 150));
  EXPECT_TRUE(Capture().Strokes().empty());
  // Once a tool is chosen the selection no longer moves.
  ClickToolBar(CScreenSaveDlg::kRect);
  // The second click on the same button switches the tool off again, so the drag that follows runs
  // without a tool. The selection stays put all the same, because a tool has been chosen once.
  ClickToolBar(CScreenSaveDlg::kRect);
  Drag({100, 100}, {150, 120});
  EXPECT_EQ(Capture().Selection(), QRect(0, 0, 200, 150));
}

TEST_F(CatchScreenDlgTest, EscapeLeavesNothingBehind) {
  SelectAndDraw(CScreenSaveDlg::kRect, {120, 120}, {200, 180});
  ASSERT_EQ(Capture().Strokes().size(), 1u);
  PressKey(&Capture(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_FALSE(Capture().isVisible());
  EXPECT_FALSE(Capture().ToolBar()->isVisible());
  EXPECT_FALSE(Capture().SetPanel()->isVisible());
  EXPECT_FALSE(Capture().TipPanel()->isVisible());
  EXPECT_FALSE(Capture().m_bResultOnClipboard);
  // Leaving must not only spare the clipboard but also hand back no picture, even though a stroke
  // had been drawn.
  EXPECT_TRUE(Capture().Result().isNull());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before the capture"));
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(CatchScreenDlgTest, EscapeInAFloatingWindowAndARightClickWithoutSelectionLeaveToo) {
  PressKey(Capture().TipPanel(), Qt::Key_Escape);
  // The key goes to the hint panel, which passes it on as a posted message, so the capture is
  // still open until the queue is drained.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(Capture().isVisible());
  // Shown again so that the second way of leaving can be tried on the same capture, which has
  // never had a selection.
  Capture().show();
  QMouseEvent right(QEvent::MouseButtonRelease, QPointF(10, 500), QPointF(10, 500), Qt::RightButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&Capture(), &right);
  EXPECT_FALSE(Capture().isVisible());
}

TEST_F(CatchScreenDlgTest, SavingEncodesByTheChosenExtension) {
  struct Case {
    const char* name;
    QByteArray format;
    QByteArray magic;
  };
  const Case cases[] = {{"shot.png", "png", "\x89PNG"},
                        {"shot.jpg", "jpg", "\xff\xd8\xff"},
                        {"shot.bmp", "bmp", "BM"},
                        {"shot", "bmp", "BM"}};  // no extension: a bitmap, the default
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful save closes the capture, so every case after the first needs a new one.
    if (!Capture().isVisible()) {
      TearDown();
      SetUp();
    }
    SelectAndDraw(CScreenSaveDlg::kEllipse, {120, 120}, {200, 180});
    QString proposed;
    const QString path = m_dir.filePath(QString::fromLatin1(c.name));
    Capture().m_chooseSavePath = [&](QWidget*, const QString& name) {
      proposed = name;
      return path;
    };
    ClickToolBar(CScreenSaveDlg::kSave);
    // The save is not over when the click returns. The window closing is the sign that the file
    // has been written.
    ASSERT_TRUE(WaitUntil([&] { return !Capture().isVisible(); }));
    EXPECT_TRUE(proposed.contains(QStringLiteral("截图"))) << proposed.toStdString();
    EXPECT_FALSE(Capture().m_bResultOnClipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before the capture"));
    const QString saved = Capture().SavedPath();
    // A prefix and not equality, because the name without an extension may get one on saving.
    EXPECT_TRUE(saved.startsWith(path));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Four bytes are enough for the longest signature, the PNG one, and the shorter ones are
    // compared as its beginning.
    EXPECT_TRUE(file.read(4).startsWith(c.magic));
    const QImage read(saved, c.format.constData());
    EXPECT_EQ(read.size(), QSize(200, 100));
  }
  EXPECT_TRUE(m_told.isEmpty());
}

TEST_F(CatchScreenDlgTest, AFailedWriteIsReportedAndTheCaptureStaysOpenForAnotherTry) {
  QFile plain(m_dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  Drag({100, 100}, {300, 200});
  // A path that uses a file as a directory cannot be opened by any user, root included, so the
  // write fails wherever the tests run.
  QString path = plain.fileName() + QStringLiteral("/shot.png");  // below a regular file
  int asked = 0;
  // Takes path by reference, so assigning to path before the next click changes what the dialog
  // seems to return. The counter tells the test when the dialog has been asked.
  Capture().m_chooseSavePath = [&](QWidget*, const QString&) {
    ++asked;
    return path;
  };
  ClickToolBar(CScreenSaveDlg::kSave);
  ASSERT_TRUE(WaitUntil([&] { return asked == 1; }));
  ProcessEvents();
  EXPECT_EQ(m_told, QStringList{QStringLiteral("保存失败！")});
  EXPECT_TRUE(Capture().isVisible());
  EXPECT_TRUE(Capture().SavedPath().isEmpty());
  // A name whose extension has no encoder is refused the same way.
  path = m_dir.filePath(QStringLiteral("shot.gif"));
  ClickToolBar(CScreenSaveDlg::kSave);
  ASSERT_TRUE(WaitUntil([&] { return asked == 2; }));
  EXPECT_EQ(m_told.size(), 2);
  EXPECT_TRUE(Capture().isVisible());
  EXPECT_FALSE(QFile::exists(path));
  // Saving can be asked for again.
  path = m_dir.filePath(QStringLiteral("again.png"));
  ClickToolBar(CScreenSaveDlg::kSave);
  ASSERT_TRUE(WaitUntil([&] { return !Capture().isVisible(); }));
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(CatchScreenDlgTest,
       ShapesThatEndWhereTheyStartAreDroppedAndOthersAreClampedIntoTheSelection) {
  Drag({100, 100}, {300, 200});
  ClickToolBar(CScreenSaveDlg::kRect);
  // A press and a release at one point.
  Click({150, 150});
  EXPECT_TRUE(Capture().Strokes().empty());
  // A press inside and a release far outside: the shape ends on the selection's corner.
  Drag({150, 150}, {600, 500});
  ASSERT_EQ(Capture().Strokes().size(), 1u);
  // The selection covers 100..299 by 100..199, so (600,500) is pulled back to its last pixel and
  // not to (300,200).
  EXPECT_EQ(Capture().Strokes()[0]->m_points.back(), QPoint(299, 199));
  // At pen width 8 it stays 3 pixels inside.
  const QPoint wide = Capture().SetPanel()->mapToGlobal(
      Capture().SetPanel()->ElementAt(CScreenSetDlg::kPen8).ClientRect().center());
  ASSERT_TRUE(Capture().SetPanel()->isVisible());
  const QPoint local = Capture().SetPanel()->mapFromGlobal(wide);
  MoveMouse(Capture().SetPanel(), local);
  PressMouse(Capture().SetPanel(), local);
  ReleaseMouse(Capture().SetPanel(), local);
  ASSERT_TRUE(DrainPostedMessages());
  // Settings are kept for each tool, and 4 is the rectangle's number. The panel's choice arrives
  // as a posted message, hence the drain before this.
  EXPECT_EQ(Capture().SettingsOf(4).penWidth, 8);
  Drag({150, 150}, {600, 500});
  ASSERT_EQ(Capture().Strokes().size(), 2u);
  // The last pixel (299,199) less 3 in both directions.
  EXPECT_EQ(Capture().Strokes()[1]->m_points.back(), QPoint(296, 196));
  EXPECT_EQ(Capture().Strokes()[1]->m_nPenWidth, 8);
}

TEST_F(CatchScreenDlgTest, UndoHidesStrokesFromTheLastAndDisablesItselfWhenNoneIsLeft) {
  SelectAndDraw(CScreenSaveDlg::kRect, {120, 120}, {200, 180});
  Drag({130, 130}, {210, 190});
  ASSERT_EQ(Capture().Strokes().size(), 2u);
  ClickToolBar(CScreenSaveDlg::kUndo);
  // Undo marks a stroke hidden and leaves it in the list, so the count stays at 2 and the bar's
  // state depends on whether a visible one remains.
  EXPECT_TRUE(Capture().Strokes()[1]->m_bHidden);
  EXPECT_FALSE(Capture().Strokes()[0]->m_bHidden);
  EXPECT_TRUE(Capture().ToolBar()->UndoEnabled());
  ClickToolBar(CScreenSaveDlg::kUndo);
  EXPECT_TRUE(Capture().Strokes()[0]->m_bHidden);
  EXPECT_FALSE(Capture().ToolBar()->UndoEnabled());
  // The finished picture is the pattern alone.
  ClickToolBar(CScreenSaveDlg::kFinish);
  const QImage result = Capture().Result().convertToFormat(QImage::Format_RGB32);
  // All three points lay on the first rectangle's outline: its start corner, its top right corner
  // (200,120) and a point on its bottom edge at (130,180), which was on the second one's left edge
  // too.
  for (const QPoint at : {QPoint(20, 20), QPoint(100, 20), QPoint(30, 80)})
    EXPECT_EQ(result.pixel(at) | 0xff000000,
              PatternScreen::PatternAt(at.x() + 100, at.y() + 100) | 0xff000000);
}

TEST_F(CatchScreenDlgTest, ThePencilDrawsAlongThePointer) {
  SelectAndDraw(CScreenSaveDlg::kPencil, {120, 150}, {260, 150});
  ASSERT_EQ(Capture().Strokes().size(), 1u);
  ClickToolBar(CScreenSaveDlg::kFinish);
  const QImage result = Capture().Result().convertToFormat(QImage::Format_RGB32);
  // The trace runs from x 20 to 160 at y 50 in the picture. The samples keep 5 pixels away from
  // its ends.
  for (int x = 25; x <= 155; x += 10)
    EXPECT_EQ(result.pixel(x, 50) | 0xff000000, kRed) << x;
  EXPECT_EQ(result.pixel(100, 20) | 0xff000000, PatternScreen::PatternAt(200, 120) | 0xff000000);
}

// While a stroke is dragged out, each move repaints the area the stroke covered and covers
// (within a margin for the pen and an arrow's head), not the whole screen, and the area it left
// shows the frozen screen again.
TEST_F(CatchScreenDlgTest, ADraggedStrokeRepaintsOnlyWhereItWasAndIs) {
  // Sums up the regions of the paint events that pass through. Returning false lets the window
  // handle them as usual.
  struct PaintedArea final : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  };
  // Whether a pixel within two of the point is the strokes' red.
  const auto redNear = [](const QImage& image, QPoint at) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if ((image.pixel(at + QPoint(dx, dy)) | 0xff000000) == kRed) return true;
    return false;
  };
  // For the rectangle and the arrow the second point is nearer to the start, so the shape shrinks
  // and has to clear the area around the first. A pencil trace keeps what it has drawn, so it only
  // grows.
  const struct {
    int tool;
    QPoint far, near;
  } cases[] = {
      {CScreenSaveDlg::kRect, {280, 240}, {200, 180}},
      {CScreenSaveDlg::kArrow, {280, 240}, {200, 180}},
      {CScreenSaveDlg::kPencil, {260, 200}, {280, 230}},
  };
  Drag({100, 100}, {440, 340});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    ClickToolBar(c.tool);
    const QPoint start(120, 120);
    MoveMouse(&Capture(), start);
    PressMouse(&Capture(), start);
    DragMouse(&Capture(), c.far);
    ProcessEvents();
    PaintedArea area;
    // Watched only after the first move has been painted, so the region holds the repaint of the
    // second move alone.
    Capture().installEventFilter(&area);
    DragMouse(&Capture(), c.near);
    ProcessEvents();
    Capture().removeEventFilter(&area);
    // For the rectangle both positions together span (120,120) to (280,240), and the margin widens
    // that to (96,96) to (304,264). A repaint of the whole window would not fit.
    const QRect allowed =
        QRect(start, c.far).united(QRect(start, c.near)).adjusted(-24, -24, 24, 24);
    const QRect painted = area.painted.boundingRect();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(allowed.contains(painted))
        << painted.x() << "," << painted.y() << " " << painted.width() << "x" << painted.height();
    if (c.tool != CScreenSaveDlg::kPencil) {
      const QImage shown = Grab(&Capture()).convertToFormat(QImage::Format_RGB32);
      EXPECT_FALSE(redNear(shown, c.far));
      EXPECT_TRUE(redNear(shown, c.near));
    }
    ReleaseMouse(&Capture(), c.near);
    ProcessEvents();
    // Hides the stroke so that its red cannot be found in the next case. The tool differs from
    // case to case, so the click at the top chooses it and does not switch it off.
    ClickToolBar(CScreenSaveDlg::kUndo);
  }
}

TEST_F(CatchScreenDlgTest, TextTypedIntoTheBoxBecomesATextStroke) {
  // Start and end are the same point, which for the text tool opens the box there, where a shape
  // would be dropped.
  SelectAndDraw(CScreenSaveDlg::kText, {120, 120}, {120, 120});
  QPlainTextEdit* box = Capture().TextBox();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->geometry(), QRect(120, 120, 60, 25));
  for (const QChar c : QStringLiteral("WWWWWWWW")) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, QString(c));
    QApplication::sendEvent(box, &key);
  }
  ProcessEvents();
  // The box opened at 60 pixels wide and has to grow with its text.
  EXPECT_GT(box->width(), 60);
  SaveScreenshot(Grab(&Capture()).copy(0, 0, 700, 450), QStringLiteral("capture_window_text"));
  // Finishing with the box still open has to turn its text into a stroke first, or the text would
  // be missing from the picture.
  ClickToolBar(CScreenSaveDlg::kFinish);
  ASSERT_EQ(Capture().Strokes().size(), 1u);
  EXPECT_EQ(Capture().Strokes()[0]->m_strText, QStringLiteral("WWWWWWWW"));
  // The box's place less the selection's corner: (120,120) becomes (20,20).
  EXPECT_TRUE(HasInk(Capture().Result(), QRect(20, 20, 100, 25), Qt::red,
                     QColor(PatternScreen::PatternAt(150, 130))));
}

TEST_F(CatchScreenDlgTest, ToolButtonsToggleAndThePenPanelFollowsTheTool) {
  Drag({100, 100}, {300, 200});
  CScreenSetDlg* panel = Capture().SetPanel();
  ClickToolBar(CScreenSaveDlg::kArrow);
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->width(), CScreenSetDlg::kArrowWidth);
  EXPECT_FALSE(panel->ElementAt(CScreenSetDlg::kPen1).m_bVisible);
  SaveScreenshot(Grab(panel), QStringLiteral("capture_pen_panel_arrow"));
  ClickToolBar(CScreenSaveDlg::kText);
  EXPECT_EQ(Capture().Tool(), 5);
  EXPECT_EQ(panel->width(), CScreenSetDlg::kWidth);
  EXPECT_TRUE(panel->FontList()->isVisible());
  EXPECT_TRUE(panel->ElementAt(CScreenSetDlg::kTextPicture).m_bVisible);
  SaveScreenshot(Grab(panel), QStringLiteral("capture_pen_panel_text"));
  ClickToolBar(CScreenSaveDlg::kRect);
  EXPECT_TRUE(panel->ElementAt(CScreenSetDlg::kPen1).m_bVisible);
  EXPECT_FALSE(panel->FontList()->isVisible());
  SaveScreenshot(Grab(panel), QStringLiteral("capture_pen_panel_rect"));
  SaveScreenshot(Grab(Capture().ToolBar()), QStringLiteral("capture_tool_bar"));
  // A swatch chooses the tool's colour.
  const QPoint blue = panel->ElementAt(CScreenSetDlg::kFirstSwatch + 13).ClientRect().center();
  MoveMouse(panel, blue);
  PressMouse(panel, blue);
  ReleaseMouse(panel, blue);
  ASSERT_TRUE(DrainPostedMessages());
  // A COLORREF has blue in its third byte, so this is pure blue, whereas the same digits in a QRgb
  // would mean red.
  EXPECT_EQ(Capture().SettingsOf(4).color, COLORREF(0xFF0000));
  EXPECT_EQ(Capture().SettingsOf(4).colorIndex, 13);
  // While the save dialog is open the bar takes no clicks.
  Capture().ToolBar()->m_bSaveDialogOpen = true;
  ClickToolBar(CScreenSaveDlg::kEllipse);
  // Still the rectangle's number, so the click on the ellipse did not get through.
  EXPECT_EQ(Capture().Tool(), 4);
  Capture().ToolBar()->m_bSaveDialogOpen = false;
  // The same tool again: no tool, no panel.
  ClickToolBar(CScreenSaveDlg::kRect);
  EXPECT_EQ(Capture().Tool(), 0);
  // The bar and the capture each keep the tool, and the two have to agree after it is switched
  // off.
  EXPECT_EQ(Capture().ToolBar()->Tool(), 0);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(CatchScreenDlgTest, EscapeInTheFontListLeavesAndEnterThereDoesNot) {
  Drag({100, 100}, {300, 200});
  ClickToolBar(CScreenSaveDlg::kText);
  CComboxDlg* list = Capture().SetPanel()->FontList();
  ASSERT_TRUE(list->isVisible());
  // A height the list does not hold is shown, and stored, as 12.
  CaptureToolSettings odd;
  odd.tool = 5;
  odd.fontHeight = 13;
  Capture().SetPanel()->ShowForTool(odd, Capture().ToolBar()->geometry(), XServer::kScreenSize);
  // The panel replaces 13 by 12 and posts the change, so the capture's own setting is right only
  // after this.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(list->GetWindowText(), QStringLiteral("12"));
  EXPECT_EQ(Capture().SettingsOf(5).fontHeight, 12);
  PressKey(list->Edit(), Qt::Key_Return);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(Capture().isVisible());
  PressKey(list->Edit(), Qt::Key_Escape);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(Capture().isVisible());
}

TEST_F(CatchScreenDlgTest, TheHintPanelFollowsTheSelectionAndMovesOutOfThePointersWay) {
  CScreenTipDlg* tip = Capture().TipPanel();
  EXPECT_EQ(ShownText(tip->ElementAt(CScreenTipDlg::kHint1)),
            QStringLiteral("· 按下鼠标左键不放选择截取范围"));
  EXPECT_FALSE(tip->ElementAt(CScreenTipDlg::kSizeLabel).m_bVisible);
  MoveMouse(&Capture(), {400, 300});
  // The pattern repeats every 256 pixels: 400 - 256 = 144, 300 - 256 = 44, and the blue part is
  // 0x40 = 64 everywhere.
  EXPECT_EQ(ShownText(tip->ElementAt(CScreenTipDlg::kPixelValue)), QStringLiteral("(144,44,64)"));
  Drag({100, 300}, {300, 400});
  EXPECT_TRUE(tip->ElementAt(CScreenTipDlg::kSizeLabel).m_bVisible);
  EXPECT_EQ(ShownText(tip->ElementAt(CScreenTipDlg::kSizeValue)), QStringLiteral("(200,100)"));
  EXPECT_EQ(ShownText(tip->ElementAt(CScreenTipDlg::kHint1)),
            QStringLiteral("· 用鼠标左键调整截取范围的大小和位置"));
  SaveScreenshot(Grab(tip), QStringLiteral("capture_hint_panel"));
  // The pointer has stayed at y 300 and below so far, so the panel has kept its corner.
  EXPECT_EQ(tip->pos(), QPoint(10, 10));
  MoveMouse(&Capture(), {100, 100});
  EXPECT_EQ(tip->pos(), QPoint(XServer::kScreenSize.width() - 285, 10));
}

}  // namespace
