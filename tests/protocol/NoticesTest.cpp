// Own picture upload and pushed pictures, window shakes, data-line files and read marks.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <memory>
#include <tuple>

#include "AppChannel.h"
#include "CommandDispatch.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "DataLineItem.h"
#include "DatabaseUpdateRecord.h"
#include "InboundPacket.h"
#include "KeptMessages.h"
#include "NoticeRecords.h"
#include "NoticeRequests.h"
#include "OfflineFileTask.h"
#include "PacketBuilder.h"
#include "QueuedRequests.h"
#include "ReadMarkMainWindowCalls.h"
#include "ReadMarks.h"
#include "RecordingWindow.h"
#include "SessionPaths.h"
#include "TestSupport.h"

namespace {

// Covers both directions: requests are taken from the send queue, and received messages go to
// their handlers with the recording window catching the posts. The account name, application
// centre handle, login key and queue are shared by the process, so TearDown puts them back.
class NoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoginKey = 0x77;
    OwnUserId = 1001;
    SendQueue.Clear();
    m_account = SessionPaths::Account();
    SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
    auto& window = main.window();
    window.AcceptRecord(kMsgWindowShake);
    window.AcceptRecord(kMsgDataLineFile);
    window.AcceptRecord(kMsgDataLineFileStored);
    window.AcceptRecord(kMsgMessageIdNotice);
    // This message carries a plain number in its lParam, not a record, so it is kept as a value.
    window.Accept(kMsgAvatarChanged, [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  }
  void TearDown() override {
    // A handle left behind would make later notices go to a window that no longer exists.
    SetAppCenterWindowHandle(HWND{});
    SessionPaths::SetAccount(m_account);
    SendQueue.Clear();
    LoginKey = 0;
    OwnUserId = 0;
  }
  void Run(const InboundPacket& message) {
    DispatchCommand(message, 1);
    EXPECT_TRUE(DrainPostQueue());
  }
  static InboundPacket Single(std::uint16_t command, const std::vector<std::uint8_t>& body) {
    const PacketBytes packet = BuildPacket(command, 1, 0, body);
    return *InboundPacket::FromPacket(packet.data(), packet.size());
  }
  QString AvatarPath(int id) const {
    return SessionPaths::UserFolder() + QStringLiteral("/avatar/avatar_%1").arg(id);
  }

  ScopedDataFolder data;
  ScopedMainWindow main;
  QString m_account;
};

TEST_F(NoticesTest, AvatarUploadIsSizeThenBytesInParts) {
  struct Case {
    int fileSize;
    std::vector<std::uint16_t> flags;
    std::vector<std::size_t> parts;
  };
  // The four size bytes count towards the 1400 a part can hold. A file of 1396 bytes fills one
  // part exactly, and 1397 makes 1401 bytes, sent as 1400 and 1 with flags 5 and 2. An empty file
  // still sends its size.
  const Case cases[] = {{0, {3}, {4}}, {1396, {3}, {1400}}, {1397, {5, 2}, {1400, 1}}};
  for (const Case& c : cases) {
    QByteArray bytes(c.fileSize, '\0');
    for (int i = 0; i < c.fileSize; ++i)
      bytes[i] = static_cast<char>(i * 7);
    const QString path = data.file(QStringLiteral("picture_%1").arg(c.fileSize));
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    EXPECT_TRUE(SendAvatarFile(path, CMDG_BIG_AVATAR_UPLOAD));
    const JoinedParts sent = JoinParts(TakeQueuedPackets());
    EXPECT_EQ(sent.command, CMDG_BIG_AVATAR_UPLOAD);
    EXPECT_EQ(sent.flags, c.flags) << c.fileSize;
    EXPECT_EQ(sent.partSizes, c.parts) << c.fileSize;
    ASSERT_EQ(sent.data.size(), 4u + c.fileSize);
    EXPECT_EQ(LoadU32BE(sent.data.data()), static_cast<std::uint32_t>(c.fileSize));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sent.data.data()) + 4, c.fileSize), bytes);
  }
  // A file that does not exist queues nothing, unlike an empty one, which sends a size of 0.
  EXPECT_FALSE(SendAvatarFile(data.file(QStringLiteral("missing")), CMDG_AVATAR_UPLOAD));
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(NoticesTest, PushedPictureIsStoredWhenAllBytesArrived) {
  const std::vector<std::uint8_t> picture = {0x89, 'P', 'N', 'G', 0, 1, 2};
  std::vector<std::uint8_t> body = BigEndian({1003, 8});  // announces one byte more
  body.insert(body.end(), picture.begin(), picture.end());
  Run(InboundPacket::FromMessage(CMDG_AVATAR_FILE, body));
  EXPECT_FALSE(QFile::exists(AvatarPath(1003)));
  EXPECT_FALSE(main.window().Find(kMsgAvatarChanged));

  // Corrects the announced size in place, at offset 4 behind the user id, so the same seven bytes
  // are now complete.
  StoreU32BE(body.data() + 4, 7);
  Run(InboundPacket::FromMessage(CMDG_AVATAR_FILE, body));
  const auto changed = main.window().WaitFor(kMsgAvatarChanged);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->wParam, 0u);
  EXPECT_EQ(changed->value, 1003);
  EXPECT_EQ(ReadFileBytes(AvatarPath(1003)),
            QByteArray(reinterpret_cast<const char*>(picture.data()), 7));
}

