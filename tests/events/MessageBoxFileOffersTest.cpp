// File and folder offers in the message box: the text and state of each event, the waiting
// offer that later events change, and going offline.

#include <gtest/gtest.h>

#include "MessageBoxFileOffers.h"
#include "MessageBoxStore.h"
#include "RecordingBoxHost.h"
#include "SignedInAccount.h"
#include "TimeTexts.h"

namespace {

class MessageBoxFileOffersTest : public ::testing::Test {
 protected:
  const MsgBoxItem& Item(std::size_t index) const { return m_store.Items().at(index); }

  SignedInAccount m_account;
  RecordingBoxHost m_host;
  CMessageBoxStore m_store{m_host};
  std::int64_t m_now = 1700000500;
  CMessageBoxFileOffers m_offers{m_store, [] { return 1000; },
                                 [](std::int32_t id) { return QStringLiteral("名%1").arg(id); },
                                 [this] { return m_now; }};
};

}  // namespace

TEST_F(MessageBoxFileOffersTest, EachEventHasItsText) {
  const QString when = FormatMessageTime(0, 1700000000);
  const QString size = FormatFileSize(1024);
  struct Case {
    int kind;
    bool folder;
    bool group;
    QString text;
  };
  const Case cases[] = {
      {1, true, false,
       "对方在" + when + "发送“资料(" + size + ")”文件夹给您，请打开会话窗口进行接收"},
      {1, false, true,
       "名7 在" + when + "发送“资料(" + size + ")”文件给您，请打开会话窗口进行接收"},
      {2, false, false, "对方在" + when + "发送“资料(" + size + ")”文件给您，您未接收"},
      {3, true, true, "名7 在" + when + "给您发送了“资料”文件夹"},
      {4, true, false, "对方在" + when + "取消发送文件夹“资料(" + size + ")”"},
      {4, false, true, "名7 在" + when + "取消发送文件“资料(" + size + ")”"},
      {5, false, false,
       "对方在" + when + "发送“资料(" + size + ")”离线文件给您，请打开会话窗口进行接收"},
      {6, false, true, "名7 在" + when + "给您发送了“资料”离线文件"},
      {7, false, false,
       "对方在" + when + "选择使用离线文件发送资料(" + size + ")，在线文件传输取消。"},
      {8, false, false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(CMessageBoxFileOffers::OfferText(c.kind, c.folder, c.group,
                                               c.group ? QStringLiteral("名7") : QString(),
                                               1700000000, QStringLiteral("资料"), 1024),
              c.text);
  }
  EXPECT_EQ(
      CMessageBoxFileOffers::OfflineText(true, false, {}, 1700000000, QStringLiteral("资料"), 1024),
      "对方在" + when + "发送“资料(" + FormatFileSize(1024) + ")”文件夹给您，您未接收！");
}

TEST_F(MessageBoxFileOffersTest, AWaitingOfferChangesWithItsLaterEvents) {
  // A folder offer for a partner without an entry makes the entry.
  m_offers.AddFileOfferToBox(1, QStringLiteral("D:\\共享\\资料"), 1024, 42, 9, true, 0);
  ASSERT_EQ(m_store.Entries().size(), 1u);
  const MsgBoxEntry& entry = m_store.Entries()[0];
  EXPECT_EQ(entry.count, 1);
  EXPECT_EQ(entry.members, QStringLiteral("1000"));
  EXPECT_EQ(entry.subject, Item(0).content);
  EXPECT_EQ(Item(0).itemType, 3);
  EXPECT_EQ(Item(0).state, 1);
  EXPECT_EQ(Item(0).fileName, QStringLiteral("资料"));
  EXPECT_EQ(Item(0).style, CMessageBoxStore::kGreyStyle);
  // Switching to offline sending concerns files only.
  m_now += 10;
  m_offers.AddFileOfferToBox(7, {}, 0, 42, 9, false, 0);
  EXPECT_EQ(Item(0).state, 1);
  // Not received names the waiting item's own time.
  const std::int64_t offered = Item(0).time;
  m_offers.AddFileOfferToBox(2, {}, 0, 42, 9, false, 0);
  EXPECT_EQ(Item(0).state, 2);
  EXPECT_EQ(Item(0).time, m_now);
  EXPECT_TRUE(Item(0).content.contains(FormatMessageTime(0, offered)));
  EXPECT_TRUE(Item(0).content.contains(u"文件夹给您，您未接收"));
  EXPECT_EQ(m_store.Entries()[0].lastTime, m_now);
  // No longer waiting: a second event and an unknown file id change nothing.
  const QString text = Item(0).content;
  m_now += 10;
  m_offers.AddFileOfferToBox(4, {}, 0, 42, 9, true, 0);
  m_offers.AddFileOfferToBox(2, {}, 0, 42, 10, false, 0);
  EXPECT_EQ(Item(0).content, text);
  EXPECT_EQ(Item(0).state, 2);
  EXPECT_EQ(m_store.Items().size(), 1u);
  // An offline file keeps the offer time; its entry's count rises.
  m_offers.AddFileOfferToBox(5, QStringLiteral("b.zip"), 5, 42, 11, false, 1600000000);
  EXPECT_EQ(Item(1).time, 1600000000);
  EXPECT_EQ(Item(1).state, 5);
  EXPECT_EQ(m_store.Entries()[0].count, 2);
}

TEST_F(MessageBoxFileOffersTest, GoingOfflineMarksWaitingOffersExceptCancelledGroupOffers) {
  m_offers.AddFileOfferToBox(1, QStringLiteral("a.txt"), 10, 42, 1, false, 0);
  m_offers.AddGroupFileOfferToBox(1, QStringLiteral("b.txt"), 10, 7, 2, 1001, 55, false, 0, {7, 8});
  m_offers.AddGroupFileOfferToBox(4, QStringLiteral("b.txt"), 10, 7, 2, 1001, 55, false, 0, {7, 8});
  m_offers.AddGroupFileOfferToBox(1, QStringLiteral("c"), 10, 8, 3, 1001, 55, true, 0, {7, 8});
  ASSERT_EQ(m_store.Entries().size(), 2u);
  EXPECT_EQ(m_store.Entries()[1].count, 3);
  EXPECT_EQ(Item(1).receivers, QStringLiteral("1001,55,7,8"));
  EXPECT_EQ(Item(2).state, 4);
  const std::int64_t offered = m_now;
  m_now += 60;
  m_offers.MarkPendingFilesNotReceived();
  EXPECT_EQ(Item(0).state, 2);
  EXPECT_EQ(Item(0).content, CMessageBoxFileOffers::OfflineText(false, false, {}, offered,
                                                                QStringLiteral("a.txt"), 10));
  // The cancelled group offer stays waiting; the other group offer names its sender.
  EXPECT_EQ(Item(1).state, 1);
  EXPECT_EQ(Item(3).state, 2);
  EXPECT_EQ(Item(3).content, CMessageBoxFileOffers::OfflineText(true, true, QStringLiteral("名8"),
                                                                offered, QStringLiteral("c"), 10));
  EXPECT_EQ(m_store.Entries()[0].lastTime, m_now);
  // Offline offers stay when the conversation is opened in keep mode (no stored rows here).
  m_offers.AddFileOfferToBox(5, QStringLiteral("d"), 1, 42, 4, false, 5);
  EXPECT_FALSE(m_store.RemoveMessageBoxEntry(1, 42, 0, 0, 0, false));
  ASSERT_NE(m_store.FindEntry(1, 42, 0), nullptr);
  EXPECT_EQ(m_store.FindEntry(1, 42, 0)->count, 1);
}
