// The voice and video clip worker and the picture compression worker.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <memory>

#include "AudioThread.h"
#include "CompressThread.h"
#include "ConnectionMessages.h"
#include "PictureHelpers.h"
#include "RecordingWindow.h"
#include "TestSupport.h"

namespace {

QString AmrFixture() {
  return SourcePath(QStringLiteral("tests/common/data/tone_mr122.amr"));
}

// Runs one CAudioThread against a fake main window. SetUp registers that window as the receiver, a
// test fills the global clip queue and then starts m_thread, and Clips() collects what the worker
// posts. The start is left to the test, which so decides what is queued before the worker first
// looks.
class AudioThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioQueueClear();
    auto& window = main.window();
    // Both messages carry the clip's path in l and the playable flag in w. The handler stores both
    // in the record, so they can be compared after the message is gone. It captures message by
    // value because it outlives the list this loop runs over.
    for (const Msg<QString>& message : {kMsgVoiceClipReady, kMsgVideoClipReady}) {
      window.Accept(message, [message](RecordedMessage& r, WPARAM w, LPARAM l) {
        r.text = *message.Take(l);
        r.value = static_cast<std::int64_t>(w);
      });
    }
    RegisterClipWindow(main.handle());
  }
  void TearDown() override {
    // The worker is stopped first: once it has ended, it can neither post to the window that the
    // next line unregisters nor take clips from the queue while that is cleared.
    m_thread.StopAndWait();
    UnregisterClipWindow(main.handle());
    AudioQueueClear();
  }
  QString Clip(const QString& name, const QByteArray& bytes) {
    const QString path = data.file(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  QString VoiceClip(const QString& name) {
    const QString path = data.file(name);
    EXPECT_TRUE(QFile::copy(AmrFixture(), path));
    return path;
  }
  // Waits until count clip messages arrived; they in arrival order.
  std::vector<RecordedMessage> Clips(std::size_t count) {
    // A timeout is not reported here. The caller gets whatever came, so it must check the size
    // before it indexes the result.
    WaitUntil([&] { return ClipMessages().size() >= count; });
    return ClipMessages();
  }
  std::vector<RecordedMessage> ClipMessages() {
    std::vector<RecordedMessage> clips;
    for (const auto& message : main.window().Messages())
      if (message.message == kMsgVoiceClipReady || message.message == kMsgVideoClipReady)
        clips.push_back(message);
    return clips;
  }

  ScopedDataFolder data;
  ScopedMainWindow main;
  CAudioThread m_thread;
};

TEST_F(AudioThreadTest, VoiceBeforeVideoAndEachOutcomeTold) {
  const QString video = Clip(QStringLiteral("m1"), QByteArray("video bytes"));
  const QString voice = VoiceClip(QStringLiteral("v1"));
  const QString kept = VoiceClip(QStringLiteral("v2"));
  // A .wav already beside the clip stands for an earlier conversion; its bytes "old" show later
  // whether the worker wrote over it.
  ASSERT_TRUE(WriteFileBytes(kept + QStringLiteral(".wav"), QByteArray("old")));
  const QString broken = Clip(QStringLiteral("v3"), QByteArray("not an AMR file"));
  const QString gone = data.file(QStringLiteral("m2"));
  // Kind 2 is video and kind 1 is voice. The videos are queued first and the worker starts only
  // after the last call, so the voice-first order seen below is the worker's choice and not the
  // queue order.
  AudioQueueAdd(2, video);
  AudioQueueAdd(2, gone);
  AudioQueueAdd(1, voice);
  AudioQueueAdd(1, kept);
  AudioQueueAdd(1, broken);
  AudioQueueAdd(3, voice);  // not a clip kind
  m_thread.Start();

  const auto clips = Clips(5);
  ASSERT_EQ(clips.size(), 5u);
  struct Expected {
    UINT message;
    QString path;
    std::int64_t playable;
  };
  // Within a kind the queue order holds. A clip that is missing or cannot be decoded is still
  // reported, with 0 as its playable flag.
  const Expected expected[] = {{kMsgVoiceClipReady, voice, 1},
                               {kMsgVoiceClipReady, kept, 1},
                               {kMsgVoiceClipReady, broken, 0},
                               {kMsgVideoClipReady, video, 1},
                               {kMsgVideoClipReady, gone, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(clips[i].message, expected[i].message) << i;
    EXPECT_EQ(clips[i].text, expected[i].path) << i;
    EXPECT_EQ(clips[i].value, expected[i].playable) << i;
  }
  EXPECT_EQ(ReadFileBytes(voice + QStringLiteral(".wav")).left(4), QByteArray("RIFF"));
  EXPECT_EQ(ReadFileBytes(kept + QStringLiteral(".wav")), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(kept + QStringLiteral("_temp.wav")));
  EXPECT_FALSE(QFile::exists(broken + QStringLiteral(".wav")));
  EXPECT_EQ(ReadFileBytes(video + QStringLiteral(".mp4")), QByteArray("video bytes"));
  EXPECT_FALSE(QFile::exists(gone + QStringLiteral(".mp4")));
}

class CompressThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is static and outlives a single test, so entries left by an earlier one must go
    // before this worker starts.
    CCompressThread::ClearQueue();
    m_thread.Start();
  }
  void TearDown() override { m_thread.StopAndWait(); }
  // A plain picture of width x 300 pixels saved as a 24-bit BMP (well above 200 KB).
  QString Picture(const QString& name, int width) {
    // At 3 bytes a pixel, 300 x 300 gives 270,000 bytes and 320 x 300 gives 288,000, before the
    // headers. Rows of 900 and 960 bytes are multiples of four and need no padding.
    QImage image(width, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = data.file(name);
    EXPECT_TRUE(SaveBitmapToFile(image, path));
    return path;
  }
  int Copies() const {
    return static_cast<int>(
        QDir(data.file(QStringLiteral("screenpicture"))).entryList(QDir::Files).size());
  }
  ScopedDataFolder data;
  CCompressThread m_thread;
};

TEST_F(CompressThreadTest, OneCopyPerPictureAndSize) {
  const QString picture = Picture(QStringLiteral("shot.bmp"), 300);
  const int first = CCompressThread::AddPicture(picture);
  const int second = CCompressThread::AddPicture(picture);
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(CCompressThread::WaitForTicket(second, 5000));
  const QString copy = GetCompressedPicture(picture);
  EXPECT_NE(copy, picture);
  EXPECT_LT(QFileInfo(copy).size(), QFileInfo(picture).size());
  EXPECT_EQ(Copies(), 1);  // the second pass found the copy

  // The same path with another size is a new picture.
  Picture(QStringLiteral("shot.bmp"), 320);
  // The file at this path is now 320 wide, so the copy made from the 300-wide picture no longer
  // matches. Until the worker has made a new one, the lookup answers with the picture's own path,
  // which is how it says that there is no copy.
  EXPECT_EQ(GetCompressedPicture(picture), picture);
  ASSERT_TRUE(CCompressThread::WaitForTicket(CCompressThread::AddPicture(picture), 5000));
  EXPECT_NE(GetCompressedPicture(picture), copy);
  EXPECT_EQ(Copies(), 2);

  // A copy that is gone is not handed out.
  QFile::remove(GetCompressedPicture(picture));
  EXPECT_EQ(GetCompressedPicture(picture), picture);
}

// Pictures dropped from the queue count as handled, without a copy: their tickets come at
// once, and the tickets of pictures queued afterwards still come when the worker has made them.
TEST_F(CompressThreadTest, DroppedPicturesCountAsHandledAndLaterTicketsStillCome) {
  m_thread.StopAndWait();
  const QString picture = Picture(QStringLiteral("shot.bmp"), 300);
  CCompressThread::AddPicture(picture);
  const int dropped = CCompressThread::AddPicture(picture);
  EXPECT_FALSE(CCompressThread::WaitForTicket(dropped, 0));
  CCompressThread::ClearQueue();
  EXPECT_TRUE(CCompressThread::WaitForTicket(dropped, 0));
  EXPECT_EQ(GetCompressedPicture(picture), picture);

  // The queue and the tickets belong to the class, so a second worker object goes on where
  // m_thread left off. The result of the wait is kept and the worker stopped before the checks
  // run.
  CCompressThread worker;
  worker.Start();
  const int later = CCompressThread::AddPicture(picture);
  const bool handled = CCompressThread::WaitForTicket(later, 5000);
  worker.StopAndWait();
  // Clearing the queue does not restart the numbering, so a dropped ticket cannot be mistaken for
  // that of a later picture.
  EXPECT_EQ(later, dropped + 1);
  EXPECT_TRUE(handled);
  EXPECT_NE(GetCompressedPicture(picture), picture);
}

TEST_F(CompressThreadTest, PicturesThatCannotBeCompressedCountAsHandled) {
  const QString text = data.file(QStringLiteral("notes.txt"));
  ASSERT_TRUE(WriteFileBytes(text, QByteArray("not a picture")));
  const int ticket = CCompressThread::AddPicture(text);
  ASSERT_TRUE(CCompressThread::WaitForTicket(ticket, 5000));
  EXPECT_EQ(GetCompressedPicture(text), text);
  EXPECT_EQ(Copies(), 0);
  // A ticket beyond what was queued is still waited for.
  EXPECT_FALSE(CCompressThread::WaitForTicket(ticket + 1, 50));
}

// A window told of a ticket hears of it once the worker has handled it, or at once when it has
// been handled already; a ticket still waiting tells nothing, and a dropped queue counts.
TEST_F(CompressThreadTest, AWindowIsToldWhenItsTicketHasBeenHandled) {
  constexpr UINT kReady = WM_USER + 900;
  CRecordingWindow window;
  window.Accept(kReady, [](RecordedMessage&, WPARAM, LPARAM) {});
  const QString picture = Picture(QStringLiteral("shot.bmp"), 300);
  const int ticket = CCompressThread::AddPicture(picture);
  // The last argument comes back as wParam; 7, 8 and 9 tell the three requests apart.
  CCompressThread::PostWhenHandled(ticket, window.GetSafeHwnd(), kReady, 7);
  ASSERT_TRUE(window.WaitFor(kReady, 7));
  EXPECT_NE(GetCompressedPicture(picture), picture);
  CCompressThread::PostWhenHandled(ticket, window.GetSafeHwnd(), kReady, 8);
  ASSERT_TRUE(window.WaitFor(kReady, 8));

  m_thread.StopAndWait();
  const int waiting = CCompressThread::AddPicture(picture);
  CCompressThread::PostWhenHandled(waiting, window.GetSafeHwnd(), kReady, 9);
  // Posted messages are run first, so that finding no 9 means it was not sent, not that it is
  // still on its way.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(window.Find(kReady, 9));
  CCompressThread::ClearQueue();
  ASSERT_TRUE(window.WaitFor(kReady, 9));
  EXPECT_EQ(window.Count(kReady), 3u);
}

}  // namespace
