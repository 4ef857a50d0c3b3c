/*
 * Checks how the address of a page link becomes a typed command, and how the page state turns a
 * wish for more items into a request. The parser is given the kind of page the address came from,
 * since one address can be a command on the detail page and nothing on a list page, or the
 * reverse. It yields a whole command or no value at all; number fields that a command does not use
 * keep their defaults, which the tables spell out. The page state is tested apart from the parser
 * and shares only the page type numbers with it.
 */
#include <gtest/gtest.h>

#include "FeedLinks.h"
#include "FeedPageState.h"
#include "PageCommand.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = PageCommandKind;

// Addresses count as coming from a list page unless a test says otherwise, so a call without a
// source also checks the list page's rules.
std::optional<PageCommand> Parse(const QString& address, PageSource source = PageSource::ListPage) {
  return ParsePageCommand(QUrl(address), source);
}

// Ends in an ampersand so that rows can append their parameters directly. Rows about the scheme or
// navigatetype itself write the whole address instead.
const QString kBase = u"pqfeed://page?navigatetype=1&"_s;

TEST(PageCommand, GivesNothingForAddressesThatAreNoCommands) {
  // Most rows spoil one thing in an address that is otherwise a command, so that a single rule
  // must refuse it. The sub-type 5 row, for example, is accepted below when it comes from the
  // detail page, and commentid=-3 fails where commentid=0 passes.
  const QString addresses[] = {
      u"file:///x/shouye.html?navigatetype=1&pagetype=1&LoadMore"_s,  // not the command scheme
      u"https://example.com/?navigatetype=1&pagetype=3&subtype=2&commentid=4"_s,
      u"pqfeed://page"_s,                                     // no query
      u"pqfeed://page?pagetype=1&LoadMore"_s,                 // no navigatetype
      u"pqfeed://page?navigatetype=2&pagetype=1&LoadMore"_s,  // another navigatetype
      kBase + u"pagetype=5&LoadMore"_s,                       // no such page type
      kBase + u"pagetype=1"_s,                                // no command
      kBase + u"pagetype=1&xLoadMore"_s,                      // keys are matched whole
      kBase + u"pagetype=3&subtype=2&commentid=abc"_s,        // letters for the number
      kBase + u"pagetype=3&subtype=2&commentid=12abc"_s,      // a number must be whole
      kBase + u"pagetype=3&subtype=2&commentid=-3"_s,         // below 0
      kBase + u"pagetype=3&subtype=2"_s,                      // without the key
      kBase + u"pagetype=3&subtype=3&text=hello"_s,           // a comment without its item
      kBase +
          u"pagetype=3&subtype=1&dongtaiid=4&replyid=2&text=x"_s,  // a reply without its comment
      kBase + u"pagetype=3&subtype=6&dongtaiid=4"_s,               // no such sub-type
      kBase + u"pagetype=3&subtype=5&dongtaiid=4"_s,  // only the detail page deletes so
      kBase + u"pagetype=2&clickname=bob"_s,
  };
  for (const QString& address : addresses)
    EXPECT_FALSE(Parse(address).has_value()) << address.toStdString();
}

TEST(PageCommand, ReadsTheListPagesCommands) {
  // A number that the address does not give stays at -1. It cannot be 0, because commentid=0 is a
  // valid number, as the DeleteComment row shows. An empty text parameter still makes a Comment,
  // with an empty text.
  struct Case {
    QString address;
    Kind kind;
    int pageType;
    std::int32_t itemSid, replyId, commentId;
    QString text;
  } cases[] = {
      {kBase + u"pagetype=1&LoadMore"_s, Kind::LoadMore, 1, -1, -1, -1, {}},
      {kBase + u"pagetype=2&LoadMore"_s, Kind::LoadMore, 2, -1, -1, -1, {}},
      {kBase + u"pagetype=4&LoadMore"_s, Kind::LoadMore, 4, -1, -1, -1, {}},
      // The text is decoded whole: the blank, CJK and "&" survive, and nothing is cut.
      {kBase + u"pagetype=3&subtype=3&dongtaiid=12&text=hello%20world%20%E4%B8%AD%26%3D"_s,
       Kind::Comment, 3, 12, -1, -1, u"hello world 中&="_s},
      {kBase + u"pagetype=3&subtype=3&dongtaiid=12&text="_s, Kind::Comment, 3, 12, -1, -1, {}},
      {kBase + u"pagetype=3&subtype=1&dongtaiid=12&replyid=7&commentid=30&text=ok"_s, Kind::Reply,
       3, 12, 7, 30, u"ok"_s},
      {kBase + u"pagetype=3&subtype=2&commentid=0"_s, Kind::DeleteComment, 3, -1, -1, 0, {}},
      // "%2520" is a percent sign and 20, not a blank.
      {kBase + u"pagetype=4&search=a%2520b"_s, Kind::Search, 4, -1, -1, -1, u"a%20b"_s},
      // clearsearch is its own command although it contains "search".
      {kBase + u"pagetype=4&clearsearch"_s, Kind::ClearSearch, 4, -1, -1, -1, {}},
      {kBase + u"pagetype=4&addfriend"_s, Kind::AddFriend, 4, -1, -1, -1, {}},
  };
  for (const Case& c : cases) {
    const auto command = Parse(c.address);
    // Ends the test at the first address that gives no command, as the lines below dereference the
    // result.
    ASSERT_TRUE(command.has_value()) << c.address.toStdString();
    EXPECT_EQ(command->kind, c.kind) << c.address.toStdString();
    EXPECT_EQ(command->pageType, c.pageType) << c.address.toStdString();
    EXPECT_EQ(command->itemSid, c.itemSid) << c.address.toStdString();
    EXPECT_EQ(command->replyId, c.replyId) << c.address.toStdString();
    EXPECT_EQ(command->commentId, c.commentId) << c.address.toStdString();
    EXPECT_EQ(command->text, c.text) << c.address.toStdString();
  }
}

