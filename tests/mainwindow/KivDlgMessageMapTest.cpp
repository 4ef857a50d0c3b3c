// The main window's message map: posted records reach the subsystem that handles them (here
// its recording stand-in), a message without its record is ignored, and the ignored messages
// change nothing.

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

#include "AppChannel.h"
#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "ContactRecords.h"
#include "CountedRecord.h"
#include "FeedAnswers.h"
#include "KivDlg.h"
#include "MainWindowMessages.h"
#include "MainWindowStandIns.h"
#include "MultiChatRecords.h"
#include "NoticeRecords.h"
#include "ReceivedMessage.h"
#include "TestSupport.h"

namespace {

class KivDlgMessageMapTest : public ::testing::Test {
 protected:
  void SetUp() override { CallRecorder::Clear(); }
  void TearDown() override { CallRecorder::Clear(); }

  // Posts through the window's queue and waits until everything posted before was handled.
  QStringList Deliver(const std::function<void(HWND)>& post) {
    CallRecorder::Clear();
    post(m_window.GetSafeHwnd());
    // EXPECT, because a gtest ASSERT cannot stand in a function that returns a value. If the drain
    // fails, the test is marked as failed and the lines gathered so far are still returned.
    EXPECT_TRUE(DrainPostedMessages());
    return CallRecorder::Lines();
  }

  MainWindowStandIns m_standIns;
  CKivDlg m_window;
};

template <typename T>
std::function<void(HWND)> PostRecord(const Msg<T>& message, WPARAM wParam, T record) {
  // The record is held by value until the function runs, and mutable allows it to be moved out.
  // Each function is therefore good for one delivery: a second call would post a moved-from
  // record.
  return [message, wParam, record](HWND window) mutable {
    PostMessage(window, message, wParam, std::make_unique<T>(std::move(record)));
  };
}

std::function<void(HWND)> PostPlain(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  // Captured by value, since the function runs after PostPlain has returned.
  return [=](HWND window) { PostMessage(window, message, wParam, lParam); };
}

struct RoutedCase {
  const char* name;
  std::function<void(HWND)> post;
  const char* expectedLine;
};

ReceivedMessage MessageFrom(const QString& sender, int kind) {
  ReceivedMessage message;
  message.sender = sender;
  message.kind = kind;
  return message;
}

ContactUpdateRecord ContactRow(std::int32_t id) {
  ContactUpdateRecord row;
  row.nId = id;
  return row;
}

TEST_F(KivDlgMessageMapTest, EveryMessageReachesItsSubsystem) {
  // The expected line shows what the window passes on, which can differ from what was posted: the
  // deleted contacts are posted with wParam 1700000000 but reach the contact model as message 3034
  // with 1, and the groups notice goes to the contact panes instead of the incoming events.
  const RoutedCase cases[] = {
      {"received message", PostRecord(kMsgReceivedMessage, 0, MessageFrom("4711", 1)),
       "the incoming events will show a message of kind 1 from 4711"},
      {"contact list done", PostPlain(kMsgContactListDone, 0, 12),
       "the contact model will handle message 3034 (0)"},
      {"contact update", PostRecord(kMsgContactUpdate, 0, ContactRow(33)),
       "the contact model will handle message 3037 (0)"},
      {"contact rows",
       PostRecord(kMsgContactRows, 0, ContactUpdateRows{ContactRow(1), ContactRow(2)}),
       "the contact model will handle message 3035 (0)"},
      {"presence list", PostRecord(kMsgPresenceList, 0, PresenceMap{{1, 2}, {3, 0}, {5, 1}}),
       "the contact model will handle message 3069 (0)"},
      {"presence change", PostRecord(kMsgPresenceChanged, 0, PresenceRecord{77, 2}),
       "the contact model will handle message 3068 (0)"},
      // Without a list of existing contacts nothing is removed; the lists are rebuilt anyway.
      {"contacts deleted", PostPlain(kMsgContactIds, 1700000000),
       "the contact model will handle message 3034 (1)"},
      {"server notice with a number", PostPlain(kMsgServerNotice, 21, 42),
       "the incoming events will handle server notice 21 (42)"},
      {"contact groups applied", PostPlain(kMsgServerNotice, kNoticeCustomGroups, 0),
       "the contact panes will refresh the contact-groups pane"},
      {"server notice with a record",
       PostRecord(kMsgVisitorNotice, kNoticeVisitorSeen, QString("9,270")),
       "the incoming events will handle server notice 3177 (a record)"},
      {"feed keys", PostRecord(kMsgFeedInfoKeys, 0, std::vector<FeedInfoKey>(4)),
       "the activity feed will show 4 feed items of message 3153"},
      {"feed unread", PostPlain(kMsgFeedUnread, 5, 0),
       "the activity feed will handle feed message 3161 (5, 0)"},
  };
  for (const RoutedCase& routed : cases) {
    SCOPED_TRACE(routed.name);
    // Comparing with a list of one line also fails when a message reaches a second subsystem or is
    // handled twice.
    EXPECT_EQ(Deliver(routed.post), QStringList{QString::fromUtf8(routed.expectedLine)});
  }
}

// Each of these carries a record; posted without one, its handler does nothing.
TEST_F(KivDlgMessageMapTest, AMessageWithoutItsRecordIsIgnored) {
  const UINT messages[] = {
      kMsgReceivedMessage, kMsgContactUpdate,   kMsgContactRows,       kMsgPresenceList,
      kMsgPresenceChanged, kMsgMultiChatJoined, kMsgWindowShake,       kMsgFileOffer,
      kMsgFolderOffer,     kMsgGroupFileNotice, kMsgGroupFolderNotice, kMsgSyncResult,
      kMsgFriendPacket,    kMsgVisitorDetails,  kMsgFriendGroupEvent,  kMsgFeedAnswer,
      kMsgFeedUpdateKeys,  kMsgShowTip,         kMsgSkinChosen,        kMsgFeedListQuery};
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    // PostPlain leaves wParam and lParam at 0, so there is no record behind the message.
    EXPECT_EQ(Deliver(PostPlain(message)), QStringList());
  }
  // A server notice whose sub-code carries a record, posted without it.
  EXPECT_EQ(Deliver(PostPlain(kMsgServerNotice, kNoticeOrgConfig, 0)), QStringList());
}

