// The text a conversation sends of its input: each object of the input becomes its code (an
// emoticon its shortcut, a picture a picture code with its file copied into sendpic under a
// new number, a public picture its public code), an object without a record is dropped, and
// no earlier picture's file is ever taken for a new one. The picture copier prepares the
// pictures on its own thread while the window thread goes on, and posts each message back
// whole, in the order the messages came.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ChatOutgoing.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

constexpr char16_t kObject = u'\uFFFC';

// Keeps what the picture copier posts to it.
class CPreparedWnd : public CWnd {
 public:
  std::vector<OutgoingMessage> messages;

 protected:
  LRESULT OnPrepared(WPARAM, LPARAM lParam) {
    if (const std::unique_ptr<OutgoingMessage> message = kMsgOutgoingPrepared.Take(lParam))
      messages.push_back(*message);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPreparedWnd, CWnd)
ON_MESSAGE(kMsgOutgoingPrepared.id, OnPrepared)
END_MESSAGE_MAP()

// A gate the copier's thread waits at inside prepare until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void Pass() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ChatOutgoingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_folders.sendFolder = m_dir.filePath(QStringLiteral("sendpic"));
    QDir().mkpath(m_folders.sendFolder);
    m_picture = m_dir.filePath(QStringLiteral("photo.png"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(m_picture));
  }

  QTemporaryDir m_dir;
  OutgoingFolders m_folders;
  QString m_picture;
};

TEST_F(ChatOutgoingTest, ObjectsBecomeTheirCodes) {
  const std::map<std::int32_t, InputItem> items = {
      {3, {InputItem::kEmoticon, 0, {}, QStringLiteral("[/:smile]")}},
      {4, {InputItem::kPublic, 77, QStringLiteral("logo.png"), QStringLiteral("/p/logo.png")}},
  };
  struct Case {
    const char* name;
    QString text;
    std::vector<std::pair<int, std::int32_t>> objects;
    QString expected;
  };
  const Case cases[] = {
      {"plain text", QStringLiteral("hi\nthere"), {}, QStringLiteral("hi\nthere")},
      {"only an emoticon", QString(kObject), {{0, 3}}, QStringLiteral("[/:smile]")},
      {"emoticon between letters", QStringLiteral("a") + kObject + QStringLiteral("b"), {{1, 3}},
       QStringLiteral("a[/:smile]b")},
      {"public picture", QString(kObject), {{0, 4}}, QStringLiteral("[\\INSPIC2ID:77]")},
      // An object the window keeps no record of is no stray character in the message.
      {"unknown object", QStringLiteral("x") + kObject + QStringLiteral("y"), {{1, 99}},
       QStringLiteral("xy")},
      {"two emoticons", QString(kObject) + kObject, {{0, 3}, {1, 3}},
       QStringLiteral("[/:smile][/:smile]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutgoingMessage out = ComposeOutgoing(c.text, c.objects, items, m_folders);
    EXPECT_EQ(out.text, c.expected);
  }
  const OutgoingMessage withPublic = ComposeOutgoing(QString(kObject), {{0, 4}}, items, m_folders);
  ASSERT_EQ(withPublic.pictures.size(), 1u);
  const ChatPicture& picture = withPublic.pictures.begin()->second;
  EXPECT_EQ(picture.type, 4u);
  EXPECT_EQ(picture.publicId, 77u);
  EXPECT_EQ(picture.name, QStringLiteral("logo.png"));
}

TEST_F(ChatOutgoingTest, TwoPicturesGiveTwoCodesAndTwoCopiesUnderNewNumbers) {
  const std::map<std::int32_t, InputItem> items = {
      {1, {InputItem::kPicture, 0, {}, m_picture}},
      {2, {InputItem::kScreenShot, 0, {}, m_picture}},
  };
  // A file of an earlier run already holds the number the run starts from.
  const std::uint32_t taken = NextPictureNumber(m_folders.sendFolder) + 1;
  QFile old(QDir(m_folders.sendFolder).filePath(QString::number(taken)));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old picture");
  old.close();

  const QString text = QString(kObject) + QStringLiteral(" and ") + kObject;
  const OutgoingMessage out = ComposeOutgoing(text, {{0, 1}, {6, 2}}, items, m_folders);
  ASSERT_EQ(out.pictures.size(), 2u);
  ASSERT_EQ(out.pictureCodes.size(), 2u);
  QStringList codes;
  for (const auto& [number, picture] : out.pictures) {
    EXPECT_NE(number, taken);
    EXPECT_EQ(picture.type, 1u);
    EXPECT_EQ(picture.localPath, QDir(m_folders.sendFolder).filePath(QString::number(number)));
    EXPECT_TRUE(QFile::exists(picture.localPath));
    codes << QStringLiteral("[\\INSPICID:%1]").arg(number);
  }
  // The later object was replaced first, so both codes stand where their objects stood.
  EXPECT_TRUE(out.text == codes[0] + QStringLiteral(" and ") + codes[1] ||
              out.text == codes[1] + QStringLiteral(" and ") + codes[0])
      << out.text.toStdString();
  QFile kept(old.fileName());
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("old picture"));
}

TEST_F(ChatOutgoingTest, APreparedCopyIsWhatGoes) {
  const QString smaller = m_dir.filePath(QStringLiteral("smaller.png"));
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(smaller));
  m_folders.prepare = [&](const QString& path) { return path == m_picture ? smaller : path; };
  const OutgoingMessage out = ComposeOutgoing(
      QString(kObject), {{0, 1}}, {{1, {InputItem::kPicture, 0, {}, m_picture}}}, m_folders);
  ASSERT_EQ(out.pictures.size(), 1u);
  QFile sent(out.pictures.begin()->second.localPath);
  QFile expected(smaller);
  ASSERT_TRUE(sent.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(sent.readAll(), expected.readAll());
}

// The text alone touches no picture: the codes stand in it, the pictures wait with the files the
// user chose, and preparing them later fills in what the whole composition gives at once.
TEST_F(ChatOutgoingTest, TheTextComesFirstAndThePicturesArePreparedAfter) {
  const std::map<std::int32_t, InputItem> items = {
      {1, {InputItem::kPicture, 0, {}, m_picture}},
      {2, {InputItem::kEmoticon, 0, {}, QStringLiteral("[/:smile]")}},
  };
  const QString text = QString(kObject) + kObject;
  OutgoingMessage out = ComposeOutgoingText(text, {{0, 1}, {1, 2}}, items, m_folders.sendFolder);
  ASSERT_EQ(out.pending.size(), 1u);
  const PendingPicture pending = out.pending.front();
  EXPECT_EQ(out.text, QStringLiteral("[\\INSPICID:%1][/:smile]").arg(pending.number));
  EXPECT_EQ(pending.source, m_picture);
  EXPECT_FALSE(QFile::exists(pending.copy)) << "nothing is copied with the text";
  PreparePictures(out, {});
  EXPECT_TRUE(out.pending.empty());
  ASSERT_EQ(out.pictureCodes.size(), 1u);
  EXPECT_EQ(out.pictureCodes[0].second, pending.copy);
  EXPECT_EQ(out.pictures.at(pending.number).localPath, pending.copy);
  EXPECT_EQ(FileBytes(pending.copy), FileBytes(m_picture));
}

// While the copier's thread is held inside a picture, the window thread still handles what is
// posted to it; the message comes once the copier is let go, with every picture copied whole and
// the codes in the order of the text.
TEST_F(ChatOutgoingTest, TheCopierPreparesAwayFromTheWindowThreadAndPostsTheMessageWhole) {
  const QString second = m_dir.filePath(QStringLiteral("second.png"));
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(second));
  const std::map<std::int32_t, InputItem> items = {
      {1, {InputItem::kPicture, 0, {}, m_picture}},
      {2, {InputItem::kScreenShot, 0, {}, second}},
  };
  const QString text = QStringLiteral("a") + kObject + QStringLiteral("b") + kObject;
  auto message = std::make_unique<OutgoingMessage>(
      ComposeOutgoingText(text, {{1, 1}, {3, 2}}, items, m_folders.sendFolder));
  const OutgoingMessage composed = *message;

  CPreparedWnd window;
  Gate gate;
  std::atomic<QThread*> preparedOn{nullptr};
  ASSERT_TRUE(QueuePicturePreparation(window.GetSafeHwnd(), message, [&](const QString& path) {
    preparedOn = QThread::currentThread();
    gate.Pass();
    return path;
  }));
  EXPECT_EQ(message, nullptr) << "the copier took the message";
  ASSERT_TRUE(DrainPostedMessages()) << "the window thread is not held by the copy";
  EXPECT_TRUE(window.messages.empty());
  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return !window.messages.empty(); }));
  EXPECT_NE(preparedOn.load(), QThread::currentThread());

  const OutgoingMessage& sent = window.messages.front();
  EXPECT_EQ(sent.text, composed.text);
  EXPECT_TRUE(sent.pending.empty());
  ASSERT_EQ(sent.pictureCodes.size(), composed.pictureCodes.size());
  for (std::size_t i = 0; i < composed.pictureCodes.size(); ++i)
    EXPECT_EQ(sent.pictureCodes[i].first, composed.pictureCodes[i].first) << i;
  for (const PendingPicture& picture : composed.pending) {
    SCOPED_TRACE(picture.number);
    EXPECT_EQ(sent.pictures.at(picture.number).localPath, picture.copy);
    EXPECT_EQ(sent.pictureCodes[picture.codeIndex].second, picture.copy);
    EXPECT_EQ(FileBytes(picture.copy), FileBytes(picture.source));
  }
}

