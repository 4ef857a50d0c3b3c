// Chat messages, broadcasts, stored and missed messages: the bytes the builders queue and what
// the handlers post for what arrives.

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AudioThread.h"
#include "ChatRequests.h"
#include "ChatTextLimit.h"
#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "DatabaseUpdateRecord.h"
#include "InboundPacket.h"
#include "KeptMessages.h"
#include "MessageFont.h"
#include "OldContactIds.h"
#include "PictureUploadQueue.h"
#include "QueuedRequests.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "RecordingAttachments.h"
#include "RecordingWindow.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "StoredMessages.h"
#include "UserDatabaseFolder.h"
#include "UserFolders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the pieces with nothing between them, so each length and count field has to be passed as a
// piece of its own.
Bytes Cat(std::initializer_list<Bytes> pieces) {
  Bytes all;
  for (const Bytes& piece : pieces)
    all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// The bare bytes, with neither count nor NUL. Callers write the length in front, counted in bytes:
// "你好" is 6, not 2.
Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The font record of the tests, written byte by byte from its layout (little-endian).
Bytes FontBytes() {
  // Starting from zeros ends the face name after its four units and leaves the flags that are not
  // set below at 0.
  Bytes font(80, 0);
  font[1] = 1;                                      // bold
  font[3] = 1;                                      // underline
  font[8] = 0x33, font[9] = 0x22, font[10] = 0x11;  // colour 0x00112233
  const char16_t face[] = u"微软雅黑";
  for (int i = 0; i < 4; ++i) {
    // The face field starts at offset 12 and takes two bytes per unit, low byte first. It runs up
    // to the height at 76, which makes room for 32 units.
    font[12 + 2 * i] = static_cast<std::uint8_t>(face[i]);
    font[13 + 2 * i] = static_cast<std::uint8_t>(face[i] >> 8);
  }
  font[76] = 0x18, font[77] = 0x01;  // height 280
  return font;
}

// The same record as a fixed array, the form the send functions and the span constructor take.
std::array<std::uint8_t, 80> FontArray() {
  std::array<std::uint8_t, 80> font{};
  const Bytes bytes = FontBytes();
  std::copy(bytes.begin(), bytes.end(), font.begin());
  return font;
}

// Least significant byte first, unlike the big-endian fields around it: 0x0000123400005678 becomes
// 78 56 00 00 34 12 00 00.
Bytes MessageId(std::uint64_t id) {
  Bytes bytes(8);
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(id >> (8 * i));
  return bytes;
}

// A chat body of the receivers' side: kind, sender, receivers, reserved, font, text, pictures.
Bytes ChatBody(std::uint32_t kind, std::uint32_t sender, std::initializer_list<std::uint32_t> to,
               std::string_view text, const Bytes& pictures = {}, std::uint32_t count = 0,
               bool reserved = true, const Bytes& font = FontBytes()) {
  // The receiver count comes from the list itself. A test that wants a false count overwrites it
  // afterwards.
  Bytes head = BigEndian({kind, sender, static_cast<std::uint32_t>(to.size())});
  for (std::uint32_t id : to)
    head = Cat({head, BigEndian({id})});
  // With the reserved field and the 80-byte font the body has 108 + 4n + L bytes for n receivers
  // and L text bytes. Broadcasts of kind 3, system messages and stored messages are built without
  // the reserved field. The picture count is written as given, so it has to match the entries
  // passed in.
  return Cat({head, reserved ? BigEndian({0}) : Bytes{},
              BigEndian({static_cast<std::uint32_t>(font.size())}), font,
              BigEndian({static_cast<std::uint32_t>(text.size())}), Text(text), BigEndian({count}),
              pictures});
}

// The name form of a picture entry: the file itself is fetched separately. Broadcasts carry the
// bytes in place of the name, so their tests build entries by hand.
Bytes ChatPictureEntry(std::uint32_t type, std::uint32_t id, std::string_view name) {
  return Cat({BigEndian({type, id, 1234, static_cast<std::uint32_t>(name.size())}), Text(name)});
}

InboundPacket Message(std::uint16_t command, const Bytes& body) {
  return InboundPacket::FromMessage(command, body);
}

// Stands in for the upload worker while it lives and keeps each upload for the test. The
// destructor takes the registration back, so the queue is not left with a pointer to a dead
// object.
class RecordingUploads : public PictureUploadQueue {
 public:
  RecordingUploads() { PictureUploadQueue::Register(this); }
  ~RecordingUploads() override { PictureUploadQueue::Register(nullptr); }
  void QueueUpload(const PictureUpload& upload) override { uploads.push_back(upload); }
  std::vector<PictureUpload> uploads;
};

class ChatMessages : public ::testing::Test {
 protected:
  ChatMessages() {
    // Messages from 1002 count as the user's own in these tests. The user id, login key, send
    // queue and account are shared by the whole process, so each test sets them afresh.
    OwnUserId = 1002;
    LoginKey = 0;
    SendQueue.Clear();
    SendQueue.ResetSequence(1);
    SessionPaths::SetAccount(QStringLiteral("bob"));
    // Each test is a sign-in of its own: no message received yet.
    ForgetReceivedSids();
    window().AcceptRecord(kMsgReceivedMessage);
    window().AcceptRecord(kMsgUnsentMessage);
    window().Accept(kMsgServerNotice, [](RecordedMessage& record, WPARAM wParam, LPARAM lParam) {
      if (wParam == kNoticeMessageId) {
        // Take hands over ownership of the posted record. A copy is kept as payload because the
        // record itself is freed when this block ends.
        const std::unique_ptr<MessageIdRecord> id = kMsgMessageIdNotice.Take(lParam);
        // The high half is widened to 64 bits before the shift, as shifting a 32-bit value by 32
        // is undefined.
        record.value =
            static_cast<std::int64_t>((std::uint64_t{id->numberHigh} << 32) | id->numberLow);
        record.payload = *id;
      } else if (wParam == kNoticeVisitorSeen) {
        record.text = *kMsgVisitorNotice.Take(lParam);
      }
    });
  }
  // The map of former ids and the queued packets outlive the fixture and would otherwise reach the
  // next test.
  ~ChatMessages() override {
    SetOldContactIds({});
    SendQueue.Clear();
  }

  CRecordingWindow& window() { return main.window(); }
  // Dispatches and lets what was posted arrive.
  std::vector<RecordedMessage> Run(const InboundPacket& message, int origin = 1) {
    // Cleared first, so the result holds just what this dispatch posted. Origin 1 is used for
    // messages from the server and 0 for own messages handed back unsent.
    window().Clear();
    DispatchCommand(message, origin);
    EXPECT_TRUE(DrainPostQueue());
    return window().Messages();
  }
  static ReceivedMessage Posted(const std::vector<RecordedMessage>& messages, UINT id) {
    // Returns the first record with this message id. When there is none the test is marked failed
    // but goes on with an empty message. The cast throws if the payload is of another type.
    for (const RecordedMessage& record : messages) {
      if (record.message == id) return std::any_cast<ReceivedMessage>(record.payload);
    }
    ADD_FAILURE() << "nothing posted as " << id;
    return {};
  }
  QString User(const QString& relative) const {
    return SessionPaths::UserFolder() + u'/' + relative;
  }

  // Declared first and so destroyed last: the recorders and the main window are gone before the
  // data folder is.
  ScopedDataFolder data;
  RecordingAttachments attachments;
  RecordingUploads uploadQueue;
  ScopedMainWindow main;
};

TEST_F(ChatMessages, ChatBodyIsLaidOutFieldByFieldWithPicturesAndUploads) {
  QFile picture(data.file(QStringLiteral("picture.png")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write(QByteArray(300, 'p'));
  picture.close();
  std::map<std::uint32_t, ChatPicture> pictures;
  // Three cases: 7 is a local picture with a file, 8 a local one whose file does not exist, and 9
  // a public one, which goes out under its public id 555 and not its key 9.
  pictures[7] = {7, 1, 0, picture.fileName(), {}};
  pictures[8] = {8, 1, 0, data.file(QStringLiteral("deleted.png")), {}};
  pictures[9] = {9, 4, 555, picture.fileName(), QStringLiteral("logo 标志")};
  SendChatMessage(2, 1002, {1001, 77, 1003, 1005}, pictures, "hello 你好", FontArray(), CMDG_CHAT);

  const JoinedParts joined = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(joined.command, CMDG_CHAT);
  // The picture count is 2 because picture 8 has no file to measure. The 300 is the file size and
  // "1002_7" is sender and picture id. The text is 12 bytes (6 for "hello " and 6 for two
  // characters), the public name 11.
  const Bytes expected =
      Cat({BigEndian({2, 1002, 4, 1001, 77, 1003, 1005, 0, 80}), FontBytes(), BigEndian({12}),
           Text("hello 你好"), BigEndian({2}), BigEndian({1, 7, 300, 6}), Text("1002_7"),
           BigEndian({4, 555, 300, 11}), Text("logo 标志")});
  EXPECT_EQ(joined.data, expected);
  // Both local pictures are uploaded (the deleted one too: the upload worker retries it) and
  // recorded with sender, picture id and the members; the public one is neither.
  ASSERT_EQ(uploadQueue.uploads.size(), 2u);
  EXPECT_EQ(uploadQueue.uploads[0].pictureId, 7u);
  EXPECT_EQ(uploadQueue.uploads[1].pictureId, 8u);
  EXPECT_EQ(uploadQueue.uploads[0].receivers.size(), 4u);
  // In a kind 2 receiver list the first two entries, 1001 and 77, are the creator and the chat, so
  // the members recorded start with the third, 1003.
  EXPECT_EQ(attachments.recorded,
            (QStringList{picture.fileName() + QStringLiteral("|2|0|0|1002,7,1003,1005"),
                         data.file(QStringLiteral("deleted.png")) +
                             QStringLiteral("|2|0|0|1002,8,1003,1005")}));
}

TEST_F(ChatMessages, BodiesAreCutIntoPartsOf1400Bytes) {
  // 108 + 4n + L: one receiver and 1288 text bytes make exactly 1400.
  struct Case {
    int textBytes;
    std::vector<std::size_t> parts;
    std::vector<std::uint16_t> flags;
  } cases[] = {{0, {112}, {3}}, {1288, {1400}, {3}}, {1289, {1400, 1}, {5, 2}}};
  // An empty text gives 108 + 4 = 112 bytes. With 1289 text bytes the body is 1401, so one byte
  // spills into a second part. A lone part has flags 3; of two parts the first has 5 and the last
  // 2.
  for (const Case& c : cases) {
    SendChatMessage(1, 1002, {1001}, {}, QByteArray(c.textBytes, 'x'), FontArray(), CMDG_CHAT);
    const JoinedParts joined = JoinParts(TakeQueuedPackets());
    EXPECT_EQ(joined.partSizes, c.parts) << c.textBytes;
    EXPECT_EQ(joined.flags, c.flags) << c.textBytes;
  }
  EXPECT_TRUE(attachments.recorded.isEmpty());
}

TEST_F(ChatMessages, BroadcastEmbedsItsPicturesAndMissedMessageRequestCarriesTheId) {
  ASSERT_TRUE(SendBroadcastMessage(1002, {1001, 1003, 1005}, {}, "abc", FontArray()));
  JoinedParts joined = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(joined.command, CMDG_BROADCAST);
  // Seven u32 fields (28), the font (80), the text length (4), "abc" (3) and the picture count (4)
  // make 119. No reserved field follows the receivers.
  EXPECT_EQ(joined.data.size(), 119u);
  EXPECT_EQ(joined.data, Cat({BigEndian({3, 1002, 3, 1001, 1003, 1005, 80}), FontBytes(),
                              BigEndian({3}), Text("abc"), BigEndian({0})}));

  QFile picture(data.file(QStringLiteral("p.gif")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write("GIF89");
  picture.close();
  ASSERT_TRUE(SendBroadcastMessage(
      1002, {1001}, {{5, picture.fileName()}, {6, data.file(QStringLiteral("gone"))}}, "",
      FontArray()));
  joined = JoinParts(TakeQueuedPackets());
  // The missing file is left out and the count drops to 1. The entry is type 4, id 5 and length 5,
  // followed by the file's bytes, where a chat message has a name.
  EXPECT_EQ(joined.data, Cat({BigEndian({3, 1002, 1, 1001, 80}), FontBytes(), BigEndian({0, 1}),
                              BigEndian({4, 5, 5}), Text("GIF89")}));

  RequestMessagesSince(0x0102030405060708LL);
  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 1u);
  // A 12-byte header and three u32 fields: the own user id, then the message id with its high half
  // first.
  EXPECT_EQ(packets[0].size(), 24u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 209);
  EXPECT_EQ(Bytes(packets[0].begin() + 12, packets[0].end()),
            BigEndian({1002, 0x01020304, 0x05060708}));
}

TEST_F(ChatMessages, FontRecordReadsAndWritesItsLayout) {
  const MessageFont font = MessageFont::FromBytes(std::span<const std::uint8_t, 80>(FontArray()));
  EXPECT_EQ(font.bold, 1);
  EXPECT_EQ(font.underline, 1);
  EXPECT_EQ(font.colour, 0x00112233);
  EXPECT_EQ(font.face, QStringLiteral("微软雅黑"));
  EXPECT_EQ(font.height, 280);
  // Writing back what was read has to give the same 80 bytes, so a change to one direction needs
  // the matching change in the other.
  EXPECT_EQ(font.ToBytes(), FontArray());
  MessageFont longFace = font;
  longFace.face = QString(40, u'x');
  const auto bytes = longFace.ToBytes();
  // Offset 74 is 12 + 31 * 2, the last unit of the face field. A face of 40 units is cut to 31 so
  // that this one stays 0 and the height after it is not overwritten.
  EXPECT_EQ(bytes[74], 0);  // 31 units and the terminator
  EXPECT_EQ(MessageFont::FromBytes(bytes).face, QString(31, u'x'));
}

TEST_F(ChatMessages, LiveChatMessageIsPostedWithItsIdRecord) {
  // A live message is the 8-byte id, the u32 time and then the body, so the body starts at offset
  // 12.
  const Bytes body = Cat({MessageId(0x0000123400005678ULL), BigEndian({1700000000}),
                          ChatBody(1, 1001, {1002}, "hi 你好")});
  const auto posted = Run(Message(CMDG_CHAT, body));
  // The id record is posted before the message it belongs to, and the checks below rely on that
  // order.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].wParam, kNoticeMessageId);
  EXPECT_EQ(posted[0].value, 0x0000123400005678LL);
  const auto id = std::any_cast<MessageIdRecord>(posted[0].payload);
  EXPECT_EQ(id.messageType, 1u);
  EXPECT_EQ(id.creatorId, 1001u);
  // A message between two people has no chat, so the record holds 0 here. For chats the next test
  // gives the expected ids.
  EXPECT_EQ(id.chatId, 0u);
  EXPECT_EQ(id.updateTime, 1700000000u);
  const ReceivedMessage message = Posted(posted, kMsgReceivedMessage);
  EXPECT_EQ(message.kind, 1);
  EXPECT_EQ(message.chatType, 1);
  EXPECT_EQ(message.sender, QStringLiteral("1001"));
  EXPECT_EQ(message.receivers, QStringLiteral("1002"));
  EXPECT_EQ(message.content, QStringLiteral("hi 你好"));
  // The font is kept as 81 bytes, the 80 of the record and a closing zero.
  EXPECT_EQ(message.font, Cat({FontBytes(), Bytes{0}}));
  EXPECT_EQ(message.notNew, 0);
  EXPECT_EQ(Bytes(message.messageId.begin(), message.messageId.end()),
            MessageId(0x0000123400005678ULL));
  // The id is remembered as soon as the message is handled, under its type. This is what later
  // makes a second copy a duplicate.
  EXPECT_TRUE(IsSidInReceivedSet(1, 0x0000123400005678LL));
}

TEST_F(ChatMessages, IdRecordsFollowTheKind) {
  struct Case {
    std::uint32_t kind;
    std::initializer_list<std::uint32_t> receivers;
    std::uint32_t type, creator, chat;
  } cases[] = {{2, {1003, 66, 1002}, 2, 1003, 66},
               {5, {12}, 3, 0, 12},
               {7, {3}, 18, 1001, 3},
               {9, {4}, 20, 1001, 4}};
  for (const Case& c : cases) {
    // For kind 2 the first two list entries are the creator and the chat: {1003, 66, 1002} gives
    // creator 1003 and chat 66. For kind 5 the single entry is the chat and the creator is 0. For
    // kinds 7 and 9 the creator is the sender and the chat is the entry. Each case has its own
    // message id, so none is dropped as a copy.
    const auto posted = Run(Message(CMDG_CHAT, Cat({MessageId(c.kind), BigEndian({5}),
                                                    ChatBody(c.kind, 1001, c.receivers, "x")})));
    ASSERT_EQ(posted.size(), 2u) << c.kind;
    const auto id = std::any_cast<MessageIdRecord>(posted[0].payload);
    EXPECT_EQ(id.messageType, c.type) << c.kind;
    EXPECT_EQ(id.creatorId, c.creator) << c.kind;
    EXPECT_EQ(id.chatId, c.chat) << c.kind;
  }
  // Kind 2 with fewer than two list entries has no record, but is still shown.
  const auto posted =
      Run(Message(CMDG_CHAT, Cat({MessageId(1), BigEndian({5}), ChatBody(2, 1, {9}, "")})));
  // One post instead of two: the message without a notice before it.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, kMsgReceivedMessage);
}

TEST_F(ChatMessages, FontLengthOtherThan80IsMadeAWholeRecord) {
  const Bytes prefix = Cat({MessageId(1), BigEndian({5})});
  ReceivedMessage none =
      Posted(Run(Message(CMDG_CHAT, Cat({prefix, ChatBody(1, 1, {2}, "a", {}, 0, true, Bytes{})}))),
             kMsgReceivedMessage);
  // A font of length 0 is replaced by the default font, again as 80 bytes and a closing zero.
  ASSERT_EQ(none.font.size(), 81u);
  const MessageFont font =
      MessageFont::FromBytes(std::span<const std::uint8_t, 80>(none.font.data(), 80));
  EXPECT_EQ(font, MessageFont::Default());
  EXPECT_EQ(font.face, QStringLiteral("宋体"));
  EXPECT_EQ(font.height, 200);
  // A short record is completed with zeros, never read beyond what arrived.
  const Bytes nextPrefix = Cat({MessageId(2), BigEndian({5})});
  ReceivedMessage shortFont =
      Posted(Run(Message(CMDG_CHAT,
                         Cat({nextPrefix, ChatBody(1, 1, {2}, "a", {}, 0, true, Bytes{0, 1, 1})}))),
             kMsgReceivedMessage);
  // The 3 bytes that came are followed by 78 zeros, which makes 81 again.
  EXPECT_EQ(shortFont.font, Cat({Bytes{0, 1, 1}, Bytes(78, 0)}));
  // The text is still found, because reading moves on by the length the message states and not by
  // 80.
  EXPECT_EQ(shortFont.content, QStringLiteral("a"));
}

TEST_F(ChatMessages, TruncatedMessagesAreDroppedWhereverTheyEnd) {
  // This body has every variable part (receiver, font, text, picture entry), so cutting it at each
  // length from 0 to one byte short ends once inside each field.
  const Bytes whole = Cat({MessageId(1), BigEndian({5}),
                           ChatBody(1, 1001, {1002}, "pic", ChatPictureEntry(1, 3, "1001_3"), 1)});
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_TRUE(Run(Message(CMDG_CHAT, Bytes(whole.begin(), whole.begin() + size))).empty())
        << size;
  }
  // A picture must not be queued for download before the whole message has been read, or a dropped
  // message would leave a download behind.
  EXPECT_TRUE(attachments.queued.empty());
  // A huge receiver or picture count is not believed.
  Bytes lying = whole;
  // Offset 12 skips the id and the time, and 8 more skip kind and sender, which leads to the
  // receiver count. Times 4 bytes, 0x40000000 is 2^32, which would wrap to 0 in 32 bits, so the
  // count has to be compared without that product.
  StoreU32BE(lying.data() + 12 + 8, 0x40000000);
  EXPECT_TRUE(Run(Message(CMDG_CHAT, lying)).empty());
  // The complete message has the same id as all the cut ones. That it is posted shows that a
  // dropped message does not mark its id as received.
  EXPECT_EQ(Run(Message(CMDG_CHAT, whole)).size(), 2u);
  EXPECT_EQ(attachments.queued.size(), 1u);
}

TEST_F(ChatMessages, PicturesAndClipsOfReceivedMessages) {
  std::uint64_t nextId = 1;
  struct Case {
    const char* text;
    Bytes pictures;
    std::uint32_t count;
    QString content;  // with %1 for the user folder
    std::size_t downloads;
    // 1 for a sound clip, 2 for a video and 0 for anything else. It is compared when exactly one
    // download is expected.
    int fileKind;
  } cases[] = {
      {"[\\INSAUDIOID:123]", ChatPictureEntry(1, 123, "1001_123"), 1,
       QStringLiteral("语音消息[\\INSAUDIOID:%1/recvpic/1001_123.wav]"), 1, 1},
      {"[\\INSVIDEOID:9]", ChatPictureEntry(1, 9, "1001_9"), 1,
       QStringLiteral("视频消息[\\INSVIDEOID:%1/recvpic/1001_9.mp4]"), 1, 2},
      {"[\\INSAUDIOID:12a]", ChatPictureEntry(1, 123, "1001_123"), 1,
       QStringLiteral("[\\INSAUDIOID:12a]"), 1, 0},
      {"[\\INSAUDIOID:123]", Cat({ChatPictureEntry(1, 123, "a"), ChatPictureEntry(1, 124, "b")}), 2,
       QStringLiteral("[\\INSAUDIOID:123]"), 2, 0},
      {"[\\INSPIC2ID:4]", ChatPictureEntry(4, 4, "public"), 1, QStringLiteral("[\\INSPIC2ID:4]"), 0,
       0},
  };
  for (const Case& c : cases) {
    // The recorder collects over the whole test, so it is emptied to count the downloads of one
    // case alone.
    attachments.queued.clear();
    attachments.recorded.clear();
    const Bytes prefix = Cat({MessageId(nextId++), BigEndian({5})});
    const ReceivedMessage message =
        Posted(Run(Message(CMDG_CHAT,
                           Cat({prefix, ChatBody(1, 1001, {1002}, c.text, c.pictures, c.count)}))),
               kMsgReceivedMessage);
    // The text is rewritten to a local path when it is a clip mark with a plain number and the
    // message has a single picture. "12a" and the case with two pictures leave it as it came.
    EXPECT_EQ(message.content, c.content.arg(SessionPaths::UserFolder())) << c.text;
    EXPECT_EQ(attachments.queued.size(), c.downloads) << c.text;
    if (c.downloads == 1) {
      EXPECT_EQ(attachments.recorded.value(0).section(u'|', 2, 2), QString::number(c.fileKind));
      // The download has to write to the path the message names, or the window would look for a
      // file that does not come.
      EXPECT_EQ(attachments.queued[0].path, message.picturePaths.begin()->second);
    }
  }
  // The public picture: no download, its local path under public/.
  const ReceivedMessage publicPicture = Posted(
      Run(Message(CMDG_CHAT, Cat({MessageId(nextId), BigEndian({5}),
                                  ChatBody(1, 1001, {1002}, "", ChatPictureEntry(4, 4, "n"), 1)}))),
      kMsgReceivedMessage);
  EXPECT_TRUE(publicPicture.picturePaths.empty());
  EXPECT_EQ(publicPicture.pictureKinds.at(4).type, 4u);
  EXPECT_EQ(publicPicture.pictureKinds.at(4).publicPath, User(QStringLiteral("public/4")));
}

TEST_F(ChatMessages, VisitorNoticeComesFirstAndOwnUnsentMessagesAreReportedFailed) {
  const auto visitor =
      Run(Message(CMDG_WECHAT_VISITOR_MESSAGE,
                  Cat({MessageId(1), BigEndian({5}), ChatBody(1, 900001, {1002}, "hello")})));
  // The visitor notice, the id record and the message, in this order.
  ASSERT_EQ(visitor.size(), 3u);
  EXPECT_EQ(visitor[0].wParam, kNoticeVisitorSeen);
  EXPECT_EQ(visitor[0].text, QStringLiteral("900001,274"));
  EXPECT_EQ(Posted(visitor, kMsgReceivedMessage).chatType, 11);

  const auto unsent = Run(
      Message(CMDG_CHAT, ChatBody(1, 1002, {1001}, "mine", ChatPictureEntry(1, 3, "1002_3"), 1)),
      0);
  // An own message handed back has neither id nor time in front, so its body starts with the kind.
  // It gives one post, under a message number of its own and without an id record.
  ASSERT_EQ(unsent.size(), 1u);
  const ReceivedMessage message = Posted(unsent, kMsgUnsentMessage);
  EXPECT_EQ(message.content, QStringLiteral("mine"));
  EXPECT_TRUE(message.picturePaths.empty());
  // The entry names one of the user's own pictures, so nothing is to be fetched for it.
  EXPECT_TRUE(attachments.queued.empty());
}

TEST_F(ChatMessages, BroadcastsWriteTheirPicturesAndRecordTheirType) {
  ASSERT_TRUE(UserFolders::IsValidAccountName(QStringLiteral("bob")));
  // The handler writes the embedded pictures into this folder, so the test makes it beforehand.
  QDir().mkpath(User(QStringLiteral("recvpic")));
  // A system message (kind 4) has no reserved u32 after its receivers.
  const Bytes system =
      Cat({MessageId(44), BigEndian({7}), ChatBody(4, 1, {1002}, "notice", {}, 0, false)});
  auto posted = Run(Message(CMDG_BROADCAST, system));
  ASSERT_EQ(posted.size(), 2u);
  // System messages are recorded under type 9 and ordinary broadcasts, further down, under type 8.
  EXPECT_EQ(std::any_cast<MessageIdRecord>(posted[0].payload).messageType, 9u);
  EXPECT_EQ(Posted(posted, kMsgReceivedMessage).content, QStringLiteral("notice"));

  // Each entry is type, id, length and then the bytes. The second has length 0, which still has to
  // give a file, an empty one.
  const Bytes pictures = Cat({BigEndian({4, 5, 3}), Text("abc"), BigEndian({4, 6, 0})});
  const Bytes broadcast =
      Cat({MessageId(45), BigEndian({7}), ChatBody(3, 1001, {1002}, "b", pictures, 2, false)});
  posted = Run(Message(CMDG_BROADCAST, broadcast));
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(std::any_cast<MessageIdRecord>(posted[0].payload).messageType, 8u);
  const ReceivedMessage message = Posted(posted, kMsgReceivedMessage);
  // The file name is made of the sender and the picture id: 1001 and 5.
  EXPECT_EQ(ReadFileBytes(User(QStringLiteral("recvpic/1001_5"))), QByteArray("abc"));
  EXPECT_TRUE(QFile::exists(User(QStringLiteral("recvpic/1001_6"))));
  EXPECT_EQ(ReadFileBytes(User(QStringLiteral("recvpic/1001_6"))).size(), 0);
  EXPECT_EQ(message.picturePaths.size(), 2u);

  // An embedded picture longer than what arrived drops the message.
  Bytes lying = broadcast;
  // Counted from the end: 12 bytes of the second entry, 3 of "abc" and the 4 of the first entry's
  // length field, which is the one overwritten.
  StoreU32BE(lying.data() + lying.size() - 12 - 3 - 4, 1000);
  EXPECT_TRUE(Run(Message(CMDG_BROADCAST, lying)).empty());

  // An own broadcast handed back unsent.
  posted = Run(Message(CMDG_BROADCAST, ChatBody(3, 1002, {1001}, "mine", {}, 0, false)), 0);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(Posted(posted, kMsgUnsentMessage).content, QStringLiteral("mine"));
}

TEST_F(ChatMessages, StoredMessagesAreNotNewAndTranslateFormerIds) {
  // The last argument leaves out the reserved field, which stored chat messages do not have.
  const Bytes inner = ChatBody(1, 1001, {1002}, "kept", ChatPictureEntry(1, 3, "x"), 1, false);
  auto posted = Run(StoredMessage(CMDG_STORED_MESSAGE, 74, 1600000000, inner));
  ASSERT_EQ(posted.size(), 1u);  // no id record for stored messages
  ReceivedMessage message = Posted(posted, kMsgReceivedMessage);
  EXPECT_EQ(message.notNew, 1);
  EXPECT_EQ(message.time, 1600000000u);
  // 0 here, while the same chat message received live has 1.
  EXPECT_EQ(message.chatType, 0);
  EXPECT_EQ(message.sender, QStringLiteral("1001"));
  EXPECT_EQ(message.picturePaths.size(), 1u);
  // The picture does get its local path, but its kind is not noted for stored messages.
  EXPECT_TRUE(message.pictureKinds.empty());
  // The fourth field of a recorded row is the message's time. Rows for sent pictures have 0 there.
  EXPECT_EQ(attachments.recorded.value(0).section(u'|', 3, 3), QStringLiteral("1600000000"));

  // Maps a former id to the present one. It is applied for the command with old ids, and 1002 is
  // left out on purpose to show what happens to an unknown id.
  SetOldContactIds({{1001, 2001}, {1003, 2003}});
  message =
      Posted(Run(StoredMessage(CMDG_STORED_MESSAGE_OLD_IDS, 74, 5, inner)), kMsgReceivedMessage);
  EXPECT_EQ(message.sender, QStringLiteral("2001"));
  EXPECT_EQ(message.receivers, QStringLiteral("1002"));  // not in the map: unchanged
  // A broadcast's first line names its receivers: known ids are rebuilt, others dropped.
  const Bytes broadcast = ChatBody(3, 1003, {1001, 1002}, "1001,1002,1003\r\nrest", {}, 0, false);
  message = Posted(Run(StoredMessage(CMDG_STORED_MESSAGE_OLD_IDS, 17, 5, broadcast)),
                   kMsgReceivedMessage);
  EXPECT_EQ(message.sender, QStringLiteral("2003"));
  EXPECT_EQ(message.receivers, QStringLiteral("2001,1002"));
  EXPECT_EQ(message.content, QStringLiteral("2001,2003,\r\nrest"));
  // An inner command no family reads is ignored.
  EXPECT_TRUE(Run(StoredMessage(CMDG_STORED_MESSAGE, 99, 9, Bytes(5, 1))).empty());
}

TEST_F(ChatMessages, MissedMessagesAreCheckedForDuplicatesFirst) {
  UserDatabaseFolder folder;
  ASSERT_TRUE(folder.Ready());
  // 201 received ids in the user's table: the oldest is beyond the newest 200 of the set.
  for (int i = 0; i < 201; ++i) {
    // The ids run from 5000 to 5200, and the last field rises with them, so 5000 is the oldest of
    // the 201.
    MessageIdRecord record{
        1, 0, 1, 0, static_cast<std::uint32_t>(5000 + i), 0, static_cast<std::uint32_t>(100 + i)};
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    const int result = ApplyMessageIdRecord(db, record);
    // 101 is SQLITE_DONE, the result of a statement that has no more rows, so it counts as success
    // like 0.
    ASSERT_TRUE(result == 0 || result == 101) << result;
  }
  DatabaseUpdateRecord announced{DatabaseUpdateRecord::kMessageIdSeen, 0, 777, 1};
  {
    // The block destroys this database object before the ids are loaded from the same file.
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    ApplyDatabaseUpdate(db, announced);
  }
  LoadReceivedSids(UserFolders::MainDbPath());
  // The set holds the newest 200, 5001 to 5200. That 5000 is missing makes the check further down
  // depend on the lookup in the table.
  EXPECT_FALSE(IsSidInReceivedSet(1, 5000));

  // The head of a missed message is 32 bytes: a u32 of 0, the type, the announced id, the id, the
  // time and the own mark. The inner body follows it.
  auto missed = [](std::uint32_t type, std::uint64_t announcedId, std::uint64_t id,
                   std::uint32_t own, const Bytes& inner) {
    return Message(CMDG_MISSED_MESSAGE, Cat({BigEndian({0, type}), MessageId(announcedId),
                                             MessageId(id), BigEndian({1650000000, own}), inner}));
  };
  const Bytes chat = ChatBody(1, 1001, {1002}, "missed");
  EXPECT_TRUE(Run(missed(1, 777, 777, 1, chat)).empty());    // announced: the user's own
  EXPECT_TRUE(Run(missed(1, 5100, 5100, 0, chat)).empty());  // among the newest 200
  EXPECT_TRUE(Run(missed(1, 5000, 5000, 0, chat)).empty());  // older, found in the table
  EXPECT_TRUE(Run(missed(1, 9000, 9000, 0, {})).empty());    // no inner data at all
  // 32 zero bytes carry no message: the answer has ended, and the main window hears of it.
  const auto end = Run(Message(CMDG_MISSED_MESSAGE, Bytes(32, 0)));
  // The end mark is a head of zeros with nothing after it. It gives a single notice and no
  // message.
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].message, kMsgServerNotice);
  EXPECT_EQ(end[0].wParam, kNoticeCatchUpEnd);
  // Zero bytes with one byte of inner data, or with a message type, are no end.
  EXPECT_TRUE(Run(Message(CMDG_MISSED_MESSAGE, Bytes(33, 0))).empty());
  Bytes typed(32, 0);
  // Byte 7 is the low byte of the big-endian type at offset 4, so this makes the type 1.
  typed[7] = 1;
  EXPECT_TRUE(Run(Message(CMDG_MISSED_MESSAGE, typed)).empty());

  // The first id here that is in neither the set nor the table and has a body, so it gets through.
  const auto posted = Run(missed(1, 9001, 9001, 0, chat));
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].value, 9001);
  // The time in the record comes from the head, as the inner body has none.
  EXPECT_EQ(std::any_cast<MessageIdRecord>(posted[0].payload).updateTime, 1650000000u);
  const ReceivedMessage message = Posted(posted, kMsgReceivedMessage);
  EXPECT_EQ(message.content, QStringLiteral("missed"));
  EXPECT_EQ(message.notNew, 1);
  EXPECT_EQ(message.time, 1650000000u);
  EXPECT_EQ(message.chatType, 1);
  EXPECT_EQ(message.ownMessage, 0);
  EXPECT_EQ(Bytes(message.announcedId.begin(), message.announcedId.end()), MessageId(9001));
  // The same id again in this session, before the main window stored it: a duplicate.
  EXPECT_TRUE(Run(missed(1, 9001, 9001, 0, chat)).empty());

  // A broadcast (type 8) has no reserved u32; its record type follows the kind.
  const auto broadcast =
      Run(missed(8, 9002, 9002, 0, ChatBody(3, 1001, {1002}, "b", {}, 0, false)));
  ASSERT_EQ(broadcast.size(), 2u);
  EXPECT_EQ(std::any_cast<MessageIdRecord>(broadcast[0].payload).messageType, 8u);
}