TEST(PageCommand, ReadsTheDetailPagesCommands) {
  const auto forward = Parse(
      kBase + u"pagetype=3&subtype=4&dongtaiid=5&userid=1001&sourceid=3&forwardid=1001&text="_s,
      PageSource::DetailPage);
  ASSERT_TRUE(forward.has_value());
  EXPECT_EQ(forward->kind, Kind::Forward);
  EXPECT_EQ(forward->itemSid, 5);
  EXPECT_EQ(forward->userId, 1001);
  EXPECT_EQ(forward->sourceSid, 3);
  EXPECT_EQ(forward->text, u"转发"_s);  // the default text of the detail page
  // The same address from a list page keeps its empty text: the default text depends on the source
  // and not on the parameters.
  const auto listForward = Parse(
      kBase + u"pagetype=3&subtype=4&dongtaiid=5&userid=1001&sourceid=3&forwardid=1001&text="_s);
  ASSERT_TRUE(listForward.has_value());
  EXPECT_TRUE(listForward->text.isEmpty());

  // The parameters readmore, forward and comment share one kind and differ only in itemMode, 1, 2
  // and 3. For these itemSid stays -1, while addgood and delete put their number there. So code
  // that handles ShowItem must not take the item from itemSid.
  struct Case {
    QString address;
    Kind kind;
    std::int32_t itemSid, contactId, commentId;
    int itemMode;
  } cases[] = {
      {kBase + u"pagetype=1&clickname=1001"_s, Kind::OpenPersonalPage, -1, 1001, -1, 0},
      {kBase + u"pagetype=1&readmore=44"_s, Kind::ShowItem, -1, -1, -1, 1},
      {kBase + u"pagetype=1&forward=44"_s, Kind::ShowItem, -1, -1, -1, 2},
      {kBase + u"pagetype=1&comment=44"_s, Kind::ShowItem, -1, -1, -1, 3},
      {kBase + u"pagetype=1&addgood=44"_s, Kind::Like, 44, -1, -1, 0},
      {kBase + u"pagetype=1&delete=44"_s, Kind::DeleteItem, 44, -1, -1, 0},
      {kBase + u"pagetype=4&addgood=45"_s, Kind::Like, 45, -1, -1, 0},
      {kBase + u"pagetype=2&clickname=7"_s, Kind::OpenPersonalPage, -1, 7, -1, 0},
      {kBase + u"pagetype=3&subtype=5&dongtaiid=44"_s, Kind::DeleteFromDetail, 44, -1, -1, 0},
      {kBase + u"pagetype=3&subtype=7&commentid=91"_s, Kind::Unlike, -1, -1, 91, 0},
  };
  for (const Case& c : cases) {
    const auto command = Parse(c.address, PageSource::DetailPage);
    ASSERT_TRUE(command.has_value()) << c.address.toStdString();
    EXPECT_EQ(command->kind, c.kind) << c.address.toStdString();
    EXPECT_EQ(command->itemSid, c.itemSid) << c.address.toStdString();
    EXPECT_EQ(command->contactId, c.contactId) << c.address.toStdString();
    EXPECT_EQ(command->commentId, c.commentId) << c.address.toStdString();
    EXPECT_EQ(command->itemMode, c.itemMode) << c.address.toStdString();
  }
  // The list pages know no unlike and no item commands on page type 1; the detail page has no
  // LoadMore and no search.
  EXPECT_FALSE(Parse(kBase + u"pagetype=3&subtype=7&commentid=91"_s).has_value());
  // Apart from the source, this is the address that gives a Like in the table above.
  EXPECT_FALSE(Parse(kBase + u"pagetype=1&addgood=44"_s).has_value());
  EXPECT_FALSE(Parse(kBase + u"pagetype=1&LoadMore"_s, PageSource::DetailPage).has_value());
  EXPECT_FALSE(Parse(kBase + u"pagetype=4&search=x"_s, PageSource::DetailPage).has_value());
  // On the detail page clickname works with page types 1 and 2, but not with 4.
  EXPECT_FALSE(Parse(kBase + u"pagetype=4&clickname=7"_s, PageSource::DetailPage).has_value());
}

