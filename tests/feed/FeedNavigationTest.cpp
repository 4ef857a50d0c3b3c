// Clicks in the feed pages as the main window takes them: which element id does what, the
// detail window's keys, the avatar and mention links to personal pages, and the pictures the
// viewer is given (only those on disk, from the clicked one).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FeedFakes.h"
#include "FeedLinks.h"
#include "FeedNavigation.h"
#include "FeedPageState.h"
#include "FeedValues.h"
#include "HtmlDialogEx.h"
#include "MainWindowMessages.h"
#include "PostedPayload.h"
#include "SignedInAccount.h"

namespace {

// Clicks go in through m_routes, and each action that FeedNavigation chooses comes out as one text
// in m_calls. An empty list therefore means that the click was accepted but did nothing.
class FeedNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    // The page state and PersonalContactId are global, so values from an earlier test would show
    // up here without the reset.
    FeedPages() = FeedPageState();
    PersonalContactId = 0;
  }
  void TearDown() override { PersonalContactId = 0; }

  void Click(const QString& element, const QString& key) {
    // The payload lives until Click returns, so the handler has to read the click during Deliver.
    PostedPayload payload(std::make_unique<FeedClick>(FeedClick{element, key}));
    ASSERT_TRUE(m_routes.Deliver(kMsgFeedClick, 0, reinterpret_cast<LPARAM>(&payload)));
  }
  static void WritePicture(std::uint32_t owner, std::uint32_t file) {
    const QString path = ReceivedPicturePath(owner, file);
    // QFile does not create folders, so the one for the picture has to exist before the file is
    // opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile picture(path);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("GIF89a");
  }

  SignedInAccount m_account;
  MessageRoutes m_routes;
  QStringList m_calls;
  // The files of the item that each file belongs to. A file that was not entered yields an empty
  // list.
  std::map<std::uint32_t, std::vector<std::uint32_t>> m_siblings;
  // The callback that looks up the own like knows one item only: 70 was liked with like 950, and
  // for others it returns 0, which means no like.
  FeedNavigation m_navigation{
      {[this](std::int32_t id) { m_calls << u"personal %1"_s.arg(id); },
       [this](const QString& sid, int mode, int discussion) {
         m_calls << u"detail %1 mode %2 discussion %3"_s.arg(sid).arg(mode).arg(discussion);
       },
       [this](std::int32_t id) { m_calls << u"card %1"_s.arg(id); },
       [this](std::int32_t sid) { m_calls << u"like %1"_s.arg(sid); },
       [this](std::int32_t sid, bool personal) {
         m_calls << u"delete %1 over %2"_s.arg(sid).arg(personal ? u"personal"_s : u"main"_s);
       },
       [this](std::int32_t like) { m_calls << u"unlike %1"_s.arg(like); },
       [](std::int32_t sid) { return sid == 70 ? 950 : 0; },
       [this](std::uint32_t file) { return m_siblings[file]; },
       [this](const QStringList& paths, int index) {
         // The paths are cut down to file names, so the expected texts do not depend on where the
         // test account's folder is.
         QStringList names;
         for (const QString& path : paths)
           names << QFileInfo(path).fileName();
         m_calls << u"pictures %1 from %2"_s.arg(names.join(u','), QString::number(index));
       }},
      m_routes};
};

TEST_F(FeedNavigationTest, EachElementIdChoosesItsAction) {
  // The detail window opens in mode 0 for reading, 1 for commenting, 2 for forwarding and 3 for
  // answering. A key such as "88_7" is split into item 88 and discussion 7; without the second
  // part the discussion is 0.
  const struct {
    QString element;
    QString key;
    QStringList calls;
  } cases[] = {
      {u"forward"_s, u"70"_s, {u"detail 70 mode 2 discussion 0"_s}},
      {u"addgood"_s, u"70"_s, {u"like 70"_s}},
      {u"comment"_s, u"70"_s, {u"detail 70 mode 1 discussion 0"_s}},
      {u"delete2"_s, u"70"_s, {u"delete 70 over personal"_s}},
      {u"delete"_s, u"70"_s, {u"delete 70 over main"_s}},
      {u"readmore"_s, u"70"_s, {u"detail 70 mode 0 discussion 0"_s}},
      {u"name"_s, u"1234"_s, {u"card 1234"_s}},
      {u"answer"_s, u"88_7"_s, {u"detail 88 mode 3 discussion 7"_s}},
      {u"answer"_s, u"88"_s, {u"detail 88 mode 3 discussion 0"_s}},
      {u"look"_s, u"88"_s, {u"detail 88 mode 3 discussion 0"_s}},
      {u"look"_s, u"0"_s, {}},
      {u"delzan"_s, u"70"_s, {u"unlike 950"_s}},
      // No own like of the item: nothing to withdraw.
      {u"delzan"_s, u"71"_s, {}},
      // Not a number: no detail window.
      {u"readmore"_s, u"abc"_s, {}},
      // Neither a word of the table nor a picture id.
      {u"express2"_s, u"70"_s, {}},
  };
  for (const auto& c : cases) {
    m_calls.clear();
    Click(c.element, c.key);
    EXPECT_EQ(m_calls, c.calls) << qPrintable(c.element + u' ' + c.key);
  }
}

