// What only the service sends, made by test-hook verbs: a system message (17 kind 4) and an OA
// message (126), sent live to the user and kept for him, in the form the client reads; the
// demo's three waiting messages for alice, kept once.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "ByteOrder.h"
#include "ChatReading.h"
#include "ChatRelay.h"
#include "CommandNumbers.h"
#include "DemoMessages.h"
#include "Directory.h"
#include "MessageStore.h"
#include "RecordingHub.h"
#include "SystemNotice.h"

namespace {

constexpr std::uint32_t kAlice = 1001;

// Writes two digits for each byte, high half first: "A" (0x41) becomes "41". Reading the bytes as
// unsigned matters for UTF-8 text: a negative char would index before the digit table.
std::string Hex(const std::string& text) {
  static const char* const kDigits = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Splits at each single space, so two spaces in a row give an empty word between them, while one
// space at the end adds none.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

class ServiceMessagesTest : public ::testing::Test {
 protected:
  // Runs a hook line through the relay. An empty result means the relay does not take the verb,
  // and the substitute text keeps that apart from an error answer.
  std::string Hook(const std::string& line) {
    return m_relay.OnHook(m_hub, Words(line)).value_or("(not the chat family's)");
  }
  // Reads back through a new MessageStore on the same directory, so the tests see what was stored,
  // not what the relay holds in memory.
  std::vector<StoredMessage> Kept() { return MessageStore(*m_directory).Since(kAlice, 0); }

  // The order of these members matters: the folder comes first so that it is removed last, after
  // the database in it is closed, and the directory precedes the hub and relay that refer to it.
  QTemporaryDir m_folder;
  std::unique_ptr<Directory> m_directory =
      Directory::Open(m_folder.filePath(QStringLiteral("d.db")).toStdString(), "");
  RecordingHub m_hub{*m_directory};
  // Raised before each use, so the first id given is 0x100001 and this field then equals the last
  // id given.
  std::uint64_t m_nextId = 0x100000;
  ConversationMembers m_conversations;
  ChatRelay m_relay{*m_directory, [this] { return ++m_nextId; }, m_conversations};
};

}  // namespace

TEST_F(ServiceMessagesTest, ASystemMessageReachesTheUserAsTheClientReadsIt) {
  // 16909060 is 0x01020304: four different bytes, so a wrong byte order in the header shows.
  ASSERT_EQ(Hook("system-message alice@demo.pelquardo 2 16909060 1700000000 " + Hex("维护") + " " +
                 Hex("今晚停机")),
            "ok 1");
  ASSERT_EQ(m_hub.sent.size(), 1u);
  EXPECT_EQ(m_hub.sent[0].userId, kAlice);
  EXPECT_EQ(m_hub.sent[0].command, CMDG_BROADCAST);
  const std::vector<std::uint8_t>& live = m_hub.sent[0].body;
  ASSERT_GT(live.size(), 12u);
  ChatDelivery delivery;
  const auto read =
      ReadBroadcastBody(std::span(live).subspan(12), ReservedField::kUnlessNotice, delivery);
  ASSERT_TRUE(read);
  const ReceivedMessage& record = *read->record;
  EXPECT_EQ(record.kind, 4);
  // Unlike the demo's chat messages, whose receivers read "1001", a system message does not carry
  // alice's id here.
  EXPECT_EQ(record.receivers, QStringLiteral("0,2"));
  EXPECT_EQ(record.content, QStringLiteral("今晚停机"));
  // The system header where a chat message keeps its font record.
  ASSERT_GE(record.font.size(), 16u + 6u);
  EXPECT_EQ(LoadU32BE(record.font.data()), 0x01020304u);
  EXPECT_EQ(LoadU32BE(record.font.data() + 4), 1700000000u);
  // The title's length counts bytes, not characters: two characters of three UTF-8 bytes each make
  // 6, and the text follows at offset 16.
  EXPECT_EQ(LoadU32BE(record.font.data() + 12), 6u);
  EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(record.font.data() + 16), 6),
            QStringLiteral("维护"));
  const std::vector<StoredMessage> kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].messageType, 9u);
  // The stored form leaves out the 12 bytes in front of the live body.
  EXPECT_EQ(kept[0].inner, std::vector<std::uint8_t>(live.begin() + 12, live.end()));
}

