// The animated picture control: still pictures, frame timing, disposal, stopping and
// resuming, and files it cannot read.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>

#include <memory>

#include "GifFixture.h"
#include "PictureEx.h"
#include "SessionLog.h"
#include "SkinTestSupport.h"

namespace {

const std::vector<QColor> kColours = {Qt::white, Qt::red, Qt::green, Qt::blue};

QByteArray ThreeFrameGif(int d0, int d1, int d2) {
  return MakeGif(
             QSize(6, 4), kColours,
             {{QRect(0, 0, 6, 4), 1, d0}, {QRect(0, 0, 6, 4), 2, d1}, {QRect(0, 0, 6, 4), 3, d2}})
      .bytes;
}

// Waits until the animation shows the frame.
bool WaitForFrame(const CPictureEx& picture, int frame) {
  return WaitUntil([&] { return picture.CurrentFrame() == frame; });
}

}  // namespace

TEST(PictureEx, StillPictures) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QSize size;
    QColor colour;
  };
  const Case cases[] = {
      {"png", MakePng(QSize(30, 20), Qt::blue), QSize(30, 20), Qt::blue},
      // one frame smaller than its logical screen: shown at the screen's size
      {"one-frame gif", MakeGif(QSize(12, 9), kColours, {{QRect(0, 0, 12, 9), 2, 40}}).bytes,
       QSize(12, 9), Qt::green},
  };
  for (const Case& c : cases) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(c.bytes)) << c.what;
    EXPECT_TRUE(picture.Draw()) << c.what;
    EXPECT_FALSE(picture.IsPlaying()) << c.what;
    EXPECT_EQ(picture.PictureSize(), c.size) << c.what;
    EXPECT_EQ(picture.size(), c.size) << c.what;
    EXPECT_EQ(Grab(&picture).pixelColor(c.size.width() / 2, c.size.height() / 2), c.colour)
        << c.what;
  }
}

TEST(PictureEx, RefusesWhatIsNoPicture) {
  ScopedSessionLog log;
  CPictureEx picture;
  const QString missing = QStringLiteral("/nonexistent/anim.gif");
  EXPECT_FALSE(picture.Load(missing));
  EXPECT_TRUE(log.Text().contains(QStringLiteral("file open: ") + missing + u' '));
  EXPECT_FALSE(picture.Draw());

  QByteArray noFrame = ThreeFrameGif(5, 5, 5).left(13 + 12);
  noFrame.append('\x3B');
  // A logical screen of 60000 x 60000 pixels would take 14 GB.
  const QByteArray huge =
      MakeGif(QSize(60000, 60000), kColours, {{QRect(0, 0, 2, 2), 1, 5}, {QRect(0, 0, 2, 2), 2, 5}})
          .bytes;
  for (const QByteArray& bytes :
       {QByteArray("not a picture"), QByteArray("GIF89a"), noFrame, huge}) {
    EXPECT_FALSE(picture.LoadFromMemory(bytes)) << bytes.toHex().data();
    EXPECT_FALSE(picture.IsReady());
    EXPECT_FALSE(picture.Draw());
  }
}

TEST(PictureEx, LoadsAFile) {
  ScopedDataFolder folder;
  const QString path = folder.file(QStringLiteral("anim.gif"));
  ASSERT_TRUE(WriteFileBytes(path, ThreeFrameGif(5, 5, 5)));
  CPictureEx picture;
  ASSERT_TRUE(picture.Load(path));
  EXPECT_TRUE(picture.IsGif());
  EXPECT_EQ(picture.Frames().size(), 3u);
  EXPECT_EQ(picture.PictureSize(), QSize(6, 4));
}

// Delays 0 and 3 show for 100 ms, 50 for 500 ms; a frame without a delay for 100 ms
// instead of for ever.
TEST(PictureEx, FrameTimes) {
  CPictureEx picture;
  ASSERT_TRUE(picture.LoadFromMemory(ThreeFrameGif(0, 3, 50)));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(picture.Draw());
  EXPECT_TRUE(picture.IsPlaying());
  const int expected[] = {100, 100, 500};
  for (int frame : {0, 1, 2}) {
    ASSERT_TRUE(WaitForFrame(picture, frame));
    EXPECT_EQ(picture.FrameIntervalMs(), expected[frame]) << frame;
  }
  ASSERT_TRUE(WaitForFrame(picture, 0));
  // A timer never fires before its time: the pass took at least the three delays.
  EXPECT_GE(clock.elapsed(), 700);

  QByteArray noDelay =
      MakeGif(QSize(4, 4), kColours, {{QRect(0, 0, 4, 4), 1, 20}, {QRect(0, 0, 4, 4), 2, -1}})
          .bytes;
  ASSERT_TRUE(picture.LoadFromMemory(noDelay));
  EXPECT_FALSE(picture.Draw());
  ASSERT_TRUE(WaitForFrame(picture, 1));
  EXPECT_EQ(picture.FrameIntervalMs(), 100);
  EXPECT_TRUE(WaitForFrame(picture, 0));
}

