#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "ByteOrder.h"
#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "InboundPacket.h"
#include "PacketBuilder.h"
#include "PacketRelays.h"
#include "RecordingWindow.h"
#include "SignInValues.h"
#include "SystemNotice.h"
#include "TestSupport.h"

namespace {

InboundPacket Single(std::uint16_t command, std::vector<std::uint8_t> body = {}) {
  const PacketBytes packet = BuildPacket(command, 1, 0, body);
  return *InboundPacket::FromPacket(packet.data(), packet.size());
}

std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

// A notice block from T on: the time and five texts.
std::vector<std::uint8_t> NoticeBlock(std::uint32_t time, const std::vector<std::string>& texts) {
  std::vector<std::uint8_t> bytes = U32s({time});
  for (const std::string& text : texts) {
    const auto length = U32s({static_cast<std::uint32_t>(text.size())});
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  return bytes;
}

class Dispatch : public ::testing::Test {
 protected:
  // Dispatches and lets the posted messages arrive.
  void Run(const InboundPacket& message) {
    DispatchCommand(message, 1);
    EXPECT_TRUE(DrainPostQueue());
  }
  ScopedMainWindow main;
};

}  // namespace

TEST_F(Dispatch, AnswersReadTheirResultOnlyWhenItArrived) {
  Run(Single(CMDG_CONTACT_UPDATE_ANSWER,
             U32s({0})));  // 4 bytes: the result at offset 16 is missing
  Run(Single(CMDG_CONTACT_UPDATE_ANSWER, U32s({0, 0})));  // result 0: nothing to show
  Run(Single(CMDG_CHANGE_PASSWORD_ANSWER, U32s({0})));
  EXPECT_TRUE(main.window().Messages().empty());

  Run(Single(CMDG_CONTACT_UPDATE_ANSWER, U32s({0, 1})));
  const auto tip = main.window().Find(kMsgShowTip);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->title, QStringLiteral("提示"));
  EXPECT_EQ(tip->text, QStringLiteral("个人信息更新失败！"));

  main.window().Clear();
  Run(Single(CMDG_CHANGE_PASSWORD_ANSWER, U32s({0, 1})));
  EXPECT_EQ(main.window().Find(kMsgShowTip)->text, QStringLiteral("密码修改失败！"));
  Run(Single(CMDG_CHANGE_PASSWORD_ANSWER, U32s({0, 0})));
  EXPECT_EQ(main.window().Find(kMsgForcedOffline)->text,
            QStringLiteral("密码修改成功，请重新登录！"));
}

TEST_F(Dispatch, SimpleCommandsOfTheSwitch) {
  Run(Single(CMDG_LOGIN_RESULT_1));
  EXPECT_EQ(LoginResultCode.load(), 1);
  Run(Single(CMDG_LOGIN_RESULT_4));
  EXPECT_EQ(LoginResultCode.load(), 4);
  Run(Single(CMDG_RESYNC));
  EXPECT_TRUE(main.window().Find(kMsgResync));
  Run(Single(CMDG_SIGNAL));
  EXPECT_TRUE(main.window().Find(kMsgServerNotice, kNoticeSignal));
  main.window().Clear();
  Run(Single(CMDG_CONTACT_UPDATE));
  Run(Single(CMDG_WECHAT_VISITOR_OFFLINE_FILE));  // too short: nothing posted
  Run(Single(CMDG_UNREAD_PARTS_285));             // no row: ignored
  EXPECT_TRUE(main.window().Messages().empty());
}

TEST_F(Dispatch, RelaysPostCopiesWithTheCommand) {
  // A reassembled 169 with an empty body arrives as its 16 bytes.
  const std::uint8_t none[1] = {0};
  Run(InboundPacket::FromMessage(CMDG_NO_HINT_LIST, std::span(none, 0)));
  auto copy = main.window().Find(kMsgSyncResult, CMDG_NO_HINT_LIST);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->bytes.size(), 16u);

  // A short packet with a fixed copy size arrives zero-filled up to that size.
  Run(Single(CMDG_FRIEND_REQUEST_ANSWER, {1, 2, 3}));
  copy = main.window().Find(kMsgFriendPacket, CMDG_FRIEND_REQUEST_ANSWER);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->bytes.size(), 32u);
  EXPECT_EQ(copy->bytes[12], 1);
  EXPECT_EQ(copy->bytes[14], 3);
  EXPECT_EQ(copy->bytes[15], 0);

  // 179 and 181 go to the friend-group handler with their sub-codes.
  Run(Single(CMDG_FRIEND_GROUP_UPDATE_ANSWER, U32s({7})));
  EXPECT_EQ(main.window().Find(kMsgFriendGroupEvent, 3)->bytes.size(), 24u);

  // A whole packet keeps its length field and is zero-filled to the routines' reach.
  Run(Single(CMDG_GROUP_CREATE_ANSWER, U32s({9})));
  copy = main.window().Find(kMsgGroupPacket, CMDG_GROUP_CREATE_ANSWER);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->bytes.size(), kMinimumRelayCopy);
  std::uint16_t length = 0;
  std::memcpy(&length, copy->bytes.data(), 2);
  EXPECT_EQ(length, 16);

  Run(InboundPacket::FromMessage(CMDG_VISITOR_MESSAGES, std::vector<std::uint8_t>(3000, 1)));
  EXPECT_EQ(main.window().Find(kMsgVisitorPacket, CMDG_VISITOR_MESSAGES)->bytes.size(), 3016u);
}

