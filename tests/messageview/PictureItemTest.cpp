// The picture items: the bounded loader refuses pictures too large before decoding them,
// items size and draw themselves, and one decoder per animated file runs only while an item
// of it is on screen, which the view's timer decides.

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>

#include "GifFixture.h"
#include "ImageItem.h"
#include "ImageItemHandler.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "PictureLoader.h"
#include "RichEditCtrlEx.h"
#include "SharedAnimation.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// A BMP header that declares the size and carries no pixels.
QByteArray BmpHeader(int width, int height) {
  // The 54 bytes are the 14-byte BMP file header followed by the 40-byte info header. They start
  // as zeros, so fields not set below, such as the compression, read as 0.
  QByteArray bytes(54, '\0');
  // Writes a 32-bit value with its lowest byte first, as BMP stores numbers: 30000 is 0x7530 and
  // becomes the bytes 30 75 00 00.
  auto put32 = [&](int at, qint32 value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = char((value >> (8 * i)) & 0xff);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  // The file size and the offset of the pixels are both 54, so the pixel data would begin exactly
  // where the bytes end.
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  // The planes and the bits per pixel are 16-bit fields. Both values fit in the low byte, and the
  // high byte stays 0 from the fill.
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

QByteArray Gif(int frames, QSize size = QSize(8, 8)) {
  std::vector<GifFixtureFrame> list;
  // The colour index i % 2 alternates between red and blue, so neighbouring frames always differ.
  // With one frame the result is a still picture, which the loader must not call animated.
  for (int i = 0; i < frames; ++i)
    list.push_back({QRect(QPoint(0, 0), size), i % 2, 5});
  return MakeGif(size, {Qt::red, Qt::blue}, list).bytes;
}

struct LoaderCase {
  const char* name;
  QByteArray bytes;
  bool ok;
  bool animated;
};

TEST(PictureLoader, RefusesPicturesOverTheLimitsBeforeDecoding) {
  // The limits are small so that a case can break one of them alone. 1001 x 2 is over the side
  // limit with just 2002 pixels, 800 x 700 makes 560,000 pixels with both sides under 1000, and 11
  // frames are one more than allowed.
  PictureLimits limits;
  limits.maxSide = 1000;
  limits.maxPixels = 500'000;
  limits.maxFrames = 10;
  const std::vector<LoaderCase> cases = {
      {"small png", MakePng(QSize(20, 10), Qt::red), true, false},
      {"still gif", Gif(1), true, false},
      {"animated gif", Gif(4), true, true},
      {"too many frames", Gif(11), false, false},
      {"a side too long", MakePng(QSize(1001, 2), Qt::red), false, false},
      {"too many pixels", MakePng(QSize(800, 700), Qt::red), false, false},
      // The header promises 30000 x 30000; nothing is decoded.
      {"huge declared bmp", BmpHeader(30000, 30000), false, false},
      {"empty", QByteArray(), false, false},
      {"not a picture", QByteArray("hello, this is text"), false, false},
      {"truncated png", MakePng(QSize(20, 10), Qt::red).left(40), false, false},
  };
  for (const LoaderCase& c : cases) {
    // QBuffer keeps a pointer to a byte array it may change, so it gets a named, non-const copy
    // that outlives it.
    QByteArray bytes = c.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const LoadedPicture picture = ReadBoundedPicture(buffer, limits);
    EXPECT_EQ(picture.ok(), c.ok) << c.name << ": " << picture.error.toStdString();
    EXPECT_EQ(picture.animated, c.animated) << c.name;
    // An error text must be there exactly when the picture is refused: an accepted picture with a
    // leftover text fails here, and so does a refusal without a reason.
    EXPECT_EQ(picture.error.isEmpty(), c.ok) << c.name;
  }
}

TEST(ImageItem, SizesFitsAndDrawsItself) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.png"));
  ASSERT_TRUE(WriteFileBytes(path, MakePng(QSize(200, 100), Qt::red)));
  CImageItem item;
  // The failed load comes first, while the item is fresh, to show that it stays Empty and does not
  // end up half loaded.
  EXPECT_FALSE(item.LoadFile(dir.filePath(QStringLiteral("missing.png"))));
  EXPECT_EQ(item.GetKind(), CImageItem::Kind::Empty);
  ASSERT_TRUE(item.LoadFile(path));
  EXPECT_EQ(item.Size(), QSize(200, 100));
  EXPECT_EQ(item.FitToWidth(100), QSize(100, 50));
  EXPECT_EQ(item.FitToWidth(400), QSize(200, 100));  // never scaled up
  // The maximum width is set before the next load, which then reports the fitted size: 200 x 100
  // limited to a width of 50 gives 50 x 25.
  item.SetMaxWidth(50);
  PictureInfo info;
  ASSERT_TRUE(item.LoadFileWithInfo(path, info));
  EXPECT_EQ(info.width, 50);
  EXPECT_EQ(info.height, 25);
  EXPECT_FALSE(info.animated);
  // A failed load leaves the item as it was.
  EXPECT_FALSE(item.LoadFileWithInfo(dir.filePath(QStringLiteral("missing.png")), info));
  EXPECT_EQ(item.Path(), path);

  QImage canvas(60, 40, QImage::Format_RGB32);
  // The white canvas is larger than the target, which covers x 5 to 54 and y 5 to 29. A count of
  // exactly 1250 red pixels therefore shows that the rectangle is filled and that no red spills
  // over its edge.
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  item.Draw(painter, QRectF(5, 5, 50, 25));
  painter.end();
  EXPECT_EQ(CountPixels(canvas, Qt::red, 10), 50 * 25);
  EXPECT_EQ(item.LastDrawnRect(), QRectF(5, 5, 50, 25));

  // A large file is checked at once and decoded when first drawn.
  QImage noise(300, 300, QImage::Format_RGB32);
  // Random pixels hardly compress, so the PNG stays close to the 270,000 bytes of its raw colours.
  // The fixed seed gives the same picture on each run, and the alpha bits set below keep the
  // pixels opaque.
  std::mt19937 random(7);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, random() | 0xff000000u);
  const QString large = dir.filePath(QStringLiteral("large.png"));
  ASSERT_TRUE(noise.save(large, "PNG"));
  // Guards the setup: if the file came out at 65,536 bytes or less, the checks below would no
  // longer be about a large file.
  ASSERT_GT(QFileInfo(large).size(), 64 * 1024);
  CImageItem big;
  ASSERT_TRUE(big.LoadFile(large));
  EXPECT_EQ(big.Size(), QSize(300, 300));
  QImage sheet(300, 300, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter sheetPainter(&sheet);
  big.Draw(sheetPainter, QRectF(0, 0, 300, 300));
  sheetPainter.end();
  // An exact comparison works because PNG loses nothing, the picture is drawn at its own size and
  // both images have the same format.
  EXPECT_EQ(sheet, noise);

  CImageItem label;
  label.ShowText(QStringLiteral("张三;"), 60, 20, 2);
  EXPECT_EQ(label.Size(), QSize(60, 20));
  EXPECT_EQ(label.GetKind(), CImageItem::Kind::TextLabel);
}

// A photo of four coloured quarters.
QImage Quarters(QSize size) {
  QImage photo(size, QImage::Format_RGB32);
  // The halves round down, and the right and bottom quarters take what is left. A width of 5
  // splits into 2 and 3, so odd sizes leave no strip of the uninitialised image unpainted.
  const int w = size.width() / 2;
  const int h = size.height() / 2;
  QPainter painter(&photo);
  painter.fillRect(0, 0, w, h, Qt::red);
  painter.fillRect(w, 0, size.width() - w, h, Qt::green);
  painter.fillRect(0, h, w, size.height() - h, Qt::blue);
  painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
  return photo;
}

// The colours at the middles of the four quarters of what the item drew at (0, 0, w, h).
std::vector<QColor> DrawnQuarters(CImageItem& item, int w, int h) {
  QImage canvas(w, h, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  item.Draw(painter, QRectF(0, 0, w, h));
  painter.end();
  // The samples lie far from the borders between the quarters, where scaling and JPEG mix the
  // colours. For 240 x 160 they are (60, 40), (180, 40), (60, 120) and (180, 120).
  return {canvas.pixelColor(w / 4, h / 4), canvas.pixelColor(3 * w / 4, h / 4),
          canvas.pixelColor(w / 4, 3 * h / 4), canvas.pixelColor(3 * w / 4, 3 * h / 4)};
}

bool Near(const QColor& a, const QColor& b) {
  // JPEG and scaling shift colours a little, so each channel may differ by up to 23.
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

TEST(ImageItem, APhotoShownSmallIsDecodedAtItsShownSizeAndAHugeOneOnAWorker) {
  QTemporaryDir dir;
  const std::vector<QColor> quarters = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  struct Case {
    QSize size;
    bool worker;
  };
  // The two sizes stand for the two ways of decoding: 1000 x 800 is 0.8 million pixels and is
  // ready within the draw call, while 2400 x 1600 is 3.84 million and goes to a worker.
  for (const Case c : {Case{QSize(1000, 800), false}, Case{QSize(2400, 1600), true}}) {
    SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
    const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(c.size.width()));
    ASSERT_TRUE(Quarters(c.size).save(path, "JPEG", 90));
    CImageItem item;
    int changes = 0;
    item.onChanged = [&] { ++changes; };
    ASSERT_TRUE(item.LoadFile(path));
    const QSize shown = item.FitToWidth(240);
    EXPECT_EQ(shown.width(), 240);
    // Drawing is what starts the decoding, so Decoding() is asked after it. For the smaller photo
    // this first drawing must already show the picture, since its colours are compared below
    // without another draw.
    std::vector<QColor> drawn = DrawnQuarters(item, shown.width(), shown.height());
    EXPECT_EQ(item.Decoding(), c.worker);
    if (c.worker) {
      // Its place is grey until the worker is done; then the item asks to be drawn again.
      for (const QColor& colour : drawn)
        EXPECT_TRUE(Near(colour, QColor(238, 238, 238))) << colour.name().toStdString();
      ASSERT_TRUE(WaitUntil([&] { return changes > 0; }, 30000));
      EXPECT_FALSE(item.Decoding());
      // The first samples hold the grey placeholder, so the item is drawn again before the colours
      // are compared.
      drawn = DrawnQuarters(item, shown.width(), shown.height());
    }
    for (std::size_t i = 0; i < quarters.size(); ++i)
      EXPECT_TRUE(Near(drawn[i], quarters[i])) << i << " " << drawn[i].name().toStdString();
  }
}

// Every thread of Qt's global pool, held until the holder goes.
class HeldGlobalPool {
 public:
  HeldGlobalPool() {
    for (int i = 0; i < m_threads; ++i) {
      // Starts as many tasks as the pool has threads. Each task counts itself and then blocks its
      // thread, which leaves none free for other work.
      QThreadPool::globalInstance()->start([this] {
        std::unique_lock lock(m_mutex);
        ++m_holding;
        m_changed.notify_all();
        // The wait gives up the mutex while it sleeps, so the other tasks can get in and count
        // themselves. The condition on m_open also covers early wake-ups and a task that begins
        // after the opening.
        m_changed.wait(lock, [this] { return m_open; });
      });
    }
  }
  ~HeldGlobalPool() {
    {
      // The lock ends with this block. The tasks need the mutex to wake up, so waiting for the
      // pool with it still held would never finish.
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
    // The tasks use this object's mutex and flags, so the destructor may not return before they
    // have ended.
    QThreadPool::globalInstance()->waitForDone();
  }
  HeldGlobalPool(const HeldGlobalPool&) = delete;
  HeldGlobalPool& operator=(const HeldGlobalPool&) = delete;
  // True once every thread of the pool is held (at most ten seconds).
  bool AllHeld() {
    // A timeout returns false. The count never goes down, so once all threads are held the answer
    // stays true until the holder goes.
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10),
                              [this] { return m_holding == m_threads; });
  }

 private:
  // Read once, before the constructor's body runs, so the number of tasks started and the number
  // AllHeld() waits for are the same.
  const int m_threads = QThreadPool::globalInstance()->maxThreadCount();
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_holding = 0;
  bool m_open = false;
};

// The raster paint engine splits large fills over Qt's global pool and the window thread waits
// for the pieces; a picture decoded there would hold those paints. With every thread of the
// global pool held, a huge picture is still decoded and the item asks to be drawn again.
TEST(ImageItem, AHugePictureIsDecodedOffQtsGlobalPool) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("huge.jpg"));
  ASSERT_TRUE(Quarters(QSize(2400, 1600)).save(path, "JPEG", 90));
  CImageItem item;
  int changes = 0;
  item.onChanged = [&] { ++changes; };
  ASSERT_TRUE(item.LoadFile(path));
  const QSize shown = item.FitToWidth(240);
  {
    HeldGlobalPool held;
    // With even one thread free, a decode on the global pool could still finish and the test would
    // prove nothing.
    ASSERT_TRUE(held.AllHeld());
    // The drawn colours are of no interest here; the call is made to start the decoding while the
    // pool is held.
    DrawnQuarters(item, shown.width(), shown.height());
    EXPECT_TRUE(item.Decoding());
    ASSERT_TRUE(WaitUntil([&] { return changes > 0; }, 30000))
        << "the decode waited for Qt's global pool";
  }
  const std::vector<QColor> drawn = DrawnQuarters(item, shown.width(), shown.height());
  EXPECT_TRUE(Near(drawn[0], Qt::red)) << drawn[0].name().toStdString();
}

