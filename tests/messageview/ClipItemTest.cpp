// Voice and video clip items with the fake player: the icon zone plays and stops a clip and
// the timer advances its progress, clicks must start and end on the same item, the clip
// worker's notices turn every waiting item playable or failed, and only received video clips
// reach the desktop.

#include <QCursor>
#include <QFile>
#include <QUrl>

#include "AudioThread.h"
#include "ConnectionMessages.h"
#include "FakeAudioPlayer.h"
#include "ImageItem.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WavFixture.h"
#include "WcagContrast.h"

namespace {

class ClipItems : public MessageViewFixture {
 protected:
  void SetUp() override {
    MessageViewFixture::SetUp();
    m_device = FakeAudioDevice::Install();
  }
  void TearDown() override {
    m_device.reset();
    MessageViewFixture::TearDown();
  }

  QString WriteClip(const QString& name, int lengthMs) const {
    const QString path = UserFile(QStringLiteral("recvpic/") + name);
    EXPECT_TRUE(WriteWavFile(path, lengthMs));
    return path;
  }

  static void AppendClip(CRichEditCtrlEx& view, const QString& marker, const QString& name) {
    KnownCodes known;
    known.userFolder = SessionPaths::UserFolder();
    view.AppendMessageBody(QStringLiteral("[\\%1:C:\\in\\%2]").arg(marker, name), known);
  }

  // Where the view drew the item at the position (the view is painted first).
  static ItemBox Box(CRichEditCtrlEx& view, int position) {
    view.grab();
    const std::optional<ItemBox> box = view.DrawnItemBox(position);
    EXPECT_TRUE(box.has_value());
    return box.value_or(ItemBox{});
  }

  static void Click(CRichEditCtrlEx& view, QPoint point) {
    PressMouse(view.viewport(), point);
    ReleaseMouse(view.viewport(), point);
  }

  static int PositionOf(const CRichEditCtrlEx& view, int index) {
    return view.EmbeddedObjects().at(std::size_t(index)).first;
  }

  std::shared_ptr<FakeAudioDevice> m_device;
};

}  // namespace

TEST_F(ClipItems, IconZonePlaysAndStopsAClipWhileTheTimerShowsProgress) {
  const QString clip = WriteClip(QStringLiteral("12_34.wav"), 2500);
  const auto view = MakeView(QSize(400, 200));
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("12_34.wav"));
  ASSERT_EQ(view->EmbeddedObjects().size(), 1u);
  const int position = PositionOf(*view, 0);
  EXPECT_EQ(view->m_clipDurations.at(clip), 2500);
  EXPECT_EQ(view->m_voiceByPosition.at(position).path, clip);
  CImageItem* item = view->ItemObject(view->EmbeddedObjects()[0].second);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Size(), QSize(166, 21));

  const ItemBox box = Box(*view, position);
  // The label part plays nothing and shows no hand.
  MoveMouse(view->viewport(), QPoint(box.left + 20, box.top + 10));
  EXPECT_NE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
  Click(*view, QPoint(box.left + 20, box.top + 10));
  EXPECT_TRUE(m_device->played.isEmpty());

  const QPoint icon(box.right - 10, box.top + 10);
  MoveMouse(view->viewport(), icon);
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
  Click(*view, icon);
  EXPECT_EQ(m_device->played, QStringList{clip});
  EXPECT_TRUE(item->IsPlaying());
  EXPECT_EQ(view->m_players.size(), 1u);

  for (const auto& [played, percent] : std::vector<std::pair<int, int>>{{500, 20}, {1250, 50}}) {
    m_device->positionMs = played;
    view->OnTimer(kViewTimer);
    EXPECT_EQ(item->Progress(), percent) << played;
  }
  const QImage playing = view->grab().toImage();
  SaveViewScreenshot(playing, QStringLiteral("messageview-voice-playing"));
  // Half of the box shows the played band.
  EXPECT_GE(CountPixels(playing.copy(QRect(box.left, box.top, 166, 21)), QColor(170, 204, 240), 8),
            60 * 15);

  Click(*view, icon);
  EXPECT_EQ(m_device->stopped, QStringList{clip});
  EXPECT_TRUE(view->m_players.empty());
  EXPECT_FALSE(item->IsPlaying());
  EXPECT_EQ(m_device->livePlayers, 0);

  // Played to the end: the timer lets the player go.
  Click(*view, icon);
  ASSERT_EQ(view->m_players.size(), 1u);
  m_device->ended = true;
  view->OnTimer(kViewTimer);
  EXPECT_TRUE(view->m_players.empty());
  EXPECT_FALSE(item->IsPlaying());
  EXPECT_EQ(m_device->livePlayers, 0);
}

