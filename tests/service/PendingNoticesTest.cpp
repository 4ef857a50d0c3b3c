// Notices kept for a user who could not be reached: handed over in order at the next sign-in,
// each deleted once handed over, the rest kept when a notice reaches no session.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "PendingNotices.h"
#include "RecordingHub.h"

namespace {

class PendingNoticesTest : public ::testing::Test {
 protected:
  QTemporaryDir folder;
  std::unique_ptr<Directory> directory = Directory::Open(folder.filePath("d.db").toStdString(), "");
  PendingNotices notices{*directory, "friend_notice"};
  RecordingHub hub{*directory};
};

TEST_F(PendingNoticesTest, NoticesAreHandedOverInOrderOnceAndOnlyToTheirUser) {
  notices.Keep(7, 199, std::vector<std::uint8_t>{1, 2});
  notices.Keep(8, 201, std::vector<std::uint8_t>{9});
  notices.Keep(7, 201, std::vector<std::uint8_t>{});  // an empty body survives the table
  notices.Keep(7, 199, std::vector<std::uint8_t>{3});
  notices.HandOver(hub, 7);
  const std::vector<RecordingHub::Sent> expected = {{7, 199, {1, 2}}, {7, 201, {}}, {7, 199, {3}}};
  EXPECT_EQ(hub.sent, expected);
  hub.sent.clear();
  notices.HandOver(hub, 7);  // handed over notices are gone
  EXPECT_TRUE(hub.sent.empty());
  notices.HandOver(hub, 8);
  EXPECT_EQ(hub.sent, (std::vector<RecordingHub::Sent>{{8, 201, {9}}}));
}

TEST_F(PendingNoticesTest, AHandOverStopsAtTheFirstNoticeThatReachesNobody) {
  for (std::uint8_t i = 1; i <= 4; ++i)
    notices.Keep(7, 199, std::vector<std::uint8_t>{i});
  hub.reachable = 1;
  notices.HandOver(hub, 7);
  ASSERT_EQ(hub.sent.size(), 1u);
  EXPECT_EQ(hub.sent[0].body, std::vector<std::uint8_t>{1});
  // The rest stay, in order, for the next sign-in.
  hub.sent.clear();
  hub.reachable = 1000;
  notices.HandOver(hub, 7);
  ASSERT_EQ(hub.sent.size(), 3u);
  for (std::size_t i = 0; i < hub.sent.size(); ++i)
    EXPECT_EQ(hub.sent[i].body, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i + 2)});
}

TEST_F(PendingNoticesTest, KeptNoticesOutliveTheService) {
  notices.Keep(7, 45, std::vector<std::uint8_t>{5});
  const std::string path = folder.filePath("d.db").toStdString();
  auto reopened = Directory::Open(path, "");
  PendingNotices again(*reopened, "friend_notice");
  RecordingHub other(*reopened);
  again.HandOver(other, 7);
  EXPECT_EQ(other.sent, (std::vector<RecordingHub::Sent>{{7, 45, {5}}}));
}

}  // namespace