class AnimatedItems : public MessageViewFixture {};

TEST_F(AnimatedItems, OneDecoderRunsOnlyWhileAnItemIsOnScreen) {
  const QString spinner = Skin(QStringLiteral("loader.gif"));
  const auto view = MakeView(QSize(300, 120));
  const std::int32_t top = view->InsertPicture(spinner);
  // The 60 line breaks put far more than the view's 120 pixels between the two pictures, so they
  // cannot be on screen together.
  view->AppendMessageBody(QStringLiteral("\n").repeated(60), {});
  view->moveCursor(QTextCursor::End);
  const std::int32_t bottom = view->InsertPicture(spinner);
  ASSERT_TRUE(view->m_items[top].animated);
  // Two items show the same file, yet one decoder exists, because they share it.
  EXPECT_EQ(SharedAnimation::LiveCount(), 1);
  view->verticalScrollBar()->setValue(0);
  ProcessEvents();
  // The test calls the timer handler itself and so does not depend on when the real timer fires.
  // The scroll and its repaint are handled first.
  view->OnTimer(kViewTimer);
  EXPECT_EQ(view->AnimatedOnScreen(), std::set<std::int32_t>{top});
  EXPECT_TRUE(view->ItemObject(top)->AnimationEnabled());
  EXPECT_FALSE(view->ItemObject(bottom)->AnimationEnabled());
  EXPECT_EQ(SharedAnimation::RunningCount(), 1);
  // New frames repaint the item: its drawn picture changes.
  const QRect place = view->ItemObject(top)->LastDrawnRect().toAlignedRect();
  const QImage first = view->viewport()->grab(place).toImage();
  ASSERT_TRUE(WaitUntil([&] { return view->viewport()->grab(place).toImage() != first; }));

  // At the other end the items swap roles. The running count stays at 1 because the same decoder
  // now serves the bottom item.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  ProcessEvents();
  view->OnTimer(kViewTimer);
  EXPECT_EQ(view->AnimatedOnScreen(), std::set<std::int32_t>{bottom});
  EXPECT_FALSE(view->ItemObject(top)->AnimationEnabled());
  EXPECT_EQ(SharedAnimation::RunningCount(), 1);
  // Clearing the view removes both items, and the shared decoder must go with them, not merely
  // stop.
  view->ClearContent();
  EXPECT_EQ(SharedAnimation::RunningCount(), 0);
  EXPECT_EQ(SharedAnimation::LiveCount(), 0);
}