// Frame 1 is cleared to the button face after its time (disposal 2); what lay under frame 2
// comes back after its time (disposal 3).
TEST(PictureEx, Disposal) {
  const GifFixture gif =
      MakeGif(QSize(8, 8), kColours,
              {{QRect(0, 0, 8, 8), 1, 20, 0},   // red everywhere
               {QRect(0, 0, 4, 4), 2, 20, 2},   // green top left, then cleared
               {QRect(4, 4, 4, 4), 3, 20, 3},   // blue bottom right, then restored
               {QRect(0, 6, 2, 2), 0, 20, 0}},  // white bottom left
              false);
  auto picture = std::make_unique<CPictureEx>();
  ASSERT_TRUE(picture->LoadFromMemory(gif.bytes));
  picture->Draw();
  ASSERT_TRUE(WaitForFrame(*picture, 2));
  QImage shown = picture->Picture();
  EXPECT_EQ(shown.pixelColor(1, 1), picture->BackgroundColour());
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::blue));
  ASSERT_TRUE(WaitForFrame(*picture, 3));
  shown = picture->Picture();
  EXPECT_EQ(shown.pixelColor(1, 1), picture->BackgroundColour());
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(1, 7), QColor(Qt::white));
  // A new pass starts on a clear picture.
  ASSERT_TRUE(WaitForFrame(*picture, 0));
  EXPECT_EQ(picture->Picture().pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(picture->Picture().pixelColor(1, 7), QColor(Qt::red));
  // Destroyed while it plays: nothing of it runs afterwards.
  picture.reset();
  ProcessEvents();
}

TEST(PictureEx, StopAndResume) {
  CPictureEx picture;
  ASSERT_TRUE(picture.LoadFromMemory(ThreeFrameGif(20, 20, 20)));
  picture.Draw();
  ASSERT_TRUE(WaitForFrame(picture, 1));
  picture.Stop();
  EXPECT_FALSE(picture.IsPlaying());
  EXPECT_EQ(picture.FrameIntervalMs(), 0);
  ProcessEvents();
  EXPECT_EQ(picture.CurrentFrame(), 1);
  EXPECT_FALSE(picture.Draw());
  EXPECT_TRUE(picture.IsPlaying());
  EXPECT_EQ(picture.CurrentFrame(), 1);
  EXPECT_EQ(picture.Picture().pixelColor(2, 2), QColor(Qt::green));
  EXPECT_TRUE(WaitForFrame(picture, 2));
}

// A file broken inside its third frame plays the two before it; a frame the decoder refuses
// (text without an image) is left out.
TEST(PictureEx, BrokenAndUndecodableFrames) {
  const GifFixture gif =
      MakeGif(QSize(6, 4), kColours,
              {{QRect(0, 0, 6, 4), 1, 5}, {QRect(0, 0, 6, 4), 2, 5}, {QRect(0, 0, 6, 4), 3, 5}});
  CPictureEx picture;
  ASSERT_TRUE(picture.LoadFromMemory(gif.bytes.left(gif.images[2] + 5)));
  EXPECT_EQ(picture.Frames().size(), 2u);

  QByteArray withText = gif.bytes;
  QByteArray text("\x21\x01\x0C", 3);
  text.append(QByteArray(12, '\x01'));
  text.append("\x02hi\x00", 4);
  withText.insert(gif.frameStarts[1], text);
  ASSERT_TRUE(picture.LoadFromMemory(withText));
  ASSERT_EQ(picture.Frames().size(), 3u);
  EXPECT_EQ(picture.Frames()[1].picture.pixelColor(1, 1), QColor(Qt::green));
}

TEST(PictureEx, Screenshot) {
  const GifFixture gif = MakeGif(
      QSize(96, 64), kColours,
      {{QRect(0, 0, 96, 64), 0, 20}, {QRect(8, 8, 40, 24), 1, 20}, {QRect(48, 32, 40, 24), 3, 20}},
      true);
  CPictureEx picture;
  ASSERT_TRUE(picture.LoadFromMemory(gif.bytes));
  picture.Draw();
  ASSERT_TRUE(WaitForFrame(picture, 2));
  const QImage shown = Grab(&picture);
  EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(60, 40), QColor(Qt::blue));
  SaveScreenshot(shown, QStringLiteral("picture_ex_gif_frame"));
}
