// The input box's records alone over an input of its own: what each inserted picture and
// picked emoticon records and queues for the picture worker, what a picture the input refuses
// leaves, and the wait for the worker before a message goes (at once when nothing is queued,
// else until the worker is done or ten seconds by the window's clock have passed, once).

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ChatClock.h"
#include "ChatInputBox.h"
#include "CompressThread.h"
#include "RichEditCtrlEx.h"
#include "TestSupport.h"

namespace {

class ChatInputBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    m_picture = m_folder.filePath(QStringLiteral("green.png"));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(m_picture));
    m_box.Attach(m_input);
  }
  void TearDown() override {
    ChatClock::SetMonotonic({});
    CCompressThread::ClearQueue();
  }

  QTemporaryDir m_folder;
  QString m_picture;
  CRichEditCtrlEx m_input;
  ChatInputBox m_box;
};

TEST_F(ChatInputBoxTest, EachPictureIsRecordedAndOnlyAChosenPictureMakesTheMessageWait) {
  struct Case {
    std::int32_t kind;
    bool waits;
  };
  const Case cases[] = {{InputItem::kPicture, true}, {InputItem::kScreenShot, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CRichEditCtrlEx input;
    ChatInputBox box;
    box.Attach(input);
    ASSERT_TRUE(box.InsertPicture(m_picture, c.kind));
    ASSERT_EQ(box.Items().size(), 1u);
    EXPECT_EQ(box.Items().begin()->second.kind, c.kind);
    EXPECT_EQ(box.Items().begin()->second.text, m_picture);
    int sent = 0;
    box.SendWhenPicturesReady([&] { ++sent; });  // no worker runs here
    EXPECT_EQ(box.WaitsForPictures(), c.waits);
    EXPECT_EQ(sent, c.waits ? 0 : 1);
    CCompressThread::ClearQueue();
  }
  // A drawing is queued and its ticket kept; a quick-reply picture is not queued.
  const int ticket = m_box.LastCompressionTicket();
  ASSERT_TRUE(m_box.InsertOutgoingPicture(OutgoingPicture{1, 0, QString(), m_picture}));
  EXPECT_GT(m_box.LastCompressionTicket(), ticket);
  const int drawing = m_box.LastCompressionTicket();
  ASSERT_TRUE(
      m_box.InsertOutgoingPicture(OutgoingPicture{3, 9, QStringLiteral("a.png"), m_picture}));
  EXPECT_EQ(m_box.LastCompressionTicket(), drawing);
  EXPECT_EQ(m_box.OutgoingPictures().size(), 2u);
  EXPECT_TRUE(m_box.Items().empty());

  // A file that is no picture leaves no record.
  const QString text = m_folder.filePath(QStringLiteral("notes.png"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  EXPECT_FALSE(m_box.InsertPicture(text, InputItem::kPicture));
  EXPECT_TRUE(m_box.Items().empty());

  ASSERT_TRUE(m_box.InsertPicture(m_picture, InputItem::kScreenShot));
  m_box.Clear(QTextCharFormat());
  EXPECT_TRUE(m_box.Items().empty());
  EXPECT_TRUE(m_input.document()->isEmpty());
}

TEST_F(ChatInputBoxTest, APickedEmoticonIsRecordedByItsKind) {
  struct Case {
    const char* what;
    EmoticonPick pick;
    std::int32_t kind;  // kNone: nothing goes in
    QString text;
  };
  const QString code = QStringLiteral("/wx");
  const Case cases[] = {
      {"system", {true, m_picture, code}, InputItem::kEmoticon, code},
      {"system without its code", {true, m_picture, QString()}, InputItem::kNone, QString()},
      {"system without its picture", {true, QString(), code}, InputItem::kNone, QString()},
      {"custom", {false, m_picture, QString()}, InputItem::kPicture, m_picture},
      {"custom without its picture", {false, QString(), QString()}, InputItem::kNone, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRichEditCtrlEx input;
    ChatInputBox box;
    box.Attach(input);
    box.InsertEmoticon(c.pick);
    if (c.kind == InputItem::kNone) {
      EXPECT_TRUE(box.Items().empty());
      EXPECT_TRUE(input.document()->isEmpty());
      continue;
    }
    ASSERT_EQ(box.Items().size(), 1u);
    EXPECT_EQ(box.Items().begin()->second.kind, c.kind);
    EXPECT_EQ(box.Items().begin()->second.text, c.text);
    CCompressThread::ClearQueue();
  }
}

TEST_F(ChatInputBoxTest, AMessageWaitsForTheWorkerTenSecondsAtMostAndGoesOnce) {
  int sent = 0;
  // Nothing queued: it goes at once.
  m_box.SetPackTicket(CCompressThread::HandledCount());
  m_box.SendWhenPicturesReady([&] { ++sent; });
  EXPECT_EQ(sent, 1);
  EXPECT_FALSE(m_box.WaitsForPictures());

  std::uint64_t now = 5'000'000;
  int reads = 0;
  ChatClock::SetMonotonic([&] {
    ++reads;
    return now;
  });
  m_box.SetPackTicket(CCompressThread::HandledCount() + 1);  // no worker runs here
  m_box.SendWhenPicturesReady([&] { ++sent; });
  EXPECT_TRUE(m_box.WaitsForPictures());
  const auto stepAt = [&](std::uint64_t at) {
    now = at;
    const int before = reads;
    return WaitUntil([&] { return reads > before || !m_box.WaitsForPictures(); });
  };
  ASSERT_TRUE(stepAt(5'009'999));
  EXPECT_TRUE(m_box.WaitsForPictures());
  EXPECT_EQ(sent, 1);
  ASSERT_TRUE(stepAt(5'010'000));
  ASSERT_TRUE(WaitUntil([&] { return !m_box.WaitsForPictures(); }));
  EXPECT_EQ(sent, 2);
}

}  // namespace