TEST_F(FeedNavigationTest, AvatarsAndMentionsOpenThePersonalPageWithoutASearch) {
  const struct {
    QString element;
    QStringList calls;
  } cases[] = {
      {u"syavatar_1234"_s, {u"personal 1234"_s}},
      {u"userid_1235"_s, {u"personal 1235"_s}},
      {u"userid_x"_s, {}},
  };
  for (const auto& c : cases) {
    // An old search and count are put in first, so the checks below show that opening the page
    // resets them.
    FeedPages().personalSearch = u"旧的"_s;
    FeedPages().personalShown = 5;
    m_calls.clear();
    // The contact comes from the element id, after the underscore; the key 70 plays no part.
    Click(c.element, u"70"_s);
    EXPECT_EQ(m_calls, c.calls) << qPrintable(c.element);
    // An id that is no number opens no page, and the state after such a click is not checked.
    if (c.calls.isEmpty()) continue;
    EXPECT_TRUE(FeedPages().personalSearch.isEmpty());
    EXPECT_EQ(FeedPages().personalShown, 0);
    EXPECT_EQ(PersonalContactId.load(), c.element.section(u'_', 1).toInt());
  }
}

TEST_F(FeedNavigationTest, TheOpeningMessagesReadTheirTexts) {
  PostedPayload personal(std::make_unique<QString>(u"1234"_s));
  ASSERT_TRUE(m_routes.Deliver(kMsgFeedPersonalPage, 0, reinterpret_cast<LPARAM>(&personal)));
  PostedPayload bad(std::make_unique<QString>(u"12x"_s));
  // "12x" is accepted as a message but opens nothing, because the whole text has to be a number.
  ASSERT_TRUE(m_routes.Deliver(kMsgFeedPersonalPage, 0, reinterpret_cast<LPARAM>(&bad)));
  PostedPayload item(std::make_unique<QString>(u"88_7"_s));
  // wParam is the mode of the detail window, and the text is split in the same way as the key of a
  // click.
  ASSERT_TRUE(m_routes.Deliver(kMsgFeedItem, 3, reinterpret_cast<LPARAM>(&item)));
  // A message without a text is accepted too and adds no call.
  ASSERT_TRUE(m_routes.Deliver(kMsgFeedItem, 1, 0));
  EXPECT_EQ(m_calls, QStringList({u"personal 1234"_s, u"detail 88 mode 3 discussion 7"_s}));
}

TEST_F(FeedNavigationTest, APictureClickShowsTheItemsPicturesOnDiskFromTheClickedOne) {
  // Files 55 and 57 of the item are on disk, 56 is not.
  m_siblings[55] = m_siblings[57] = {55, 56, 57};
  WritePicture(1234, 55);
  WritePicture(1234, 57);
  // File 56 is not on disk and is left out, so the list is 55, 57 and the clicked file 57 has
  // index 1 instead of 2.
  Click(u"1234_57"_s, u"70"_s);
  // The third part of the id is the number of a picture slot; it does not change which picture is
  // meant.
  Click(u"1234_55_0"_s, u"70"_s);
  // No file of the item on disk: nothing to show.
  m_siblings[90] = {90};
  Click(u"1234_90"_s, u"70"_s);
  EXPECT_EQ(m_calls, QStringList({u"pictures 1234_55,1234_57 from 1"_s,
                                  u"pictures 1234_55,1234_57 from 0"_s}));

  // A detail page names its pictures; names that are no received picture are dropped.
  m_calls.clear();
  // None of these pictures was written to disk, yet all three are shown: this path checks the
  // names and not the files.
  m_navigation.ShowPagePictures(2, {u"1_5"_s, u"1_6"_s, u"1_7"_s});
  // Index 1 points to "1_5" in the list as given. With the first name dropped that picture moves
  // to index 0, so the index has to move along.
  m_navigation.ShowPagePictures(1, {u"../../etc/passwd"_s, u"1_5"_s});
  // A negative index opens no viewer, although the name itself is valid.
  m_navigation.ShowPagePictures(-1, {u"1_5"_s});
  EXPECT_EQ(m_calls, QStringList({u"pictures 1_5,1_6,1_7 from 2"_s, u"pictures 1_5 from 0"_s}));
}

}  // namespace