TEST_F(ClipItems, APlayingClipKeepsTheViewTimerAwakeUntilItEnds) {
  WriteClip(QStringLiteral("5_5.wav"), 2000);
  QCursor::setPos(QPoint(0, 0));
  ProcessEvents();
  const auto view = MakeView(QSize(400, 200));
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("5_5.wav"));
  const ItemBox box = Box(*view, PositionOf(*view, 0));
  // The pointer is off the view (which stands at 100, 100), also after each click: with nothing
  // playing the tick sleeps, and a playing clip keeps it awake until the clip ends.
  const auto pointerAway = [&] {
    QCursor::setPos(QPoint(0, 0));
    return WaitUntil([&] { return !view->underMouse(); });
  };
  ASSERT_TRUE(pointerAway());
  ASSERT_TRUE(view->SetTimer(kViewTimer, 100));
  view->OnTimer(kViewTimer);
  ASSERT_FALSE(view->ViewTimerRunning());
  Click(*view, QPoint(box.right - 10, box.top + 10));
  ASSERT_EQ(view->m_players.size(), 1u);
  ASSERT_TRUE(pointerAway());
  EXPECT_TRUE(view->ViewTimerRunning());
  view->OnTimer(kViewTimer);
  EXPECT_TRUE(view->ViewTimerRunning());
  m_device->ended = true;
  view->OnTimer(kViewTimer);
  EXPECT_TRUE(view->m_players.empty());
  EXPECT_FALSE(view->ViewTimerRunning());
}

TEST_F(ClipItems, ClicksMustStartAndEndOnTheSameClip) {
  WriteClip(QStringLiteral("1_1.wav"), 1000);
  WriteClip(QStringLiteral("2_2.wav"), 1000);
  const auto view = MakeView(QSize(400, 200));
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("1_1.wav"));
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("2_2.wav"));
  const ItemBox first = Box(*view, PositionOf(*view, 0));
  const ItemBox second = Box(*view, PositionOf(*view, 1));
  PressMouse(view->viewport(), QPoint(first.right - 8, first.top + 8));
  ReleaseMouse(view->viewport(), QPoint(second.right - 8, second.top + 8));
  EXPECT_TRUE(m_device->played.isEmpty());
  EXPECT_TRUE(view->m_players.empty());

  // Without a sound device nothing plays, no player is kept and the item does not pretend.
  m_device->canPlay = false;
  Click(*view, QPoint(second.right - 8, second.top + 8));
  EXPECT_TRUE(view->m_players.empty());
  EXPECT_FALSE(view->ItemObject(view->EmbeddedObjects()[1].second)->IsPlaying());
  EXPECT_EQ(m_device->livePlayers, 0);
}

