/*
 * Checks how message text is rewritten and how font styles are stored: picture codes become
 * "[PIC]path[\PIC]", a message is cut down to a plain summary, and a style is turned into a
 * comma-separated string and back. Most tests compare inputs with expected results. The account,
 * the emoticon shortcuts and the log are shared by the process, so a test that sets one of them
 * puts it back at its end. The last test reads the log file to see which bad values were reported.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FontStyle.h"
#include "Log.h"
#include "MessageText.h"
#include "SessionPaths.h"
#include "TestSupport.h"

namespace {

TEST(MessageText, PictureCodes) {
  const QString folder = QStringLiteral("/u/recvpic");
  struct Case {
    QString text;
    int owner;
    QString expected;
  };
  // An owner of 0 or more is put before the file name, as in "5_p.jpg"; -1 leaves the name bare. A
  // code without its closing bracket stays as text, and a refused code does not stop the next one
  // from being converted.
  const Case cases[] = {
      {QStringLiteral("a[\\INSPICID:p.jpg]b[\\INSPICID:p.jpg]"), 5,
       QStringLiteral("a[PIC]/u/recvpic/5_p.jpg[\\PIC]b[PIC]/u/recvpic/5_p.jpg[\\PIC]")},
      {QStringLiteral("[\\INSPICID:p.jpg]"), 0, QStringLiteral("[PIC]/u/recvpic/0_p.jpg[\\PIC]")},
      {QStringLiteral("[\\INSPICID:p.jpg]"), -1, QStringLiteral("[PIC]/u/recvpic/p.jpg[\\PIC]")},
      {QStringLiteral("x[\\INSPICID:q.png"), 3, QStringLiteral("x[\\INSPICID:q.png")},
      // Names that would leave the folder stay as they are.
      {QStringLiteral("[\\INSPICID:../../etc/passwd]ok[\\INSPICID:r.gif]"), 2,
       QStringLiteral("[\\INSPICID:../../etc/passwd]ok[PIC]/u/recvpic/2_r.gif[\\PIC]")},
      {QStringLiteral("[\\INSPICID:..]"), -1, QStringLiteral("[\\INSPICID:..]")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertInsPicTags(folder, c.text, c.owner), c.expected);
}

TEST(MessageText, PublicPictureCodes) {
  ScopedDataFolder data;
  SessionPaths::SetAccount(QStringLiteral("acc"));
  const QString base = data.path() + QStringLiteral("/kivuser/acc/public/");
  // Just the leading digits of the id are used: "123abc" gives 123 and "../9" gives 0, so the id
  // cannot bring a path with it.
  EXPECT_EQ(ConvertInsPic2Tags(QStringLiteral("x[\\INSPIC2ID:123abc]y[\\INSPIC2ID:../9]")),
            QStringLiteral("x[PIC]") + base + QStringLiteral("123[\\PIC]y[PIC]") + base +
                QStringLiteral("0[\\PIC]"));
  SessionPaths::SetAccount(QString());
}

TEST(MessageText, Summary) {
  // The summary finds these shortcuts in plain text, so they have to be registered before the
  // cases run.
  SetEmoticonShortcuts({QStringLiteral("/wx"), QStringLiteral("/dk")});
  struct Case {
    QString text;
    QString summary;
  };
  // A "[PIC]" span is replaced together with the path inside it. An opening "[/:" without an end
  // is kept as typed.
  const Case cases[] = {
      {QStringLiteral("看[PIC]/u/recvpic/1_p.jpg[\\PIC]和[\\INSAUDIOID:c.amr]吧"),
       QStringLiteral("看[图片]和[语音]吧")},
      {QStringLiteral("[/:01][/:01][\\INSPICID:a.png][\\INSPIC2ID:7]"),
       QStringLiteral("[表情][表情][图片][图片]")},
      {QStringLiteral("hi /wx and /dk"), QStringLiteral("hi [表情] and [表情]")},
      {QStringLiteral("open [/:"), QStringLiteral("open [/:")},
      {QStringLiteral("plain"), QStringLiteral("plain")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageToPlainSummary(c.text), c.summary);
  SetEmoticonShortcuts({});
}

TEST(FontStyle, MakeAndParse) {
  // The parts are bold, italic, underline, strike-out, size, colour and face name; the colour is
  // written in decimal, so 0xFF becomes 255.
  EXPECT_EQ(MakeFontStyleString(false, false, false, false, 200, 26367, QStringLiteral("宋体")),
            QStringLiteral("0,0,0,0,200,26367,宋体"));
  EXPECT_EQ(MakeFontStyleString(true, false, true, true, 180, 0xFF, QStringLiteral("Arial")),
            QStringLiteral("1,0,1,1,180,255,Arial"));

  FontStyle style;
  ParseFontStyleString(QStringLiteral("1,0,1,0,180,255,Arial"), style);
  EXPECT_TRUE(style.bold);
  EXPECT_FALSE(style.italic);
  EXPECT_TRUE(style.underline);
  EXPECT_FALSE(style.strikeOut);
  EXPECT_EQ(style.size, 180);
  EXPECT_EQ(style.color, 255u);
  EXPECT_EQ(style.faceName, QStringLiteral("Arial"));

  // Eight parts (a comma in the face name) give the defaults.
  ParseFontStyleString(QStringLiteral("1,1,1,1,180,255,A,B"), style);
  // The style still holds bold and Arial from the first parse, so these checks show that the
  // defaults replace old values.
  EXPECT_FALSE(style.bold);
  EXPECT_EQ(style.size, 200);
  EXPECT_EQ(style.color, 0u);
  EXPECT_EQ(style.faceName, QStringLiteral("宋体"));
}

TEST(FontStyle, OutOfRangeValuesAreLogged) {
  ScopedDataFolder data;
  SessionPaths::SetAccount(QStringLiteral("acc"));
  ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  OpenLogFile();

  FontStyle style;
  // Both values sit on their limits: size 330 and a face name of 31 characters are still accepted.
  ParseFontStyleString(QStringLiteral("0,0,0,0,330,1,") + QString(31, u'x'), style);
  EXPECT_EQ(style.size, 330);
  EXPECT_EQ(style.faceName, QString(31, u'x'));
  // One step past both limits. The size becomes 195, not the 200 used for a wrong number of parts,
  // and the face name goes back to the default. The colour keeps its digits, so "12a3" gives 123.
  ParseFontStyleString(QStringLiteral("0,0,0,0,331,12a3,") + QString(32, u'x'), style);
  EXPECT_EQ(style.size, 195);
  EXPECT_EQ(style.color, 123u);
  EXPECT_EQ(style.faceName, QStringLiteral("宋体"));
  CloseLogFile();

  QFile file(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Skips the two bytes of the mark and halves the rest, as fromUtf16 counts 16-bit units.
  const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                         (bytes.size() - 2) / 2);
  // One of each: the string at the limits must add no message.
  EXPECT_EQ(log.count(QStringLiteral("字体大小解析不对\r\n")), 1);
  EXPECT_EQ(log.count(QStringLiteral("字体样式解析不对\r\n")), 1);
  SessionPaths::SetAccount(QString());
}

}  // namespace