TEST_F(NoticesTest, WindowShakeBothWays) {
  SendWindowShake(1001, 1002);
  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].size(), 20u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 45);
  EXPECT_EQ(std::vector<std::uint8_t>(packets[0].begin() + 12, packets[0].end()),
            BigEndian({1001, 1002}));

  Run(Single(CMDG_WINDOW_SHAKE, BigEndian({1002})));  // 16 bytes: dropped
  EXPECT_FALSE(main.window().Find(kMsgWindowShake));
  Run(Single(CMDG_WINDOW_SHAKE, BigEndian({1002, 1001})));
  const auto shake = main.window().WaitFor(kMsgWindowShake);
  ASSERT_TRUE(shake);
  const auto record = std::any_cast<WindowShakeRecord>(shake->payload);
  EXPECT_EQ(record.senderId, 1002u);
  EXPECT_EQ(record.receiverId, 1001u);
}

TEST_F(NoticesTest, DataLineRequestCarriesTheFileNameOnly) {
  const QString path = data.file(QStringLiteral("report.txt"));
  ASSERT_TRUE(WriteFileBytes(path, QByteArray("hello")));
  DataLineItem entry;
  entry.device = 2;
  entry.fileid = 4711;
  entry.filename = path;
  ASSERT_TRUE(SendDataLineFile(entry));
  QFile::remove(path);
  ASSERT_TRUE(SendDataLineFile(entry));  // deleted since: size 0
  entry.filename.clear();
  EXPECT_FALSE(SendDataLineFile(entry));

  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const PacketBytes& packet = packets[i];
    // 12 header bytes, five numbers and a name field of 1024 bytes, although the name itself takes
    // 10.
    ASSERT_EQ(packet.size(), 1056u);
    // Command 225 follows from device 2; the notices further down pair 224 to 226 with devices 1
    // to 3.
    EXPECT_EQ(LoadU16BE(packet.data() + 2), 225);
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin() + 12, packet.begin() + 32),
              BigEndian({1001, 1001, 4711, 0, i == 0 ? 5u : 0u}));
    // Built without a length, so it ends at the first zero: the name must be terminated, and its
    // folder must be gone.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(packet.data()) + 32),
              QByteArray("report.txt"));
  }
}

// The notice from packet offset 12 on.
std::vector<std::uint8_t> DataLineFields(std::uint64_t size, const char* name,
                                         std::uint32_t sender = 1001) {
  // Message id as high and low half, sending user, the two ids of the request, file id 99, and the
  // size as high and low half. That is 32 bytes ahead of the name.
  std::vector<std::uint8_t> fields =
      BigEndian({0x10, 0x20, sender, 1001, 1002, 99, static_cast<std::uint32_t>(size >> 32),
                 static_cast<std::uint32_t>(size)});
  fields.insert(fields.end(), name, name + std::strlen(name) + 1);
  return fields;
}

// Splits into a high half of 1 and a low half of 5, so a size cut to 32 bits would come out as 5.
constexpr std::uint64_t kFiveAbove4G = (std::uint64_t{1} << 32) + 5;

