// The find dialog's rules as tables: what each kind of search shows, the highlighted runs of a
// name, the pages and their buttons, the status line and the second line of a person.

#include <gtest/gtest.h>

#include "ContactInfo.h"
#include "Search2Rules.h"
#include "WcagContrast.h"

namespace {

// Short names keep the tables below readable while the expected colours still follow the dialog's
// own constants.
constexpr COLORREF kRed = kFindKeywordColor;
constexpr COLORREF kBlack = kFindBlackColor;
constexpr COLORREF kGrey = kSecondaryTextColor;

}  // namespace

// The grey runs of a result (an id, the second line of a person) read at 4.5:1 or more on the
// dialog's white.
TEST(Search2Rules, GreyRunsReadOnTheDialogsWhite) {
  const QColor white(255, 255, 255);
  // Black and the keyword's red are held to the same limit as grey, as all three appear on the
  // same white.
  EXPECT_GE(ContrastRatio(ColorFromRef(kGrey), white), 4.5);
  EXPECT_GE(ContrastRatio(ColorFromRef(kBlack), white), 4.5);
  EXPECT_GE(ContrastRatio(ColorFromRef(kRed), white), 4.5);
}

TEST(Search2Rules, EachKindHasItsTabLabelPlaceholderTextsAndPlaces) {
  // One expected row for each kind, with the columns in the order of the checks below. Only groups
  // have a waiting text, because only their search waits for an answer. In every row hintX is 25
  // less than x, for example 201 and 176.
  struct Row {
    int tab;
    const char16_t* label;
    const char16_t* placeholder;
    const char16_t* noResult;
    const char16_t* waiting;
    int x;
    int hintX;
  };
  const Row rows[] = {
      {5, u"联系人", u"请输入联系人姓名/帐号", u"没有找到符合搜索条件的联系人！", u"", 201, 176},
      {7, u"部门", u"请输入部门名称", u"没有找到符合搜索条件的部门或者部门内部无任何成员！", u"",
       141, 116},
      {13, u"群", u"请输入完整的群名称或群ID", u"没有找到符合搜索条件的群！",
       u"正在努力搜索，请耐心等待...", 213, 188},
  };
  // The index is the kind itself: 0 for people, 1 for departments, 2 for groups. The rows above
  // must keep that order, which is also the one SwitchKind uses.
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    const FindKindFace& face = FindKindFaces()[static_cast<std::size_t>(kind)];
    const Row& row = rows[kind];
    EXPECT_EQ(face.tabId, row.tab);
    EXPECT_EQ(face.label, QString::fromUtf16(row.label));
    EXPECT_EQ(face.placeholder, QString::fromUtf16(row.placeholder));
    EXPECT_EQ(face.noResult, QString::fromUtf16(row.noResult));
    EXPECT_EQ(face.waiting, QString::fromUtf16(row.waiting));
    EXPECT_EQ(face.statusX, row.x);
    EXPECT_EQ(face.hintX, row.hintX);
  }
}

// The argument tells whether the cell shows a group. The first three parts are shared, and the
// last three are exclusive: two actions for a person, one for a group.
TEST(Search2Rules, APersonsCellOffersFriendAndMessageAGroupsCellJoin) {
  // picture, name, second line, add friend, send a message, join
  EXPECT_EQ(FindCellVisibleParts(false),
            (std::array<bool, 6>{true, true, true, true, true, false}));
  EXPECT_EQ(FindCellVisibleParts(true),
            (std::array<bool, 6>{true, true, true, false, false, true}));
}