TEST_F(ClipItems, WorkerNoticesTurnEveryWaitingItemPlayableOrFailed) {
  const QString voiceBase = UserFile(QStringLiteral("recvpic/5_6"));
  const QString videoBase = UserFile(QStringLiteral("recvpic/7_8"));
  m_files.states[voiceBase] = 1;
  m_files.states[videoBase] = 1;
  const auto view = MakeView(QSize(400, 200));
  view->m_receivesDownloads = true;
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("5_6.wav"));
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("5_6.wav"));
  AppendClip(*view, QStringLiteral("INSVIDEOID"), QStringLiteral("7_8.mp4"));
  const QString loader = Skin(QStringLiteral("loader.gif"));
  EXPECT_EQ(ShownPaths(*view), (QStringList{loader, loader, loader}));

  // A view that does not receive downloads shows a failed clip at once.
  const auto other = MakeView(QSize(300, 100));
  AppendClip(*other, QStringLiteral("INSAUDIOID"), QStringLiteral("5_6.wav"));
  EXPECT_EQ(ShownPaths(*other), QStringList{Skin(QStringLiteral("failaudio.png"))});

  const QString clip = WriteClip(QStringLiteral("5_6.wav"), 3000);
  NotifyClipWindows(kMsgVoiceClipReady, voiceBase, false);  // the worker's flag is not trusted
  NotifyClipWindows(kMsgVideoClipReady, videoBase, false);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(ShownPaths(*view), (QStringList{clip, clip, Skin(QStringLiteral("failvideo.png"))}));
  EXPECT_EQ(view->m_voiceByPosition.size(), 2u);
  EXPECT_TRUE(view->m_videoByPosition.empty());
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-clips-ready"));
  // Two voice boxes and the red failure badge.
  EXPECT_GE(CountPixels(shot, QColor(222, 236, 252), 6), 2 * 100 * 15);
  // Each box stands apart: bare paper in the item's first columns, after the label, and in its
  // top and bottom rows, towards the box above and below; the box's face inside.
  const QImage face = view->viewport()->grab().toImage();
  const QColor paper = face.pixelColor(face.width() - 5, face.height() - 5);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ItemBox item = Box(*view, PositionOf(*view, i));
    const int middle = (item.top + item.bottom) / 2;
    for (const QPoint bare :
         {QPoint(item.left, middle), QPoint(item.left + 2, middle),
          QPoint(item.left + 60, item.top), QPoint(item.left + 60, item.bottom - 1)})
      EXPECT_EQ(face.pixelColor(bare).name().toStdString(), paper.name().toStdString())
          << bare.x() << "," << bare.y();
    EXPECT_EQ(face.pixelColor(item.left + 90, middle), QColor(222, 236, 252));
  }

  // A clip that turns out not to be a WAV file fails.
  const QString brokenBase = UserFile(QStringLiteral("recvpic/9_9"));
  m_files.states[brokenBase] = 1;
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("9_9.wav"));
  ASSERT_TRUE(WriteFileBytes(brokenBase + QStringLiteral(".wav"), QByteArray("RIFF....")));
  NotifyClipWindows(kMsgVoiceClipReady, brokenBase, true);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(ShownPaths(*view).last(), Skin(QStringLiteral("failaudio.png")));
}

// A clip on disk that the clip worker has still to convert (a voice broadcast's, shown as soon
// as it arrives) waits for it like a download, and turns playable when the worker is done.
TEST_F(ClipItems, AClipQueuedForTheWorkerWaitsForIt) {
  AudioQueueClear();
  const QString base = UserFile(QStringLiteral("recvpic/3_4"));
  ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("tests/common/data/tone_mr122.amr")), base));
  AudioQueueAdd(1, base);
  const auto view = MakeView(QSize(400, 200));
  view->m_receivesDownloads = true;
  AppendClip(*view, QStringLiteral("INSAUDIOID"), QStringLiteral("3_4.wav"));
  EXPECT_EQ(ShownPaths(*view), QStringList{Skin(QStringLiteral("loader.gif"))});

  CAudioThread worker;
  worker.Start();
  EXPECT_TRUE(WaitUntil([&] { return !IsClipWaiting(base); }));
  worker.StopAndWait();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(ShownPaths(*view), QStringList{base + QStringLiteral(".wav")});
  AudioQueueClear();
}

