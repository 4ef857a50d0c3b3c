/*
 * Follows mentions along their whole path: typed text is split into a stored text without the
 * names and a list of positions with contact ids, that list is written as a short text and read
 * back, and links are put into the stored text when it is shown. Positions count in the stored
 * text, not in the typed one, so a list fits only the text it was extracted with. Names for
 * display come from the registered contact directory, not from the candidates.
 */
#include <gtest/gtest.h>

#include "FeedTestPeople.h"
#include "MentionText.h"

using namespace Qt::StringLiterals;

namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Reduces mentions to position and contact id, the two values that the at-id text carries.
Pairs PairsOf(const std::vector<MentionRef>& mentions) {
  Pairs pairs;
  for (const MentionRef& mention : mentions)
    pairs.emplace_back(mention.position, mention.contactid);
  return pairs;
}

const std::vector<MentionCandidate> kCandidates = {{7, u"Bob"_s}, {9, u"Al"_s}, {11, u"Bo"_s}};

TEST(MentionText, ExtractsTheTypedMentionsOfATable) {
  // In the first row "hi " stays before the first mention, hence position 3; " said " adds 6,
  // hence 9 for the second, although its at sign was typed at 13.
  struct Case {
    const char* what;
    QString typed;
    QString stored;
    Pairs mentions;
  } cases[] = {
      {"two mentions", u"hi @Bob said @Al"_s, u"hi  said "_s, {{3, 7}, {9, 9}}},
      {"a name running into the next at sign", u"@Bob@Al"_s, u"@Bob"_s, {{4, 9}}},
      {"an unknown name", u"hi @Carol there"_s, u"hi @Carol there"_s, {}},
      {"an at sign before a blank", u"mail @ home"_s, u"mail @ home"_s, {}},
      {"an at sign at the end", u"see @"_s, u"see @"_s, {}},
      {"names are case-sensitive and whole", u"@bob @Bobby"_s, u"@bob @Bobby"_s, {}},
      {"the first candidate of that exact name", u"@Bo x"_s, u" x"_s, {{0, 11}}},
      {"no at sign", u"plain 中文"_s, u"plain 中文"_s, {}},
  };
  for (const Case& c : cases) {
    std::vector<MentionRef> mentions;
    EXPECT_EQ(ExtractMentions(c.typed, kCandidates, mentions), c.stored) << c.what;
    EXPECT_EQ(PairsOf(mentions), c.mentions) << c.what;
  }
}

TEST(MentionText, KeepsTheEleventhAndLaterMentionsAsTypedText) {
  QString typed;
  for (int i = 0; i < 12; ++i)
    typed += u"@Al "_s;
  std::vector<MentionRef> mentions;
  const QString stored = ExtractMentions(typed, kCandidates, mentions);
  // Each of the ten mentions taken leaves the blank after it, so the positions run from 0 to 9.
  // The assertion ends the test on a wrong size, before back() could read an empty list.
  ASSERT_EQ(mentions.size(), kMaxMentions);
  EXPECT_EQ(stored, QString(10, u' ') + u"@Al @Al "_s);
  EXPECT_EQ(mentions.back().position, 9);
}

TEST(MentionText, AtIdTextRoundTripsAndRendersTheMentionsBackInPlace) {
  FeedTestPeople people;
  people.Add(7, u"Bob"_s);
  people.Add(9, u"Al"_s);
  std::vector<MentionRef> extracted;
  const QString stored = ExtractMentions(u"hi @Bob said @Al"_s, kCandidates, extracted);
  const QString atId = FormatMentions(extracted);
  EXPECT_EQ(atId, u"3,7;9,9;"_s);
  std::vector<MentionRef> parsed;
  ParseMentions(atId, parsed);
  EXPECT_EQ(PairsOf(parsed), (Pairs{{3, 7}, {9, 9}}));
  // The at-id text holds only numbers, so the names in these links are looked up by id.
  EXPECT_EQ(MakeMentionLink(stored, MentionLinks::Inert, parsed),
            u"hi&nbsp;<a href=\"\" onclick=\"donothing();return false\" id=\"userid_7\">@Bob</a>"
            "&nbsp;said&nbsp;<a href=\"\" onclick=\"donothing();return false\" "
            "id=\"userid_9\">@Al</a>"_s);
  EXPECT_EQ(MakeMentionLink(u"x"_s, MentionLinks::PersonalPage, {{0, 7, {}}}),
            u"<a href=\"pqfeed://page?navigatetype=1&amp;pagetype=1&amp;clickname=7\" "
            "id=\"userid_7\">@Bob</a>x"_s);
}

TEST(MentionText, ParsesAtIdTextsOfEveryShape) {
  // Empty pieces are skipped, the last piece needs no semicolon, a number ends at the first other
  // character, and a missing id is read as 0.
  struct Case {
    QString atId;
    Pairs mentions;
  } cases[] = {
      {u""_s, {}},          {u";;"_s, {}},
      {u"3,7"_s, {{3, 7}}}, {u"3,7x;12,40;"_s, {{3, 7}, {12, 40}}},
      {u"5"_s, {{5, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<MentionRef> mentions;
    ParseMentions(c.atId, mentions);
    EXPECT_EQ(PairsOf(mentions), c.mentions) << c.atId.toStdString();
  }
}

TEST(MentionText, EscapesTheTextAroundMentionsAndPutsAFarPositionAfterTheText) {
  FeedTestPeople people;
  people.Add(7, u"<b>Bob</b>"_s);
  const QString anchor =
      u"<a href=\"\" onclick=\"donothing();return false\" id=\"userid_7\">@&lt;b&gt;Bob&lt;/b&gt;</a>"_s;
  EXPECT_EQ(MakeMentionLink(u"a<b"_s, MentionLinks::Inert, {{1, 7, {}}}),
            u"a"_s + anchor + u"&lt;b"_s);
  // Position 40 in a text of length 2 counts as its end, so the mention is kept.
  EXPECT_EQ(MakeMentionLink(u"ab"_s, MentionLinks::Inert, {{40, 7, {}}}), u"ab"_s + anchor);
  // A position before an earlier one repeats no text.
  EXPECT_EQ(MakeMentionLink(u"abc"_s, MentionLinks::Inert, {{2, 7, {}}, {1, 7, {}}}),
            u"ab"_s + anchor + anchor + u"c"_s);
  // Without mentions the text is escaped by FeedTextHtml, never passed on as markup.
  EXPECT_EQ(FeedTextHtml(u"<script>x</script>"_s, {}, MentionLinks::Inert),
            u"&lt;script&gt;x&lt;/script&gt;"_s);
  // An unknown contact gives an anchor without a name.
  EXPECT_EQ(FeedTextHtml(u"x"_s, u"0,99;"_s, MentionLinks::Inert),
            u"<a href=\"\" onclick=\"donothing();return false\" id=\"userid_99\">@</a>x"_s);
}

}  // namespace
