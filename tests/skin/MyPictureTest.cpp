// The picture control: loading from files and the skin pack, painting modes and animation.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

#include "GifFixture.h"
#include "MyPicture.h"
#include "PictureFrames.h"
#include "SessionLog.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// Drives the frame timer by hand, one tick per call.
class TickedPicture : public CMyPicture {
 public:
  using CMyPicture::CMyPicture;
  // Calling the handler directly makes each tick a plain function call, so a test can count ticks
  // without running the event loop or waiting for real time.
  void Tick() { OnTimer(kFrameTimer); }
};

QByteArray Png(const QColor& colour, int w = 8, int h = 8) {
  return MakePng(QSize(w, h), colour);
}

// Three 8 x 8 frames, red, green and blue, lasting the given hundredths of a second.
QByteArray Gif(int d0, int d1, int d2) {
  const QRect all(0, 0, 8, 8);
  // The second number of each frame indexes the palette: entry 0 is white and no frame uses it, so
  // white in a grab cannot come from a frame.
  return MakeGif(QSize(8, 8), {Qt::white, Qt::red, Qt::green, Qt::blue},
                 {{all, 1, d0}, {all, 2, d1}, {all, 3, d2}})
      .bytes;
}

// A shown picture control in a window, and a folder for its files.
struct PictureWindow {
  PictureWindow() {
    parent.resize(60, 60);
    picture.setGeometry(0, 0, 40, 40);
    ShowActive(&parent);
  }
  // A failed write is reported but the path is still returned, because gtest's ASSERT macros
  // cannot be used in a function that returns a value; the caller's own load check then ends the
  // test.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  // Members are destroyed in reverse order, so the folder is removed after the control that loaded
  // from it is gone.
  QTemporaryDir dir;
  QWidget parent;
  // Declared after its parent so that it is destroyed first and detaches itself; the other way
  // round, the parent's destructor would try to delete this member as a child.
  TickedPicture picture{&parent};
};

}  // namespace