TEST_F(NoticesTest, DataLineNoticeReachesTheApplicationCentre) {
  // Without the panel nothing is posted (and nothing leaks).
  Run(Single(CMDG_DATA_LINE_FILE_1, DataLineFields(kFiveAbove4G, "a.txt")));
  EXPECT_FALSE(main.window().Find(kMsgDataLineFile));

  // Posts depend on this handle; the test's main window plays the panel, so the same recorder
  // receives them.
  SetAppCenterWindowHandle(main.handle());
  main.window().Clear();
  Run(Single(CMDG_DATA_LINE_FILE_2, DataLineFields(kFiveAbove4G, "a.txt")));
  const auto posted = main.window().WaitFor(kMsgDataLineFile);
  ASSERT_TRUE(posted);
  const auto post = std::any_cast<DataLineFileRecord>(posted->payload);
  EXPECT_EQ(post.item.device, 2);
  EXPECT_EQ(post.item.id, 1001);  // the sending user: the own one
  EXPECT_EQ(post.item.fileid, 99);
  EXPECT_EQ(post.item.filesize, (std::int64_t{1} << 32) + 5);
  EXPECT_EQ(post.task.firstId, 1001u);
  EXPECT_EQ(post.task.secondId, 1002u);
  EXPECT_EQ(post.task.fileId, 99u);
  EXPECT_EQ(post.task.size, (std::uint64_t{1} << 32) + 5);
  EXPECT_EQ(post.task.fileName, QStringLiteral("a.txt"));
  const auto ids = std::any_cast<MessageIdRecord>(main.window().Find(kMsgServerNotice)->payload);
  EXPECT_EQ(ids.messageType, 15u);
  EXPECT_EQ(ids.numberHigh, 0x10u);
  EXPECT_EQ(ids.numberLow, 0x20u);
  EXPECT_EQ(ids.creatorId, 1001u);  // the two ids of the sender's request
  EXPECT_EQ(ids.chatId, 1002u);
  // The time it arrived, not the device: the update time orders the ids reloaded for the
  // duplicate checks.
  EXPECT_NEAR(ids.updateTime, std::time(nullptr), 5);

  // The stored-message path replays it as 3165.
  EXPECT_TRUE(
      HandleDataLineFile(CMDG_DATA_LINE_FILE_3, DataLineFields(kFiveAbove4G, "b.txt"), true));
  // The last argument selects this other message, so the window can tell a replay from a live
  // notice.
  const auto replayed = main.window().WaitFor(kMsgDataLineFileStored);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(std::any_cast<DataLineFileRecord>(replayed->payload).item.device, 3);
}

TEST_F(NoticesTest, MissedDataLineNoticesAreReplayed) {
  SetAppCenterWindowHandle(main.handle());
  // Missed types 14 to 16 stand for commands 224 to 226, and these for devices 1 to 3.
  const struct {
    std::uint32_t type;
    std::uint16_t command;
    int device;
  } cases[] = {{14, 224, 1}, {15, 225, 2}, {16, 226, 3}};
  // Counts up so each missed message has its own id, 0x81 to 0x83, and no two look like one
  // message sent twice.
  std::uint8_t idByte = 0x81;
  for (const auto& c : cases) {
    main.window().Clear();
    Run(MissedMessage(c.type, idByte++, 1650000000, true,
                      WholePacket(c.command, DataLineFields(kFiveAbove4G, "c.txt"))));
    const auto replayed = main.window().WaitFor(kMsgDataLineFileStored);
    ASSERT_TRUE(replayed) << c.type;
    const auto post = std::any_cast<DataLineFileRecord>(replayed->payload);
    EXPECT_EQ(post.item.device, c.device);
    EXPECT_EQ(post.task.fileName, QStringLiteral("c.txt"));
    EXPECT_FALSE(main.window().Find(kMsgDataLineFile));
  }
}

