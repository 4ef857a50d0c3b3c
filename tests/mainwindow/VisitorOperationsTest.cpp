// The main window's visitor operations: the visitors of the last 48 hours loaded at start and
// their pictures fetched once, the sessions announced again after a re-login, a visitor's typing
// text and the quick replies reaching visitor windows only, and the last-message time.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <tuple>

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ContactModelCalls.h"
#include "FakeChatDlgs.h"
#include "MainWindowFixture.h"
#include "PendingNotices.h"
#include "StatementSupport.h"
#include "UserFolders.h"
#include "VisitorDbHelper.h"
#include "VisitorOperations.h"
#include "VisitorRecords.h"

namespace {

// A fixed clock in seconds, handed to the load as a function, so the 48-hour limit falls at the
// same place in every run.
constexpr std::int64_t kNow = 1800000000;
constexpr std::int64_t kHour = 3600;

VisitorInfo Visitor(std::int32_t id, std::uint16_t type, std::int64_t lastSend) {
  VisitorInfo visitor;
  visitor.id = id;
  visitor.type = type;
  visitor.last_send_time = static_cast<std::uint32_t>(lastSend);
  return visitor;
}

// The details repeat the visitor's id, and an empty avatarUrl makes a visitor without a picture to
// fetch.
VisitorInfo WeixinVisitor(std::int32_t id, std::int64_t lastSend, const QString& avatarUrl) {
  VisitorInfo visitor = Visitor(id, 1, lastSend);
  VisitorWeixinInfo details;
  details.id = id;
  details.avatar_url = avatarUrl;
  visitor.details = details;
  return visitor;
}

class VisitorOperationsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Replaces the download by a note of its arguments, so a test can count the fetches and
    // nothing is requested from the network.
    m_visitors.SetDownload([this](std::uint32_t id, const QString& address, const QString& path) {
      m_downloads.push_back({id, address, path});
    });
  }
  // Takes the visitors by value because SaveVisitor wants a pointer it may write through. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void Save(std::vector<VisitorInfo> visitors) {
    VisitorDbHelper store(MainDatabasePath());
    ASSERT_EQ(store.Open(), 0);
    for (VisitorInfo& visitor : visitors)
      ASSERT_TRUE(store.SaveVisitor(&visitor));
  }

  VisitorOperations m_visitors;
  std::vector<std::tuple<std::uint32_t, QString, QString>> m_downloads;
};

// With the limit at 48 hours, visitor 10 (47 hours old) is loaded and 11 (49 hours) is not. Of the
// three one-hour-old visitors, 21 needs its picture, 22 has it on disk and 23 names no address, so
// a single download is expected.
TEST_F(VisitorOperationsTest, RecentVisitorsAreLoadedAndAnnouncedWithTheirPictures) {
  const QString avatars = UserFolders::UserFolder() + QStringLiteral("/avatar");
  QDir().mkpath(avatars);
  // An empty file is enough: its presence under the visitor's id makes the load use it instead of
  // fetching the picture.
  QFile existing(avatars + QStringLiteral("/avatar_22"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  Save({Visitor(10, 3, kNow - 47 * kHour), Visitor(11, 3, kNow - 49 * kHour),
        WeixinVisitor(21, kNow - kHour, QStringLiteral("https://wx.example/a.png")),
        WeixinVisitor(22, kNow - kHour, QStringLiteral("https://wx.example/b.png")),
        WeixinVisitor(23, kNow - kHour, QString())});
  // An older session of a loaded visitor is replaced; another one loses its details only.
  m_visitors.Sessions()[21] = Visitor(21, 1, 5);
  m_visitors.Sessions()[99] = WeixinVisitor(99, 5, QStringLiteral("https://wx.example/c.png"));
  CallRecorder::Clear();

  ASSERT_TRUE(m_visitors.LoadRecentVisitors(MainDatabasePath(), UserFolders::UserFolder(),
                                            [] { return kNow; }));
  // The number after the colon is not the visitor's type: 10 has type 3 and 21 has type 1, yet
  // both are listed with 1. After a re-login the list carries 3 instead.
  EXPECT_EQ(
      CallRecorder::Lines(),
      (QStringList{"the contact model will cache the picture of contact 22",
                   "the incoming events will apply the visitor notices 10:1 21:1 22:1 23:1"}));
  ASSERT_EQ(m_downloads.size(), 1u);
  EXPECT_EQ(m_downloads[0], std::make_tuple(21u, QStringLiteral("https://wx.example/a.png"),
                                            avatars + QStringLiteral("/avatar_21")));
  // Four loaded visitors (10, 21, 22, 23) and the older session 99. The size is checked first
  // because reading a missing id with [] would add an entry.
  EXPECT_EQ(m_visitors.Sessions().size(), 5u);
  EXPECT_EQ(m_visitors.Sessions()[21].last_send_time, static_cast<std::uint32_t>(kNow - kHour));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m_visitors.Sessions()[99].details));
  // Uses count, as [] would create the very session that must be absent.
  EXPECT_EQ(m_visitors.Sessions().count(11), 0u);
}