TEST_F(AnimatedItems, APictureHalfOutAtTheTopStopsAnimating) {
  const QString spinner = Skin(QStringLiteral("loader.gif"));
  const auto view = MakeView(QSize(300, 120));
  view->AppendMessageBody(QStringLiteral("\n").repeated(30), {});
  QTextCursor cursor = view->textCursor();
  // Position 5 puts five line breaks above the picture and 25 below it, so the view can be
  // scrolled both past it and back.
  cursor.setPosition(5);
  view->setTextCursor(cursor);
  const std::int32_t id = view->InsertPicture(spinner);
  ProcessEvents();
  view->grab();  // drawn once, so that its place is known
  const QRectF drawn = view->ItemObject(id)->LastDrawnRect();
  // With a top of 80 and a height of 32 this scrolls to 96, which cuts off the upper half. The
  // second scroll goes to 79, one pixel above the picture, and shows it whole again.
  view->verticalScrollBar()->setValue(int(drawn.top() + drawn.height() / 2));
  ProcessEvents();
  view->OnTimer(kViewTimer);
  EXPECT_FALSE(view->ItemObject(id)->AnimationEnabled());
  view->verticalScrollBar()->setValue(int(drawn.top()) - 1);
  ProcessEvents();
  view->OnTimer(kViewTimer);
  EXPECT_TRUE(view->ItemObject(id)->AnimationEnabled());
}

}  // namespace