TEST(PageCommand, TakesOnlyPictureNamesOfReceivedPictures) {
  // The encoded comma separates two names once decoded. The index counts from 0, so 1 means the
  // second picture and is the highest that a list of two allows.
  const auto pictures = Parse(kBase + u"pagetype=3&subtype=8&index=1&imgname=1001_5%2C1001_6"_s,
                              PageSource::DetailPage);
  ASSERT_TRUE(pictures.has_value());
  EXPECT_EQ(pictures->kind, Kind::ShowPictures);
  EXPECT_EQ(pictures->pictureIndex, 1);
  EXPECT_EQ(pictures->pictureNames, (QStringList{u"1001_5"_s, u"1001_6"_s}));
  // One name of the wrong form refuses the whole address, even behind a good one: 1001_5 passes
  // above but not here together with a path. An empty list is refused too, as index 0 then points
  // at nothing.
  const QString refused[] = {
      u"pagetype=3&subtype=8&index=0&imgname=..%2F..%2Fetc%2Fpasswd"_s,
      u"pagetype=3&subtype=8&index=0&imgname=1001_5%2C..%2Fx"_s,
      u"pagetype=3&subtype=8&index=2&imgname=1001_5%2C1001_6"_s,  // beyond the list
      u"pagetype=3&subtype=8&index=0&imgname="_s,
  };
  for (const QString& address : refused)
    EXPECT_FALSE(Parse(kBase + address, PageSource::DetailPage).has_value())
        << address.toStdString();
}

TEST(PageCommand, ReadsTheLinksTheProgramWrites) {
  // Writer and parser must agree on the escaping. The text holds a blank, an ampersand, an equals
  // sign, a percent sign and a CJK character; left bare, the ampersand alone would end the text
  // after "a b".
  const QString link = FeedCommandLink(
      3, {{u"subtype", u"3"_s}, {u"dongtaiid", u"8"_s}, {u"text", u"a b&c=d 100% 中"_s}});
  EXPECT_TRUE(IsFeedCommandAddress(QUrl(link)));
  const auto command = Parse(link);
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->kind, Kind::Comment);
  EXPECT_EQ(command->itemSid, 8);
  EXPECT_EQ(command->text, u"a b&c=d 100% 中"_s);
}

}  // namespace

namespace {

TEST(FeedPageState, LoadMoreAsksForTheListOfItsPage) {
  FeedPageState state;
  state.homeShown = 40;
  state.personalShown = 10;
  // The start lies 20 before the number shown and the count is that number: 40 shown gives start
  // 20 and count 40. With 10 shown the start would be -10 and is raised to 0. Page type 2 gets a
  // request of zeros, as its growth is kept in relatedSize.
  struct Case {
    int pageType;
    FeedPageRequest request;
  } cases[] = {
      {1, {1, 20, 40, 0}},
      {4, {4, 0, 10, 0}},  // never before the first item
      {2, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto request = state.LoadMoreRequest(c.pageType);
    ASSERT_TRUE(request.has_value()) << c.pageType;
    // Tying the fields compares all four at once without needing an equality operator on the
    // request.
    EXPECT_EQ(std::tie(request->kind, request->start, request->count, request->reserved),
              std::tie(c.request.kind, c.request.start, c.request.count, c.request.reserved))
        << c.pageType;
  }
  EXPECT_FALSE(state.LoadMoreRequest(3).has_value());
  // The related list starts at 20 notices and grows by 20 up to 200.
  EXPECT_EQ(state.relatedSize, 40);
  // The call in the table already raised the size from 20 to 40. Eight more calls reach 200, and
  // the other twelve must leave it there.
  for (int i = 0; i < 20; ++i)
    state.LoadMoreRequest(2);
  EXPECT_EQ(state.relatedSize, FeedPageState::kMaxRelatedSize);
}

}  // namespace