TEST(Search2Rules, TheKeywordIsHighlightedIgnoringCaseWithoutOverlaps) {
  // A run is its text, its colour and a third value that is 2 for the keyword and 1 for the rest.
  // The grey flag changes only the colour of the rest, never that of the keyword.
  struct Case {
    const char* name;
    QString text;
    QString keyword;
    bool grey;
    std::vector<FindTextRun> runs;
  };
  // Runs keep the text's own spelling: "li" in "Li Lei LI" matches at 0 and 7 and yields "Li" and
  // "LI". After a match the search goes on behind it, so "aaa" with "aa" gives one match and a
  // single "a" left over. An empty keyword gives one plain run and an empty text gives no run.
  const Case cases[] = {
      {"lower keyword, mixed case text",
       QStringLiteral("Li Lei LI"),
       QStringLiteral("li"),
       false,
       {{QStringLiteral("Li"), kRed, 2},
        {QStringLiteral(" Lei "), kBlack, 1},
        {QStringLiteral("LI"), kRed, 2}}},
      {"occurrences do not overlap",
       QStringLiteral("aaa"),
       QStringLiteral("aa"),
       false,
       {{QStringLiteral("aa"), kRed, 2}, {QStringLiteral("a"), kBlack, 1}}},
      {"grey rest",
       QStringLiteral("(123)"),
       QStringLiteral("2"),
       true,
       {{QStringLiteral("(1"), kGrey, 1},
        {QStringLiteral("2"), kRed, 2},
        {QStringLiteral("3)"), kGrey, 1}}},
      {"no occurrence",
       QStringLiteral("李明"),
       QStringLiteral("王"),
       false,
       {{QStringLiteral("李明"), kBlack, 1}}},
      {"empty keyword",
       QStringLiteral("李明"),
       QString(),
       true,
       {{QStringLiteral("李明"), kGrey, 1}}},
      {"whole text",
       QStringLiteral("李"),
       QStringLiteral("李"),
       false,
       {{QStringLiteral("李"), kRed, 2}}},
      {"empty text", QString(), QStringLiteral("li"), false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HighlightRuns(c.text, c.keyword, c.grey), c.runs) << c.name;
}

TEST(Search2Rules, PagesHoldNineResultsAndTheirButtonsFollowThePage) {
  // The counts sit on both sides of each page boundary: 9 results still fit one page and 10 need
  // two, 18 fit two and 19 need three. No results count as one page, so the page text never reads
  // "1/0".
  const std::pair<std::size_t, int> counts[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {18, 2}, {19, 3}};
  for (const auto& [results, pages] : counts)
    EXPECT_EQ(FindPageCount(results), pages) << results;

  // Pages are counted from 0. The first button is on when page is above 0, the second when page +
  // 1 is below pages. Page 1 of 3 has both, page 2 of 3 only the first.
  struct Case {
    int page;
    int pages;
    FindPageButtons buttons;
  };
  const Case cases[] = {
      {0, 1, {false, false}}, {0, 2, {false, true}}, {1, 2, {true, false}},
      {1, 3, {true, true}},   {2, 3, {true, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindPageButtonStates(c.page, c.pages), c.buttons) << c.page << "/" << c.pages;

  // The page passed in counts from 0 but the text counts from 1, so page 1 of 2 reads "2/2".
  EXPECT_EQ(FindPageTextRuns(1, 2),
            (std::vector<FindTextRun>{{QStringLiteral("当前第 "), kBlack, 1},
                                      {QStringLiteral("2/2"), kBlack, 2},
                                      {QStringLiteral(" 页"), kBlack, 1}}));
  EXPECT_EQ(FindCaptionRuns(QStringLiteral("李")),
            (std::vector<FindTextRun>{{QStringLiteral("查找："), kBlack, 1},
                                      {QStringLiteral("李"), kRed, 2}}));
}

TEST(Search2Rules, TheStatusLineShowsTheKindsTextOnlyAfterASearchWithoutResults) {
  // An empty keyword means that nothing was searched yet. The wait matters for groups alone: above
  // 0 the answer is still awaited, 0 means the time ran out, and -1 means the answer came.
  struct Case {
    const char* name;
    int kind;
    bool haveResults;
    QString keyword;
    int waitSeconds;
    FindStatusLine line;
  };
  const QString people = QStringLiteral("没有找到符合搜索条件的联系人！");
  const QString departments = QStringLiteral("没有找到符合搜索条件的部门或者部门内部无任何成员！");
  const QString groups = QStringLiteral("没有找到符合搜索条件的群！");
  const QString waiting = QStringLiteral("正在努力搜索，请耐心等待...");
  const QString keyword = QStringLiteral("x");
  // An empty line stands for a hidden one. The last value is true only in the two waiting rows;
  // the rows with a no-result text leave it false. With 1 second left the waiting text still
  // shows, and at 0 it gives way.
  const Case cases[] = {
      {"not searched yet", 0, false, QString(), 0, {}},
      {"results", 0, true, keyword, 0, {}},
      {"no person", 0, false, keyword, 0, {true, people, 201, 176}},
      {"no department", 1, false, keyword, 0, {true, departments, 141, 116}},
      {"people do not wait", 0, false, keyword, 30, {true, people, 201, 176}},
      {"group search waiting", 2, false, keyword, 30, {true, waiting, 213, 188, true}},
      {"last second of waiting", 2, false, keyword, 1, {true, waiting, 213, 188, true}},
      {"countdown ran out", 2, false, keyword, 0, {true, groups, 213, 188}},
      {"answered without groups", 2, false, keyword, -1, {true, groups, 213, 188}},
      {"groups found", 2, true, keyword, -1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindStatusLineFor(c.kind, c.haveResults, c.keyword, c.waitSeconds), c.line) << c.name;
}

TEST(Search2Rules, TheSecondLineIsTheAccountOrTheFirstSignInNameWithTheKeyword) {
  // The names are tried in the order bound e-mail, bound mobile, login name. For a mail-address
  // account none of them is looked at, and the account itself is the line.
  ContactInfo person;
  person.m_strAccount = QStringLiteral("li@demo.pelquardo");
  person.EditDetails().m_strBoundEmail = QStringLiteral("LI@mail.example");
  person.EditDetails().m_strBoundMobile = QStringLiteral("13900000001");
  person.EditDetails().m_strLoginName = QStringLiteral("lilei");
  // The cases still expect person to have its e-mail, so clearing it in the copy must not reach
  // the original.
  ContactInfo noMail = person;
  noMail.EditDetails().m_strBoundEmail.clear();
  struct Case {
    const char* name;
    // A reference, so both contacts have to outlive the table. They are locals declared before it.
    const ContactInfo& contact;
    bool mailAccount;
    QString keyword;
    QString line;
  };
  // The keyword 139 is missing from the e-mail but present in 13900000001, so the mobile wins. For
  // "li" both the e-mail and the mobile fail and "lilei" is taken. This comparison respects case,
  // unlike the highlighting of names. If no name holds the keyword, the first non-empty one is
  // used.
  const Case cases[] = {
      {"mail-address account", person, true, QStringLiteral("139"), person.m_strAccount},
      {"mobile holds the keyword", person, false, QStringLiteral("139"),
       person.Details().m_strBoundMobile},
      {"case-sensitive: li is not in LI@", person, false, QStringLiteral("li"),
       person.Details().m_strLoginName},
      {"no name holds it: the first", person, false, QStringLiteral("王"),
       person.Details().m_strBoundEmail},
      {"the first that is not empty", noMail, false, QStringLiteral("王"),
       noMail.Details().m_strBoundMobile},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindSecondLine(c.contact, c.mailAccount, c.keyword), c.line) << c.name;
}