// Finding no recent visitor still counts as a successful load, and with no sessions the re-login
// has nothing to announce either.
TEST_F(VisitorOperationsTest, NothingIsAnnouncedWithoutRecentVisitors) {
  Save({Visitor(11, 3, kNow - 49 * kHour)});
  CallRecorder::Clear();
  EXPECT_TRUE(m_visitors.LoadRecentVisitors(MainDatabasePath(), UserFolders::UserFolder(),
                                            [] { return kNow; }));
  m_visitors.RefreshAfterRelogin();
  EXPECT_EQ(CallRecorder::Lines(), QStringList());
  // A store that cannot be opened loads nothing.
  EXPECT_FALSE(m_visitors.LoadRecentVisitors(m_temp.filePath(QStringLiteral("none/x.db")),
                                             UserFolders::UserFolder()));
}

// The opening's list of visitor sessions goes out with the sign-in's requests, before the panels
// are built, and still carries the recent visitors: they are loaded before it.
TEST_F(VisitorOperationsTest, TheOpeningLoadsTheRecentVisitorsBeforeSendingTheSessionList) {
  // Open() is given no clock here, so the visitor's time is taken from the real one; an hour
  // leaves ample room within the 48.
  Save({Visitor(10, 3, QDateTime::currentSecsSinceEpoch() - kHour)});
  CallRecorder::Clear();
  Open();
  const QStringList lines = CallRecorder::Lines();
  const qsizetype loaded = lines.indexOf("the incoming events will apply the visitor notices 10:1");
  const qsizetype sent = lines.indexOf("the incoming events will send the visitor session list");
  // indexOf gives -1 for a missing line, which would pass the comparison below as "earlier", so
  // both positions are checked first.
  ASSERT_NE(loaded, -1) << lines.join('\n').toStdString();
  ASSERT_NE(sent, -1) << lines.join('\n').toStdString();
  EXPECT_LT(loaded, sent) << lines.join('\n').toStdString();
}

TEST_F(VisitorOperationsTest, AfterAReloginEverySessionIsAnnouncedInOneList) {
  // Inserted as 7, 3, 5 but expected as 3, 5, 7: the list follows the ids, not the order of
  // arrival.
  for (std::int32_t id : {7, 3, 5})
    m_visitors.Sessions()[id] = Visitor(id, 3, kNow);
  CallRecorder::Clear();
  m_visitors.RefreshAfterRelogin();
  EXPECT_EQ(CallRecorder::Lines(),
            QStringList{"the incoming events will apply the visitor notices 3:3 5:3 7:3"});
}

TEST(VisitorWindowsTest, TypingAndQuickRepliesReachVisitorWindowsOnly) {
  FakeChatDlgs chats;
  PendingNotices pending;
  ChatWindows windows(
      pending, [] { return 1001; }, [] { return 0; });
  ChatDlgSetup visitor;
  visitor.peerId = 40;
  visitor.isVisitor = true;
  ChatDlgSetup colleague;
  colleague.peerId = 1002;
  windows.Register(0, chats.CreateChatDlg(visitor));
  windows.Register(0, chats.CreateChatDlg(colleague));
  // Forgets what creating and registering the two windows recorded.
  chats.calls.clear();

  VisitorOperations::ShowTyping({40, 0, QStringLiteral("你好")}, windows);
  // Visitor 41 has no window, so this text must vanish without opening one or landing in
  // another's.
  VisitorOperations::ShowTyping({41, 0, QStringLiteral("nobody's window")}, windows);
  EXPECT_EQ(chats.typed, QStringList{QStringLiteral("你好")});
  VisitorOperations::ReloadQuickReplies(windows);
  // One line for each request: the colleague's window, though registered in the same way, gets
  // neither.
  EXPECT_EQ(chats.calls, (QStringList{"typing 1", "replies 1"}));
}

// The contact model of the test: two cached visitors, one with an open session.
class FakeVisitorCache : public ContactModelCalls {
 public:
  FakeVisitorCache() { Register(this); }
  ~FakeVisitorCache() override { Register(nullptr); }
  std::optional<ContactInfo> SetVisitorMessageTime(std::int32_t id, std::uint32_t time) override {
    // Any other id, such as the own 1001, is no cached visitor: nothing is stored and the caller
    // gets no contact.
    if (id != 40 && id != 41) return std::nullopt;
    ContactInfo visitor;
    visitor.m_nId = id;
    visitor.m_bIsVisitor = 1;
    visitor.m_bVisitorSessionOpen = id == 40;
    visitor.m_pReserved = time;
    times[id] = time;
    return visitor;
  }
  std::map<std::int32_t, std::uint32_t> times;
};

// The visitor may stand on either side of a message: 40 is the second id of its call, 41 the first
// of the other. Both times are stored, but only 40 has an open session, so the pane is refreshed
// once.
TEST(VisitorWindowsTest, AClosedSessionKeepsTheTimeButTheVisitorsPaneStays) {
  MainWindowStandIns standIns;
  FakeVisitorCache cache;
  CallRecorder::Clear();
  VisitorOperations::UpdateMessageTime(1001, 40, 500);
  VisitorOperations::UpdateMessageTime(41, 1001, 600);
  EXPECT_EQ(cache.times, (std::map<std::int32_t, std::uint32_t>{{40, 500}, {41, 600}}));
  EXPECT_EQ(CallRecorder::Lines(),
            QStringList{"the contact panes will show contact 40 anew in the visitors pane"});
  // Leaves no lines behind in the shared recorder for a later test.
  CallRecorder::Clear();
}

}  // namespace
