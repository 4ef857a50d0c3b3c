// The message box window in the program: made by the first request, restored by the next, its
// splitter handed back when it closes; a dismissed conversation's waiting file and folder
// offers refused to their sender; dismissed friend and group requests gone from their store
// (friend_request.db, friendlog) so that they do not come back at the next start.

#include <gtest/gtest.h>

#include "BoxMessages.h"
#include "BroadcastWindowCalls.h"
#include "CommandNumbers.h"
#include "FriendMainWindowCalls.h"
#include "GeneratedSkin.h"
#include "GroupCheckRecords.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxFileOffers.h"
#include "MessageBoxStore.h"
#include "MessageBoxWindowHolder.h"
#include "MsgBoxListEx.h"
#include "QueuedRequests.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"

namespace {

constexpr std::int32_t kOwnId = 1000;

class MessageBoxWindowHolderTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeQueuedRequests(); }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  RecordingBoxHost m_box;
  RecordingIncomingHost m_incoming{m_box.pending, kOwnId};
  CGroupCheckRecords m_records;
  CMessageBoxStore m_store{m_box};
  std::vector<QString> m_asked;
  MessageBoxWindowHolder m_holder{m_store, m_records, m_box, m_incoming,
                                  [this](QWidget*, const QString& text, const QString&, int) {
                                    m_asked.push_back(text);
                                    return 1;
                                  }};
};

// The three transfer ids of a queued refusal: sender, receiver, file.
std::array<std::uint32_t, 3> TransferIds(const QueuedRequest& request) {
  std::array<std::uint32_t, 3> ids{};
  for (std::size_t i = 0; i < 3 && request.body.size() >= 4 * (i + 1); ++i)
    ids[i] = LoadU32BE(request.body.data() + 4 * i);
  return ids;
}

}  // namespace

TEST_F(MessageBoxWindowHolderTest, TheWindowIsMadeOnceRestoredAndHandsBackItsSplitter) {
  ASSERT_TRUE(m_account.Ready());
  m_box.pending.AddPendingNotice(1, 42, 1, 1700000000, QStringLiteral("k"), 0, 0, QString());
  ASSERT_EQ(m_box.pending.Notices().size(), 1u);
  EXPECT_FALSE(m_holder.IsOpen());
  m_holder.OpenOrRestore();
  ASSERT_TRUE(m_holder.IsOpen());
  CMessageBoxExDlg* window = m_holder.Window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Splitter(), 300);
  // Opening the window clears the tray's pending notices.
  EXPECT_TRUE(m_box.pending.Notices().empty());
  window->showMinimized();
  m_holder.OpenOrRestore();
  EXPECT_EQ(m_holder.Window(), window);
  EXPECT_FALSE(window->isMinimized());
  window->OnControlClick(MessageBoxExLayout::kClose);
  EXPECT_FALSE(m_holder.IsOpen());
  EXPECT_EQ(m_holder.RememberedSplitter(), 300);
  ProcessEvents();
}

TEST_F(MessageBoxWindowHolderTest, DismissingAConversationRefusesItsWaitingOffersToTheSender) {
  ASSERT_TRUE(m_account.Ready());
  CMessageBoxFileOffers offers(
      m_store, [] { return kOwnId; }, [](std::int32_t) { return QStringLiteral("bob"); },
      [] { return std::int64_t{1700000000}; });
  offers.AddFileOfferToBox(1, QStringLiteral("报告.pdf"), 1024, 42, 7001, false, 1700000000);
  offers.AddFileOfferToBox(1, QStringLiteral("照片"), 4096, 42, 7002, true, 1700000000);
  // An offer already accepted is not refused again.
  offers.AddFileOfferToBox(1, QStringLiteral("旧.txt"), 10, 42, 7003, false, 1700000000);
  offers.AddFileOfferToBox(3, QStringLiteral("旧.txt"), 10, 42, 7003, false, 1700000000);
  for (MsgBoxItem& item : m_store.MutableItems())
    if (item.fileId == 7003) item.state = 3;
  const MsgBoxEntry* entry = m_store.FindEntry(1, 42, 0);
  ASSERT_NE(entry, nullptr);
  m_holder.RefuseConversation(*entry);
  const auto requests = TakeQueuedRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].command, CMDG_FILE_CANCEL);
  EXPECT_EQ(TransferIds(requests[0]), (std::array<std::uint32_t, 3>{42, kOwnId, 7001}));
  EXPECT_EQ(requests[1].command, CMDG_FOLDER_CANCEL);
  EXPECT_EQ(TransferIds(requests[1]), (std::array<std::uint32_t, 3>{42, kOwnId, 7002}));
}

