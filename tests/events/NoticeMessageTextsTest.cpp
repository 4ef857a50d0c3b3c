// The texts of broadcasts, system and OA messages read apart: the system header against what
// arrived, the program version number, whether a system message is for this client (target
// version, expiry, client type), the OA message's four parts and the broadcast's recipients.

#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

#include "NoticeMessageTexts.h"

namespace {

// Builds the bytes of a system header as they arrive: four 32-bit words, most significant byte
// first, then the text. The declared length is its own parameter so that a test can make it
// disagree with the real size; it is written before the text although it is passed after it.
std::vector<std::uint8_t> Header(std::uint32_t version, std::uint32_t expiry, std::uint32_t display,
                                 const QByteArray& text, std::uint32_t declaredLength) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t value : {version, expiry, display, declaredLength}) {
    // Shifts of 24, 16, 8 and 0 turn 0x01020304 into the bytes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

}  // namespace

TEST(NoticeMessageTextsTest, TheSystemHeaderIsReadOnlyWithinWhatArrived) {
  const QByteArray text = QStringLiteral("停机维护").toUtf8();
  auto bytes = Header(0x01020304, 1700000000, 5000, text, static_cast<std::uint32_t>(text.size()));
  bytes.push_back(0);  // the zero byte the connection appends
  const auto header = ParseSystemHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->targetVersion, 0x01020304u);
  EXPECT_EQ(header->expiry, 1700000000u);
  EXPECT_EQ(header->displayValue, 5000u);
  EXPECT_EQ(header->text, QStringLiteral("停机维护"));

  // A text longer than what came, a huge length, a header cut short, nothing.
  EXPECT_FALSE(
      ParseSystemHeader(Header(0, 0, 0, text, static_cast<std::uint32_t>(text.size() + 1))));
  // In 32-bit arithmetic 16 + 0xFFFFFFFF wraps to 15, which would look like a length that fits.
  EXPECT_FALSE(ParseSystemHeader(Header(0, 0, 0, text, 0xFFFFFFFFu)));
  // Sixteen bytes with an empty text are the shortest valid header; one byte less is refused.
  const auto whole = Header(0, 0, 0, {}, 0);
  EXPECT_TRUE(ParseSystemHeader(whole));
  EXPECT_FALSE(ParseSystemHeader(std::span(whole).first(15)));
  EXPECT_FALSE(ParseSystemHeader({}));
}

TEST(NoticeMessageTextsTest, TheProgramVersionNumberPacksThePartsFromTheRight) {
  struct Case {
    const char* text;
    std::uint32_t number;
  };
  // The last part fills the lowest byte and each part to its left the next one up, so "3.4" is 3 *
  // 256 + 4. A part that is not a number counts as 0, and with five parts the leftmost is dropped.
  const Case cases[] = {
      {"1.2.3.4", 0x01020304},
      {" 1 . 2 . 3 . 4 \r\n", 0x01020304},
      {"3.4", 0x0304},
      {"7", 7},
      {"", 0},
      {"1.2.3.x", 0x01020300},
      {"9.1.2.3.4", 0x01020304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProgramVersionNumber(QByteArray(c.text)), c.number);
  }
  // Only the first 255 bytes count: "1.2" cut after "1." reads as 1.0.
  EXPECT_EQ(ProgramVersionNumber(QByteArray(253, ' ') + "1.2"), 0x100u);
}

TEST(NoticeMessageTextsTest, ASystemMessageIsShownOnlyWhenItIsForThisClient) {
  // Being constexpr lets kNow - 1 and its like be narrowed to the 32-bit expiry inside the braces
  // below.
  constexpr std::int64_t kNow = 1700000000;
  struct Case {
    const char* name;
    std::uint32_t target;
    std::uint32_t expiry;
    const char* receivers;
    std::optional<std::uint32_t> version;
    bool shown;
  };
  // The second number in receivers is the client type: 0, 1 or none at all passes, 2 does not. An
  // expiry equal to now still passes. The target must match exactly, so a higher version misses it
  // too, and an unknown version matters only when a target is set.
  const Case cases[] = {
      {"every version, never expires, client type 0", 0, 0, "0,0", 0x01020304, true},
      {"client type 1", 0, 0, "5,1", std::nullopt, true},
      {"client type 2", 0, 0, "0,2", 0x01020304, false},
      {"one receiver", 0, 0, "7", 0x01020304, true},
      {"no receivers", 0, 0, "", 0x01020304, true},
      {"expired", 0, kNow - 1, "0,0", 0x01020304, false},
      {"expires now", 0, kNow, "0,0", 0x01020304, true},
      {"not expired", 0, kNow + 60, "0,0", 0x01020304, true},
      {"target version met", 0x01020304, 0, "0,0", 0x01020304, true},
      {"target version missed", 0x01020304, 0, "0,0", 0x01020305, false},
      {"version file unreadable", 0x01020304, 0, "0,0", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemHeader header;
    header.targetVersion = c.target;
    header.expiry = c.expiry;
    EXPECT_EQ(IsSystemMessageShown(header, c.version, kNow, QString::fromUtf8(c.receivers)),
              c.shown);
  }
}

TEST(NoticeMessageTextsTest, AnOaMessageNeedsThreeSeparatorsAndKeepsTheRestInItsContent) {
  const QChar sep(0x10);
  // arg() replaces every %1, so the text holds four separators; the first three split it and the
  // fourth stays in the content.
  const auto oa = SplitOaText(QStringLiteral("a@b.c%1审批%1请假单%1内容%1还有").arg(sep));
  ASSERT_TRUE(oa);
  EXPECT_EQ(oa->mailAddress, QStringLiteral("a@b.c"));
  EXPECT_EQ(oa->oaName, QStringLiteral("审批"));
  EXPECT_EQ(oa->subject, QStringLiteral("请假单"));
  EXPECT_EQ(oa->content, QStringLiteral("内容%1还有").arg(sep));
  // Empty parts are not an error: three separators alone give four empty parts.
  const auto empty = SplitOaText(QStringLiteral("%1%1%1").arg(sep));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->content.isEmpty());
  EXPECT_FALSE(SplitOaText(QStringLiteral("a%1b%1c").arg(sep)));
  EXPECT_FALSE(SplitOaText({}));
}

TEST(NoticeMessageTextsTest, ABroadcastTextSplitsAtItsFirstLineFeed) {
  const BroadcastText both = SplitBroadcastText(QStringLiteral("1002,1003\n通知\n第二行"));
  EXPECT_EQ(both.ids, QStringLiteral("1002,1003"));
  EXPECT_EQ(both.body, QStringLiteral("通知\n第二行"));
  const BroadcastText bodyOnly = SplitBroadcastText(QStringLiteral("只有正文"));
  EXPECT_TRUE(bodyOnly.ids.isEmpty());
  EXPECT_EQ(bodyOnly.body, QStringLiteral("只有正文"));
}