TEST_F(ServiceMessagesTest, AnOaMessageReachesTheUserAsTheClientReadsIt) {
  ASSERT_EQ(Hook("oa-message alice@demo.pelquardo " + Hex("审批系统") + " " + Hex("w@x.cn") + " " +
                 Hex("王经理") + " " + Hex("请假") + " " + Hex("已批准")),
            "ok 1");
  ASSERT_EQ(m_hub.sent.size(), 1u);
  EXPECT_EQ(m_hub.sent[0].command, CMDG_SYSTEM_NOTICE);
  const std::vector<std::uint8_t>& live = m_hub.sent[0].body;
  ASSERT_GT(live.size(), 12u);
  // The id travels high word first. The high word is widened before the shift because shifting a
  // 32-bit value by 32 is undefined.
  EXPECT_EQ((std::uint64_t{LoadU32BE(live.data())} << 32) | LoadU32BE(live.data() + 4), m_nextId);
  const auto notice = ParseSystemNotice(std::span(live).subspan(12));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->sender, QStringLiteral("王经理"));
  // The content joins four fields with the byte 0x10, the address ahead of the system's name
  // although the hook line gives the name first. Each \x10 ends only because the next character is
  // no hex digit; a title starting with "a" would be read into the escape.
  EXPECT_EQ(notice->content, QStringLiteral("w@x.cn\x10审批系统\x10请假\x10已批准"));
  const std::vector<StoredMessage> kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].messageType, 10u);
  // Here the store keeps the whole live body, its first 12 bytes included, behind 16 more. The
  // size is asserted first so that the comparison below stays inside the stored bytes.
  ASSERT_EQ(kept[0].inner.size(), 16 + live.size());
  EXPECT_TRUE(std::equal(live.begin(), live.end(), kept[0].inner.begin() + 16));
}

TEST_F(ServiceMessagesTest, WrongHookLinesAreRefused) {
  EXPECT_EQ(Hook("system-message alice@demo.pelquardo 2"),
            "error usage: system-message <account> <client-type> <target-version> <expiry> "
            "<header-hex> <text-hex>");
  // Each of these lines has one wrong part: "41" is valid hex, so only the account, the number "x"
  // or the half byte "4" can cause the refusal.
  EXPECT_EQ(Hook("system-message nobody@demo.pelquardo 0 0 0 41 41"), "error no such account");
  EXPECT_EQ(Hook("system-message alice@demo.pelquardo x 0 0 41 41"), "error bad number or hex");
  EXPECT_EQ(Hook("oa-message alice@demo.pelquardo 4 41 41 41 41"), "error bad hex");
  EXPECT_EQ(Hook("restrict alice@demo.pelquardo 1 1"), "(not the chat family's)");
  // A refused line must leave no trace, either sent or stored.
  EXPECT_TRUE(m_hub.sent.empty());
  EXPECT_TRUE(Kept().empty());
}

TEST_F(ServiceMessagesTest, TheDemoKeepsThreeMessagesForAliceOnce) {
  KeepDemoMessages(*m_directory, [this] { return ++m_nextId; });
  // The second call has fresh ids to draw on, so a repeat cannot be recognised merely by an equal
  // message id.
  KeepDemoMessages(*m_directory, [this] { return ++m_nextId; });
  const std::vector<StoredMessage> kept = Kept();
  // Asserted, not expected, because the loop indexes the three senders by the same count.
  ASSERT_EQ(kept.size(), 3u);
  const QString senders[] = {QStringLiteral("1003"), QStringLiteral("1005"),
                             QStringLiteral("1010")};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept[i].messageType, 1u);
    // The first message has no predecessor; the others each lie 60 after the one before.
    if (i > 0) {
      EXPECT_EQ(kept[i].time, kept[i - 1].time + 60);
    }
    ChatDelivery delivery;
    const auto read = ReadChatBody(kept[i].inner, ReservedField::kUnlessNotice, delivery);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record->kind, 1);
    EXPECT_EQ(read->record->sender, senders[i]);
    EXPECT_EQ(read->record->receivers, QStringLiteral("1001"));
    EXPECT_FALSE(read->record->content.isEmpty());
  }
}