// Another device may send the path of its file as it gave it: the name is its last
// component, whichever separator the device uses, and never leaves the receiving folder.
TEST_F(NoticesTest, DataLineNoticesKeepTheLastComponentOfTheSendersPath) {
  SetAppCenterWindowHandle(main.handle());
  // Backslash and slash both separate, on whatever system the test runs. The leading dot of
  // .bashrc belongs to the name and stays, while the two parent steps before it go.
  const struct {
    const char* sent;
    const char* kept;
  } cases[] = {
      {"C:\\Users\\me\\Documents\\a.txt", "a.txt"},
      {"/home/me/b.txt", "b.txt"},
      {"../../.bashrc", ".bashrc"},
      {"plain.txt", "plain.txt"},
  };
  for (const auto& c : cases) {
    main.window().Clear();
    ASSERT_TRUE(
        HandleDataLineFile(CMDG_DATA_LINE_FILE_1, DataLineFields(kFiveAbove4G, c.sent), false))
        << c.sent;
    const auto posted = main.window().WaitFor(kMsgDataLineFile);
    ASSERT_TRUE(posted) << c.sent;
    const auto post = std::any_cast<DataLineFileRecord>(posted->payload);
    EXPECT_EQ(post.task.fileName, QString::fromUtf8(c.kept)) << c.sent;
    EXPECT_EQ(post.item.filename, QString::fromUtf8(c.kept)) << c.sent;
  }
}

TEST_F(NoticesTest, DataLineNoticesThatAreRefused) {
  SetAppCenterWindowHandle(main.handle());
  const std::vector<std::uint8_t> shortNotice = BigEndian({1, 2, 3, 4, 5, 6, 7});
  EXPECT_FALSE(HandleDataLineFile(CMDG_DATA_LINE_FILE_1, shortNotice, false));
  // An empty file counts as handled and returns true, yet like the refused notices it must post
  // nothing.
  EXPECT_TRUE(
      HandleDataLineFile(CMDG_DATA_LINE_FILE_1, DataLineFields(0, "empty.txt"), false));  // size 0
  EXPECT_FALSE(
      HandleDataLineFile(CMDG_DATA_LINE_FILE_1, DataLineFields(kFiveAbove4G, ".."), false));
  // The path ends in a separator, so its last component is empty.
  EXPECT_FALSE(HandleDataLineFile(CMDG_DATA_LINE_FILE_1,
                                  DataLineFields(kFiveAbove4G, "C:\\notes\\"), false));
  EXPECT_FALSE(
      HandleDataLineFile(CMDG_DATA_LINE_FILE_1, DataLineFields(kFiveAbove4G, "/tmp/.."), false));
  // Another user's notice: data-line files come from the own terminals only.
  EXPECT_FALSE(HandleDataLineFile(CMDG_DATA_LINE_FILE_1,
                                  DataLineFields(kFiveAbove4G, "a.txt", 1005), false));
  EXPECT_FALSE(
      HandleDataLineFile(CMDG_DATA_LINE_FILE_2, DataLineFields(kFiveAbove4G, "a.txt", 0), true));
  EXPECT_TRUE(DrainPostQueue());
  // Covers the id notices too: a refused notice must leave no id record.
  EXPECT_TRUE(main.window().Messages().empty());
}

MessageBoxReference Item(std::uint32_t kind, std::uint32_t first, std::uint32_t second,
                         std::int64_t sid) {
  // 0xEEEE fills a field that has no place in the read marks; it would show up in the byte
  // comparison if it were written.
  return {kind, 0xEEEE, first, second, sid};
}

std::vector<std::uint8_t> LittleSid(std::int64_t sid) {
  std::vector<std::uint8_t> bytes(8);
  qToLittleEndian(sid, bytes.data());
  return bytes;
}

TEST(ReadMarks, GroupsByKindWithGenerousZeroTail) {
  // Kinds come mixed: the marks must put kind 1 before kind 8 and keep the entries of kind 1 in
  // list order.
  const MessageBoxReference items[] = {Item(8, 0, 0, 40), Item(1, 5, 0, 10), Item(1, 6, 0, 11),
                                       Item(7, 1, 1, 99),  // no wire form
                                       Item(1, 7, 0, 12)};
  // Two groups, then kind 1 with three entries, the first for id 5. Kind 7 is missing from the
  // group count as well, and the kind 8 entry further on carries a sid and no id.
  std::vector<std::uint8_t> expected = BigEndian({2, 1, 3, 5});
  for (const auto& piece :
       {LittleSid(10), BigEndian({6}), LittleSid(11), BigEndian({7}), LittleSid(12),
        BigEndian({8, 1}), LittleSid(40), std::vector<std::uint8_t>(8, 0)})
    expected.insert(expected.end(), piece.begin(), piece.end());
  EXPECT_EQ(BuildReadMarks(items), expected);
  // 4 bytes for the group count, 44 for kind 1 (8 and three entries of 12), 16 for kind 8, and 8
  // zero bytes. The tail matches 4 bytes for each entry after the first in its group; the single
  // kind 2 item further down gets none.
  EXPECT_EQ(expected.size(), 72u);
  const MessageBoxReference unknown[] = {Item(4, 1, 1, 1)};
  EXPECT_TRUE(BuildReadMarks(unknown).empty());
}