// One message id, one message: whichever copies of it come (live, sent again under a new packet
// number, or fetched as missed) and in whichever order, only the first is posted; the ids the
// session recorded stay when the account's database is loaded after them, as the sign-in does
// once the receive thread has taken the first live messages.
TEST_F(ChatMessages, EachMessageIdIsPostedOnceWhicheverWayItsCopiesCome) {
  UserDatabaseFolder folder;
  ASSERT_TRUE(folder.Ready());
  // Starts with an empty set, so that the ids below are known just from this test's own messages.
  ForgetReceivedSids();
  const Bytes chat = ChatBody(1, 1001, {1002}, "once");
  const Bytes broadcast = ChatBody(3, 1001, {1002}, "b", {}, 0, false);
  auto live = [&](std::uint64_t id) {
    return Message(CMDG_CHAT, Cat({MessageId(id), BigEndian({5}), chat}));
  };
  auto liveBroadcast = [&](std::uint64_t id) {
    return Message(CMDG_BROADCAST, Cat({MessageId(id), BigEndian({5}), broadcast}));
  };
  // The announced id and the id are the same here, and the body is the one the live copy carries.
  auto missed = [&](std::uint64_t id) {
    return Message(CMDG_MISSED_MESSAGE, Cat({BigEndian({0, 1}), MessageId(id), MessageId(id),
                                             BigEndian({1650000000, 0}), chat}));
  };
  // Each case has an id of its own, 61 to 65, so one case cannot make the first message of another
  // a duplicate.
  struct Case {
    const char* name;
    InboundPacket first;
    InboundPacket again;
    bool loadBetween;
  } cases[] = {
      {"live, then live again", live(61), live(61), false},
      {"live, then missed", live(62), missed(62), false},
      {"missed, then live", missed(63), live(63), false},
      {"broadcast, then again", liveBroadcast(64), liveBroadcast(64), false},
      {"live, the database loaded, then missed", live(65), missed(65), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = Run(c.first);
    // The id record and the message. The second copy below gives neither of the two.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].message, static_cast<UINT>(kMsgReceivedMessage));
    // The test does not store id 65 in the database. If loading replaced the set instead of adding
    // to it, the id would be lost and the missed copy posted again.
    if (c.loadBetween) LoadReceivedSids(UserFolders::MainDbPath());
    EXPECT_TRUE(Run(c.again).empty());
  }
  ForgetReceivedSids();
}

// Every command that posts a received message says the same three things about it: whether it
// is new, whether it came with the catch-up after a sign-in, and whether it was already read
// elsewhere (only the own messages of the catch-up are).
TEST_F(ChatMessages, EachPostingCommandMarksNewCatchUpAndReadAlike) {
  UserDatabaseFolder folder;
  ASSERT_TRUE(folder.Ready());
  LoadReceivedSids(UserFolders::MainDbPath());
  // Whether a message is the user's own is told by the own mark in the head. The sender in the
  // body is 1001 in all cases, which is not the user's id.
  auto missed = [](std::uint32_t type, std::uint64_t id, std::uint32_t own, const Bytes& inner) {
    return Message(CMDG_MISSED_MESSAGE, Cat({BigEndian({0, type}), MessageId(id), MessageId(id),
                                             BigEndian({1650000000, own}), inner}));
  };
  const Bytes chat = ChatBody(1, 1001, {1002}, "x");
  const Bytes broadcast = ChatBody(3, 1001, {1002}, "b", {}, 0, false);
  struct Case {
    const char* name;
    InboundPacket packet;
    // 0 for the live commands and 1 for stored and missed messages.
    int notNew;
    bool catchUp;
    bool alreadyRead;
    // 1 for a chat message that came live or as missed. Broadcasts and stored messages have 0.
    int chatType;
  } cases[] = {
      {"live chat", Message(CMDG_CHAT, Cat({MessageId(31), BigEndian({5}), chat})), 0, false, false,
       1},
      {"live broadcast", Message(CMDG_BROADCAST, Cat({MessageId(32), BigEndian({5}), broadcast})),
       0, false, false, 0},
      {"stored chat",
       StoredMessage(CMDG_STORED_MESSAGE, 74, 1600000000,
                     ChatBody(1, 1001, {1002}, "kept", {}, 0, false)),
       1, false, false, 0},
      {"stored broadcast", StoredMessage(CMDG_STORED_MESSAGE, 17, 1600000000, broadcast), 1, false,
       false, 0},
      {"missed chat", missed(1, 9101, 0, chat), 1, true, false, 1},
      {"missed own chat", missed(1, 9102, 1, chat), 1, true, true, 1},
      {"missed broadcast", missed(8, 9103, 0, broadcast), 1, true, false, 1},
      {"missed own broadcast", missed(8, 9104, 1, broadcast), 1, true, true, 1},
  };
  for (const Case& c : cases) {
    const ReceivedMessage message = Posted(Run(c.packet), kMsgReceivedMessage);
    EXPECT_EQ(message.notNew, c.notNew) << c.name;
    EXPECT_EQ(message.isCatchUp, c.catchUp) << c.name;
    EXPECT_EQ(message.alreadyRead, c.alreadyRead) << c.name;
    EXPECT_EQ(message.chatType, c.chatType) << c.name;
  }
}

// A voice broadcast takes its place among the received messages when it arrives, naming the
// playable file its clip becomes, and only its clip waits for the clip worker: a message
// received after it never has its stamp or its rows (and with them the point the next sign-in
// asks from) stored before the voice broadcast's, whenever the clip is converted.
TEST_F(ChatMessages, VoiceBroadcastsArePostedInTheirPlaceAndOnlyTheirClipWaits) {
  UserDatabaseFolder folder;
  ASSERT_TRUE(folder.Ready());
  LoadReceivedSids(UserFolders::MainDbPath());
  QDir().mkpath(User(QStringLiteral("recvpic")));
  // The clip queue is shared by the process, so entries left by other tests are removed before
  // this one counts its own.
  AudioQueueClear();
  // The entry is type 1, id 9 and length 3, followed by the clip itself, as broadcasts embed their
  // files.
  const Bytes clip = Cat({BigEndian({1, 9, 3}), Text("amr")});
  // Kind 1 inside a broadcast command: live and missed ones have the reserved field, the stored
  // one does not.
  auto voice = [&](bool reserved) {
    return ChatBody(1, 1001, {1002}, "[\\INSAUDIOID:9]", clip, 1, reserved);
  };
  auto missed = [](std::uint32_t type, std::uint64_t id, const Bytes& inner) {
    return Message(CMDG_MISSED_MESSAGE, Cat({BigEndian({0, type}), MessageId(id), MessageId(id),
                                             BigEndian({1650000000, 0}), inner}));
  };
  const Bytes chat = ChatBody(1, 1001, {1002}, "after");
  struct Case {
    const char* name;
    InboundPacket voice;
    InboundPacket after;
  } cases[] = {
      {"live", Message(CMDG_BROADCAST, Cat({MessageId(70), BigEndian({5}), voice(true)})),
       Message(CMDG_CHAT, Cat({MessageId(71), BigEndian({5}), chat}))},
      {"missed", missed(8, 72, voice(true)), missed(1, 73, chat)},
      {"stored", StoredMessage(CMDG_STORED_MESSAGE, 17, 1600000000, voice(false)),
       Message(CMDG_CHAT, Cat({MessageId(74), BigEndian({5}), chat}))},
  };
  const QString path = User(QStringLiteral("recvpic/1001_9"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window().Clear();
    DispatchCommand(c.voice, 1);
    // Both messages are dispatched before anything is delivered, so the order in the window is the
    // order in which they were posted. A voice message held back for its clip would come second.
    DispatchCommand(c.after, 1);
    ASSERT_TRUE(DrainPostQueue());
    const std::vector<RecordedMessage> posted = window().Messages();
    ASSERT_FALSE(posted.empty());
    // The message is the first thing posted, with no id notice before it.
    ASSERT_EQ(posted[0].message, static_cast<UINT>(kMsgReceivedMessage));
    const auto message = std::any_cast<ReceivedMessage>(posted[0].payload);
    // The text already names the .wav file, while at this point the received bytes lie under the
    // same path without that ending.
    EXPECT_EQ(message.content, QStringLiteral("语音消息[\\INSAUDIOID:%1.wav]").arg(path));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("amr"));
    // The search starts after the first record, since Posted would otherwise find the voice
    // message again.
    EXPECT_EQ(Posted({posted.begin() + 1, posted.end()}, kMsgReceivedMessage).content,
              QStringLiteral("after"));
    QString queued;
    int kind = 0;
    // The queue holds the path without .wav, the file the clip worker has to read.
    ASSERT_TRUE(AudioQueueTakeClip(queued, kind));
    EXPECT_EQ(queued, path);
    EXPECT_EQ(kind, 1);
    // One clip per message, and an empty queue for the next case.
    EXPECT_FALSE(AudioQueueTakeClip(queued, kind));
  }
}

}  // namespace

