/*
 * Checks the functions that join, split, edit and compare lists of ids and texts. The splitters
 * differ in how they treat empty parts and whether they add to the output list, and the tests fix
 * these differences.
 */
#include <gtest/gtest.h>

#include "TextLists.h"

namespace {

using Ids = std::vector<std::int32_t>;

TEST(TextLists, JoinIdList) {
  const std::pair<Ids, const char*> cases[] = {
      {{5, 7, 9}, "5,7,9"}, {{0}, "0"}, {{}, ""}, {{-1, 2147483647}, "-1,2147483647"}};
  for (const auto& [ids, text] : cases) {
    // The old content shows that the output is replaced, even by an empty list.
    QString out = QStringLiteral("old");
    JoinIdList(ids, out);
    EXPECT_EQ(out, QString::fromLatin1(text));
  }
}

TEST(TextLists, SplitIdListSkipsEmptyParts) {
  const std::pair<const char*, Ids> cases[] = {{"1,,2", {1, 2}},
                                               {"3,", {3}},
                                               {"", {}},
                                               {",", {}},
                                               {" 4, x,5", {4, 0, 5}},
                                               {"-6", {-6}},
                                               {"3000000000", {2147483647}}};
  for (const auto& [text, expected] : cases) {
    // The 99 must survive, since results are appended. A part without a number still counts, as 0,
    // and 3000000000 is clamped to the largest 32-bit value.
    Ids ids{99};
    SplitIdList(ids, QString::fromLatin1(text));
    Ids want{99};
    want.insert(want.end(), expected.begin(), expected.end());
    EXPECT_EQ(ids, want) << text;
  }
}

TEST(TextLists, SplitStringListKeepsEmptyParts) {
  QStringList parts;
  SplitStringList(QStringLiteral("a,,b,"), parts);
  EXPECT_EQ(parts, (QStringList{"a", "", "b", ""}));
  // An empty text adds no part, so the four from the first call remain.
  SplitStringList(QString(), parts);
  EXPECT_EQ(parts.size(), 4);
}

// Removes just the first match together with its comma: "5,6,5" without 5 becomes "6,5". An id
// that is absent leaves the text unchanged.
TEST(TextLists, RemoveIdFromList) {
  const std::tuple<std::int32_t, const char*, const char*> cases[] = {
      {5, "5,6,5", "6,5"}, {7, "5,6,5", "5,6,5"}, {3, "3,", ""}, {6, "5,6", "5"}};
  for (const auto& [id, list, expected] : cases) {
    QString text = QString::fromLatin1(list);
    RemoveIdFromList(id, text);
    EXPECT_EQ(text, QString::fromLatin1(expected));
  }
}

// Unlike SplitStringList, this splitter drops empty parts, both in the middle and at the end.
TEST(TextLists, GeneralSplitter) {
  QStringList parts;
  SplitString(QStringLiteral("a;b;;c"), QStringLiteral(";"), parts);
  EXPECT_EQ(parts, (QStringList{"a", "b", "c"}));
  parts.clear();
  SplitString(QStringLiteral("a;b;"), QStringLiteral(";"), parts);
  EXPECT_EQ(parts, (QStringList{"a", "b"}));

  Ids values;
  SplitStringToInts(QStringLiteral("10|x|20"), QStringLiteral("|"), values);
  EXPECT_EQ(values, (Ids{10, 0, 20}));
}

// Order does not matter but the number of repeats does: {1, 1, 2} and {1, 2, 2} have the same size
// and the same distinct values, yet differ.
TEST(TextLists, SameIdSets) {
  using U = std::vector<std::uint32_t>;
  EXPECT_TRUE(SameIdSets(U{1, 2, 2}, U{2, 1, 2}));
  EXPECT_FALSE(SameIdSets(U{1, 2}, U{1, 2, 2}));
  EXPECT_FALSE(SameIdSets(U{1, 1, 2}, U{1, 2, 2}));
  EXPECT_TRUE(SameIdSets(U{}, U{}));
}

}  // namespace