// Messages come back in the order they were queued, and one whose window closed meanwhile is
// dropped without reaching another window.
TEST_F(ChatOutgoingTest, TheCopierKeepsTheOrderOfMessagesAndDropsOnesOfAClosedWindow) {
  const std::map<std::int32_t, InputItem> items = {{1, {InputItem::kPicture, 0, {}, m_picture}}};
  CPreparedWnd window;
  auto closed = std::make_unique<CPreparedWnd>();
  const HWND closedHandle = closed->GetSafeHwnd();
  Gate gate;
  std::vector<std::uint32_t> numbers;
  const auto queue = [&](HWND target, bool held) {
    auto message = std::make_unique<OutgoingMessage>(
        ComposeOutgoingText(QString(kObject), {{0, 1}}, items, m_folders.sendFolder));
    if (target == window.GetSafeHwnd()) numbers.push_back(message->pending.front().number);
    return QueuePicturePreparation(target, message, [&gate, held](const QString& path) {
      if (held) gate.Pass();
      return path;
    });
  };
  ASSERT_TRUE(queue(window.GetSafeHwnd(), true));
  ASSERT_TRUE(queue(closedHandle, false));
  ASSERT_TRUE(queue(window.GetSafeHwnd(), false));
  closed.reset();
  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return window.messages.size() == 2; }));
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_EQ(window.messages.size(), 2u);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    EXPECT_EQ(window.messages[i].pictures.begin()->first, numbers[i]) << i;
}

}  // namespace