namespace {

// A text longer than any conversation window sends: a chat message or a broadcast with it is
// not sent, while one of the longest length is; a received one is cut to the limit, before a
// character that would not end there.
TEST_F(ChatMessages, TextsOverTheChatTextLimitAreRefusedWhenSentAndCutWhenReceived) {
  // The limit counts UTF-8 bytes. With 'x' bytes and characters are the same, so one more letter
  // is exactly one byte too many.
  const QByteArray longest(static_cast<qsizetype>(kMaxChatTextBytes), 'x');
  const QByteArray over = longest + 'x';
  SendChatMessage(1, 1002, {1001}, {}, over, FontArray(), CMDG_CHAT);
  // The result of the call is not used here, so the empty queue is what shows the refusal.
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_FALSE(SendBroadcastMessage(1002, {1001}, {}, over, FontArray()));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  SendChatMessage(1, 1002, {1001}, {}, longest, FontArray(), CMDG_CHAT);
  // Taking the packets also empties the queue, so the broadcast check below sees just its own.
  EXPECT_FALSE(TakeQueuedPackets().empty());
  EXPECT_TRUE(SendBroadcastMessage(1002, {1001}, {}, longest, FontArray()));
  EXPECT_FALSE(TakeQueuedPackets().empty());

  // Received: "你" (3 bytes) straddles the limit and goes with what follows it.
  const std::string received = std::string(kMaxChatTextBytes - 1, 'a') + "你好";
  const Bytes body =
      Cat({MessageId(0x77), BigEndian({1700000000}), ChatBody(1, 1001, {1002}, received)});
  const ReceivedMessage message = Posted(Run(Message(CMDG_CHAT, body)), kMsgReceivedMessage);
  EXPECT_EQ(message.content, QString(static_cast<qsizetype>(kMaxChatTextBytes - 1), u'a'));
  // A text at the limit arrives whole.
  const std::string whole = std::string(kMaxChatTextBytes - 3, 'b') + "你";
  const Bytes wholeBody =
      Cat({MessageId(0x78), BigEndian({1700000001}), ChatBody(1, 1001, {1002}, whole)});
  EXPECT_EQ(Posted(Run(Message(CMDG_CHAT, wholeBody)), kMsgReceivedMessage).content,
            QString::fromStdString(whole));
}

}  // namespace
