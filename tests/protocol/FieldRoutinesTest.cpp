/*
 * Checks the routines that read and write packet fields through a cursor and a count of bytes
 * left, and the text conversions between UTF-8 and QString. Cursor and count move together when a
 * field succeeds and stay put when it fails, which the tests check after both outcomes. Decimal
 * fields and UTF-8 decoding are compared with Qt's own results for the same bytes, so for them
 * Qt's behaviour is the rule and the tables only supply input.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <QStringDecoder>

#include "FieldRoutines.h"
#include "TextConversions.h"

namespace {

// The three characters take three bytes each and the NUL one more, hence 10. With room for 9 the
// text alone would fit, and the call still has to refuse it.
TEST(FieldRoutines, AppendUtf8NeedsRoomForTheTextAndItsNul) {
  const QString chinese = QStringLiteral("中文字");
  EXPECT_EQ(Utf8Length(chinese), 10u);
  EXPECT_EQ(Utf8Length(QString()), 1u);

  std::array<std::uint8_t, 16> buffer{};
  // A filler other than 0 shows two things: the refused call wrote nothing to the first byte, and
  // the 0 found later at index 9 was written as the terminator.
  buffer.fill(0xEE);
  std::uint8_t* cursor = buffer.data();
  std::size_t room = 9;
  EXPECT_FALSE(AppendUtf8(chinese, cursor, room));
  EXPECT_EQ(cursor, buffer.data());
  EXPECT_EQ(room, 9u);
  EXPECT_EQ(buffer[0], 0xEE);

  room = 10;
  EXPECT_TRUE(AppendUtf8(chinese, cursor, room));
  EXPECT_EQ(cursor, buffer.data() + 10);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(buffer[9], 0);
  EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(buffer.data())), chinese);

  // An unpaired surrogate cannot be converted.
  cursor = buffer.data();
  room = 16;
  EXPECT_FALSE(AppendUtf8(QString(QChar(0xD800)), cursor, room));
  EXPECT_EQ(room, 16u);
}

// Failing reads set the output to 0 but leave cursor and count alone, so the caller can go on from
// the same place. The starting value 7 makes that reset visible.
TEST(FieldRoutines, NumbersAreBigEndianAndBoundedByTheRemainingCount) {
  const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  const std::uint8_t* cursor = bytes;
  std::size_t remaining = sizeof bytes;
  std::uint32_t u32 = 7;
  ASSERT_TRUE(ReadU32(u32, remaining, cursor));
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(remaining, 1u);

  std::uint16_t u16 = 7;
  EXPECT_FALSE(ReadU16(u16, remaining, cursor));
  EXPECT_EQ(u16, 0);
  EXPECT_EQ(cursor, bytes + 4);

  cursor = bytes;
  // The array still holds five bytes; only the count says three. The read must obey the count, and
  // the two-byte read after it succeeds from the unmoved cursor.
  remaining = 3;
  u32 = 7;
  EXPECT_FALSE(ReadU32(u32, remaining, cursor));
  EXPECT_EQ(u32, 0u);
  EXPECT_EQ(cursor, bytes);
  EXPECT_EQ(remaining, 3u);
  ASSERT_TRUE(ReadU16(u16, remaining, cursor));
  EXPECT_EQ(u16, 0x1234);

  // Four and two bytes fill the array exactly, so the third append has no room left and must
  // change nothing.
  std::array<std::uint8_t, 6> out{};
  std::uint8_t* write = out.data();
  std::size_t room = out.size();
  EXPECT_TRUE(AppendU32(0xA1B2C3D4, write, room));
  EXPECT_TRUE(AppendU16(0x0102, write, room));
  EXPECT_FALSE(AppendU16(0x0304, write, room));
  EXPECT_EQ(out, (std::array<std::uint8_t, 6>{0xA1, 0xB2, 0xC3, 0xD4, 0x01, 0x02}));
}

// The length says how far the cursor moves, the first NUL only where the text ends: with length 6,
// "abc", a NUL and "xy" give "abc" and an advance of 6. A failed read moves nothing.
TEST(FieldRoutines, ReadUtf8Field) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t length;
    bool ok;
    QString text;
    std::size_t advance;
  };
  const Case cases[] = {
      {"stops at NUL, advances by length", {'a', 'b', 'c', 0, 'x', 'y', 'z'}, 6, true, "abc", 6},
      {"no NUL within length", {'a', 'b', 'c', 'd'}, 3, true, "abc", 3},
      {"length 0", {'a'}, 0, true, "", 0},
      {"UTF-8", {0xE4, 0xB8, 0xAD, 0}, 4, true, QStringLiteral("中"), 4},
      {"beyond what arrived", {'a', 'b'}, 3, false, "", 0},
      {"invalid UTF-8", {0xE4, 0xB8, 0x41, 0}, 4, false, "", 0},
      {"truncated UTF-8", {0xE4, 0xB8}, 2, false, "", 0},
  };
  for (const auto& c : cases) {
    const std::uint8_t* cursor = c.bytes.data();
    std::size_t remaining = c.bytes.size();
    // Old content must not survive in either case; a failed read leaves an empty string behind.
    QString out = QStringLiteral("old");
    EXPECT_EQ(ReadUtf8Field(c.length, cursor, remaining, out), c.ok) << c.name;
    EXPECT_EQ(out, c.text) << c.name;
    EXPECT_EQ(cursor, c.bytes.data() + c.advance) << c.name;
    EXPECT_EQ(remaining, c.bytes.size() - c.advance) << c.name;
  }
}

// A decimal field reads as the text field's trimmed text through QString::toDouble would.
TEST(FieldRoutines, ReadDecimalFieldAgreesWithTheStringClass) {
  // Covers plain numbers, blanks around them, values too large or too small for a double, forms a
  // parser may wrongly accept and malformed UTF-8. The literal before 7.25 is split because the
  // digit 7 would otherwise be read as part of the hex escape.
  const std::string texts[] = {
      "116.397128", "39.916527", "-39.25", "0", "-0", "0.0", "007.50", " 12.5 ", "\t\r\n3\v\f",
      "123456789012345678901234567890", "0.1", "2.2250738585072014e-308", "1.7976931348623157",
      "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "00000000000000000000000000000000000000000000000000000000000000000",
      "9" + std::string(400, '9'), "0." + std::string(400, '0') + "1",
      "1e5", "1E-3", "+4.5", "5.", ".5", "-", "", " ", "--1", "1-", "1.2.3", "1,5", "12 34",
      "0x10", "inf", "-inf", "nan", "NaN", "abc", "4.5abc", "\xc2\xa0" "7.25", "7.25\xc2\xa0",
      "\xe4\xb8\xad", "1\xe4", "\xe4\xb8\x41"};
  for (const std::string& text : texts) {
    // Digits after the NUL must not join the number: an empty text followed by 99 is still empty.
    for (const bool junkAfterNul : {false, true}) {
      std::vector<std::uint8_t> bytes(text.begin(), text.end());
      bytes.push_back(0);
      if (junkAfterNul) bytes.insert(bytes.end(), {'9', '9'});
      // The second length is one byte more than there is, so both readers have to fail and leave
      // their cursors where they were.
      for (const std::size_t length : {bytes.size(), bytes.size() + 1}) {
        const std::uint8_t* plainCursor = bytes.data();
        std::size_t plainRemaining = bytes.size();
        QString plainText;
        const bool plainOk = ReadUtf8Field(length, plainCursor, plainRemaining, plainText);
        bool number = false;
        // The expected value: the text field is read, trimmed and converted by Qt. Text that is no
        // number, such as "abc", counts as 0.0 although the field itself was read successfully.
        const double plain = plainOk ? plainText.trimmed().toDouble(&number) : 0.0;
        const std::uint8_t* cursor = bytes.data();
        std::size_t remaining = bytes.size();
        double value = -1;
        const bool ok = ReadDecimalField(length, cursor, remaining, value);
        const std::string name = "\"" + text + "\" length " + std::to_string(length);
        EXPECT_EQ(ok, plainOk) << name;
        // Compares bits because == would treat -0.0 and 0.0 as equal and a NaN as different from
        // itself.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
                  std::bit_cast<std::uint64_t>(number ? plain : 0.0))
            << name << ": " << value << " against " << plain;
        EXPECT_EQ(cursor, plainCursor) << name;
        EXPECT_EQ(remaining, plainRemaining) << name;
      }
    }
  }
}

// Both directions return no value when the input is malformed: a lone surrogate one way, an
// overlong or cut-off sequence the other.
TEST(TextConversions, StrictUtf8BothWays) {
  EXPECT_EQ(WideToMultiByte(QStringLiteral("a中")), std::string("a\xE4\xB8\xAD"));
  EXPECT_FALSE(WideToMultiByte(QString(QChar(0xDC00))));
  EXPECT_EQ(Utf8ToWide("a\xE4\xB8\xAD"), QStringLiteral("a中"));
  EXPECT_FALSE(Utf8ToWide("\xC0\x80"));
  EXPECT_FALSE(Utf8ToWide("\xE4\xB8"));
}

// The conversion gives what the string class's own strict decoder gives, failing where it
// reports an error, and keeps no room beyond the characters (a Chinese text is a third of its
// bytes).
TEST(TextConversions, Utf8ToWideIsThePlainDecodingSizedToItsCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const auto Repeated = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  // The NUL case needs its explicit length, or the string would end at the NUL. The long case is
  // 300 + 600 = 900 bytes that become 500 characters. "a\x80" is kept apart from "b" because b is
  // a hex digit and would extend the escape.
  const Case cases[] = {
      {"empty", ""},
      {"ASCII", "plain ascii text"},
      {"a NUL inside", std::string("a\0b", 3)},
      {"Chinese", "\xE5\xBC\xA0\xE4\xBC\x9F\xE7\xA0\x94\xE5\x8F\x91\xE9\x83\xA8"},
      {"mixed", "li.wei@\xE5\x85\xAC\xE5\x8F\xB8.cn"},
      {"four-byte", "\xF0\x9F\x98\x80x\xF0\xA0\x80\x80"},
      {"longer than the stack scratch", std::string(300, 'a') + Repeated("\xE4\xB8\xAD", 200)},
      {"overlong", "\xC0\x80"},
      {"cut off", "ab\xE4\xB8"},
      {"lone continuation", "a\x80" "b"},
      {"encoded surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"invalid byte", "a\xFF"},
  };
  for (const Case& c : cases) {
    // Stateless makes the decoder report a sequence cut off at the end as an error at once,
    // instead of holding it back for a further call.
    QStringDecoder plain(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString expected = plain.decode(QByteArrayView(c.bytes.data(), c.bytes.size()));
    const std::optional<QString> text = Utf8ToWide(c.bytes);
    ASSERT_EQ(text.has_value(), !plain.hasError()) << c.name;
    if (!text) continue;
    EXPECT_EQ(*text, expected) << c.name;
    // Capacity equal to size shows that no room sized for the bytes is kept: "\xE4\xB8\xAD" is
    // three bytes but one character.
    EXPECT_EQ(text->capacity(), text->size()) << c.name;
  }
}

// Empty pieces at the front and in the middle are kept, but a separator at the end adds none: "a,"
// gives only "a". An empty text still gives one empty piece.
TEST(TextConversions, SplitStringByText) {
  struct Case {
    QString text;
    QStringList pieces;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}}, {",a", {"", "a"}}, {"a,", {"a"}},
      {"a,,b", {"a", "", "b"}},   {"abc", {"abc"}},  {"", {""}},
  };
  for (const auto& c : cases) {
    // The entry already in the list must stay in front, since the pieces are appended and do not
    // replace it.
    QStringList list{"keep"};
    SplitStringByText(c.text, u',', list);
    EXPECT_EQ(list, QStringList{"keep"} + c.pieces) << c.text.toStdString();
  }
}

TEST(TextConversions, StripBom) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> result;
  };
  // A marker counts only at the start and only when complete: FF FE after 'a' stays, and so do the
  // first two bytes of the three-byte UTF-8 marker.
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 'a', 'b'}, {'a', 'b'}},
      {{0xFF, 0xFE, 'a', 0}, {'a', 0}},
      {{0xFE, 0xFF, 0, 'a'}, {0, 'a'}},
      {{'a', 0xFF, 0xFE}, {'a', 0xFF, 0xFE}},
      {{0xEF, 0xBB}, {0xEF, 0xBB}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> buffer = c.bytes;
    // The extra byte is not 0, so a 0 found behind the shortened text was put there by StripBom.
    buffer.push_back(0x55);  // room for the NUL
    std::size_t length = c.bytes.size();
    StripBom(buffer.data(), length, buffer.size());
    // The length is updated in place, from 5 to 2 in the first case. It is asserted before the
    // bytes are compared, as that comparison relies on it.
    ASSERT_EQ(length, c.result.size());
    EXPECT_TRUE(std::equal(c.result.begin(), c.result.end(), buffer.begin()));
    if (length != c.bytes.size()) {
      EXPECT_EQ(buffer[length], 0);
    }
  }
}

}  // namespace