TEST_F(KivDlgMessageMapTest, IgnoredMessagesChangeNothing) {
  // The size is fixed before the first picture, so that a difference between the two pictures
  // comes from the messages alone.
  m_window.resize(CKivDlg::kMinWidth, CKivDlg::kMinHeight);
  const QImage before = m_window.grab().toImage();
  for (UINT message : {kMsgIgnoredSkinReload, kMsgIgnored2052, kMsgIgnored2054, kMsgIgnored2131}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(Deliver(PostPlain(message, 1, 2)), QStringList());
  }
  EXPECT_FALSE(m_window.m_bSkinChanged);
  EXPECT_EQ(m_window.grab().toImage(), before);
}

// A record of another type than the message declares is freed with the message and not
// handed on.
TEST_F(KivDlgMessageMapTest, ARecordOfAnotherTypeIsFreedUnread) {
  const int liveBefore = CountedRecord::live;
  // Wrapping the message number in Msg<CountedRecord> lets the call compile with a record type
  // that differs from the declared one, so the mismatch can only be noticed when the message is
  // handled.
  EXPECT_EQ(Deliver(PostRecord(Msg<CountedRecord>{kMsgReceivedMessage}, 0, CountedRecord(1))),
            QStringList());
  // The temporary function and its captured copy are gone at the end of the statement above, so
  // the count is back at its start only if the posted record was freed too.
  EXPECT_EQ(CountedRecord::live, liveBefore);
}

}  // namespace