// Records the message-box items the main window is asked to drop; registered for its lifetime.
class RecordingMessageBox : public ReadMarkMainWindowCalls {
 public:
  using Call = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::int64_t>;
  RecordingMessageBox() { ReadMarkMainWindowCalls::Register(this); }
  // Clears the registration, so later calls do not reach a destroyed object.
  ~RecordingMessageBox() override { ReadMarkMainWindowCalls::Register(nullptr); }
  void SyncMessageBoxItems(std::uint32_t kind, std::uint32_t first, std::uint32_t second,
                           std::int64_t sid) override {
    synced.emplace_back(kind, first, second, sid);
  }
  std::vector<Call> synced;
};

TEST(ReadMarks, ReceivedMarksDropTheirItems) {
  RecordingMessageBox box;
  std::vector<RecordingMessageBox::Call>& synced = box.synced;
  const MessageBoxReference items[] = {Item(17, 0, 0, 5), Item(3, 0, 8, 3),
                                       Item(2, 6, 7, -2), Item(1, 5, 0, 0x0102030405060708),
                                       Item(9, 0, 0, 4),  Item(8, 0, 0, 6)};
  PacketCopy copy;
  // Sixteen bytes stand for the header of a reassembled message; the marks are read from behind
  // it.
  copy.bytes.assign(16, 0);
  const auto body = BuildReadMarks(items);
  copy.bytes.insert(copy.bytes.end(), body.begin(), body.end());
  OnMessagesRead(copy);
  using Call = RecordingMessageBox::Call;
  // Calls follow the groups, not the list, and some kinds come back under other numbers: 3 as 2, 8
  // as 3 and 17 as 15. Kind 9 leads to no call. The sids check byte order and sign, with -2 as the
  // negative case.
  EXPECT_EQ(synced, (std::vector<Call>{{1, 5, 0, 0x0102030405060708},
                                       {2, 6, 7, -2},
                                       {2, 0, 8, 3},
                                       {3, 0, 0, 6},
                                       {15, 0, 0, 5}}));

  // A group of another kind ends the list; so does an entry cut off.
  synced.clear();
  copy.bytes.assign(16, 0);
  // Kind 12 stops the reading, so the well-formed group behind it with sid 3 is not reached; the
  // mark before it still counts.
  for (const auto& piece : {BigEndian({3, 1, 1, 5}), LittleSid(1), BigEndian({12, 1, 9}),
                            LittleSid(2), BigEndian({1, 1, 6}), LittleSid(3)})
    copy.bytes.insert(copy.bytes.end(), piece.begin(), piece.end());
  OnMessagesRead(copy);
  EXPECT_EQ(synced, (std::vector<Call>{{1, 5, 0, 1}}));
  synced.clear();
  copy.bytes.resize(16);
  // Two entries are announced, but the second has 3 of its 8 sid bytes. The whole first entry is
  // still applied.
  for (const auto& piece :
       {BigEndian({1, 1, 2, 5}), LittleSid(1), BigEndian({6}), std::vector<std::uint8_t>{1, 2, 3}})
    copy.bytes.insert(copy.bytes.end(), piece.begin(), piece.end());
  OnMessagesRead(copy);
  EXPECT_EQ(synced, (std::vector<Call>{{1, 5, 0, 1}}));
}

TEST(ReadMarks, NothingIsSentForAnEmptyList) {
  SendQueue.Clear();
  // If this call queued anything, the packets joined below would hold more than the one message.
  SendMessagesRead({});
  const MessageBoxReference items[] = {Item(2, 6, 7, 1)};
  SendMessagesRead(items);
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_READ_MARKS);
  // Group count, then kind and entry count, then two ids and a sid: 4 + 8 + 16 = 28 bytes.
  EXPECT_EQ(sent.data.size(), 4u + 4 + 20);
}

}  // namespace