TEST(PictureFrames, FramesChangeByTheTickRule) {
  // The delay is divided by 100 in whole numbers to give the ticks a frame lasts, with at least
  // one: 250 ms gives 2, so the changes fall on ticks 2, 4, 6, 8 and 10, while 199 ms gives 1.
  struct Case {
    int delayMs;
    std::vector<int> changesInTenTicks;  // 1-based tick numbers at which the frame changes
  } cases[] = {
      {500, {5, 10}},
      {50, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {98, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {99, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // above 98 ms, but 99 / 100 is 0 ticks
      {199, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {250, {2, 4, 6, 8, 10}},
      {1000, {10}},
  };
  for (const Case& c : cases) {
    // The counter carries over between the ten calls and starts again at 0 for each case, so no
    // case inherits a partly elapsed frame.
    int ticks = 0;
    std::vector<int> changes;
    for (int tick = 1; tick <= 10; ++tick) {
      if (AdvanceFrameTick(c.delayMs, ticks)) changes.push_back(tick);
    }
    EXPECT_EQ(changes, c.changesInTenTicks) << c.delayMs << " ms";
  }
}

TEST(PictureFrames, DecodesEveryFrameWithItsDelay) {
  const PictureFrames animated = DecodePictureFrames(Gif(50, 7, 20));
  ASSERT_EQ(animated.images.size(), 3u);
  // The file stores hundredths of a second and the decoder reports milliseconds, so 7 becomes 70.
  EXPECT_EQ(animated.delaysMs, std::vector<int>({500, 70, 200}));
  EXPECT_EQ(animated.images[1].pixelColor(2, 2), QColor(Qt::green));

  const PictureFrames still = DecodePictureFrames(Png(Qt::red));
  EXPECT_EQ(still.images.size(), 1u);
  EXPECT_TRUE(DecodePictureFrames(QByteArray("not a picture")).images.empty());
  EXPECT_TRUE(DecodePictureFrames(QByteArray()).images.empty());
}

TEST(MyPicture, PaintsIntoItsTargetOverWhiteOrOverTheParent) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("avatar.png"));
  ASSERT_TRUE(WriteFileBytes(path, Png(QColor(30, 120, 200), 4, 4)));

  QWidget parent;
  parent.resize(200, 100);
  parent.setAutoFillBackground(true);
  QPalette palette;
  // A colour found in neither the picture nor the white fill, so a sampled pixel tells which of
  // the three layers shows there.
  palette.setColor(QPalette::Window, QColor(255, 200, 0));
  parent.setPalette(palette);
  CMyPicture picture(&parent);
  picture.setGeometry(10, 10, 80, 60);
  CMyPicture empty(&parent);
  empty.setGeometry(100, 10, 80, 60);
  ShowActive(&parent);

  // Without a picture a mode-1 control is white.
  EXPECT_FALSE(empty.HasImage());
  // This is the centre of the empty control in the parent's coordinates: 100 + 40 and 10 + 30.
  EXPECT_EQ(Grab(&parent).pixelColor(140, 40), QColor(Qt::white));

  ASSERT_TRUE(picture.LoadFile(path));
  EXPECT_EQ(picture.GetImageWidth(), 4);
  EXPECT_EQ(picture.GetImageHeight(), 4);
  EXPECT_FALSE(picture.IsAnimating());
  ProcessEvents();
  QImage shot = Grab(&parent);
  EXPECT_EQ(shot.pixelColor(12, 12), QColor(30, 120, 200));  // stretched over the whole control
  // The control covers x 10 to 89 and y 10 to 69 of the parent, so these two samples lie just
  // inside opposite corners; a 4 x 4 picture drawn unscaled would miss the second.
  EXPECT_EQ(shot.pixelColor(88, 68), QColor(30, 120, 200));

  // The target is in the control's own coordinates. Shifted by the control's position (10, 10), it
  // starts at (30, 20) in the parent, so (50, 40) is inside it and (15, 15) is outside it but
  // still on the control.
  picture.SetTargetRect(QRect(20, 10, 40, 40));
  ProcessEvents();
  shot = Grab(&parent);
  SaveScreenshot(shot, QStringLiteral("mypicture_modes"));
  EXPECT_EQ(shot.pixelColor(50, 40), QColor(30, 120, 200));
  EXPECT_EQ(shot.pixelColor(15, 15), QColor(Qt::white));

  picture.SetDrawMode(2);
  ProcessEvents();
  shot = Grab(&parent);
  EXPECT_EQ(shot.pixelColor(50, 40), QColor(30, 120, 200));
  EXPECT_EQ(shot.pixelColor(15, 15), QColor(255, 200, 0));  // the parent shows around it
}

TEST(MyPicture, FailedLoadsLeaveItEmptyAndAreLogged) {
  ScopedDataFolder data;
  ScopedSessionLog log;
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.png"));
  ASSERT_TRUE(WriteFileBytes(good, Png(Qt::red)));
  const QString missing = dir.filePath(QStringLiteral("missing.png"));

  CMyPicture picture;
  // A good picture goes in first, so the checks after the failed load prove that the old picture
  // is dropped and not just that nothing was loaded.
  ASSERT_TRUE(picture.LoadFile(good));
  EXPECT_FALSE(picture.LoadFile(missing));
  EXPECT_FALSE(picture.HasImage());
  EXPECT_EQ(picture.GetImageWidth(), 0);
  const QString text = log.Text();
  EXPECT_TRUE(text.contains(QStringLiteral("MyPicture.cpp:"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("file open: ") + missing + QStringLiteral(" 2 - ")))
      << qPrintable(text);

  TestSkin skin;
  const QString index = skin.Folder() + QStringLiteral("/kivindex.ini");
  const QString pack = skin.Folder() + QStringLiteral("/kivdata");
  // An index entry without its pack.
  skin.SetIndexValue(QStringLiteral("face.png"), QStringLiteral("offset"), QStringLiteral("10"));
  EXPECT_FALSE(picture.LoadFromPack(QStringLiteral("face.png"), index, pack));
  // The log is read afresh because the text taken above predates this load.
  EXPECT_TRUE(log.Text().contains(QStringLiteral("file open: ") + pack));

  // Width and height differ, so swapped dimensions would show up.
  skin.AddPacked(QStringLiteral("face.png"), QImage::fromData(Png(Qt::green, 6, 5)));
  ASSERT_TRUE(picture.LoadFromPack(QStringLiteral("face.png"), index, pack));
  EXPECT_EQ(picture.GetImageWidth(), 6);
  EXPECT_EQ(picture.GetImageHeight(), 5);

  // A length of 0 reads nothing: the control is left empty.
  skin.SetIndexValue(QStringLiteral("face.png"), QStringLiteral("offset"), QStringLiteral("0"));
  EXPECT_FALSE(picture.LoadFromPack(QStringLiteral("face.png"), index, pack));
  EXPECT_FALSE(picture.HasImage());
  // Bytes that are no picture leave it empty too.
  skin.AppendToPack(QByteArray("junk"));
  // In the index, "start" is the position in the pack and "offset" is the byte count. The four
  // junk bytes were just appended, so they begin at the pack's size minus 4.
  skin.SetIndexValue(QStringLiteral("junk"), QStringLiteral("start"),
                     QString::number(QFileInfo(pack).size() - 4));
  skin.SetIndexValue(QStringLiteral("junk"), QStringLiteral("offset"), QStringLiteral("4"));
  EXPECT_FALSE(picture.LoadFromPack(QStringLiteral("junk"), index, pack));
  EXPECT_FALSE(picture.HasImage());
}

TEST(MyPicture, AnimatesFramesOfHalfASecondEveryFifthTick) {
  PictureWindow window;
  TickedPicture& picture = window.picture;
  ASSERT_TRUE(picture.LoadFile(window.Write(QStringLiteral("slow.gif"), Gif(50, 50, 50))));
  EXPECT_EQ(picture.FrameCount(), 3);
  EXPECT_TRUE(picture.IsAnimating());

  std::vector<int> frames;
  // A 500 ms frame lasts five ticks: ticks 1 to 4 show frame 0, 5 to 9 frame 1, 10 to 14 frame 2,
  // 15 to 19 frame 0 again, and tick 20 moves to frame 1.
  for (int tick = 1; tick <= 20; ++tick) {
    picture.Tick();
    frames.push_back(picture.CurrentFrame());
  }
  EXPECT_EQ(frames, std::vector<int>({0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Grab(&picture).pixelColor(20, 20), QColor(Qt::green));
  SaveScreenshot(Grab(&window.parent), QStringLiteral("mypicture_frame"));

  // A hidden control keeps its frame.
  picture.hide();
  // Ten ticks would take a visible control from frame 1 through 2 to 0, so finding frame 1
  // afterwards means the ticks had no effect.
  for (int tick = 0; tick < 10; ++tick)
    picture.Tick();
  EXPECT_EQ(picture.CurrentFrame(), 1);
}

TEST(MyPicture, TheTimerPlaysShortFramesAndStopsOnReload) {
  PictureWindow window;
  CMyPicture& picture = window.picture;
  ASSERT_TRUE(picture.LoadFile(window.Write(QStringLiteral("fast.gif"), Gif(5, 5, 5))));
  // Timer 1 runs: the frames go round.
  ASSERT_TRUE(WaitUntil([&] { return picture.CurrentFrame() == 2; }));
  // Frame 0 is also the starting frame, so waiting for it proves a wrap-around only after frame 2
  // has been seen.
  ASSERT_TRUE(WaitUntil([&] { return picture.CurrentFrame() == 0; }));
  // The still picture is loaded while the animation is playing, so the load itself has to end the
  // playback and replace the three frames with one.
  ASSERT_TRUE(picture.LoadFile(window.Write(QStringLiteral("still.png"), Png(Qt::red))));
  EXPECT_FALSE(picture.IsAnimating());
  EXPECT_EQ(picture.FrameCount(), 1);
}
