// The rows of the message box lists: the waiting entries newest first with the names they
// show, the requests as entry records, and the list model touching only the rows that changed.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "MsgBoxListModel.h"
#include "MsgBoxRowBuilder.h"

namespace {

MsgBoxEntry Entry(std::int32_t id, std::int32_t type, std::int32_t peer, std::int64_t time,
                  std::int32_t creator = -1, std::int32_t chat = -1, const QString& body = {}) {
  MsgBoxEntry entry;
  entry.id = id;
  entry.type = type;
  entry.peerId = peer;
  entry.lastTime = time;
  entry.creatorId = creator;
  entry.chatId = chat;
  entry.body = body;
  entry.count = 1;
  return entry;
}

MsgBoxNaming Naming() {
  MsgBoxNaming naming;
  naming.ownId = 1000;
  naming.displayName = [](std::int32_t id) {
    return id == 77 ? QString() : QStringLiteral("名%1").arg(id);
  };
  naming.avatarIndex = [](std::int32_t id) { return id == 77 ? -1 : id % 10; };
  naming.groupName = [](std::int32_t sid) {
    return sid == 300 ? QStringLiteral("项目群") : QString();
  };
  naming.conversationTitle = [](std::int32_t creator, std::int32_t chat) {
    return chat == 55 ? QStringLiteral("名%1(3人)").arg(creator) : QString();
  };
  return naming;
}

const MsgBoxEntry& EntryAt(const std::vector<MsgBoxListRow>& rows, std::size_t i) {
  return std::get<MsgBoxEntry>(rows.at(i));
}

}  // namespace

TEST(MsgBoxRows, RecentRowsAreNewestFirstWithTheNamesTheyShow) {
  const std::vector<MsgBoxEntry> entries = {
      Entry(1, 1, 42, 100),
      Entry(2, 3, 1000, 300, -1, -1, QStringLiteral("{\\rtf1 x}")),
      Entry(3, 3, 1000, 200),
      Entry(4, 2, 9, 400, 0, 300),    // a public group with a known name
      Entry(5, 2, 9, 150, 0, 301),    // a public group nobody knows: its number
      Entry(6, 2, 9, 100, 1001, 55),  // a multi-person conversation: its title
      Entry(10, 2, 9, 50, 1001, 56),  // one without a title: the sender's name
  };
  const auto rows = RecentRows(entries, Naming());
  ASSERT_EQ(rows.size(), entries.size());
  struct Expected {
    std::int32_t id;
    const char16_t* name;
  };
  // Equal times keep the store's order (entries 1 and 6 at 100).
  const Expected expected[] = {{4, u"项目群"},
                               {2, u"系统提示：广播消息发送失败！"},
                               {3, u"系统提示：禁止发送消息！"},
                               {5, u"群号：301"},
                               {1, u"名42"},
                               {6, u"名1001(3人)"},
                               {10, u"名9"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(EntryAt(rows, i).id, expected[i].id);
    EXPECT_EQ(EntryAt(rows, i).name, QString::fromUtf16(expected[i].name));
  }
  // An entry without an avatar index takes its contact's; one with an index keeps it.
  MsgBoxEntry own = Entry(7, 1, 43, 1);
  own.avatarIndex = 5;
  const auto avatars = RecentRows({Entry(8, 1, 42, 2), own, Entry(9, 1, 77, 0)}, Naming());
  EXPECT_EQ(EntryAt(avatars, 0).avatarIndex, 2);
  EXPECT_EQ(EntryAt(avatars, 1).avatarIndex, 5);
  EXPECT_EQ(EntryAt(avatars, 2).avatarIndex, -1);
  EXPECT_EQ(EntryAt(avatars, 2).name, QString());
}

TEST(MsgBoxRows, RequestsBecomeEntryRecordsNewestFirst) {
  std::vector<VerifyMessage> records(3);
  records[0] = {1, 13, 0, 42, 0, 0, 100, QStringLiteral("你好"), {}, {}, {}};
  records[1] = {
      2, 31, 300, 43, 43, 9, 300, {}, {}, QStringLiteral("项目群"), QStringLiteral("名43")};
  records[2] = {3, 13, 0, 44, 0, 0, 100, {}, {}, {}, {}};
  const auto rows = RequestRows(records, Naming());
  ASSERT_EQ(rows.size(), 3u);
  const MsgBoxEntry& first = EntryAt(rows, 0);
  EXPECT_EQ(first.id, 0);
  EXPECT_EQ(first.peerId, 43);
  EXPECT_EQ(first.type, 31);
  EXPECT_EQ(first.creatorId, 300);
  EXPECT_EQ(first.lastTime, 300);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(first.name, QStringLiteral("名43"));
  EXPECT_EQ(EntryAt(rows, 1).peerId, 42);
  EXPECT_EQ(EntryAt(rows, 1).subject, QStringLiteral("你好"));
  EXPECT_EQ(EntryAt(rows, 1).id, 1);
  EXPECT_EQ(EntryAt(rows, 2).peerId, 44);
  EXPECT_EQ(SortedRequests(records)[2].partner, 44);
}

TEST(MsgBoxListModel, SettingRowsTouchesOnlyWhatChanged) {
  CMsgBoxListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  auto rows = [](std::initializer_list<std::pair<std::int32_t, std::int64_t>> list) {
    std::vector<MsgBoxListRow> out;
    for (const auto& [id, time] : list)
      out.emplace_back(Entry(id, 1, id, time));
    return out;
  };
  EXPECT_EQ(model.SetRows(rows({{1, 10}, {2, 20}, {3, 30}})), 3);
  EXPECT_EQ(inserted.size(), 1);
  EXPECT_EQ(model.rowCount(), 3);
  // The same rows again: nothing.
  EXPECT_EQ(model.SetRows(rows({{1, 10}, {2, 20}, {3, 30}})), 0);
  EXPECT_EQ(changed.size(), 0);
  // One row's time moved: that row only.
  EXPECT_EQ(model.SetRows(rows({{1, 10}, {2, 25}, {3, 30}})), 1);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
  // Two rows fewer: the surplus at the end goes.
  EXPECT_EQ(model.SetRows(rows({{1, 10}})), 2);
  EXPECT_EQ(removed.size(), 1);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.FindEntryRow(1), 0);
  EXPECT_EQ(model.FindEntryRow(2), -1);
  // A record of another kind in the same place counts as changed.
  std::vector<MsgBoxListRow> notice;
  notice.emplace_back(NoticeRow{0, 5, 42, QStringLiteral("标题"), {}, {}});
  EXPECT_EQ(model.SetRows(std::move(notice)), 1);
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("标题"));
}
