// MD5, the keyed scramble and Base64. Expected values were worked out from the algorithms'
// descriptions (scramble: MD5 of the reversed key XOR the zero-padded text).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>

#include "Base64Coder.h"
#include "Md5.h"
#include "Scramble.h"

namespace {

TEST(Md5, HexOfTextsAndFiles) {
  QString out = QStringLiteral("old");
  Md5HexUtf8(QString(), out);
  EXPECT_EQ(out, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  Md5HexUtf8(QStringLiteral("中文"), out);
  EXPECT_EQ(out, QStringLiteral("a7bac2239fcdcb3a067903d8077c4a07"));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.bin"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(10000, 'a'));  // more than two read blocks
  file.close();
  QString fileHex = QStringLiteral(">");
  EXPECT_EQ(Md5HexOfFile(path, fileHex), 0);
  EXPECT_EQ(fileHex, QStringLiteral(">") + Md5Hex(Md5Of(QByteArray(10000, 'a'))));
  EXPECT_EQ(Md5Hex(Md5Of(QByteArray("abc"))), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));

  QString missing = QStringLiteral("unchanged");
  EXPECT_EQ(Md5HexOfFile(dir.filePath(QStringLiteral("none")), missing), -1);
  EXPECT_EQ(missing, QStringLiteral("unchanged"));
}

TEST(Scramble, Vectors) {
  struct Case {
    QString key;
    QString text;
    const char* scrambled;
  };
  const Case cases[] = {
      // An empty text gives the MD5 of the reversed key ("cba").
      {QStringLiteral("abc"), QString(), "3944b025c9ca7eec3154b44666ae04a0"},
      {QStringLiteral("zhangsan"), QStringLiteral("Passw0rd"), "9f7b94737b54c6767530e4ad2abd5eb2"},
      {QStringLiteral("zhangsan@corp.cn"), QStringLiteral("密码123"),
       "83bcd3d08e397899a82acf7e6e7a49b1"},
      // 20 bytes: 40 digits, the last 8 the text's own last four bytes "qrst".
      {QStringLiteral("user1"), QStringLiteral("abcdefghijklmnopqrst"),
       "a9724c681358f273e9beecc5e9fdccd271727374"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrambleString(c.key, c.text), QString::fromLatin1(c.scrambled));
    EXPECT_EQ(UnscrambleString(c.key, QString::fromLatin1(c.scrambled)), c.text);
    EXPECT_EQ(UnscrambleString(c.key, QString::fromLatin1(c.scrambled).toUpper()), c.text);
  }
}

TEST(Scramble, ShortAndOddInput) {
  EXPECT_EQ(UnscrambleString(QStringLiteral("abc"), QString(31, u'0')), QString());
  // 33 characters: the odd last digit pairs with nothing and lands after the mask.
  const QString scrambled = ScrambleString(QStringLiteral("k"), QStringLiteral("abc"));
  EXPECT_EQ(UnscrambleString(QStringLiteral("k"), scrambled + u'0'), QStringLiteral("abc"));
  // A wrong key does not give the text back.
  EXPECT_NE(UnscrambleString(QStringLiteral("j"), scrambled), QStringLiteral("abc"));
}

TEST(Base64Coder, Encode) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {{"Man", "TWFu"},
                        {"M", "TQ=="},
                        {"Ma", "TWE="},
                        {"", ""},
                        {std::string("\xff\xfe\x00", 3), "//4A"}};
  CBase64Coder coder;
  for (const Case& c : cases) {
    coder.Encode(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size());
    EXPECT_STREQ(coder.TextBuffer(), c.out);
    EXPECT_EQ(coder.TextLength(), std::strlen(c.out));
    EXPECT_EQ(coder.DataLength(), c.in.size());
  }
  std::string large(5000, 'x');
  coder.EncodeText(large.c_str());
  EXPECT_EQ(coder.TextLength(), 6668u);
  EXPECT_EQ(std::strlen(coder.TextBuffer()), 6668u);
}

TEST(Base64Coder, DecodeKeepsTheProgramsLengths) {
  struct Case {
    const char* in;
    std::string bytes;
  };
  const Case cases[] = {
      {"TQ==", std::string("M\0\0", 3)},  // three bytes per group, padding included
      {"TW Fu", "Man"},
      {"TW\r\nFu\t", "Man"},
      {"TWFuTQ", std::string("ManM\0", 5)},  // a remainder of two characters adds two bytes
      {"", ""},
  };
  CBase64Coder coder;
  for (const Case& c : cases) {
    coder.DecodeText(c.in);
    ASSERT_EQ(coder.DataLength(), c.bytes.size()) << c.in;
    EXPECT_EQ(std::memcmp(coder.DataBuffer(), c.bytes.data(), c.bytes.size()), 0) << c.in;
  }
}

TEST(Base64EncodeString, BreaksLinesAfter76Characters) {
  std::string bytes;
  for (int i = 0; i < 58; ++i)
    bytes += static_cast<char>(i);
  auto encode = [&bytes](std::size_t n) {
    return Base64EncodeString(reinterpret_cast<const std::uint8_t*>(bytes.data()), n);
  };
  const std::string line =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
  EXPECT_EQ(encode(57), line + "\r\n");
  EXPECT_EQ(encode(58), line + "\r\nOQ==");
  EXPECT_EQ(encode(3), "AAEC");
  EXPECT_EQ(encode(0), "");
}

}  // namespace