// The command table has each command once, in order, with a routine; every command a client
// can receive outside the application channel has a row or a stated reason to have none; and
// no row names a command the server never sends.
TEST(CommandTable, EachCommandOnceAndEveryServerCommandRouted) {
  const auto routes = CommandRoutes();
  ASSERT_FALSE(routes.empty());
  std::set<CommandNumber> routed;
  for (const CommandRoute& route : routes) {
    EXPECT_TRUE(routed.insert(route.command).second)
        << "command twice in the table: " << route.command;
    EXPECT_NE(route.routine, nullptr) << route.command;
    EXPECT_EQ(FindCommandRoutine(route.command), route.routine) << route.command;
  }
  EXPECT_TRUE(std::is_sorted(
      routes.begin(), routes.end(),
      [](const CommandRoute& a, const CommandRoute& b) { return a.command < b.command; }));

  std::set<CommandNumber> ignored;
  for (const IgnoredCommand& entry : IgnoredCommands()) {
    EXPECT_TRUE(ignored.insert(entry.command).second) << "ignored twice: " << entry.command;
    EXPECT_FALSE(routed.count(entry.command)) << "both routed and ignored: " << entry.command;
    EXPECT_GT(std::strlen(entry.reason), 0u) << entry.command;
    EXPECT_EQ(FindCommandRoutine(entry.command), nullptr) << entry.command;
  }

  const std::set<CommandNumber> inbound(std::begin(kServerToClientCommands),
                                        std::end(kServerToClientCommands));
  EXPECT_EQ(inbound.size(), std::size(kServerToClientCommands)) << "a server command listed twice";
  for (const CommandNumber command : inbound)
    EXPECT_TRUE(routed.count(command) || ignored.count(command)) << "unrouted: " << command;
  for (const CommandNumber command : routed)
    EXPECT_TRUE(inbound.count(command)) << "routed but never sent by the server: " << command;
  for (const CommandNumber command : ignored)
    EXPECT_TRUE(inbound.count(command)) << "ignored but never sent by the server: " << command;
}

TEST(SystemNoticeParsing, TextsAndBounds) {
  const auto notice = ParseSystemNotice(NoticeBlock(1700000000, {"body", "", "", "four", "five"}));
  ASSERT_TRUE(notice);
  const QChar separator(0x10);
  EXPECT_EQ(notice->content, QStringLiteral(" ") + separator + QStringLiteral("body") + separator +
                                 QStringLiteral("four") + separator + QStringLiteral("five"));
  EXPECT_EQ(notice->sender, QStringLiteral("body"));  // text 3 empty: text 1
  EXPECT_EQ(notice->time, 1700000000u);

  EXPECT_FALSE(ParseSystemNotice(NoticeBlock(1, {"", "a", "b", "c", "d"})));  // len1 = 0
  EXPECT_FALSE(ParseSystemNotice(NoticeBlock(1, {"a", "b", "c", "", "d"})));  // len4 = 0
  auto cut = NoticeBlock(1, {"a", "b", "c", "d", "e"});
  cut.pop_back();
  EXPECT_FALSE(ParseSystemNotice(cut));
  auto lying = NoticeBlock(1, {"a", "b", "c", "d", "e"});
  StoreU32BE(lying.data() + 4, 0xFFFFFFF0u);  // len1 far beyond the block
  EXPECT_FALSE(ParseSystemNotice(lying));
}

TEST_F(Dispatch, ASystemNoticeRecordsItsMessageNumber) {
  std::vector<std::uint8_t> body = U32s({0x00000002, 0x00000001, 0});
  const auto block = NoticeBlock(1700000000, {"a", "b", "c", "d", "e"});
  body.insert(body.end(), block.begin(), block.end());
  Run(InboundPacket::FromMessage(CMDG_SYSTEM_NOTICE, body));
  const auto record = main.window().Find(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->value, (std::int64_t{1} << 32) + 2);
}

// A new-mail notice reaches the main window as 3126 (one mail) or 3127 (several) with its text;
// a notice of another form, one whose text is longer than what arrived, and one too short for
// its two numbers are dropped.
TEST_F(Dispatch, ANewMailNoticeReachesTheMainWindowOnlyWhenWhole) {
  for (const UINT id : {kMsgNewMail, kMsgNewMail2}) {
    main.window().Accept(id, [id](RecordedMessage& record, WPARAM, LPARAM lParam) {
      if (const auto text = Msg<QString>{id}.Take(lParam)) record.text = *text;
    });
  }
  const std::string text = "alice@demo\r您有\r1\r封新邮件\r主题：周报\r发件人bob";
  const auto notice = [&](std::uint32_t form, std::uint32_t length, std::size_t cut) {
    std::vector<std::uint8_t> body = U32s({form, length});
    body.insert(body.end(), text.begin(), text.end());
    body.resize(body.size() - cut);
    return body;
  };
  const auto size = static_cast<std::uint32_t>(text.size());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
    UINT posted;  // 0: nothing
  };
  const Case cases[] = {
      {"one mail", notice(1, size, 0), kMsgNewMail},
      {"several", notice(2, size, 0), kMsgNewMail2},
      {"another form", notice(3, size, 0), 0},
      {"text cut short", notice(1, size, 1), 0},
      {"no numbers", {0, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main.window().Clear();
    Run(Single(CMDG_NEW_MAIL, c.body));
    const std::vector<RecordedMessage> posted = main.window().Messages();
    if (c.posted == 0) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, c.posted);
    EXPECT_EQ(posted[0].text, QString::fromStdString(text));
  }
}