TEST_F(MessageBoxWindowHolderTest, DismissedRequestsLeaveTheirStoreAndDoNotComeBack) {
  ASSERT_TRUE(m_account.Ready());
  const auto fileRequests = [this](std::uint32_t time) {
    GroupVerifyFields fields;
    fields.requestId = 501;
    fields.groupSid = 300;
    fields.partnerId = kOwnId;
    fields.operatorId = 42;
    fields.operatorName = QStringLiteral("bob");
    fields.groupName = QStringLiteral("项目群");
    m_records.File(CGroupCheckRecords::kInvitation, fields, time, false, kOwnId);
    FriendVerifyEvent request;
    request.contactId = 43;
    request.type = 13;
    request.requestId = 7;
    request.time = time + 1;
    request.text = QStringLiteral("我是卡罗尔");
    m_records.FileFriendMessage(request);
  };
  const auto stored = [] {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                     QStringLiteral("select count(*) from friendlog where "
                                                    "type>=31 and type<=50")) +
           SignedInAccount::QueryInt(SessionPaths::UserFolder() + QStringLiteral("/friend_request.db"),
                                     QStringLiteral("select count(*) from friend_request"));
  };
  struct Case {
    const char* name;
    bool all;
  };
  for (const Case c : {Case{"one by one", false}, Case{"all at once", true}}) {
    SCOPED_TRACE(c.name);
    fileRequests(c.all ? 1700000100 : 1700000000);
    ASSERT_EQ(m_records.Records().size(), 2u);
    ASSERT_EQ(stored(), 2);
    if (c.all) {
      m_holder.DeleteAllRequests();
    } else {
      while (!m_records.Records().empty())
        m_holder.DismissRequest(m_records.Records().front());
    }
    EXPECT_TRUE(m_records.Records().empty());
    EXPECT_EQ(stored(), 0);
    // Loaded again at the next start, nothing comes back.
    m_records.Load();
    EXPECT_TRUE(m_records.Records().empty());
  }
}

// Broadcast windows that show what they are given while they can.
class RecordingBroadcastWindows final : public BroadcastWindowCalls {
 public:
  RecordingBroadcastWindows() { BroadcastWindowCalls::Register(this); }
  ~RecordingBroadcastWindows() override { BroadcastWindowCalls::Register(nullptr); }
  HWND CreateBroadcastShown(const BroadcastShown& broadcast, bool show) override {
    if (!canShow || !show) return HWND{};
    shown.push_back(broadcast);
    return static_cast<HWND>(0x7100 + shown.size());
  }
  bool canShow = false;
  std::vector<BroadcastShown> shown;
};

// A broadcast waiting in the box leaves it only once a window has shown it: while none can,
// opening it (alone or with "打开全部") tells the user and keeps it, in memory and in
// msgbox.db; the conversations opened beside it go.
TEST_F(MessageBoxWindowHolderTest, ABroadcastStaysInTheBoxUntilAWindowHasShownIt) {
  ASSERT_TRUE(m_account.Ready());
  RecordingBroadcastWindows windows;
  const QString kept = QStringLiteral("广播窗口暂不可用，广播仍保留在消息盒子中。");
  m_store.StoreMessageInBox(
      BoxMessage(3, 42, QStringLiteral("1000"), QStringLiteral("下午开会"), 1700000100),
      QStringLiteral("{\\rtf1 下午开会}"), false);
  m_store.StoreMessageInBox(
      BoxMessage(1, 43, QStringLiteral("1000"), QStringLiteral("在吗"), 1700000200), {}, false);
  auto storedBroadcasts = [] {
    return SignedInAccount::QueryInt(
        UserFolders::MsgboxDbPath(),
        QStringLiteral("select count(*) from msgboxmain where type=3"));
  };
  auto selectBroadcast = [this] {
    CMsgBoxListEx& list = m_holder.Window()->RecentList();
    for (int row = 0; row < list.Model().Count(); ++row) {
      const auto* entry = std::get_if<MsgBoxEntry>(&list.Model().Row(row));
      if (entry && entry->type == 3) {
        list.SetCurrentRow(row);
        return true;
      }
    }
    return false;
  };
  m_holder.OpenOrRestore();
  ASSERT_EQ(m_holder.Window()->RecentList().Model().Count(), 2);
  ASSERT_TRUE(selectBroadcast());
  m_holder.Window()->OnControlClick(MessageBoxExLayout::kThirdAction);
  ProcessEvents();
  EXPECT_EQ(m_asked, std::vector<QString>{kept});
  EXPECT_EQ(m_store.Entries().size(), 2u);
  EXPECT_EQ(storedBroadcasts(), 1);
  ASSERT_TRUE(m_holder.IsOpen());

  // "打开全部" opens the conversation beside it and keeps the broadcast.
  m_holder.Window()->OnControlClick(MessageBoxExLayout::kFirstAction);
  ProcessEvents();
  EXPECT_EQ(m_asked, (std::vector<QString>{kept, kept}));
  ASSERT_EQ(m_store.Entries().size(), 1u);
  EXPECT_EQ(m_store.Entries()[0].type, 3);
  EXPECT_EQ(storedBroadcasts(), 1);
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(),
                                      QStringLiteral("select count(*) from msgboxmain")),
            1);
  ASSERT_TRUE(m_holder.IsOpen());

  // Once a window shows it, it goes, and the window has what was kept.
  windows.canShow = true;
  ASSERT_TRUE(selectBroadcast());
  m_holder.Window()->OnControlClick(MessageBoxExLayout::kThirdAction);
  ProcessEvents();
  ASSERT_EQ(windows.shown.size(), 1u);
  EXPECT_EQ(windows.shown[0].senderId, 42);
  EXPECT_EQ(windows.shown[0].body, QStringLiteral("下午开会"));
  EXPECT_EQ(windows.shown[0].richBody, QStringLiteral("{\\rtf1 下午开会}"));
  EXPECT_EQ(windows.shown[0].time, 1700000100);
  EXPECT_TRUE(m_store.Entries().empty());
  EXPECT_EQ(storedBroadcasts(), 0);
  EXPECT_EQ(m_asked.size(), 2u);
}