// A received video clip shows as a picture, not as a lone icon: a dark frame standing for its
// first picture with the play icon in its middle and, when its movie header names one, its
// length in white at more than 4.5:1 along its foot.
TEST_F(ClipItems, AVideoClipShowsAFrameWithItsLength) {
  auto be = [](std::uint64_t value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
      out.append(char((value >> (8 * i)) & 0xFF));
    return out;
  };
  auto box = [&](const char* type, const QByteArray& content) {
    return be(8 + content.size(), 4) + QByteArray(type, 4) + content;
  };
  // A movie header of 12.5 seconds at a time scale of 1000.
  const QByteArray header = be(0, 4) + be(0, 8) + be(1000, 4) + be(12'500, 4) + QByteArray(80, 0);
  const QString timed = UserFile(QStringLiteral("recvpic/7_8.mp4"));
  ASSERT_TRUE(
      WriteFileBytes(timed, box("ftyp", QByteArray("isom", 4)) + box("moov", box("mvhd", header))));
  const QString plain = UserFile(QStringLiteral("recvpic/7_9.mp4"));
  ASSERT_TRUE(WriteFileBytes(plain, QByteArray("mp4")));
  const auto view = MakeView(QSize(400, 200));
  AppendClip(*view, QStringLiteral("INSVIDEOID"), QStringLiteral("7_8.mp4"));
  AppendClip(*view, QStringLiteral("INSVIDEOID"), QStringLiteral("7_9.mp4"));
  ASSERT_EQ(view->m_videoByPosition.size(), 2u);
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-video-card"));
  for (int index : {0, 1}) {
    const ItemBox item = Box(*view, PositionOf(*view, index));
    const QRect frame(item.left + 4, item.top + 2, item.right - item.left - 4,
                      item.bottom - item.top - 4);
    SCOPED_TRACE(index);
    EXPECT_GE(frame.width(), 100);
    EXPECT_GE(frame.height(), 60);
    // The frame is dark: it stands for a picture, not for the view's white.
    EXPECT_LT(qGray(shot.pixel(frame.left() + 10, frame.top() + 10)), 80);
    // The play icon in its middle.
    EXPECT_GT(CountPixels(shot.copy(frame.center().x() - 18, frame.top(), 36, frame.height() - 18),
                          QColor(255, 255, 255), 60),
              4);
  }
  const ItemBox item = Box(*view, PositionOf(*view, 0));
  const QRect band(item.left + 4, item.bottom - 2 - 18, item.right - item.left - 4, 18);
  const TextColours length = MeasureText(shot, band);
  EXPECT_GE(length.Contrast(), 4.5)
      << qPrintable(length.ink.name()) << " on " << qPrintable(length.paper.name());
}

TEST_F(ClipItems, OnlyReceivedVideoClipsReachTheDesktop) {
  const QString clip = UserFile(QStringLiteral("recvpic/3_4.mp4"));
  ASSERT_TRUE(WriteFileBytes(clip, QByteArray("mp4")));
  const auto view = MakeView(QSize(400, 200));
  AppendClip(*view, QStringLiteral("INSVIDEOID"), QStringLiteral("3_4.mp4"));
  // A clip named by any other path, as a peer could write it.
  view->moveCursor(QTextCursor::End);
  view->InsertVideoItem(QStringLiteral("/tmp/run.mp4"));
  ASSERT_EQ(view->m_videoByPosition.size(), 2u);
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-video-items"));
  const ItemBox received = Box(*view, PositionOf(*view, 0));
  const ItemBox foreign = Box(*view, PositionOf(*view, 1));
  EXPECT_EQ(received.right - received.left, 124);

  Click(*view, QPoint(foreign.left + 9, foreign.top + 9));
  EXPECT_TRUE(m_opener.opened.isEmpty());
  Click(*view, QPoint(received.left + 9, received.top + 9));
  EXPECT_EQ(m_opener.opened, QStringList{QUrl::fromLocalFile(clip).toString()});
}
