// The results of the files a multi-person window sent, alone over a signed-in account: the
// file's line in the conversation's log points at its result row; members' results reach the
// row within a second, together, and at once when the window goes; unknown files and members
// are left out, and a file is added once.

#include <gtest/gtest.h>

#include <memory>

#include "ChatConversation.h"
#include "ChatFileResults.h"
#include "ContactSettings.h"
#include "SignedInAccount.h"
#include "StatementSupport.h"
#include "TestSupport.h"

namespace {

constexpr std::uint32_t kFile = 4242;

class ChatFileResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_chat.SetSession(5, 9, {5, 6, 7});
    m_results = std::make_unique<ChatFileResults>(m_chat);
    m_results->Add(kFile, 3, QStringLiteral("a.txt"), {{5, 0}, {6, 0}, {7, 0}});
    ASSERT_GT(m_chat.MultiLogId(), 0);
    const QString line = SignedInAccount::QueryText(
        MainDatabasePath(), QStringLiteral("SELECT content FROM multilogatt WHERE multilog_id=?"),
        {m_chat.MultiLogId()});
    const QString marker = QStringLiteral("发送文件a.txt。[fileResultId]");
    ASSERT_TRUE(line.startsWith(marker)) << line.toStdString();
    m_row = line.mid(marker.size()).toInt();
    ASSERT_GT(m_row, 0);
  }
  // The members the row says received the file, and those it says did not.
  std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>> Stored() const {
    std::vector<std::int32_t> received;
    std::vector<std::int32_t> failed;
    GetFileResultMembers(m_row, received, failed);
    return {received, failed};
  }
  std::int64_t Lines() const {
    return SignedInAccount::QueryInt(
        MainDatabasePath(), QStringLiteral("SELECT COUNT(*) FROM multilogatt WHERE multilog_id=?"),
        {m_chat.MultiLogId()});
  }

  SignedInAccount m_account;
  ChatConversation m_chat{ChatKind::MultiPerson, 1};
  std::unique_ptr<ChatFileResults> m_results;
  std::int32_t m_row = 0;
};

using Ids = std::vector<std::int32_t>;

TEST_F(ChatFileResultsTest, ResultsReachTheRowTogetherWithinASecond) {
  EXPECT_EQ(Stored(), std::pair(Ids{}, Ids{5, 6, 7}));
  m_results->SetMember(kFile, 6, 1);
  m_results->MarkReceived(kFile, {7, 99});  // 99 is no member
  m_results->SetMember(kFile + 1, 5, 1);    // no such file
  // Not yet: the row is written once for the results of that second.
  EXPECT_EQ(Stored(), std::pair(Ids{}, Ids{5, 6, 7}));
  ASSERT_TRUE(WaitUntil([&] { return Stored().first.size() == 2; }));
  EXPECT_EQ(Stored(), std::pair(Ids{6, 7}, Ids{5}));
  // The same file again adds no line and changes nothing.
  m_results->Add(kFile, 3, QStringLiteral("a.txt"), {{5, 1}});
  EXPECT_EQ(Lines(), 1);
}

TEST_F(ChatFileResultsTest, AResultNotWrittenYetIsWrittenWhenTheWindowGoes) {
  m_results->SetMember(kFile, 5, 1);
  m_results.reset();
  EXPECT_EQ(Stored(), std::pair(Ids{5}, Ids{6, 7}));
}

}  // namespace
