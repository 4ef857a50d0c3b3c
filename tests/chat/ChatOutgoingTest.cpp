// The text a conversation sends of its input: each object of the input becomes its code (an
// emoticon its shortcut, a picture a picture code with its file copied into sendpic under a
// new number, a public picture its public code), an object without a record is dropped, and
// no earlier picture's file is ever taken for a new one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ChatOutgoing.h"

namespace {

constexpr char16_t kObject = u'\uFFFC';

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

}  // namespace
